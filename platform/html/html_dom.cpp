#include "platform/html/html_dom.h"

#include <QFile>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <atomic>

#include "platform/html/html_node.h"

namespace {

std::atomic<uint64_t> g_nextSerial{1};

const std::string kEmpty;

bool IsBlank(std::string_view s) { return s.find_first_not_of(" \t\r\n\f") == std::string_view::npos; }

std::string Trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r\n\f");
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n\f");
    return std::string(s.substr(b, e - b + 1));
}

void Attach(CHtmlNode& node, CHtmlDocument* doc) {
    node.document = doc;
    for (auto& c : node.children) Attach(*c, doc);
}

// Splits inline style text into its declarations, keeping parentheses and quotes together.
std::vector<std::pair<std::string, std::string>> SplitStyle(std::string_view style) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t start = 0;
    int parens = 0;
    char quote = 0;
    for (size_t i = 0; i <= style.size(); ++i) {
        char c = i < style.size() ? style[i] : ';';
        if (quote) {
            if (c == quote) quote = 0;
            if (i < style.size()) continue;
        } else if (c == '"' || c == '\'') {
            quote = c;
            continue;
        } else if (c == '(') {
            ++parens;
        } else if (c == ')') {
            parens = std::max(0, parens - 1);
        }
        if (c == ';' && (parens == 0 || i == style.size())) {
            std::string_view decl = style.substr(start, i - start);
            size_t colon = decl.find(':');
            if (colon != std::string_view::npos) {
                std::string name = HtmlLower(Trim(decl.substr(0, colon)));
                if (!name.empty()) out.emplace_back(std::move(name), Trim(decl.substr(colon + 1)));
            }
            start = i + 1;
        }
    }
    return out;
}

bool IsPopupKind(const CHtmlNode& node) {
    if (node.tag == "popup") return true;
    if (node.tag != "menu") return false;
    auto parent = node.parent.lock();
    return node.HasClass("context") || (parent && parent->tag == "li");
}

bool IsShownPopup(const CHtmlDocument* doc, const CHtmlNode& node) {
    if (!doc) return false;
    for (const auto& p : doc->PopupRecords())
        if (p.node.lock().get() == &node) return true;
    return false;
}

std::vector<std::shared_ptr<CHtmlNode>> PathFromTop(const std::shared_ptr<CHtmlNode>& node) {
    std::vector<std::shared_ptr<CHtmlNode>> path;
    for (auto n = node; n; n = n->parent.lock()) path.push_back(n);
    std::reverse(path.begin(), path.end());
    return path;
}

bool IsInside(const CHtmlNode* node, const CHtmlNode* ancestor) {
    for (const CHtmlNode* n = node; n; n = n->parent.lock().get())
        if (n == ancestor) return true;
    return false;
}

void CollectMatches(const std::shared_ptr<CHtmlNode>& node, const CHtmlSelector& sel,
                    std::vector<CHtmlElement>& out, bool firstOnly) {
    if (node->isText) return;
    if (sel.Matches(*node)) {
        out.emplace_back(node);
        if (firstOnly) return;
    }
    for (const auto& c : node->children) {
        CollectMatches(c, sel, out, firstOnly);
        if (firstOnly && !out.empty()) return;
    }
}

bool IsFocusable(const CHtmlNode& n) {
    if (n.isText || (n.state & HtmlStateDisabled)) return false;
    return n.tag == "button" || n.tag == "input" || n.tag == "select" || n.tag == "textarea" ||
           (n.tag == "a" && n.FindAttribute("href")) || n.FindAttribute("tabindex");
}

bool IsButtonLike(const CHtmlNode& n) {
    if (n.tag == "button") return true;
    if (n.tag == "input") {
        const std::string* type = n.FindAttribute("type");
        return type && (HtmlEqualNoCase(*type, "button") || HtmlEqualNoCase(*type, "submit") ||
                        HtmlEqualNoCase(*type, "reset"));
    }
    const std::string* style = n.FindAttribute("style");
    return style && HtmlStyleGet(*style, "behavior") == "button";
}

// A list item of a menu, a popup menu or a menu bar.
bool IsMenuItem(const CHtmlElement& li) { return li && li.Parent().Matches("menu, .menu-bar"); }

bool IsCheckLike(const CHtmlNode& n) {
    if (n.tag != "input") return false;
    const std::string* type = n.FindAttribute("type");
    return type && (HtmlEqualNoCase(*type, "checkbox") || HtmlEqualNoCase(*type, "radio"));
}

bool IsRadio(const CHtmlNode& n) {
    const std::string* type = n.FindAttribute("type");
    return n.tag == "input" && type && HtmlEqualNoCase(*type, "radio");
}

// The first element below the node (depth first) that passes the test.
template <class Test>
std::shared_ptr<CHtmlNode> FindBelow(const std::shared_ptr<CHtmlNode>& node, const Test& test) {
    for (const auto& child : node->children) {
        if (child->isText) continue;
        if (test(*child)) return child;
        if (auto found = FindBelow(child, test)) return found;
    }
    return nullptr;
}

