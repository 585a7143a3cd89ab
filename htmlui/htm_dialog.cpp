#include "htmlui/htm_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QResource>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/html/html_view.h"

namespace {

std::vector<CHTMDialog*>& Dialogs() {
    static std::vector<CHTMDialog*> all;
    return all;
}

uint64_t g_stackCounter = 0;
bool g_quitting = false;

// Notes the program's quit request: Qt closes every window before it ends its loops, and a dialog
// window must then let itself be closed, or the request would be dropped.
class CQuitWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::Quit) {
            g_quitting = true;
            QTimer::singleShot(0, qApp, [] { g_quitting = false; });  // a refused quit is over
        }
        return false;
    }
};

void WatchQuit() {
    static CQuitWatch* watch = nullptr;
    if (watch || !qApp) return;
    watch = new CQuitWatch;
    watch->moveToThread(qApp->thread());
    qApp->installEventFilter(watch);
}
constexpr unsigned kSharedTimerId = 0xFFFFFFFFu;
constexpr size_t kMaxExpandedMarkup = 4u << 20;

CHTMDialog::UrlOpener& Opener() {
    static CHTMDialog::UrlOpener opener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return opener;
}

std::vector<QString>& OwnFiles() {
    static std::vector<QString> files;
    return files;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
        text.replace(p, from.size(), to);
}

// The page of the default constructor: the splash screen's layout.
const char kDefaultMarkup[] = R"(<html><head><title>Splash Dialog</title>
<popup id = 'KrDialogLayout' krsplash ></popup>
<style></style></head>
<body style="padding:0px; margin:0px;">
<div id="versionType" style="position:absolute; top:55px; right:33px; color:white; font-size:12px; font-weight:bold;"></div>
<div id="versionInfo" style="position:absolute; bottom:25px; left:117px; color:white; font-size:10px; font-weight:bold;"></div>
<div id="clickArea" name="MAINCLICKELEMENT" style="behavior:button; position:absolute; left:0px; top:0px;"></div>
<popup id="Tooltip#KorvathDialog" class="Tooltip"><div .details></div></popup>
<menu.context id="MenuCHTMLDialog"></menu>
</body></html>)";

struct SButtonName {
    const char* name;
    int result;  // 0: OnClick
};
constexpr SButtonName kButtonNames[] = {
    {"OK", CHTMDialog::IdOk},        {"CANCEL", CHTMDialog::IdCancel}, {"ABORT ", CHTMDialog::IdAbort},
    {"RETRY ", CHTMDialog::IdRetry}, {"IGNORE", CHTMDialog::IdIgnore}, {"YES", CHTMDialog::IdYes},
    {"NO", CHTMDialog::IdNo},        {"CLOSE", CHTMDialog::IdClose},   {"MAINCLICKELEMENT", 0},
    {"HELP", CHTMDialog::IdHelp},
};

// Names come from pages: no path may be formed from them.
bool IsPlainResourceName(const std::string& s) {
    return !s.empty() && s.size() <= 259 && s.find('/') == std::string::npos &&
           s.find('\\') == std::string::npos && s.find("..") == std::string::npos;
}

}  // namespace

std::optional<std::string> HtmLoadResource(const std::string& name, const std::string& type) {
    if (!IsPlainResourceName(name) || !IsPlainResourceName(type)) return std::nullopt;
    QString upperType = QString::fromStdString(type).toUpper();
    QFile file(":/res/" + upperType + "/" + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return file.readAll().toStdString();
}

std::optional<std::string_view> HtmStoredPixels(const std::string& name, const std::string& type) {
    if (!IsPlainResourceName(name) || !IsPlainResourceName(type)) return std::nullopt;
    const QResource pixels(":/res/PIXELS/" + QString::fromStdString(type).toUpper() + "/" +
                           QString::fromStdString(name));
    if (!pixels.isValid() || pixels.compressionAlgorithm() != QResource::NoCompression || !pixels.data())
        return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(pixels.data()), static_cast<size_t>(pixels.size()));
}

// ---------------------------------------------------------------------------------------------------
// Window

