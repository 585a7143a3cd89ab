#pragma once
// Base of every HTML dialog: a page from the program's resources (or a markup text), prepared with its
// placeholders and flags, shown in a window of its own through the HTML engine, with controls bound to
// the page's elements, sized and placed from the page's layout element, run modally, modelessly or as a
// child filling a host window.
//
// Windows carry the Qt property "KrHTMDialog" (value 1) and answer QueryPrivate(0x7101) with 1.

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "htmlui/htm_ctrl.h"
#include "htmlui/htm_element.h"
#include "htmlui/htm_menu_ctrl.h"
#include "htmlui/htm_tooltip_ctrl.h"

class CHtmlView;
class CHTMDialog;
class QEventLoop;
class QTimer;
class QUrl;

// The argument of OnElementClick: an element click (code 0) or a close (code 8, text "Close").
struct SHTMElementClick {
    CHTMElement element;
    int code = 0;
    std::string text;
};

struct SHTMContextMenuItem {
    std::string text;  // "-" is a separator
    int commandId = 0;
    bool disabled = false;
    bool checked = false;
};

struct SHTMContextMenuCommand {
    int commandId = 0;
    SHTMCtrlValue value;
};

// The window of a dialog. It declares itself an HTML dialog through its property and QueryPrivate.
class CHTMDialogWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPrivateQuery = 0x7101;
    CHTMDialogWindow(CHTMDialog* dialog, QWidget* parent, Qt::WindowFlags flags);
    CHTMDialog* Dialog() const { return m_dialog; }
    CHtmlView* View() const { return m_view; }
    Q_INVOKABLE int QueryPrivate(int message) const { return message == kPrivateQuery ? 1 : 0; }
    void Detach() { m_dialog = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CHTMDialog* m_dialog;
    CHtmlView* m_view;
};

class CHTMDialog : public IHtmlEventHandler {
public:
    // Result codes of the buttons named in the page.
    enum : int {
        IdOk = 1,
        IdCancel = 2,
        IdAbort = 3,
        IdRetry = 4,
        IdIgnore = 5,
        IdYes = 6,
        IdNo = 7,
        IdClose = 8,
        IdHelp = 9
    };

    explicit CHTMDialog(unsigned resourceId);  // page from the HTML resource "#<id>"; tooltips on
    CHTMDialog();                              // the default (splash) markup; tooltips off
    virtual ~CHTMDialog();
    CHTMDialog(const CHTMDialog&) = delete;
    CHTMDialog& operator=(const CHTMDialog&) = delete;

    virtual bool CreateAt(int x, int y, int width, int height);
    virtual bool ShowModeless(QWidget* owner, bool show);
    virtual bool CreateChild(QWidget* host);
    virtual void EndDialog(int code);
    virtual void PumpMessages();
    virtual bool IsOpen() const { return m_window != nullptr; }
    virtual bool IsVisible() const;
    virtual int DoModal(QWidget* owner = nullptr);
    virtual bool IsHoverPassive() { return true; }
    virtual bool AllowsHoverActivation() { return true; }
    virtual bool OnInitPage() { return true; }
    virtual bool CanClose() { return true; }
    virtual bool OnDestroy() { return true; }
    virtual bool OnReady() { return true; }
    virtual bool OnTimer(unsigned) { return true; }
    virtual void OnPaint() {}
    virtual void OnSize() {}
    virtual void OnWindowPosChanged() {}
    virtual void OnClick() {}
    virtual std::string GetTagValue(const std::string&) { return {}; }
    virtual int GetHelpContextId() { return m_helpContextId; }
    virtual bool OnElementClick(const SHTMElementClick&) { return true; }
    virtual bool GetContextMenuItems(const std::string&, const SHTMCtrlValue&,
                                     std::vector<SHTMContextMenuItem>&) {
        return false;
    }
    virtual bool OnContextMenuCommand(const std::string&, const SHTMContextMenuCommand&) { return false; }
    // Button clicks with a name the dialog does not know; true stops the event.
    virtual bool OnPageEvent(const CHtmlElement&, SHtmlEvent&) { return false; }

    void AddCtrl(CHTMCtrl* ctrl);
    bool SetSize(int width, int height);
    bool MoveTo(int x, int y, int width, int height);
    bool CenterOnOwner();
    void FitClientArea();
    bool SetIcon(const std::string& name);