// Every element below the node (depth first).
template <class Visit>
void VisitBelow(const std::shared_ptr<CHtmlNode>& node, const Visit& visit) {
    for (const auto& child : node->children) {
        if (child->isText) continue;
        visit(child);
        VisitBelow(child, visit);
    }
}

// The control a label stands for: the element its "for" names by id, else the first input inside it.
std::shared_ptr<CHtmlNode> LabelledControl(const std::shared_ptr<CHtmlNode>& label) {
    if (const std::string* id = label->FindAttribute("for")) {
        std::shared_ptr<CHtmlNode> top = label;
        while (auto up = top->parent.lock()) top = up;
        return FindBelow(top, [&](const CHtmlNode& n) {
            const std::string* own = n.FindAttribute("id");
            return own && *own == *id;
        });
    }
    return FindBelow(label, [](const CHtmlNode& n) { return n.tag == "input"; });
}

SHtmlEvent MakeEvent(EHtmlEvent kind, std::shared_ptr<CHtmlNode> target, int x = 0, int y = 0,
                     int button = 0) {
    SHtmlEvent ev;
    ev.kind = kind;
    ev.target = std::move(target);
    ev.x = x;
    ev.y = y;
    ev.button = button;
    return ev;
}

}  // namespace

bool HtmlIsButton(const CHtmlElement& element) { return element && IsButtonLike(*element.Node()); }

// ---------------------------------------------------------------------------------------------------
// Nodes

CHtmlNode::CHtmlNode() : serial(g_nextSerial++) {}

std::shared_ptr<CHtmlNode> CHtmlNode::MakeElement(std::string tag) {
    auto n = std::make_shared<CHtmlNode>();
    n->tag = std::move(tag);
    return n;
}

std::shared_ptr<CHtmlNode> CHtmlNode::MakeText(std::string text) {
    auto n = std::make_shared<CHtmlNode>();
    n->isText = true;
    n->text = std::move(text);
    return n;
}

const std::string* CHtmlNode::FindAttribute(std::string_view name) const {
    for (const auto& [n, v] : attributes)
        if (HtmlEqualNoCase(n, name)) return &v;
    return nullptr;
}

void CHtmlNode::SetAttribute(std::string_view name, std::string value) {
    for (auto& [n, v] : attributes) {
        if (HtmlEqualNoCase(n, name)) {
            v = std::move(value);
            return;
        }
    }
    attributes.emplace_back(std::string(name), std::move(value));
}

void CHtmlNode::RemoveAttribute(std::string_view name) {
    std::erase_if(attributes, [&](const auto& a) { return HtmlEqualNoCase(a.first, name); });
}

bool CHtmlNode::HasClass(std::string_view name) const {
    const std::string* cls = FindAttribute("class");
    if (!cls || name.empty()) return false;
    std::string_view s = *cls;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
        size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && s[i] != '\r') ++i;
        if (i > start && s.substr(start, i - start) == name) return true;
    }
    return false;
}

int CHtmlNode::Depth() const {
    int d = 0;
    for (auto p = parent.lock(); p; p = p->parent.lock()) ++d;
    return d;
}

// ---------------------------------------------------------------------------------------------------
// Writer

namespace {

void WriteElement(const CHtmlNode& node, std::string& out, const SHtmlWriteOptions& o, bool asPopup);

void WriteShownPopups(std::string& out, const SHtmlWriteOptions& o) {
    if (!o.document) return;
    for (const auto& p : o.document->PopupRecords())
        if (auto n = p.node.lock()) WriteElement(*n, out, o, true);
}

void WriteElement(const CHtmlNode& node, std::string& out, const SHtmlWriteOptions& o, bool asPopup) {
    const CHtmlDocument* doc = o.document;
    if (o.presentation && !asPopup && IsShownPopup(doc, node)) return;  // written over the page instead
    out += '<';
    out += node.tag;
    std::string popupStyle;
    if (o.presentation && asPopup) {
        for (const auto& p : doc->PopupRecords()) {
            if (p.node.lock().get() != &node) continue;
            int x = p.x, y = p.y;
            if (o.popupPosition) o.popupPosition(node, x, y);
            popupStyle =
                "position:absolute;display:block;visibility:visible;z-index:1000;left:" + std::to_string(x) +
                "px;top:" + std::to_string(y) + "px";
        }
    }
    bool styleWritten = false;
    for (const auto& [name, value] : node.attributes) {
        if (o.presentation && HtmlEqualNoCase(name, "hgid")) continue;
        std::string v = value;
        if (!popupStyle.empty() && HtmlEqualNoCase(name, "style")) {
            v = v.empty() ? popupStyle : v + ";" + popupStyle;
            styleWritten = true;
        }
        out += ' ';
        out += name;
        if (!v.empty()) {
            out += "=\"";
            out += HtmlEscape(v, true);
            out += '"';
        }
    }
    if (!popupStyle.empty() && !styleWritten) out += " style=\"" + popupStyle + "\"";
    if (o.presentation) out += " hgid=\"" + std::to_string(node.serial) + "\"";
    out += '>';
    if (HtmlIsVoidTag(node.tag)) return;
    bool raw = node.tag == "script" || node.tag == "style";
    for (const auto& c : node.children) {
        if (c->isText) {
            out += raw ? c->text : HtmlEscape(c->text, false);
        } else {
            WriteElement(*c, out, o, false);
        }
    }
    if (o.presentation && node.tag == "body") WriteShownPopups(out, o);
    out += "</";
    out += node.tag;
    out += '>';
}

}  // namespace

