#pragma once
// The outputs of a print document on Qt: a QPainter backend that replays display lists, page images,
// PDF files and the printer with its dialogs.

#include <QFont>
#include <string>
#include <utility>
#include <vector>

#include "platform/printengine/page_model.h"
#include "platform/printengine/print_document.h"

class QImage;
class QPainter;
class QPrinter;
class QWidget;

// Replays pages onto a painter whose coordinates are page units (the caller scales it).
class CQPainterBackend final : public IPageBackend {
public:
    CQPainterBackend(QPainter& painter, const CPrintDocument& document);
    void BeginPage(const SPrintPage& page) override;
    void DrawItem(const SPageItem& item) override;
    void EndPage() override {}

private:
    void UsePen(const SPagePen& pen);
    const QFont& FontOf(const SFontSpec& spec);

    QPainter& m_painter;
    const CPrintDocument& m_document;
    // The pen last given to the painter: most items of a drawing share one, and setting a pen costs.
    SPagePen m_pen;
    bool m_penSet = false;
    // The Qt fonts of the texts replayed so far, for the device's resolution: a page has a handful of
    // fonts and many texts, and a Qt font costs a look-up in the font database each time it is made.
    std::vector<std::pair<SFontSpec, QFont>> m_fonts;
    int m_fontDpi = 0;
};

// Page n (1-based) as an image of the given resolution on white; a null image for a page that does not
// exist or an image too large to make (over 20000 pixels a side).
QImage RenderPageImage(const CPrintDocument& document, int page, double dotsPerInch);
// Writes page n as an image file (its format by the name's suffix: .png, .bmp, .jpg); false on failure.
bool WritePageBitmap(const CPrintDocument& document, const std::string& path, int page,
                     double dotsPerInch = 150.0);

// The pages as an unencrypted PDF of the given version, in memory.
bool RenderPdf(const CPrintDocument& document, std::vector<char>& pdf, std::string& error);
// Adds author and creator to a finished PDF and, when the options ask for it, encrypts it with the
// owner password (no user password) and the permissions (128-bit RC4, revision 3).
bool SecurePdf(const SPdfOptions& options, const std::vector<char>& in, std::vector<char>& out,
               std::string& error);
// The document as a PDF file with its PDF options. The file appears only when complete: a failed
// write leaves an existing file as it was. False with a reason on failure.
bool WritePdf(const CPrintDocument& document, const std::string& path, std::string& error);

// The document's printer set-up on a printer, and the printer's set-up read back.
void ApplyPrinterSetup(const SPrinterSetup& setup, QPrinter& printer);
SPrinterSetup ReadPrinterSetupFrom(const QPrinter& printer);
// Prints every page; false when the printer could not be started.
bool PrintPages(const CPrintDocument& document, QPrinter& printer);
// Qt's print dialog, then the pages; 0 printed, 1 cancelled, -1 failed.
int PrintWithDialog(CPrintDocument& document, QWidget* parent);
// Qt's page set-up dialog on the document's set-up; 0 when the user accepted (the document then holds
// the new set-up), 1 when cancelled.
int PrinterSetupDialog(CPrintDocument& document, QWidget* parent);