    // Accessors.
    QWidget* Window() const { return m_window; }
    QWidget* const* WindowField() const { return &m_windowField; }
    const CHTMElement& Body() const { return m_body; }
    int Result() const { return m_result; }
    void SetResult(int code) { m_result = code; }
    QRect Rect() const { return {m_x, m_y, m_width, m_height}; }
    void SetMarkup(std::string markup) { m_markup = std::move(markup); }
    const std::string& Markup() const { return m_markup; }
    void SetTitle(std::string title) { m_title = std::move(title); }
    void SetBaseUrl(std::string url) { m_baseUrl = std::move(url); }
    void SetTrackingSizes(QSize minimum, QSize maximum) { m_minTrack = minimum, m_maxTrack = maximum; }
    bool IsResizable() const { return m_resizable; }
    bool IsSplash() const { return m_splash; }
    bool IsChild() const { return m_child; }
    bool Monitors() const { return !m_dontMonitor; }
    bool IsModal() const { return m_modal; }
    bool IsEnabled() const { return m_enabled; }
    CHTMMenuCtrl& ContextMenu() { return m_contextMenu; }
    uint64_t StackOrder() const { return m_stackStamp; }  // larger: raised or activated later
    CHTMTooltipCtrl& Tooltip() { return m_tooltipCtrl; }

    // Every dialog alive, in construction order.
    static const std::vector<CHTMDialog*>& All();
    // The shared timer's work for a dialog window; runs every 200 ms per window.
    static void SharedTimer(QWidget* window, unsigned id);
    // Starts a further timer of the dialog's window, passed on to OnTimer; 0 ms stops it.
    void SetWindowTimer(unsigned id, unsigned milliseconds);

    // Hyperlinks are opened by the desktop's handler, for http, https and mailto addresses and for files
    // that the program itself wrote (registered here); anything else is refused. Tests replace the opener.
    using UrlOpener = std::function<bool(const QUrl&)>;
    static void SetUrlOpener(UrlOpener opener);
    static void AllowOpeningFile(const std::string& path);
    static bool OpenLink(const std::string& href);

    // Placeholder expansion of a markup text with GetTagValue; exposed for the tests.
    std::string ExpandPlaceholders(std::string text);

    bool OnHtmlEvent(const CHtmlElement& self, SHtmlEvent& event) override;

protected:
    bool LoadMarkup(unsigned resourceId);
    bool BuildContextMenu(const CHTMElement& element);
    CHTMCtrl* FindOwnerCtrl(CHTMElement& element);
    bool FindTooltip(CHtmlElement target);  // the tooltip search on a mouse rest; true: handled

    bool m_dontMonitor = false;
    CHTMElement m_body;
    QPointer<CHTMDialogWindow> m_window;
    QWidget* m_windowField = nullptr;  // what the controls read (the window while it exists)
    QPointer<QWidget> m_owner;
    int m_x = 0, m_y = 0, m_width = 100, m_height = 100;
    unsigned m_resourceId = 0;
    std::string m_markup;
    std::string m_baseUrl;
    std::string m_title;
    std::string m_iconName;
    int m_result = IdCancel;
    bool m_modal = false;
    int m_helpContextId = 0;
    struct SCtrlEntry {
        std::string id;
        CHTMCtrl* ctrl;
    };
    std::vector<SCtrlEntry> m_ctrls;
    bool m_tooltips = false, m_resizable = false, m_splash = false, m_child = false;
    CHTMMenuCtrl m_contextMenu;
    CHTMTooltipCtrl m_tooltipCtrl;
    QSize m_minTrack{0, 0}, m_maxTrack{2147483647, 2147483647};
    bool m_enabled = true;

private:
    friend class CHTMDialogWindow;
    void PrepareMarkup();
    QWidget* Create();
    void InitPage();
    void Ready();
    void RememberRect();
    bool ClampToWorkArea();
    bool PlaceWindow(int x, int y, int width, int height);
    void HandleClose(int param);
    void HandleCloseLater(int param);
    void ReleaseElements();
    void DestroyWindow();
    void OnContextMenuItem(CHTMCtrl* sender, SHTMCtrlEventArgs& args);
    SHtmlResource LoadData(const std::string& uri);
    void RaiseWindow();
    Qt::WindowFlags WindowFlags() const;

    QEventLoop* m_loop = nullptr;
    std::vector<std::pair<unsigned, QTimer*>> m_windowTimers;
    uint64_t m_stackStamp = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Reads an HTML resource of the program by name ("HTM_CTRL_COMMON") or id ("#101"), or a resource of
// another type ("ABOUT" of type "CMDICONS"); nullopt when there is none.
std::optional<std::string> HtmLoadResource(const std::string& name, const std::string& type = "HTML");
// The ready pixels made from a picture resource when the program was built (":/res/PIXELS/<TYPE>/<name>",
// resources/CMakeLists.txt), viewed where they lie in the program; none for a picture without them. The
// pages draw them in place of the picture: the same pixels, nothing to decode.
std::optional<std::string_view> HtmStoredPixels(const std::string& name, const std::string& type);
