#pragma once
// The document model of the HTML dialogs: elements reached through shared handles, their attributes,
// inline styles and states, markup in and out, selectors, and events that sink from the top element to
// the target and then bubble back up. Nothing here needs a screen; CHtmlRenderer (html_render.h) lays
// the document out and paints it, CHtmlView (html_view.h) turns a widget's input into events.
//
// All text is UTF-8. Attribute names compare ignoring ASCII case and keep their spelling; tag names are
// kept in lower case.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CHtmlDocument;
struct CHtmlNode;
struct SHtmlEvent;
class CHtmlElement;

// Element states. Hover is kept by the engine from the mouse; the others are set by the page's users.
enum EHtmlState : uint32_t {
    HtmlStateActive = 1u << 0,
    HtmlStateFocus = 1u << 1,
    HtmlStateChecked = 1u << 2,
    HtmlStateDisabled = 1u << 3,
    HtmlStateReadOnly = 1u << 4,
    HtmlStateCollapsed = 1u << 5,
    HtmlStateHover = 1u << 6,
};

enum class EHtmlEvent {
    MouseDown,  // x, y, button
    MouseUp,
    MouseClick,
    MouseMove,
    MouseIdle,  // the mouse rested over the target
    KeyDown,    // key: 13 Enter, 27 Escape, 9 Tab, 32 Space, other keys as the host reports them
    FocusGot,
    FocusLost,
    Timer,  // id; delivered to the element's own handlers only
    ButtonClick,
    ButtonStateChanged,
    HyperlinkClick,
    MenuItemActive,
    MenuItemClick,
    PopupRequest,
    ContextMenuRequest,  // a handler may answer with the menu element in `element`
    RequestTooltip,      // a handler may answer with the tooltip element in `element`
    MethodCall,          // name, result; delivered to the element's own handlers only
};

enum class EHtmlPhase { Sinking, Bubbling };

struct SHtmlEvent {
    EHtmlEvent kind = EHtmlEvent::MouseClick;
    EHtmlPhase phase = EHtmlPhase::Sinking;
    std::shared_ptr<CHtmlNode> target;
    std::shared_ptr<CHtmlNode> element;  // answer of a tooltip or context-menu request
    int x = 0, y = 0;                    // view coordinates of mouse events
    int button = 0;                      // 0 left, 1 right
    int key = 0;
    unsigned timerId = 0;
    std::string name;     // method name of a call
    bool result = false;  // answer of a call
};

inline SHtmlEvent HtmlEvent(EHtmlEvent kind) {
    SHtmlEvent event;
    event.kind = kind;
    return event;
}

// Attached to elements; sees the events that pass through them. Answer true to stop the event.
class IHtmlEventHandler {
public:
    virtual bool OnHtmlEvent(const CHtmlElement& self, SHtmlEvent& event) = 0;

protected:
    ~IHtmlEventHandler() = default;
};

enum class EHtmlInsert { Replace, Append };

// A handle of one element; empty when default-made or when a search found nothing. Copies refer to the
// same element. An element taken out of its document stays usable, detached.
class CHtmlElement {
public:
    CHtmlElement() = default;
    explicit CHtmlElement(std::shared_ptr<CHtmlNode> node);

    bool IsEmpty() const { return !m_node; }
    explicit operator bool() const { return m_node != nullptr; }
    bool operator==(const CHtmlElement& other) const { return m_node == other.m_node; }
    const std::shared_ptr<CHtmlNode>& Node() const { return m_node; }
    CHtmlDocument* Document() const;

    // Tree.
    CHtmlElement Parent() const;
    CHtmlElement Root() const;
    std::vector<CHtmlElement> Children() const;
    // The label that stands for this control (naming it in "for", or holding it), or an empty handle.
    CHtmlElement Label() const;