void HtmlWriteNode(const CHtmlNode& node, std::string& out, const SHtmlWriteOptions& options) {
    if (node.isText) {
        out += HtmlEscape(node.text, false);
        return;
    }
    WriteElement(node, out, options, false);
}

void HtmlWriteChildren(const CHtmlNode& node, std::string& out, const SHtmlWriteOptions& options) {
    bool raw = node.tag == "script" || node.tag == "style";
    for (const auto& c : node.children) {
        if (c->isText && raw) {
            out += c->text;
        } else {
            HtmlWriteNode(*c, out, options);
        }
    }
}

std::string HtmlStyleGet(std::string_view style, std::string_view property) {
    std::string name = HtmlLower(Trim(property));
    std::string found;
    for (auto& [n, v] : SplitStyle(style))
        if (n == name) found = v;  // the last declaration wins
    return found;
}

std::string HtmlStyleSet(std::string_view style, std::string_view property, std::string_view value) {
    std::string name = HtmlLower(Trim(property));
    auto decls = SplitStyle(style);
    std::erase_if(decls, [&](const auto& d) { return d.first == name; });
    std::string v = Trim(value);
    // A value that could end its declaration early is not taken.
    if (!v.empty() && v.find_first_of(";{}\"") == std::string::npos) decls.emplace_back(name, v);
    std::string out;
    for (const auto& [n, val] : decls) {
        if (!out.empty()) out += ' ';
        out += n + ":" + val + ";";
    }
    return out;
}

// ---------------------------------------------------------------------------------------------------
// Element handle

CHtmlElement::CHtmlElement(std::shared_ptr<CHtmlNode> node) : m_node(std::move(node)) {
    if (m_node && m_node->isText) m_node.reset();
}

CHtmlDocument* CHtmlElement::Document() const { return m_node ? m_node->document : nullptr; }

CHtmlElement CHtmlElement::Parent() const {
    return m_node ? CHtmlElement(m_node->parent.lock()) : CHtmlElement();
}

CHtmlElement CHtmlElement::Root() const {
    if (!m_node) return {};
    auto n = m_node;
    while (auto p = n->parent.lock()) n = p;
    return CHtmlElement(n);
}

CHtmlElement CHtmlElement::Label() const {
    if (!m_node) return {};
    std::shared_ptr<CHtmlNode> label;
    VisitBelow(Root().Node(), [&](const std::shared_ptr<CHtmlNode>& n) {
        if (!label && n->tag == "label" && LabelledControl(n) == m_node) label = n;
    });
    return CHtmlElement(label);
}

std::vector<CHtmlElement> CHtmlElement::Children() const {
    std::vector<CHtmlElement> out;
    if (m_node)
        for (const auto& c : m_node->children)
            if (!c->isText) out.emplace_back(c);
    return out;
}

CHtmlElement CHtmlElement::SelectFirst(std::string_view selector) const {
    if (!m_node) return {};
    CHtmlSelector sel = CHtmlSelector::Parse(selector);
    if (!sel.IsValid()) return {};
    std::vector<CHtmlElement> out;
    CollectMatches(m_node, sel, out, true);
    return out.empty() ? CHtmlElement() : out.front();
}

std::vector<CHtmlElement> CHtmlElement::SelectAll(std::string_view selector) const {
    std::vector<CHtmlElement> out;
    if (!m_node) return out;
    CHtmlSelector sel = CHtmlSelector::Parse(selector);
    if (sel.IsValid()) CollectMatches(m_node, sel, out, false);
    return out;
}

CHtmlElement CHtmlElement::Closest(std::string_view selector) const {
    if (!m_node) return {};
    CHtmlSelector sel = CHtmlSelector::Parse(selector);
    if (!sel.IsValid()) return {};
    for (auto n = m_node; n; n = n->parent.lock())
        if (sel.Matches(*n)) return CHtmlElement(n);
    return {};
}

bool CHtmlElement::Matches(std::string_view selector) const {
    return m_node && CHtmlSelector::Parse(selector).Matches(*m_node);
}

std::string CHtmlElement::InnerHtml() const {
    std::string out;
    if (m_node) HtmlWriteChildren(*m_node, out);
    return out;
}

std::string CHtmlElement::OuterHtml() const {
    std::string out;
    if (m_node) HtmlWriteNode(*m_node, out);
    return out;
}

void CHtmlElement::SetInnerHtml(std::string_view markup, EHtmlInsert where) {
    if (!m_node) return;
    CHtmlDocument* doc = m_node->document;
    if (where == EHtmlInsert::Replace) {
        for (auto& c : m_node->children) {
            if (doc) doc->Forget(*c);
            c->parent.reset();
            Attach(*c, nullptr);
        }
        m_node->children.clear();
    }
    std::vector<std::shared_ptr<CHtmlNode>> nodes;
    if (m_node->tag == "script" || m_node->tag == "style") {
        if (!markup.empty()) nodes.push_back(CHtmlNode::MakeText(std::string(markup)));
    } else {
        nodes = HtmlParseFragment(markup, m_node->Depth() + 1);
    }
    for (auto& n : nodes) {
        n->parent = m_node;
        Attach(*n, doc);
        m_node->children.push_back(std::move(n));
    }
    Update();
}

