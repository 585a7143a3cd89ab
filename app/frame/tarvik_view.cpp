#include "app/frame/tarvik_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

#include "app/dialogs/message_box_dlg.h"
#include "platform/printengine/print_document.h"
#include "platform/printengine/print_output.h"
#include "platform/printengine/print_preview.h"

namespace {

constexpr QRgb kDeskGrey = 0x808080;

}  // namespace

CTarvikView::CTarvikView(CTarvikDoc& document, QWidget* parent)
    : QWidget(parent), m_doc(document), m_hook(*this) {
    setFocusPolicy(Qt::StrongFocus);
    m_preview = new CPrintPreview(this);
    m_preview->onLayoutChanged = [this] { OnPreviewLayout(); };
    m_preview->onPageChanged = [this](int page) { OnPreviewPage(page); };
    m_preview->hide();
    m_preview->viewport()->installEventFilter(this);
    m_doc.AddView(this);
}

std::string CTarvikView::GetCurrentObjectName() const {
    return m_doc.IsNothingShown() ? std::string() : m_doc.GetCurrentObjectName();
}

void CTarvikView::ShowError(const std::string& message) {
    CMessageBoxDlg box(this);
    box.SetMessage(message);
    box.SetStyle(MessageBoxStyle::kIconWarning | MessageBoxStyle::kOk);
    box.exec();
}

bool CTarvikView::eventFilter(QObject* watched, QEvent* event) {
    const bool result = QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Paint && m_firstPaint && m_report && m_report->GetPageCount() > 0) {
        // After this paint has run: the page is on screen.
        QTimer::singleShot(0, this, [this] {
            if (auto action = std::exchange(m_firstPaint, nullptr)) action();
        });
    }
    return result;
}

CTarvikView::~CTarvikView() {
    m_doc.RemoveView(this);
    m_hook.Detach();
    m_preview->SetDocument(nullptr);
}

void CTarvikView::OnUpdate(int hint) {
    switch (hint) {
    case DocumentHint::kPageKey:
    case DocumentHint::kZoom:
        Relayout();
        break;
    case DocumentHint::kFileTabChosen:
        m_preview->hide();
        MakePageBitmaps();
        break;
    case DocumentHint::kFileTabLeft:
        FreePageBitmaps();
        m_preview->setVisible(!m_doc.IsNothingShown());
        break;
    default:
        if (hint > DocumentHint::kFileTabLeft) break;  // 9 and above: for the left form
        CreateReportDocument();
        // On the File tab the pages are shown as pictures, and they must be those of the report that
        // prints and exports: every rebuild there (another airplane handed over by a second copy, new
        // settings or printer set-up) makes them again. Elsewhere the new pages show in the preview.
        if (m_doc.IsFileTab()) MakePageBitmaps();
        else FitZoom();
        break;
    }
}

void CTarvikView::ShowPreviewPage(int page) {
    if (m_report) m_preview->ShowPreviewPage(page);
}

void CTarvikView::CreateReportDocument() {
    // The new document is built while the preview still shows the old one, which lives until the preview
    // has moved over: the preview then lays out once, and its scroll bars change only when the pages do.
    std::unique_ptr<CPrintDocument> report = m_builder ? m_builder(m_doc) : nullptr;
    // The hook comes off before the old document goes and back on for the new one.
    m_hook.Detach();
    m_preview->setGeometry(rect());
    m_preview->setVisible(report && !m_doc.IsNothingShown() && !m_doc.IsFileTab());
    m_preview->SetDocument(report.get());
    m_report = std::move(report);
    if (m_report) {
        m_hook.Attach(m_preview);
        for (const SReportPageEntry& page : m_doc.GetPageList()) {
            if (page.key != m_doc.GetCurrentPageKey()) continue;
            m_preview->ShowPreviewPage(page.firstPage);
            break;
        }
    }
    m_doc.UpdateTopBarControls();
}

void CTarvikView::Relayout() {
    if (!m_report) return;
    m_preview->RefreshPreview();
    m_preview->viewport()->update();
    FitZoom();
}

void CTarvikView::FitZoom() {
    if (!m_report || !m_paperKnown || m_widthFactor == 0.0) return;
    // The paper and a scroll bar beside it fill the view's width or height.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (m_doc.GetZoomMode() == 0) m_preview->SetPreviewScale(m_widthFactor * (width() - bar));
    else if (m_doc.GetZoomMode() == 1) m_preview->SetPreviewScale(m_heightFactor * (height() - bar));
}

void CTarvikView::OnPreviewLayout() {
    QRect paper;
    if (!m_preview->GetPaperRectangle(paper) || paper.width() <= 0 || paper.height() <= 0) return;
    // Scale per pixel of paper, which the scale changes in proportion. A factor per pixel of paper and
    // scroll bar did not: a fit made after a small view (a small scale) fell short of the view, and the
    // zoom shown after a resize depended on the sizes before.
    const double scale = m_preview->GetPreviewScale();
    m_widthFactor = scale / paper.width();
    m_heightFactor = scale / paper.height();
    m_paperKnown = true;
}