    // Selectors; an unreadable selector matches nothing. Searches cover this element's subtree, this
    // element included, in document order.
    CHtmlElement SelectFirst(std::string_view selector) const;
    std::vector<CHtmlElement> SelectAll(std::string_view selector) const;
    // Nearest match among this element and its ancestors, this element tested first.
    CHtmlElement Closest(std::string_view selector) const;
    bool Matches(std::string_view selector) const;

    // Markup and text.
    std::string InnerHtml() const;
    std::string OuterHtml() const;
    void SetInnerHtml(std::string_view markup, EHtmlInsert where = EHtmlInsert::Replace);
    std::string Text() const;
    void SetText(std::string_view text);
    std::string TagName() const;

    // Attributes.
    size_t AttributeCount() const;
    std::string AttributeName(size_t index) const;
    std::optional<std::string> Attribute(std::string_view name) const;
    void SetAttribute(std::string_view name, std::optional<std::string_view> value);

    // Inline style properties (the "style" attribute). An empty value removes the property.
    std::string Style(std::string_view property) const;
    void SetStyle(std::string_view property, std::string_view value);

    // States.
    uint32_t State() const;
    void SetState(uint32_t set, uint32_t clear);

    // Visible on screen as far as the document can tell: every element up to the top is displayed and
    // not hidden, nothing on the way is collapsed, and elements inside a popup only while it is shown.
    bool IsVisible() const;

    // Popups (popup, menu and other elements shown over the page).
    void ShowPopup(const CHtmlElement& anchor);
    void ShowPopupAt(int x, int y);
    void HidePopup();
    bool IsPopupShown() const;

    // Events.
    void AttachHandler(IHtmlEventHandler* handler);
    void DetachHandler(IHtmlEventHandler* handler);
    // Delivers at once through sinking and bubbling; true when a handler stopped it.
    bool SendEvent(SHtmlEvent event) const;
    // Queues the event; the document delivers it later, on its own.
    void PostEvent(SHtmlEvent event) const;
    // Asks the element's handlers to answer a named call; nullopt when none answered.
    std::optional<bool> CallMethod(std::string_view name) const;
    // Element timer: 0 ms stops it. Fires Timer events at the element's handlers until stopped.
    void SetTimer(unsigned milliseconds, unsigned id) const;

    // Tells the document that the element changed so the next paint lays it out afresh.
    void Update() const;

private:
    std::shared_ptr<CHtmlNode> m_node;
};

// How the document answers a request for a resource (a style sheet, an image). Stored: bytes compiled into
// the program, which last as long as it and are used where they lie instead of copied.
struct SHtmlResource {
    enum class EAnswer { Data, Stored, Discard, NotSupplied } answer = EAnswer::NotSupplied;
    std::string data;
    std::string_view stored;
};
enum class EHtmlResourceKind { StyleSheet, Image };

class CHtmlDocument {
public:
    CHtmlDocument();
    ~CHtmlDocument();
    CHtmlDocument(const CHtmlDocument&) = delete;
    CHtmlDocument& operator=(const CHtmlDocument&) = delete;

    // Replaces the whole page. Markup is read tolerantly; it never fails, at worst the page is empty.
    void Load(std::string_view markup, std::string baseUrl = {});
    CHtmlElement Root() const;
    CHtmlElement Body() const;
    CHtmlElement ElementFromId(uint64_t id) const;  // by the node's serial number

    // Resources: the host answers first; what it leaves is served only from the program's own
    // compiled-in resources (":/..." or "qrc:/..."), anything else is refused and logged once per address.
    using ResourceHost = std::function<SHtmlResource(const std::string& uri, EHtmlResourceKind)>;
    void SetResourceHost(ResourceHost host) { m_resourceHost = std::move(host); }
    std::optional<std::string> LoadResource(const std::string& uri, EHtmlResourceKind kind);
    // The same resource as the host or the program's resources give it: Data, Stored, or Discard when there
    // is none.
    SHtmlResource FetchResource(const std::string& uri, EHtmlResourceKind kind);