std::string CHtmlElement::Text() const {
    std::string out;
    if (m_node) HtmlCollectText(*m_node, out);
    return out;
}

void CHtmlElement::SetText(std::string_view text) {
    if (!m_node) return;
    SetInnerHtml("", EHtmlInsert::Replace);
    if (!text.empty()) {
        auto t = CHtmlNode::MakeText(std::string(text));
        t->parent = m_node;
        t->document = m_node->document;
        m_node->children.push_back(std::move(t));
    }
    Update();
}

std::string CHtmlElement::TagName() const { return m_node ? m_node->tag : std::string(); }

size_t CHtmlElement::AttributeCount() const { return m_node ? m_node->attributes.size() : 0; }

std::string CHtmlElement::AttributeName(size_t index) const {
    return m_node && index < m_node->attributes.size() ? m_node->attributes[index].first : std::string();
}

std::optional<std::string> CHtmlElement::Attribute(std::string_view name) const {
    if (!m_node) return std::nullopt;
    const std::string* v = m_node->FindAttribute(name);
    return v ? std::optional<std::string>(*v) : std::nullopt;
}

void CHtmlElement::SetAttribute(std::string_view name, std::optional<std::string_view> value) {
    if (!m_node || name.empty()) return;
    if (value) {
        m_node->SetAttribute(name, std::string(*value));
    } else {
        m_node->RemoveAttribute(name);
    }
    Update();
}

std::string CHtmlElement::Style(std::string_view property) const {
    if (!m_node) return {};
    const std::string* style = m_node->FindAttribute("style");
    return style ? HtmlStyleGet(*style, property) : std::string();
}

void CHtmlElement::SetStyle(std::string_view property, std::string_view value) {
    if (!m_node) return;
    const std::string* style = m_node->FindAttribute("style");
    std::string updated = HtmlStyleSet(style ? *style : kEmpty, property, value);
    if (updated.empty()) {
        m_node->RemoveAttribute("style");
    } else {
        m_node->SetAttribute("style", updated);
    }
    Update();
}

uint32_t CHtmlElement::State() const { return m_node ? m_node->state : 0; }

void CHtmlElement::SetState(uint32_t set, uint32_t clear) {
    if (!m_node) return;
    if (m_node->document) {
        m_node->document->SetNodeState(m_node, set, clear);
    } else {
        m_node->state = (m_node->state & ~clear) | set;
    }
}

bool CHtmlElement::IsVisible() const {
    if (!m_node || !m_node->document) return false;
    const CHtmlDocument* doc = m_node->document;
    for (auto n = m_node; n; n = n->parent.lock()) {
        if (n->state & HtmlStateCollapsed) return false;
        if (const std::string* style = n->FindAttribute("style")) {
            if (HtmlStyleGet(*style, "display") == "none" || HtmlStyleGet(*style, "visibility") == "hidden")
                return false;
        }
        if (IsShownPopup(doc, *n)) return true;
        if (IsPopupKind(*n) || n->tag == "head" || n->tag == "script" || n->tag == "style" ||
            n->tag == "title")
            return false;
    }
    return true;
}

void CHtmlElement::ShowPopup(const CHtmlElement& anchor) {
    if (m_node && m_node->document) m_node->document->ShowPopup(m_node, anchor.m_node, 0, 0);
}

void CHtmlElement::ShowPopupAt(int x, int y) {
    if (m_node && m_node->document) m_node->document->ShowPopup(m_node, nullptr, x, y);
}

void CHtmlElement::HidePopup() {
    if (m_node && m_node->document) m_node->document->HidePopup(m_node);
}

bool CHtmlElement::IsPopupShown() const { return m_node && IsShownPopup(m_node->document, *m_node); }

void CHtmlElement::AttachHandler(IHtmlEventHandler* handler) {
    if (!m_node || !handler) return;
    auto& hs = m_node->handlers;
    if (std::find(hs.begin(), hs.end(), handler) == hs.end()) hs.push_back(handler);
}

void CHtmlElement::DetachHandler(IHtmlEventHandler* handler) {
    if (m_node) std::erase(m_node->handlers, handler);
}

bool CHtmlElement::SendEvent(SHtmlEvent event) const {
    if (!m_node) return false;
    event.target = m_node;
    return m_node->document && m_node->document->Dispatch(event);
}

void CHtmlElement::PostEvent(SHtmlEvent event) const {
    if (!m_node || !m_node->document) return;
    event.target = m_node;
    m_node->document->Post(std::move(event));
}