void CTarvikView::OnPreviewPage(int page) {
    // In compare mode the first four pages belong to the compared airplanes: the tree follows.
    if (m_doc.IsCompareMode() && page >= 1 && page < 5) m_doc.UpdateAllViews(page + 8);
}

void CTarvikView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_report) return;
    m_preview->setGeometry(rect());
    m_zoomTimer.start(kZoomFitDelayMs, this);
}

void CTarvikView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_zoomTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_zoomTimer.stop();
    FitZoom();
}

bool CTarvikView::IsPreviewKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

void CTarvikView::keyPressEvent(QKeyEvent* event) {
    // Arrow and page keys scroll the preview while the view has the focus. A key the preview leaves
    // goes back up to its parent, this view: sent again it would come back again without end. So only
    // the keys it scrolls by are sent, once, and never one that is on its way back from it.
    if (m_forwardingKey) {
        // Back from the preview, unused: the way up stops here, and the send below passes it on once.
        m_keyCameBack = true;
        event->accept();
        return;
    }
    const QWidget* focus = QApplication::focusWidget();
    const bool fromPreview = focus && (focus == m_preview || m_preview->isAncestorOf(focus));
    if (m_report && !fromPreview && IsPreviewKey(event->key())) {
        m_forwardingKey = true;
        m_keyCameBack = false;
        QApplication::sendEvent(m_preview, event);
        m_forwardingKey = false;
        if (!m_keyCameBack) return;
    }
    QWidget::keyPressEvent(event);
}

bool CTarvikView::HandleWheel(QWheelEvent* event) {
    if (!m_report) return false;
    // A turn to the side is no turn of the wheel the view answers: the preview scrolls sideways by it.
    const int turn = event->angleDelta().y();
    if (turn == 0) return false;
    const bool away = turn > 0;  // away from the user: up, and nearer the first page
    if (event->modifiers() & Qt::ControlModifier) {
        const double scale = m_preview->GetPreviewScale() * (away ? kWheelZoomIn : kWheelZoomOut);
        m_preview->SetPreviewScale(scale);
        m_doc.SetZoomPercent(static_cast<int>(m_preview->GetPreviewScale() * 100.0));
        return true;
    }
    if (event->modifiers() & Qt::ShiftModifier)
        m_preview->ScrollPreview(away ? CPrintPreview::kScrollPageBack : CPrintPreview::kScrollPageOn);
    else m_preview->ScrollPreview(away ? CPrintPreview::kScrollStepBack : CPrintPreview::kScrollStepOn);
    return true;
}

void CTarvikView::wheelEvent(QWheelEvent* event) {
    if (HandleWheel(event)) event->accept();
    else QWidget::wheelEvent(event);
}

void CTarvikView::OnHookedEvent(QEvent* event, bool& handled) {
    switch (event->type()) {
    case QEvent::MouseMove:
        m_doc.SetTreeActive(false);
        if (!hasFocus() && !(m_focusKeeper && m_focusKeeper())) setFocus(Qt::MouseFocusReason);
        handled = true;
        break;
    case QEvent::Wheel:
        handled = HandleWheel(static_cast<QWheelEvent*>(event));
        break;
    default:
        break;
    }
}

void CTarvikView::FreePageBitmaps() {
    m_pictures.clear();
    update();
}

double CTarvikView::PictureDotsPerInch(const SPrintPage& page) {
    // Page units are tenths of a millimetre. A paper of several metres (the page set-up takes up to 10 m)
    // made pictures of a gigabyte and more at 72 dpi, each made again at every rebuild (a hand-over).
    const int longer = std::max(page.width, page.height);
    if (longer <= 0) return kPictureDpi;
    return std::min(kPictureDpi, kPictureMaxSide * 254.0 / longer);
}

void CTarvikView::MakePageBitmaps() {
    FreePageBitmaps();
    if (!m_report) return;
    // Pictures are made in memory: no file passes through a shared temporary folder.
    for (int page = 1; page <= m_report->GetPageCount(); ++page) {
        const SPrintPage& paper = m_report->Pages()[static_cast<size_t>(page) - 1];
        const QImage image = RenderPageImage(*m_report, page, PictureDotsPerInch(paper));
        m_pictures.push_back(image.isNull() ? QImage() : image);
    }
    update();
}

std::vector<QRect> CTarvikView::PagePictureRects() const {
    std::vector<QRect> rects;
    if (m_pictures.empty() || m_pictures.front().isNull() || m_pictures.front().width() == 0) return rects;
    const QImage& first = m_pictures.front();
    const int height = kPictureWidth * first.height() / first.width();
    int x = kPictureMargin, y = kPictureMargin;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        rects.emplace_back(x, y, kPictureWidth, height);
        x += kPictureStep;
        if (width() < x - kPictureStep + 605) {
            x = kPictureMargin;
            y += height + kPictureMargin;
        }
    }
    return rects;
}

void CTarvikView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(kDeskGrey));
    if (m_doc.IsNothingShown() || m_pictures.empty() || !m_doc.IsFileTab()) return;
    const std::vector<QRect> rects = PagePictureRects();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t i = 0; i < rects.size() && i < m_pictures.size(); ++i)
        if (!m_pictures[i].isNull()) painter.drawImage(rects[i], m_pictures[i]);
}