    // Changes since the last layout; the renderer reads and clears it.
    uint64_t Generation() const { return m_generation; }
    void Touch() { ++m_generation; }

    // Input as a view reports it, with the element under the mouse already found (may be empty).
    void MouseMove(const CHtmlElement& target, int x, int y);
    void MouseDown(const CHtmlElement& target, int x, int y, int button);
    void MouseUp(const CHtmlElement& target, int x, int y, int button);
    void MouseLeave();
    void MouseIdle();  // the host's idle timer fired
    void KeyDown(int key);
    int MouseX() const { return m_mouseX; }
    int MouseY() const { return m_mouseY; }

    // Focus moves through SetState(Focus), which sends the focus events.
    CHtmlElement Focus() const;

    // Popups shown, in the order they were opened.
    std::vector<CHtmlElement> Popups() const;
    void HideAllPopups();
    CHtmlElement Tooltip() const;  // the popup shown as tooltip, if any

    // Delivers the posted events now (the document also schedules this itself through Qt's loop).
    void DeliverPosted();

    // The host widget the document is shown in (may be null); consulted by the layers above.
    void SetHost(void* host) { m_host = host; }
    void* Host() const { return m_host; }

    // Called whenever the document wants a new paint.
    void SetRepaintRequest(std::function<void()> request) { m_repaint = std::move(request); }

    // Internal use by CHtmlElement.
    void SetNodeState(const std::shared_ptr<CHtmlNode>& node, uint32_t set, uint32_t clear);
    void ShowPopup(const std::shared_ptr<CHtmlNode>& node, const std::shared_ptr<CHtmlNode>& anchor, int x,
                   int y, bool tooltip = false);
    void HidePopup(const std::shared_ptr<CHtmlNode>& node);
    bool Dispatch(SHtmlEvent& event);
    void Post(SHtmlEvent event);
    void SetTimer(const std::shared_ptr<CHtmlNode>& node, unsigned ms, unsigned id);
    void Forget(CHtmlNode& node);  // node leaves the document: timers, focus, hover, popups
    void RequestRepaint();

    struct SPopup {
        std::weak_ptr<CHtmlNode> node, anchor;
        int x = 0, y = 0;  // the point when there is no anchor
        bool tooltip = false;
    };
    const std::vector<SPopup>& PopupRecords() const { return m_popups; }

private:
    struct STimer;
    void DefaultAction(SHtmlEvent& event);
    void ToggleCheck(const std::shared_ptr<CHtmlNode>& node);
    void SetHover(const std::shared_ptr<CHtmlNode>& node);
    void MoveFocus(bool forward);
    void SchedulePosted();

    std::shared_ptr<CHtmlNode> m_root;
    std::string m_baseUrl;
    ResourceHost m_resourceHost;
    std::vector<std::string> m_refused;
    uint64_t m_generation = 1;
    std::weak_ptr<CHtmlNode> m_focus, m_hover, m_pressed;
    std::vector<SPopup> m_popups;
    std::vector<SHtmlEvent> m_posted;
    bool m_postScheduled = false;
    bool m_inPopupRequest = false;
    std::vector<std::unique_ptr<STimer>> m_timers;
    std::shared_ptr<bool> m_alive;
    int m_mouseX = 0, m_mouseY = 0;
    void* m_host = nullptr;
    std::function<void()> m_repaint;
};

// Deepest allowed nesting of elements; deeper markup is flattened into the deepest allowed element.
inline constexpr int kHtmlMaxDepth = 128;

// A button or what acts as one: `button`, an `input` of type button, submit or reset, or an element
// styled "behavior:button". Space clicks any focused element; Return and Enter press only these.
bool HtmlIsButton(const CHtmlElement& element);

// Equality of two texts ignoring ASCII case (attribute names, button names).
bool HtmlEqualNoCase(std::string_view a, std::string_view b);

// Markup helpers shared with the renderer and the tests.
std::string HtmlEscape(std::string_view text, bool attribute);