std::optional<bool> CHtmlElement::CallMethod(std::string_view name) const {
    if (!m_node) return std::nullopt;
    SHtmlEvent ev;
    ev.kind = EHtmlEvent::MethodCall;
    ev.name = std::string(name);
    ev.target = m_node;
    auto handlers = m_node->handlers;
    for (IHtmlEventHandler* h : handlers) {
        if (std::find(m_node->handlers.begin(), m_node->handlers.end(), h) == m_node->handlers.end())
            continue;
        if (h->OnHtmlEvent(*this, ev)) return ev.result;
    }
    return std::nullopt;
}

void CHtmlElement::SetTimer(unsigned milliseconds, unsigned id) const {
    if (m_node && m_node->document) m_node->document->SetTimer(m_node, milliseconds, id);
}

void CHtmlElement::Update() const {
    if (m_node && m_node->document) {
        m_node->document->Touch();
        m_node->document->RequestRepaint();
    }
}

// ---------------------------------------------------------------------------------------------------
// Document

struct CHtmlDocument::STimer {
    std::weak_ptr<CHtmlNode> node;
    unsigned id = 0;
    std::unique_ptr<QTimer> timer;
};

CHtmlDocument::CHtmlDocument() : m_alive(std::make_shared<bool>(true)) { Load(""); }

CHtmlDocument::~CHtmlDocument() {
    *m_alive = false;
    for (auto& t : m_timers) t->timer->stop();
    if (m_root) Attach(*m_root, nullptr);
}

void CHtmlDocument::Load(std::string_view markup, std::string baseUrl) {
    for (auto& t : m_timers) t->timer->stop();
    m_popups.clear();
    m_posted.clear();
    m_focus.reset();
    m_hover.reset();
    m_pressed.reset();
    if (m_root) Attach(*m_root, nullptr);
    m_root = HtmlParseDocument(markup);
    m_baseUrl = std::move(baseUrl);
    Attach(*m_root, this);
    Touch();
    RequestRepaint();
}

CHtmlElement CHtmlDocument::Root() const { return CHtmlElement(m_root); }

CHtmlElement CHtmlDocument::Body() const {
    for (const auto& c : m_root->children)
        if (!c->isText && c->tag == "body") return CHtmlElement(c);
    return Root().SelectFirst("body");
}

CHtmlElement CHtmlDocument::ElementFromId(uint64_t id) const {
    std::vector<std::shared_ptr<CHtmlNode>> stack{m_root};
    while (!stack.empty()) {
        auto n = stack.back();
        stack.pop_back();
        if (n->serial == id) return CHtmlElement(n);
        for (const auto& c : n->children) stack.push_back(c);
    }
    return {};
}

std::optional<std::string> CHtmlDocument::LoadResource(const std::string& uri, EHtmlResourceKind kind) {
    SHtmlResource r = FetchResource(uri, kind);
    if (r.answer == SHtmlResource::EAnswer::Data) return std::move(r.data);
    if (r.answer == SHtmlResource::EAnswer::Stored) return std::string(r.stored);
    return std::nullopt;
}

SHtmlResource CHtmlDocument::FetchResource(const std::string& uri, EHtmlResourceKind kind) {
    if (m_resourceHost) {
        SHtmlResource r = m_resourceHost(uri, kind);
        if (r.answer != SHtmlResource::EAnswer::NotSupplied) return r;
    }
    // Only what is compiled into the program; pages never reach files or the network.
    std::string path;
    if (uri.rfind(":/", 0) == 0) {
        path = uri;
    } else if (uri.rfind("qrc:/", 0) == 0) {
        path = uri.substr(3);
    }
    SHtmlResource found;
    if (!path.empty() && path.find("..") == std::string::npos) {
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::ReadOnly)) {
            found.answer = SHtmlResource::EAnswer::Data;
            found.data = file.readAll().toStdString();
            return found;
        }
    }
    if (std::find(m_refused.begin(), m_refused.end(), uri) == m_refused.end() && m_refused.size() < 256) {
        m_refused.push_back(uri);
        qWarning("HTML page resource refused: %s", uri.c_str());
    }
    found.answer = SHtmlResource::EAnswer::Discard;
    return found;
}

void CHtmlDocument::RequestRepaint() {
    if (m_repaint) m_repaint();
}

bool CHtmlDocument::Dispatch(SHtmlEvent& event) {
    if (!event.target) return false;
    auto attached = [](const std::shared_ptr<CHtmlNode>& n, IHtmlEventHandler* h) {
        return std::find(n->handlers.begin(), n->handlers.end(), h) != n->handlers.end();
    };
    auto deliver = [&](const std::shared_ptr<CHtmlNode>& n) {
        auto handlers = n->handlers;  // handlers may detach themselves while they run
        CHtmlElement self(n);
        for (IHtmlEventHandler* h : handlers)
            if (attached(n, h) && h->OnHtmlEvent(self, event)) return true;
        return false;
    };
    if (event.kind == EHtmlEvent::Timer || event.kind == EHtmlEvent::MethodCall) {
        event.phase = EHtmlPhase::Sinking;
        return deliver(event.target);
    }
    auto path = PathFromTop(event.target);
    event.phase = EHtmlPhase::Sinking;
    for (const auto& n : path)
        if (deliver(n)) return true;
    event.phase = EHtmlPhase::Bubbling;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
        if (deliver(*it)) return true;
    return false;
}

