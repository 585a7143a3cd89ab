#pragma once
// The drawing view: hosts the preview of the report document and answers the document's hints by
// rebuilding the report, laying the preview out again, or showing every page as a small picture (the
// File tab). The zoom follows the view's size 100 ms after the last resize; Ctrl+wheel zooms by 5 %.

#include <QBasicTimer>
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/document/tarvik_doc.h"
#include "report/report_output.h"
#include "report/vpe_window_hook.h"

class CPrintDocument;
class CPrintPreview;
struct SPrintPage;

class CTarvikView : public QWidget, public IDocumentView, public CVpeWindowHookCallback, public IReportHost {
public:
    static constexpr int kZoomFitDelayMs = 100;
    static constexpr double kWheelZoomIn = 1.05;
    static constexpr double kWheelZoomOut = 0.95;
    static constexpr int kPictureWidth = 300;
    static constexpr int kPictureStep = 305;
    static constexpr int kPictureMargin = 5;
    // The page pictures are rendered at 72 dpi, and smaller where that would make a side longer than
    // kPictureMaxSide pixels (they are shown kPictureWidth wide).
    static constexpr double kPictureDpi = 72.0;
    static constexpr int kPictureMaxSide = 4 * kPictureWidth;

    // Builds the report document of what the document shows (the pages and the document's page list).
    using ReportBuilder = std::function<std::unique_ptr<CPrintDocument>(CTarvikDoc&)>;

    explicit CTarvikView(CTarvikDoc& document, QWidget* parent = nullptr);
    ~CTarvikView() override;

    void SetReportBuilder(ReportBuilder builder) { m_builder = std::move(builder); }
    // Called by the frame when a search box has the focus, so that moving over the preview keeps it there.
    void SetFocusKeeper(std::function<bool()> keeper) { m_focusKeeper = std::move(keeper); }

    void OnUpdate(int hint) override;
    void ShowPreviewPage(int page) override;

    // Called once, after the preview has painted its first page (the program's quit-after-paint check).
    void SetFirstPaintAction(std::function<void()> action) { m_firstPaint = std::move(action); }

    // IReportHost: printing and PDF export of the report document.
    std::shared_ptr<CPrintDocument> GetReportDocument() override { return m_report; }
    bool IsCompareMode() const override { return m_doc.IsCompareMode(); }
    std::string GetCurrentObjectName() const override;
    QWidget* GetDialogParent() override { return this; }
    void OnPrinterSetupChanged() override { m_doc.UpdateAllViews(DocumentHint::kPrinterSetup); }
    // Failures of printing and the PDF export go to the program's message box.
    void ShowError(const std::string& message) override;
    CPrintPreview* GetPreview() const { return m_preview; }
    bool IsPagePictureMode() const { return !m_pictures.empty(); }
    const std::vector<QImage>& PagePictures() const { return m_pictures; }
    // The resolution a page's picture is rendered at.
    static double PictureDotsPerInch(const SPrintPage& page);
    // Where each page picture stands in the view, for the current width.
    std::vector<QRect> PagePictureRects() const;
    // Fits the zoom to the view's size by the document's zoom mode.
    void FitZoom();

    // CVpeWindowHookCallback: events of the preview's page area.
    void OnHookedEvent(QEvent* event, bool& handled) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateReportDocument();
    void Relayout();
    void MakePageBitmaps();
    void FreePageBitmaps();
    void OnPreviewLayout();
    void OnPreviewPage(int page);
    // Ctrl+wheel zooms, Shift+wheel and the plain wheel scroll; true when handled.
    bool HandleWheel(QWheelEvent* event);
    // The keys the preview scrolls by.
    static bool IsPreviewKey(int key);

    CTarvikDoc& m_doc;
    ReportBuilder m_builder;
    std::function<bool()> m_focusKeeper;
    std::function<void()> m_firstPaint;
    // Shared with a print or export whose dialog is open (IReportHost).
    std::shared_ptr<CPrintDocument> m_report;
    CPrintPreview* m_preview = nullptr;
    CVpeWindowHook m_hook;
    double m_widthFactor = 0.0;
    double m_heightFactor = 0.0;
    bool m_paperKnown = false;
    bool m_forwardingKey = false;  // a key is on its way to the preview
    bool m_keyCameBack = false;    // ... and the preview left it
    std::vector<QImage> m_pictures;
    QBasicTimer m_zoomTimer;
};