CHTMDialogWindow::CHTMDialogWindow(CHTMDialog* dialog, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), m_dialog(dialog) {
    setProperty("KrHTMDialog", 1);
    m_view = new CHtmlView(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->installEventFilter(this);
}

void CHTMDialogWindow::closeEvent(QCloseEvent* event) {
    if (g_quitting) {
        // The program ends: the modal loop stops with the others and closes this window afterwards.
        event->accept();
        return;
    }
    event->ignore();
    // The close box: decided after this event returns, since closing deletes this window.
    if (m_dialog) m_dialog->HandleCloseLater(0);
}

void CHTMDialogWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && m_dialog && !m_dialog->m_child)
        m_dialog->m_enabled = isEnabled();
    QWidget::changeEvent(event);
}

void CHTMDialogWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_dialog && !m_dialog->m_child) {
        m_dialog->RememberRect();
        m_dialog->OnSize();
    }
}

void CHTMDialogWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (m_dialog && !m_dialog->m_child) {
        m_dialog->RememberRect();
        m_dialog->OnWindowPosChanged();
    }
}

void CHTMDialogWindow::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }

bool CHTMDialogWindow::event(QEvent* event) {
    if (m_dialog && (event->type() == QEvent::ZOrderChange || event->type() == QEvent::WindowActivate ||
                     event->type() == QEvent::Show))
        m_dialog->m_stackStamp = ++g_stackCounter;
    return QWidget::event(event);
}