void CHtmlDocument::Post(SHtmlEvent event) {
    m_posted.push_back(std::move(event));
    SchedulePosted();
}

void CHtmlDocument::SchedulePosted() {
    if (m_postScheduled) return;
    m_postScheduled = true;
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, [this, alive] {
        auto a = alive.lock();
        if (a && *a) DeliverPosted();
    });
}

void CHtmlDocument::DeliverPosted() {
    m_postScheduled = false;
    std::vector<SHtmlEvent> batch;
    batch.swap(m_posted);
    std::weak_ptr<bool> alive = m_alive;
    for (auto& ev : batch) {
        if (!ev.target || ev.target->document != this) continue;  // its element left the page
        bool handled = Dispatch(ev);
        if (auto a = alive.lock(); !a || !*a) return;
        if (!handled) DefaultAction(ev);
    }
}

void CHtmlDocument::SetTimer(const std::shared_ptr<CHtmlNode>& node, unsigned ms, unsigned id) {
    STimer* slot = nullptr;
    for (auto& t : m_timers) {
        auto n = t->node.lock();
        if (n == node && t->id == id) {
            slot = t.get();
            break;
        }
    }
    if (ms == 0) {
        if (slot) slot->timer->stop();
        return;
    }
    if (!slot) {
        // Reuse a stopped timer before making a new one (a timer is never deleted while it may fire).
        for (auto& t : m_timers) {
            if (!t->timer->isActive()) {
                slot = t.get();
                break;
            }
        }
        if (!slot) {
            m_timers.push_back(std::make_unique<STimer>());
            slot = m_timers.back().get();
            slot->timer = std::make_unique<QTimer>();
            STimer* s = slot;
            std::weak_ptr<bool> alive = m_alive;
            QObject::connect(s->timer.get(), &QTimer::timeout, [this, s, alive] {
                auto n = s->node.lock();
                if (!n || n->document != this) {
                    s->timer->stop();
                    return;
                }
                SHtmlEvent ev;
                ev.kind = EHtmlEvent::Timer;
                ev.timerId = s->id;
                ev.target = n;
                Dispatch(ev);
            });
        }
        slot->node = node;
        slot->id = id;
    }
    slot->timer->start(static_cast<int>(std::min<unsigned>(ms, 0x7fffffff)));
}

void CHtmlDocument::Forget(CHtmlNode& node) {
    for (auto& t : m_timers) {
        auto n = t->node.lock();
        if (n && IsInside(n.get(), &node)) t->timer->stop();
    }
    auto inside = [&](const std::weak_ptr<CHtmlNode>& w) {
        auto n = w.lock();
        return n && IsInside(n.get(), &node);
    };
    if (inside(m_focus)) m_focus.reset();
    if (inside(m_hover)) m_hover.reset();
    if (inside(m_pressed)) m_pressed.reset();
    std::erase_if(m_popups, [&](const SPopup& p) { return inside(p.node); });
}

void CHtmlDocument::SetNodeState(const std::shared_ptr<CHtmlNode>& node, uint32_t set, uint32_t clear) {
    uint32_t before = node->state;
    node->state = (node->state & ~clear) | set;
    if (node->state != before) Touch();
    bool focusNow = (node->state & HtmlStateFocus) != 0;
    bool focusBefore = (before & HtmlStateFocus) != 0;
    auto old = m_focus.lock();
    if (focusNow && (!focusBefore || old != node)) {
        if (old && old != node) {
            old->state &= ~HtmlStateFocus;
            SHtmlEvent lost = MakeEvent(EHtmlEvent::FocusLost, old);
            Dispatch(lost);
        }
        m_focus = node;
        SHtmlEvent got = MakeEvent(EHtmlEvent::FocusGot, node);
        Dispatch(got);
    } else if (!focusNow && focusBefore && old == node) {
        m_focus.reset();
        SHtmlEvent lost = MakeEvent(EHtmlEvent::FocusLost, node);
        Dispatch(lost);
    }
    RequestRepaint();
}

CHtmlElement CHtmlDocument::Focus() const { return CHtmlElement(m_focus.lock()); }

void CHtmlDocument::ShowPopup(const std::shared_ptr<CHtmlNode>& node,
                              const std::shared_ptr<CHtmlNode>& anchor, int x, int y, bool tooltip) {
    if (!node || node->document != this) return;
    if (!tooltip && !m_inPopupRequest) {
        // The popup's handlers may prepare its content (enable or disable items) before it opens.
        m_inPopupRequest = true;
        SHtmlEvent ask = MakeEvent(EHtmlEvent::PopupRequest, node);
        Dispatch(ask);
        m_inPopupRequest = false;
        if (node->document != this) return;
    }
    HidePopup(node);
    // A popup that holds its own anchor could never be placed; it opens at the given point instead.
    SPopup p;
    p.node = node;
    if (anchor && anchor->document == this && !IsInside(anchor.get(), node.get())) p.anchor = anchor;
    p.x = x;
    p.y = y;
    p.tooltip = tooltip;
    m_popups.push_back(p);
    Touch();
    RequestRepaint();
}

void CHtmlDocument::HidePopup(const std::shared_ptr<CHtmlNode>& node) {
    size_t before = m_popups.size();
    // Popups opened from inside this one close with it.
    std::erase_if(m_popups, [&](const SPopup& p) {
        auto n = p.node.lock();
        auto a = p.anchor.lock();
        return !n || n == node || (a && IsInside(a.get(), node.get()));
    });
    if (m_popups.size() != before) {
        Touch();
        RequestRepaint();
    }
}

std::vector<CHtmlElement> CHtmlDocument::Popups() const {
    std::vector<CHtmlElement> out;
    for (const auto& p : m_popups)
        if (auto n = p.node.lock()) out.emplace_back(n);
    return out;
}

void CHtmlDocument::HideAllPopups() {
    if (m_popups.empty()) return;
    m_popups.clear();
    Touch();
    RequestRepaint();
}

CHtmlElement CHtmlDocument::Tooltip() const {
    for (const auto& p : m_popups)
        if (p.tooltip) return CHtmlElement(p.node.lock());
    return {};
}

void CHtmlDocument::SetHover(const std::shared_ptr<CHtmlNode>& node) {
    auto old = m_hover.lock();
    if (old == node) return;
    for (auto n = old; n; n = n->parent.lock()) n->state &= ~HtmlStateHover;
    for (auto n = node; n; n = n->parent.lock()) n->state |= HtmlStateHover;
    m_hover = node;
    Touch();
    if (auto tip = Tooltip()) HidePopup(tip.Node());
    RequestRepaint();
}

void CHtmlDocument::MouseMove(const CHtmlElement& target, int x, int y) {
    m_mouseX = x;
    m_mouseY = y;
    auto old = m_hover.lock();
    SetHover(target.Node());
    if (!target) return;
    SHtmlEvent ev = MakeEvent(EHtmlEvent::MouseMove, target.Node(), x, y);
    Dispatch(ev);
    // Entering a menu item activates it.
    CHtmlElement item = target.Closest("li");
    if (item && old != target.Node() && !(old && IsInside(old.get(), item.Node().get())) &&
        IsMenuItem(item) && !(item.State() & HtmlStateDisabled)) {
        SHtmlEvent active = MakeEvent(EHtmlEvent::MenuItemActive, item.Node());
        Dispatch(active);
    }
}

void CHtmlDocument::MouseLeave() { SetHover(nullptr); }

void CHtmlDocument::MouseDown(const CHtmlElement& target, int x, int y, int button) {
    m_mouseX = x;
    m_mouseY = y;
    if (auto tip = Tooltip()) HidePopup(tip.Node());
    // A press outside every open popup closes them all.
    bool inPopup = false;
    for (const auto& p : m_popups)
        if (auto n = p.node.lock(); n && target && IsInside(target.Node().get(), n.get())) inPopup = true;
    if (!inPopup) HideAllPopups();
    m_pressed = button == 0 ? target.Node() : nullptr;
    if (!target) return;
    SHtmlEvent ev = MakeEvent(EHtmlEvent::MouseDown, target.Node(), x, y, button);
    if (Dispatch(ev)) return;
    for (auto n = target.Node(); n; n = n->parent.lock()) {
        if (IsFocusable(*n)) {
            SetNodeState(n, HtmlStateFocus, 0);
            break;
        }
    }
}

void CHtmlDocument::MouseUp(const CHtmlElement& target, int x, int y, int button) {
    m_mouseX = x;
    m_mouseY = y;
    auto pressed = m_pressed.lock();
    m_pressed.reset();
    if (!target) return;
    SHtmlEvent ev = MakeEvent(EHtmlEvent::MouseUp, target.Node(), x, y, button);
    if (Dispatch(ev)) return;
    if (button == 1) {
        SHtmlEvent menu = MakeEvent(EHtmlEvent::ContextMenuRequest, target.Node(), x, y);
        Dispatch(menu);
        if (menu.element && menu.element->document == this) ShowPopup(menu.element, nullptr, x, y);
        return;
    }
    // A click is a press and a release on the same element (or within it).
    if (button != 0 || !pressed ||
        !(IsInside(target.Node().get(), pressed.get()) || IsInside(pressed.get(), target.Node().get())))
        return;
    SHtmlEvent click = MakeEvent(EHtmlEvent::MouseClick, target.Node(), x, y);
    if (!Dispatch(click)) DefaultAction(click);
}

void CHtmlDocument::MouseIdle() {
    auto target = m_hover.lock();
    if (!target || Tooltip()) return;
    SHtmlEvent idle = MakeEvent(EHtmlEvent::MouseIdle, target, m_mouseX, m_mouseY);
    Dispatch(idle);
    if (target->document != this) return;
    SHtmlEvent ask = MakeEvent(EHtmlEvent::RequestTooltip, target, m_mouseX, m_mouseY);
    Dispatch(ask);
    auto tip = ask.element;
    if (!tip) {
        // An element may name the popup that serves as its tooltip.
        CHtmlElement owner = CHtmlElement(target).Closest("[titleid]");
        if (owner) {
            std::string id = owner.Attribute("titleid").value_or("");
            std::string sel = "[id='" + id + "']";
            if (id.find('\'') == std::string::npos) {
                CHtmlElement e = Root().SelectFirst(sel);
                if (e && !IsBlank(e.Text())) tip = e.Node();
            }
        }
    }
    if (tip && tip->document == this) ShowPopup(tip, nullptr, m_mouseX + 2, m_mouseY + 20, true);
}