bool CHTMDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!m_dialog) return false;
    if (watched == m_view && event->type() == QEvent::Paint) {
        for (const auto& entry : m_dialog->m_ctrls) entry.ctrl->OnPaint();
        m_dialog->OnPaint();
    }
    // In child mode the host's size, position and enabling are the dialog's own.
    if (m_dialog->m_child && watched == parentWidget()) {
        if (event->type() == QEvent::Resize) {
            setGeometry(0, 0, parentWidget()->width(), parentWidget()->height());
            m_dialog->RememberRect();
            m_dialog->OnSize();
        } else if (event->type() == QEvent::Move) {
            m_dialog->RememberRect();
            m_dialog->OnWindowPosChanged();
        } else if (event->type() == QEvent::EnabledChange) {
            m_dialog->m_enabled = parentWidget()->isEnabled();
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Dialog

CHTMDialog::CHTMDialog(unsigned resourceId)
    : m_resourceId(resourceId), m_tooltips(true), m_contextMenu("MenuCHTMLDialog", &m_windowField),
      m_tooltipCtrl("Tooltip#KorvathDialog", &m_windowField) {
    Dialogs().push_back(this);
}

CHTMDialog::CHTMDialog()
    : m_markup(kDefaultMarkup), m_tooltips(false), m_contextMenu("MenuCHTMLDialog", &m_windowField),
      m_tooltipCtrl("Tooltip#KorvathDialog", &m_windowField) {
    Dialogs().push_back(this);
}

CHTMDialog::~CHTMDialog() {
    std::erase(Dialogs(), this);
    *m_alive = false;
    if (m_window) {
        m_window->Detach();
        ReleaseElements();
        delete m_window.data();
    }
}

const std::vector<CHTMDialog*>& CHTMDialog::All() { return Dialogs(); }

void CHTMDialog::AddCtrl(CHTMCtrl* ctrl) {
    if (!ctrl) return;
    std::erase_if(m_ctrls, [&](const SCtrlEntry& e) { return e.id == ctrl->GetId(); });
    m_ctrls.push_back({ctrl->GetId(), ctrl});
}

std::string CHTMDialog::ExpandPlaceholders(std::string text) {
    // Each name is expanded once: a value that holds its own placeholder is inserted as it is.
    std::vector<std::string> done;
    size_t from = 0;
    while (text.size() <= kMaxExpandedMarkup) {
        size_t open = text.find("<[", from);
        if (open == std::string::npos) break;
        size_t close = text.find("]>", open + 2);
        if (close == std::string::npos) break;
        std::string name = text.substr(open + 2, close - open - 2);
        if (std::find(done.begin(), done.end(), name) != done.end()) {
            from = open + 2;
            continue;
        }
        std::string value = GetTagValue(name);
        if (value.empty()) value = "UNKNOWN TAG USED (" + name + ")";
        ReplaceAll(text, "<[" + name + "]>", value);
        done.push_back(std::move(name));
        from = 0;
    }
    return text;
}

bool CHTMDialog::LoadMarkup(unsigned resourceId) {
    auto text = HtmLoadResource("#" + std::to_string(resourceId));
    if (!text) return false;
    std::string markup = text->substr(0, text->find('\0'));
    if (size_t end = markup.find("</html>"); end != std::string::npos) markup.resize(end + 7);
    m_markup = ExpandPlaceholders(std::move(markup));
    return !m_markup.empty();
}

void CHTMDialog::PrepareMarkup() {
    if (m_markup.empty()) LoadMarkup(m_resourceId);
    m_resizable = m_markup.find("krresizeable") != std::string::npos;
    m_dontMonitor = m_markup.find("qsdontmonitor") != std::string::npos;
    m_splash = m_markup.find("krsplash") != std::string::npos;
    if (m_markup.find("krchild") != std::string::npos) m_child = true;
}

Qt::WindowFlags CHTMDialog::WindowFlags() const {
    if (m_child) return Qt::Widget;
    if (m_splash) return Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    Qt::WindowFlags caption = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (m_resizable) return Qt::Window | caption;
    return Qt::Dialog | caption | Qt::MSWindowsFixedSizeDialogHint;
}

QWidget* CHTMDialog::Create() {
    WatchQuit();
    PrepareMarkup();
    if (m_window) DestroyWindow();
    QWidget* parent =
        m_child ? m_owner.data() : nullptr;  // owners are not parents: disabling one must not disable us
    auto* window = new CHTMDialogWindow(this, parent, WindowFlags());
    m_window = window;
    m_windowField = window;
    if (m_child && parent) {
        parent->installEventFilter(window);
        parent->setProperty("KrHTMDialog", 1);
        window->setGeometry(0, 0, parent->width(), parent->height());
    } else {
        window->setGeometry(m_x, m_y, m_width, m_height);
    }
    auto* shared = new QTimer(window);
    shared->setInterval(200);
    QObject::connect(shared, &QTimer::timeout, window, [window] { SharedTimer(window, kSharedTimerId); });
    shared->start();
    InitPage();
    if (m_window) m_window->update();
    return m_window;
}

void CHTMDialog::InitPage() {
    CHtmlView* view = m_window->View();
    if (auto master = HtmLoadResource("HTM_CTRL_MASTER")) view->Renderer().SetMasterStyleSheet(*master);
    if (m_markup.empty()) return;
    CHtmlDocument& doc = view->Document();
    std::weak_ptr<bool> alive = m_alive;
    doc.SetResourceHost([this, alive](const std::string& uri, EHtmlResourceKind) {
        auto a = alive.lock();
        return a && *a ? LoadData(uri) : SHtmlResource{};
    });
    doc.Load(m_markup, m_baseUrl);
    CHTMElement root(doc.Root());
    m_body = root.FindFirst("body");
    m_body.AttachHandler(this);
    if (m_resizable) m_body.SetAttribute("resizeable", "");
    if (CHTMElement def = m_body.FindFirst("[role='default-button']"); !def.IsEmpty())
        def.SetState(HtmlStateActive);

    CHTMElement title = root.FindFirst("title");
    m_window->setWindowTitle(QString::fromStdString(!m_title.empty() ? m_title : title.GetText()));
    SetIcon(!m_iconName.empty() ? m_iconName : title.GetAttribute("icon"));

    CHTMElement layout(HtmFindById(doc.Root(), "KrDialogLayout"));
    int x = m_x, y = m_y;
    if (!layout.IsEmpty()) {
        m_width = layout.GetAttributeInt("width", 100);
        m_height = layout.GetAttributeInt("height", 100);
        x = layout.GetAttributeInt("x", -1);
        y = layout.GetAttributeInt("y", -1);
    }
    if (x == -1 && y == -1) {
        CenterOnOwner();
    } else {
        PlaceWindow(x, y, m_width, m_height);
        RememberRect();
    }

    for (const auto& entry : m_ctrls) {
        entry.ctrl->Bind();
        if (m_tooltips) entry.ctrl->SetTooltipCtrl(&m_tooltipCtrl);
    }
    if (m_tooltips) m_tooltipCtrl.Bind();
    m_contextMenu.Bind();
    m_contextMenu.AddListener(this, &CHTMDialog::OnContextMenuItem, HtmEventMenuItem);

    ClampToWorkArea();
    OnInitPage();
    QTimer::singleShot(0, m_window.data(), [this] { Ready(); });
}

void CHTMDialog::Ready() {
    if (!m_window) return;
    CHTMElement def = m_body.FindFirst("[role='default-button']");
    if (!def.IsEmpty()) {
        def.SetState(HtmlStateFocus);
    } else {
        m_window->View()->setFocus();
    }
    OnReady();
}

void CHTMDialog::ReleaseElements() {
    for (const auto& entry : m_ctrls) entry.ctrl->ReleaseElement();
    m_contextMenu.ReleaseElement();
    m_tooltipCtrl.ReleaseElement();
    m_body.AttachHandler(nullptr);
    m_body = CHTMElement();
}

void CHTMDialog::RememberRect() {
    if (!m_window) return;
    QWidget* target = m_child && m_window->parentWidget() ? m_window->parentWidget() : m_window.data();
    const QRect r = target->geometry();
    m_x = r.x();
    m_y = r.y();
    m_width = r.width();
    m_height = r.height();
    if (m_child && target != m_window) m_window->setGeometry(0, 0, target->width(), target->height());
}

bool CHTMDialog::PlaceWindow(int x, int y, int width, int height) {
    if (!m_window) return false;
    QWidget* target = m_child && m_window->parentWidget() ? m_window->parentWidget() : m_window.data();
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (!m_child) {
        if (m_resizable) {
            target->setMinimumSize(std::min(m_minTrack.width(), QWIDGETSIZE_MAX),
                                   std::min(m_minTrack.height(), QWIDGETSIZE_MAX));
            target->setMaximumSize(std::min(m_maxTrack.width(), QWIDGETSIZE_MAX),
                                   std::min(m_maxTrack.height(), QWIDGETSIZE_MAX));
        } else {
            target->setMinimumSize(0, 0);
            target->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    // The client rectangle: window frames differ between platforms and are known only once shown.
    target->setGeometry(x, y, width, height);
    if (!m_child && !m_resizable) target->setFixedSize(width, height);
    return true;
}

bool CHTMDialog::SetSize(int width, int height) {
    if (!m_window) {
        m_width = width;
        m_height = height;
        return true;
    }
    RememberRect();
    if (!PlaceWindow(m_x, m_y, width, height)) return false;
    // A window not shown yet gets its move and resize events only when it is shown: the clamp must see
    // the new rectangle.
    RememberRect();
    ClampToWorkArea();
    return true;
}

bool CHTMDialog::MoveTo(int x, int y, int width, int height) {
    if (!m_window) {
        m_x = x, m_y = y;
        return SetSize(width, height);
    }
    if (!PlaceWindow(x, y, width, height)) return false;
    return SetSize(width, height);
}

bool CHTMDialog::CenterOnOwner() {
    QWidget* owner = m_child && m_owner ? m_owner->parentWidget() : m_owner.data();
    QRect ref;
    if (owner && owner->isVisible()) {
        ref = owner->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
        ref = screen->geometry();
    }
    const int refRight = ref.x() + ref.width(), refBottom = ref.y() + ref.height();
    const int left = ref.x() + (refRight - m_width - ref.x()) / 2;
    const int top = ref.y() + (refBottom - m_height - ref.y()) / 2;
    if (!m_window) {
        m_x = left, m_y = top;
        return true;
    }
    const int width = m_width, height = m_height;
    RememberRect();
    if (!PlaceWindow(left, top, width, height)) return false;
    RememberRect();  // the clamp reads the centred rectangle, also before the window is shown
    ClampToWorkArea();
    return true;
}

void CHTMDialog::FitClientArea() { SetSize(640, 610); }

bool CHTMDialog::ClampToWorkArea() {
    if (!m_window || m_child) return false;
    QRect r(m_x, m_y, m_width, m_height);
    QScreen* screen = QGuiApplication::screenAt(r.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return false;
    const QRect work = screen->availableGeometry();
    // Edges as the right and bottom lie outside the rectangle.
    int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
    const int wl = work.x(), wt = work.y(), wr = work.x() + work.width(), wb = work.y() + work.height();
    bool shrunk = false, moved = false;
    if (right - left > wr - wl) {
        int half = ((right - left) - (wr - wl)) / 2;
        left += half, right -= half, shrunk = true;
    }
    if (bottom - top > wb - wt) {
        int half = ((bottom - top) - (wb - wt)) / 2;
        top += half, bottom -= half, shrunk = true;
    }
    if (left < wl) {
        right += wl + 1 - left, left = wl + 1, moved = true;
    } else if (right > wr) {
        left -= right - (wr - 1), right = wr - 1, moved = true;
    }
    if (top < wt) {
        bottom += wt + 1 - top, top = wt + 1, moved = true;
    } else if (bottom > wb) {
        top -= bottom - (wb - 1), bottom = wb - 1, moved = true;
    }
    if (!shrunk && !moved) return false;
    if (shrunk && m_resizable) {
        PlaceWindow(left, top, right - left, bottom - top);
    } else {
        PlaceWindow(left, top, m_width, m_height);
    }
    RememberRect();
    return true;
}

bool CHTMDialog::SetIcon(const std::string& name) {
    m_iconName = name;
    if (!m_window) return false;
    if (name.empty()) {
        m_window->setWindowIcon(QIcon());
        return false;
    }
    size_t dot = name.rfind('.');
    std::string res = dot == std::string::npos ? name : name.substr(0, dot);
    std::string type = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    auto data = HtmLoadResource(res, type.empty() ? "ICON" : type);
    QPixmap pixmap;
    if (!data || !pixmap.loadFromData(QByteArray::fromStdString(*data))) return false;
    m_window->setWindowIcon(QIcon(pixmap));
    return true;
}

bool CHTMDialog::IsVisible() const { return m_window && m_window->isVisible(); }

bool CHTMDialog::CreateAt(int x, int y, int width, int height) {
    m_x = x, m_y = y, m_width = width, m_height = height;
    return Create() != nullptr;
}

bool CHTMDialog::ShowModeless(QWidget* owner, bool show) {
    m_modal = false;
    if (owner) m_owner = owner;
    Create();
    if (m_window && show) m_window->show();
    return true;
}

bool CHTMDialog::CreateChild(QWidget* host) {
    m_child = true;
    return ShowModeless(host, true);
}

int CHTMDialog::DoModal(QWidget* owner) {
    m_modal = true;
    m_result = IdCancel;  // every run starts afresh
    if (owner) {
        m_owner = owner;
    } else if (!m_owner) {
        m_owner = QApplication::activeWindow();
    }
    Create();
    if (!m_window) return m_result;
    m_window->show();
    // The run takes the keyboard from its owner, which it disables: a window system that leaves a new
    // window inactive (an X server without a window manager) would otherwise send the keys nowhere.
    m_window->activateWindow();
    QPointer<QWidget> disabled = m_owner && m_owner != m_window ? m_owner : nullptr;
    if (disabled) disabled->setEnabled(false);
    QEventLoop loop;
    m_loop = &loop;
    std::weak_ptr<bool> alive = m_alive;
    loop.exec();
    if (auto a = alive.lock(); !a || !*a) return IdCancel;
    m_loop = nullptr;
    // A quit request ended the loop while the window still stood: close it; the request goes on to the
    // program's own loop.
    if (m_window) DestroyWindow();
    if (disabled) {
        disabled->setEnabled(true);
        disabled->activateWindow();
    }
    return m_result;
}

void CHTMDialog::EndDialog(int code) {
    m_result = code;
    HandleCloseLater(code);
}

void CHTMDialog::HandleCloseLater(int param) {
    std::weak_ptr<bool> alive = m_alive;
    QTimer::singleShot(0, qApp, [this, alive, param] {
        if (auto a = alive.lock(); a && *a) HandleClose(param);
    });
}

void CHTMDialog::HandleClose(int param) {
    if (!m_window) return;
    if (!m_dontMonitor && param == 0) {
        SHTMElementClick click;
        click.code = 8;
        click.text = "Close";
        if (!OnElementClick(click)) return;
    }
    if (!CanClose()) return;
    if (m_owner && !m_child) {
        m_owner->setEnabled(true);
        m_owner->raise();
        m_owner->activateWindow();
    }
    DestroyWindow();
}

void CHTMDialog::DestroyWindow() {
    if (!m_window) return;
    OnDestroy();
    CHTMDialogWindow* window = m_window;
    if (m_child && window->parentWidget()) {
        window->parentWidget()->removeEventFilter(window);
        window->parentWidget()->setProperty("KrHTMDialog", QVariant());
    }
    window->Detach();
    ReleaseElements();
    // The window's timers go with it: a window made again starts its own (a kept entry was stopped and
    // deleted a second time).
    m_windowTimers.clear();
    m_window = nullptr;
    m_windowField = nullptr;
    window->hide();
    delete window;
    if (m_loop) m_loop->quit();
}

void CHTMDialog::PumpMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

void CHTMDialog::RaiseWindow() {
    if (!m_window) return;
    m_window->raise();
    m_window->activateWindow();
    m_stackStamp = ++g_stackCounter;
}

void CHTMDialog::SetWindowTimer(unsigned id, unsigned milliseconds) {
    if (!m_window || id == kSharedTimerId) return;
    for (auto it = m_windowTimers.begin(); it != m_windowTimers.end(); ++it) {
        if (it->first != id) continue;
        if (it->second) {
            it->second->stop();
            it->second->deleteLater();
        }
        m_windowTimers.erase(it);
        break;
    }
    if (milliseconds == 0) return;
    auto* timer = new QTimer(m_window);
    QPointer<QWidget> window = m_window.data();
    QObject::connect(timer, &QTimer::timeout, m_window.data(), [window, id] { SharedTimer(window, id); });
    timer->start(static_cast<int>(std::min(milliseconds, 0x7fffffffu)));
    m_windowTimers.emplace_back(id, timer);
}

void CHTMDialog::SharedTimer(QWidget* window, unsigned id) {
    auto* w = qobject_cast<CHTMDialogWindow*>(window);
    CHTMDialog* dialog = w ? w->Dialog() : nullptr;
    if (id != kSharedTimerId) {
        if (dialog) dialog->OnTimer(id);
        return;
    }
    if (!window || !window->isVisible()) return;
    CHTMDialog* modal = nullptr;
    for (CHTMDialog* d : Dialogs()) {
        if (d->m_modal && d->m_enabled && d->IsOpen()) {
            modal = d;
            break;
        }
    }
    if (!modal) return;
    CHTMDialog* highest = nullptr;
    for (CHTMDialog* d : Dialogs()) {
        if (!d->AllowsHoverActivation() || !d->IsOpen() || !d->IsVisible()) continue;
        if (!highest || d->m_stackStamp > highest->m_stackStamp) highest = d;
    }
    if (highest && highest != modal) modal->RaiseWindow();
}

// ---------------------------------------------------------------------------------------------------
// Links

void CHTMDialog::SetUrlOpener(UrlOpener opener) {
    Opener() = opener ? std::move(opener) : [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

void CHTMDialog::AllowOpeningFile(const std::string& path) {
    QString canonical = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    if (std::find(OwnFiles().begin(), OwnFiles().end(), canonical) == OwnFiles().end())
        OwnFiles().push_back(canonical);
}

bool CHTMDialog::OpenLink(const std::string& href) {
    QString text = QString::fromStdString(Trim(href));
    QUrl url(text, QUrl::StrictMode);
    QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty())
        return Opener()(url);
    if (url.isValid() && scheme == "mailto" && !url.path().isEmpty()) return Opener()(url);
    // Files: only those the program wrote itself, by their full path.
    QString path =
        scheme == "file" ? url.toLocalFile() : (scheme.isEmpty() || scheme.size() == 1 ? text : QString());
    if (!path.isEmpty() && QDir::isAbsolutePath(path)) {
        QString canonical = QFileInfo(path).absoluteFilePath();
        if (std::find(OwnFiles().begin(), OwnFiles().end(), canonical) != OwnFiles().end())
            return Opener()(QUrl::fromLocalFile(canonical));
    }
    qWarning("HTML dialog: link not opened: %s", href.c_str());
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Page events

bool CHTMDialog::OnHtmlEvent(const CHtmlElement& self, SHtmlEvent& event) {
    const bool sinking = event.phase == EHtmlPhase::Sinking;
    CHTMElement target{CHtmlElement(event.target)};
    switch (event.kind) {
    case EHtmlEvent::ButtonClick: {
        if (!sinking) return false;
        if (!m_dontMonitor && !OnElementClick({target, 0, ""})) return true;
        const std::string name = target.GetAttribute("name");
        for (const SButtonName& b : kButtonNames) {
            if (!HtmlEqualNoCase(name, b.name)) continue;
            if (b.result) {
                m_result = b.result;
            } else {
                OnClick();
            }
            HandleCloseLater(0);
            return false;
        }
        return OnPageEvent(self, event);
    }
    case EHtmlEvent::MenuItemClick:
        if (!sinking || m_dontMonitor) return false;
        return !OnElementClick({target, 0, ""});
    case EHtmlEvent::HyperlinkClick:
        if (!sinking) return false;
        OpenLink(target.GetAttribute("href"));
        return true;
    case EHtmlEvent::ContextMenuRequest: {
        // What the page's script did: mark the element, ask the host, and hand over the dialog's menu.
        if (!sinking) return false;
        target.SetAttribute("CONTEXT_MENU_ELEM", "1");
        std::optional<bool> answer = m_body.Engine().CallMethod("SetupContextMenu");
        target.SetAttribute("CONTEXT_MENU_ELEM", std::nullopt);
        if (answer.value_or(false) && !m_contextMenu.Element().IsEmpty()) {
            event.element = m_contextMenu.Element().Engine().Node();
            return true;
        }
        return false;
    }
    case EHtmlEvent::RequestTooltip:
        if (event.element || Trim(m_tooltipCtrl.GetText()).empty() || m_tooltipCtrl.Element().IsEmpty())
            return false;
        event.element = m_tooltipCtrl.Element().Engine().Node();
        return true;
    case EHtmlEvent::KeyDown: {
        if (!sinking) return false;
        const char* selector = event.key == 13   ? "[role='default-button']"
                               : event.key == 27 ? "[role='cancel-button']"
                                                 : nullptr;
        if (!selector) return false;
        // A focused button takes Enter itself, as it takes Space (the mark of the button Enter presses
        // follows the focus); the default button answers Enter only while no button has the focus.
        if (event.key == 13 && HtmlIsButton(CHtmlElement(event.target))) return false;
        if (CHTMElement button = m_body.FindFirst(selector); !button.IsEmpty()) {
            button.PostClick();
        } else if (event.key == 27 && !m_child) {
            // A page without a cancel button (the About box, the splash) still closes with Escape, as
            // through its close box; a child page is part of its host's window and stays.
            HandleCloseLater(0);
        }
        return false;
    }
    case EHtmlEvent::MouseClick:
        if (sinking) OnClick();
        return false;
    case EHtmlEvent::MouseIdle:
        if (!sinking || !m_tooltips) return false;
        return FindTooltip(CHtmlElement(event.target));
    case EHtmlEvent::MethodCall: {
        if (!HtmlEqualNoCase(event.name, "SetupContextMenu")) return false;
        CHTMElement marked = m_body.FindFirst("[CONTEXT_MENU_ELEM='1']");
        if (marked.IsEmpty()) return false;
        marked.SetAttribute("CONTEXT_MENU_ELEM", std::nullopt);
        event.result = BuildContextMenu(marked);
        return true;
    }
    default:
        return false;
    }
}

CHTMCtrl* CHTMDialog::FindOwnerCtrl(CHTMElement& element) {
    while (!element.IsEmpty()) {
        for (const auto& entry : m_ctrls)
            if (entry.ctrl->Element().Equals(element)) return entry.ctrl;
        element = element.SelectParent("").SelectParent("[id]");
    }
    return nullptr;
}

bool CHTMDialog::FindTooltip(CHtmlElement start) {
    m_tooltipCtrl.SetText("");
    CHTMElement e(start);
    if (m_window) {
        CHtmlDocument& doc = m_window->View()->Document();
        CHtmlElement under = m_window->View()->Renderer().ElementAt(doc.MouseX(), doc.MouseY());
        if (under) e = CHTMElement(under);
    }
    if (CHTMElement self = e.SelectParent("[SELFTOOLTIP]"); !self.IsEmpty()) {
        std::string text = self.GetTooltipAttribute();
        if (!text.empty()) m_tooltipCtrl.SetTextAndDetails(text, "");
        return false;
    }
    if (!e.SelectParent("[SELFIMAGETOOLTIP]").IsEmpty()) return false;
    CHTMElement withId = e.SelectParent("[id]");
    std::string itemId = withId.GetAttribute("id");
    if (CHTMElement prop = e.SelectParent(".PropertyCtrl"); !prop.IsEmpty()) {
        if (prop.Equals(withId)) itemId = std::to_string(e.SelectParent("tr").GetKrID());
        e = prop;
    } else if (CHTMElement select = e.SelectParent("select"); !select.IsEmpty()) {
        if (CHTMElement item = e.SelectParent("[KrID]"); !item.IsEmpty()) e = item;
        if (e.HasAttribute("KrID")) itemId = e.GetAttribute("KrID");
        e = select;
    } else if (CHTMElement menu = e.SelectParent("div.PushButtonMenuCtrl"); !menu.IsEmpty()) {
        e = menu;
    } else if (CHTMElement bar = e.SelectParent("div[toolbar]"); !bar.IsEmpty()) {
        e = bar;
    } else if (!e.SelectParent("div.DataGridView").IsEmpty()) {
        if (CHTMElement row = e.SelectParent("div[KrID]"); !row.IsEmpty()) e = row;
        if (e.HasAttribute("KrID")) itemId = e.GetAttribute("KrID");
    } else if (CHTMElement tree = e.SelectParent(".Tree"); !tree.IsEmpty()) {
        if (CHTMElement item = e.SelectParent("[KrID]"); !item.IsEmpty()) itemId = item.GetAttribute("KrID");
        e = tree;
    }
    CHTMCtrl* owner = FindOwnerCtrl(e);
    if (!owner) return true;
    std::string text = owner->TextToHtml(owner->GetTooltipText(itemId), true);
    ReplaceAll(text, "&gt;", ">");
    ReplaceAll(text, "&lt;", "<");
    ReplaceAll(text, "<-", "&lt;-");
    ReplaceAll(text, "->", "-&gt;");
    if (text.empty()) return true;
    if (text != "DontHandleTooltip") m_tooltipCtrl.SetTextAndDetails(text, "");
    return false;
}

bool CHTMDialog::BuildContextMenu(const CHTMElement& element) {
    CHTMElement e = element;
    CHTMCtrl* owner = FindOwnerCtrl(e);
    if (!owner) return false;
    QPoint client;
    if (m_window) {
        CHtmlDocument& doc = m_window->View()->Document();
        client = m_window->View()->mapTo(m_window.data(), QPoint(doc.MouseX(), doc.MouseY()));
    }
    if (!owner->AcceptsContextMenu(client)) return false;
    m_contextMenu.SetText(owner->GetId());
    SHTMCtrlValue value;
    owner->GetValue(value);
    std::vector<SHTMContextMenuItem> items;
    if (!GetContextMenuItems(owner->GetId(), value, items)) return false;
    if (items.empty()) return true;
    m_contextMenu.Clear();
    for (const auto& i : items) {
        if (i.text == "-") {
            m_contextMenu.AddSeparator();
            continue;
        }
        SHTMMenuItem* item = m_contextMenu.AddItem();
        m_contextMenu.SetItemText(item, i.text);
        m_contextMenu.SetCommandId(item, i.commandId);
        item->checked = i.checked;
        item->disabled = i.disabled;
    }
    m_contextMenu.Refresh();
    return true;
}

void CHTMDialog::OnContextMenuItem(CHTMCtrl*, SHTMCtrlEventArgs& args) {
    auto* menuArgs = dynamic_cast<SHTMMenuCtrlEventArgs*>(&args);
    if (!menuArgs || !menuArgs->item) return;
    for (const auto& entry : m_ctrls) {
        if (entry.ctrl->GetId() != m_contextMenu.GetText()) continue;
        SHTMCtrlValue value;
        if (entry.ctrl->GetValue(value)) OnContextMenuCommand(entry.id, {menuArgs->item->commandId, value});
        return;
    }
}

SHtmlResource CHTMDialog::LoadData(const std::string& requested) {
    SHtmlResource answer;
    std::string uri = requested.substr(0, requested.find('#'));
    for (const auto& entry : m_ctrls)
        if (entry.id == uri) return entry.ctrl->OnLoadData(uri);
    std::string name = requested;
    if (name.rfind("file://", 0) == 0) name.erase(0, 7);
    if (name.rfind("file:", 0) == 0) name.erase(0, 5);
    if (name.empty()) {
        answer.answer = SHtmlResource::EAnswer::Discard;
        return answer;
    }
    if (name.size() > 259) name.resize(259);
    std::string type = "HTML";
    if (size_t dot = name.rfind('.'); dot != std::string::npos) {
        std::string t = name.substr(dot + 1);
        name.resize(dot);
        if (!HtmlEqualNoCase(t, "HTML")) type = t;
    }
    if (const auto pixels = HtmStoredPixels(name, type)) {
        answer.answer = SHtmlResource::EAnswer::Stored;
        answer.stored = *pixels;
        return answer;
    }
    auto data = HtmLoadResource(name, type);
    if (!data) return answer;  // left to the engine
    if (data->empty()) {
        answer.answer = SHtmlResource::EAnswer::Discard;
        return answer;
    }
    answer.answer = SHtmlResource::EAnswer::Data;
    answer.data = std::move(*data);
    return answer;
}