void CHtmlDocument::KeyDown(int key) {
    auto target = m_focus.lock();
    if (!target) target = Body().Node();
    if (!target) target = m_root;
    SHtmlEvent ev;
    ev.kind = EHtmlEvent::KeyDown;
    ev.key = key;
    ev.target = target;
    if (Dispatch(ev)) return;
    if (key == 9) {
        MoveFocus(true);
    } else if (key == 27 && !m_popups.empty()) {
        HideAllPopups();
    } else if ((key == 32 || (key == 13 && IsButtonLike(*target))) && target != m_root) {
        // Space clicks whatever has the focus; Return and Enter press a focused button the same way.
        SHtmlEvent click = MakeEvent(EHtmlEvent::MouseClick, target);
        DefaultAction(click);
    }
}

void CHtmlDocument::MoveFocus(bool forward) {
    std::vector<std::shared_ptr<CHtmlNode>> order;
    std::vector<std::shared_ptr<CHtmlNode>> stack{m_root};
    while (!stack.empty()) {
        auto n = stack.back();
        stack.pop_back();
        if (n->isText) continue;
        if (IsFocusable(*n) && CHtmlElement(n).IsVisible()) order.push_back(n);
        for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) stack.push_back(*it);
    }
    if (order.empty()) return;
    auto cur = m_focus.lock();
    auto it = std::find(order.begin(), order.end(), cur);
    size_t index = 0;
    if (it != order.end()) {
        size_t i = static_cast<size_t>(it - order.begin());
        index = forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size();
    }
    SetNodeState(order[index], HtmlStateFocus, 0);
}

// A check box flips; a radio button is checked and the others of its group (the same name within the
// same form, or within the page outside forms) are cleared, so that a group never has two answers.
void CHtmlDocument::ToggleCheck(const std::shared_ptr<CHtmlNode>& node) {
    const bool was = (node->state & HtmlStateChecked) != 0;
    if (!IsRadio(*node)) {
        SetNodeState(node, was ? 0u : HtmlStateChecked, was ? HtmlStateChecked : 0u);
        return;
    }
    if (was) return;
    SetNodeState(node, HtmlStateChecked, 0);
    const std::string* name = node->FindAttribute("name");
    if (!name || name->empty()) return;
    const auto formOf = [](std::shared_ptr<CHtmlNode> n) {
        while ((n = n->parent.lock()))
            if (n->tag == "form") return n;
        return std::shared_ptr<CHtmlNode>();
    };
    const std::shared_ptr<CHtmlNode> form = formOf(node);
    std::shared_ptr<CHtmlNode> top = form ? form : node;
    while (!form && top->parent.lock()) top = top->parent.lock();
    VisitBelow(top, [&](const std::shared_ptr<CHtmlNode>& other) {
        const std::string* otherName = other->FindAttribute("name");
        if (other != node && IsRadio(*other) && otherName && *otherName == *name &&
            (other->state & HtmlStateChecked) && formOf(other) == form)
            SetNodeState(other, 0, HtmlStateChecked);
    });
}

// What the page does with a click nobody stopped: menu items, check boxes, links and buttons.
void CHtmlDocument::DefaultAction(SHtmlEvent& event) {
    if (event.kind != EHtmlEvent::MouseClick || !event.target) return;
    for (auto n = event.target; n; n = n->parent.lock())
        if (n->state & HtmlStateDisabled) return;
    CHtmlElement target(event.target);
    auto fire = [&](EHtmlEvent kind, const CHtmlElement& e) {
        SHtmlEvent ev = MakeEvent(kind, e.Node(), event.x, event.y);
        return Dispatch(ev);
    };
    CHtmlElement item = target.Closest("li");
    if (IsMenuItem(item)) {
        fire(EHtmlEvent::MenuItemClick, item);
        if (!item.SelectFirst("menu")) HideAllPopups();
        return;
    }
    for (auto n = event.target; n; n = n->parent.lock()) {
        CHtmlElement e(n);
        if (n->tag == "label") {
            // A click on a label is a click on its check box or radio button.
            std::shared_ptr<CHtmlNode> control = LabelledControl(n);
            if (control && IsCheckLike(*control) && !(control->state & HtmlStateDisabled)) {
                ToggleCheck(control);
                fire(EHtmlEvent::ButtonStateChanged, CHtmlElement(control));
                return;
            }
        }
        if (IsCheckLike(*n)) {
            if (IsRadio(*n) && (n->state & HtmlStateChecked)) return;
            ToggleCheck(n);
            fire(EHtmlEvent::ButtonStateChanged, e);
            return;
        }
        if (n->tag == "a" && n->FindAttribute("href")) {
            fire(EHtmlEvent::HyperlinkClick, e);
            return;
        }
        if (IsButtonLike(*n)) {
            fire(EHtmlEvent::ButtonClick, e);
            return;
        }
    }
}
