#include "platform/printengine/print_output.h"

#include <QBuffer>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QString>

#include <qpdf/qpdf-c.h>

#include <algorithm>
#include <vector>

#include "archive/file_io.h"
#include "archive/shared_library.h"
#include "platform/printengine/picture_read.h"
#include "platform/printengine/qt_text.h"

namespace {

// qpdf, opened when a PDF is first finished: the program starts without it and the TLS libraries it
// brings. Its C interface, which a library opened by name can be called through.
struct SQpdf {
    decltype(&qpdf_init) init = nullptr;
    decltype(&qpdf_cleanup) cleanup = nullptr;
    decltype(&qpdf_silence_errors) silenceErrors = nullptr;
    decltype(&qpdf_set_suppress_warnings) suppressWarnings = nullptr;
    decltype(&qpdf_has_error) hasError = nullptr;
    decltype(&qpdf_get_error) getError = nullptr;
    decltype(&qpdf_get_error_full_text) errorText = nullptr;
    decltype(&qpdf_read_memory) readMemory = nullptr;
    decltype(&qpdf_get_trailer) trailer = nullptr;
    decltype(&qpdf_oh_get_key) getKey = nullptr;
    decltype(&qpdf_oh_is_dictionary) isDictionary = nullptr;
    decltype(&qpdf_oh_new_dictionary) newDictionary = nullptr;
    decltype(&qpdf_make_indirect_object) makeIndirect = nullptr;
    decltype(&qpdf_oh_replace_key) replaceKey = nullptr;
    decltype(&qpdf_oh_new_unicode_string) newUnicodeString = nullptr;
    decltype(&qpdf_init_write_memory) initWriteMemory = nullptr;
    decltype(&qpdf_set_object_stream_mode) objectStreamMode = nullptr;
    decltype(&qpdf_set_decode_level) decodeLevel = nullptr;
    decltype(&qpdf_set_minimum_pdf_version) minimumVersion = nullptr;
    decltype(&qpdf_set_r3_encryption_parameters_insecure) r3Encryption = nullptr;
    decltype(&qpdf_write) write = nullptr;
    decltype(&qpdf_get_buffer_length) bufferLength = nullptr;
    decltype(&qpdf_get_buffer) buffer = nullptr;
    std::string error;  // why the library could not be had
};

const SQpdf& Qpdf() {
    static const SQpdf qpdf = [] {
        static CSharedLibrary library(HANGREL_QPDF_LIBRARY);
        SQpdf q;
        const bool bound =
            library.Bind(q.init, "qpdf_init") && library.Bind(q.cleanup, "qpdf_cleanup") &&
            library.Bind(q.silenceErrors, "qpdf_silence_errors") &&
            library.Bind(q.suppressWarnings, "qpdf_set_suppress_warnings") &&
            library.Bind(q.hasError, "qpdf_has_error") && library.Bind(q.getError, "qpdf_get_error") &&
            library.Bind(q.errorText, "qpdf_get_error_full_text") &&
            library.Bind(q.readMemory, "qpdf_read_memory") && library.Bind(q.trailer, "qpdf_get_trailer") &&
            library.Bind(q.getKey, "qpdf_oh_get_key") &&
            library.Bind(q.isDictionary, "qpdf_oh_is_dictionary") &&
            library.Bind(q.newDictionary, "qpdf_oh_new_dictionary") &&
            library.Bind(q.makeIndirect, "qpdf_make_indirect_object") &&
            library.Bind(q.replaceKey, "qpdf_oh_replace_key") &&
            library.Bind(q.newUnicodeString, "qpdf_oh_new_unicode_string") &&
            library.Bind(q.initWriteMemory, "qpdf_init_write_memory") &&
            library.Bind(q.objectStreamMode, "qpdf_set_object_stream_mode") &&
            library.Bind(q.decodeLevel, "qpdf_set_decode_level") &&
            library.Bind(q.minimumVersion, "qpdf_set_minimum_pdf_version") &&
            library.Bind(q.r3Encryption, "qpdf_set_r3_encryption_parameters_insecure") &&
            library.Bind(q.write, "qpdf_write") && library.Bind(q.bufferLength, "qpdf_get_buffer_length") &&
            library.Bind(q.buffer, "qpdf_get_buffer");
        if (!bound) q.error = library.Error();
        return q;
    }();
    return qpdf;
}

// A picture's pixels. Decoding costs far more than drawing (the footer logo: about 0.6 ms against 6 us),
// and every paint of a page replays its pictures: the last few decoded are kept, per thread (pages may be
// rendered on any), found by their encoded bytes, so a replaced picture is never drawn stale. Null when
// the bytes do not decode.
const QImage& DecodedPicture(const SPagePicture& picture) {
    struct SDecoded {
        std::vector<uint8_t> encoded;
        QImage image;
    };
    thread_local std::vector<SDecoded> recent;
    for (const SDecoded& decoded : recent)
        if (decoded.encoded == picture.encoded) return decoded.image;
    QImage image = ReadPicture(picture.encoded.data(), picture.encoded.size());
    constexpr size_t kKept = 4;
    if (recent.size() == kKept) recent.erase(recent.begin());
    recent.push_back({picture.encoded, std::move(image)});
    return recent.back().image;
}

QColor ToColour(uint32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

QPen ToPen(const SPagePen& pen) {
    static constexpr Qt::PenStyle kStyles[8] = {Qt::SolidLine,   Qt::DashLine,       Qt::DotLine,
                                                Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen,
                                                Qt::SolidLine,   Qt::SolidLine};
    QPen qpen(ToColour(pen.colour));
    qpen.setWidthF(pen.width);
    qpen.setCosmetic(pen.width == 0);
    qpen.setStyle(kStyles[pen.style & 7]);
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::MiterJoin);
    return qpen;
}

QPointF ToPoint(const SPagePoint& p) { return QPointF(p.x, p.y); }

QString ToQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QPageSize PageSizeOf(int width, int height) {
    return QPageSize(QSizeF(width / 10.0, height / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

// Qt keeps paper sizes upright and turns them by the orientation.
QPageLayout PageLayoutOf(int width, int height) {
    return QPageLayout(PageSizeOf(std::min(width, height), std::max(width, height)),
                       width > height ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

CQPainterBackend::CQPainterBackend(QPainter& painter, const CPrintDocument& document)
    : m_painter(painter), m_document(document) {}

void CQPainterBackend::BeginPage(const SPrintPage&) {
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_penSet = false;
    const int dpi = m_painter.device()->logicalDpiY();
    if (dpi != m_fontDpi) m_fonts.clear();
    m_fontDpi = dpi;
}

const QFont& CQPainterBackend::FontOf(const SFontSpec& spec) {
    for (const auto& [known, font] : m_fonts)
        if (known == spec) return font;
    m_fonts.emplace_back(spec, MakeQtFont(spec, m_fontDpi));
    return m_fonts.back().second;
}

void CQPainterBackend::UsePen(const SPagePen& pen) {
    if (m_penSet && pen == m_pen) return;
    m_painter.setPen(ToPen(pen));
    m_pen = pen;
    m_penSet = true;
}

void CQPainterBackend::DrawItem(const SPageItem& item) {
    QPainter& p = m_painter;
    switch (item.kind) {
    case EPageItemKind::Line:
        if (item.points.size() < 2) return;
        UsePen(item.pen);
        p.drawLine(ToPoint(item.points[0]), ToPoint(item.points[1]));
        return;
    case EPageItemKind::Polyline: {
        if (item.points.empty()) return;
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(item.points.size()));
        for (const SPagePoint& pt : item.points) polygon.append(ToPoint(pt));
        UsePen(item.pen);
        const bool closed = item.points.size() > 2 && item.points.front() == item.points.back();
        if (closed && item.fill.opaque) {
            p.setBrush(ToColour(item.fill.colour));
            p.drawPolygon(polygon);
        } else {
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(polygon);
        }
        return;
    }
    case EPageItemKind::Box: {
        const QRectF rect(item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height());
        if (item.fill.opaque) p.fillRect(rect, ToColour(item.fill.colour));
        if (item.framed) {
            UsePen(item.pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(rect);
        }
        return;
    }
    case EPageItemKind::Text: {
        // The transform comes back as it was; the font and the pen stay, as every text sets its own and
        // the next line or outline sets its pen again.
        const QTransform page = p.transform();
        m_penSet = false;  // the text's colour replaces the pen
        p.translate(item.rect.left, item.rect.top);
        if (item.angle != 0) p.rotate(-item.angle / 10.0);
        p.setFont(FontOf(item.font));
        p.setPen(ToColour(item.textColour));
        for (const STextLine& line : item.lines) {
            p.drawText(QPointF(line.x - item.rect.left, line.baseline - item.rect.top), ToQString(line.text));
        }
        p.setTransform(page);
        return;
    }
    case EPageItemKind::Picture: {
        const SPagePicture* picture = m_document.FindPicture(item.pictureId);
        if (!picture) return;
        const QImage& image = DecodedPicture(*picture);
        if (image.isNull()) return;
        p.drawImage(QRectF(item.rect.left, item.rect.top, item.rect.Width(), item.rect.Height()), image);
        return;
    }
    }
}

// ---------------------------------------------------------------------------------------------------
// images

QImage RenderPageImage(const CPrintDocument& document, int page, double dotsPerInch) {
    if (page < 1 || page > document.GetPageCount() || !(dotsPerInch > 0.0)) return QImage();
    const SPrintPage& source = document.Pages()[static_cast<size_t>(page) - 1];
    const double scale = dotsPerInch / 254.0;
    const double w = source.width * scale, h = source.height * scale;
    if (!(w >= 1.0 && h >= 1.0 && w <= 20000.0 && h <= 20000.0)) return QImage();
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    if (image.isNull()) return image;
    image.setDotsPerMeterX(static_cast<int>(dotsPerInch / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dotsPerInch / 0.0254 + 0.5));
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    CQPainterBackend backend(painter, document);
    document.ReplayPage(page, backend);
    return image;
}

bool WritePageBitmap(const CPrintDocument& document, const std::string& path, int page, double dotsPerInch) {
    const QImage image = RenderPageImage(document, page, dotsPerInch);
    return !image.isNull() && image.save(ToQString(path));
}

// ---------------------------------------------------------------------------------------------------
// PDF

bool RenderPdf(const CPrintDocument& document, std::vector<char>& pdf, std::string& error) {
    pdf.clear();
    if (document.GetPageCount() == 0) {
        error = "The document has no pages.";
        return false;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPdfVersion(document.GetPdfOptions().version >= 1500 ? QPagedPaintDevice::PdfVersion_1_6
                                                                      : QPagedPaintDevice::PdfVersion_1_4);
        writer.setCreator(ToQString(document.GetPdfOptions().creator));
        writer.setResolution(1200);
        const std::vector<SPrintPage>& pages = document.Pages();
        writer.setPageLayout(PageLayoutOf(pages[0].width, pages[0].height));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = "The PDF writer could not be started.";
            return false;
        }
        const double scale = writer.resolution() / 254.0;
        CQPainterBackend backend(painter, document);
        for (size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(PageLayoutOf(pages[i].width, pages[i].height));
                writer.newPage();
            }
            painter.resetTransform();
            painter.scale(scale, scale);
            ReplayPage(pages[i], backend);
        }
        painter.end();
    }
    const QByteArray& bytes = buffer.data();
    pdf.assign(bytes.constData(), bytes.constData() + bytes.size());
    return true;
}

bool SecurePdf(const SPdfOptions& options, const std::vector<char>& in, std::vector<char>& out,
               std::string& error) {
    out.clear();
    const SQpdf& q = Qpdf();
    if (!q.error.empty()) {
        error = "The PDF could not be finished: " + q.error;
        return false;
    }
    qpdf_data pdf = q.init();
    if (!pdf) {
        error = "The PDF could not be finished: out of memory";
        return false;
    }
    // Failures are asked for after each step, never printed by the library.
    q.silenceErrors(pdf);
    q.suppressWarnings(pdf, QPDF_TRUE);
    const auto failed = [&] {
        if (!q.hasError(pdf)) return false;
        const char* why = q.errorText(pdf, q.getError(pdf));
        error = std::string("The PDF could not be finished: ") + (why ? why : "unknown error");
        return true;
    };
    bool done = false;
    if ((q.readMemory(pdf, "report.pdf", in.data(), in.size(), nullptr) & QPDF_ERRORS) == 0) {
        const qpdf_oh trailer = q.trailer(pdf);
        qpdf_oh info = q.getKey(pdf, trailer, "/Info");
        if (!q.isDictionary(pdf, info)) {
            info = q.makeIndirect(pdf, q.newDictionary(pdf));
            q.replaceKey(pdf, trailer, "/Info", info);
        }
        q.replaceKey(pdf, info, "/Author", q.newUnicodeString(pdf, options.author.c_str()));
        q.replaceKey(pdf, info, "/Creator", q.newUnicodeString(pdf, options.creator.c_str()));
        if (!failed() && (q.initWriteMemory(pdf) & QPDF_ERRORS) == 0) {
            q.objectStreamMode(pdf, qpdf_o_disable);
            // Qt's streams are compressed already: pass them through instead of inflating and deflating
            // them again.
            q.decodeLevel(pdf, qpdf_dl_none);
            const std::string version =
                std::to_string(options.version / 1000) + "." + std::to_string(options.version / 100 % 10);
            q.minimumVersion(pdf, version.c_str());
            if (options.encrypt) {
                const uint32_t p = options.permissions;
                const qpdf_r3_print_e print =
                    (p & 4u) ? ((p & 2048u) ? qpdf_r3p_full : qpdf_r3p_low) : qpdf_r3p_none;
                q.r3Encryption(pdf, "", options.ownerPassword.c_str(), (p & 512u) != 0, (p & 16u) != 0,
                               (p & 1024u) != 0, (p & 32u) != 0, (p & 256u) != 0, (p & 8u) != 0, print);
            }
            if (!failed() && (q.write(pdf) & QPDF_ERRORS) == 0) {
                const auto* data = reinterpret_cast<const char*>(q.buffer(pdf));
                out.assign(data, data + q.bufferLength(pdf));
                done = true;
            }
        }
    }
    if (!done && error.empty() && !failed()) error = "The PDF could not be finished";
    q.cleanup(&pdf);
    return done;
}

bool WritePdf(const CPrintDocument& document, const std::string& path, std::string& error) {
    std::vector<char> plain, finished;
    if (!RenderPdf(document, plain, error)) return false;
    if (!SecurePdf(document.GetPdfOptions(), plain, finished, error)) return false;
    // Replaced as a whole, never left half-written: Qt's save file commits a file cut short when a write
    // fails part-way (a full disk), and reports success.
    std::string problem;
    if (!ReplaceFileAtomically(path, std::string(finished.begin(), finished.end()), problem)) {
        error = "The file " + problem;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------
// printer

void ApplyPrinterSetup(const SPrinterSetup& setup, QPrinter& printer) {
    if (!setup.printerName.empty()) printer.setPrinterName(ToQString(setup.printerName));
    printer.setPageSize(PageSizeOf(setup.paperWidth, setup.paperHeight));
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(setup.marginLeft / 10.0, setup.marginTop / 10.0,
                                     setup.marginRight / 10.0, setup.marginBottom / 10.0),
                           QPageLayout::Millimeter);
    printer.setCopyCount(setup.copies);
}

SPrinterSetup ReadPrinterSetupFrom(const QPrinter& printer) {
    SPrinterSetup setup;
    setup.printerName = printer.printerName().toStdString();
    const QPageLayout layout = printer.pageLayout();
    const QSizeF paper = layout.pageSize().size(QPageSize::Millimeter);
    setup.paperWidth = static_cast<int>(paper.width() * 10.0 + 0.5);
    setup.paperHeight = static_cast<int>(paper.height() * 10.0 + 0.5);
    setup.landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    setup.marginLeft = static_cast<int>(margins.left() * 10.0 + 0.5);
    setup.marginTop = static_cast<int>(margins.top() * 10.0 + 0.5);
    setup.marginRight = static_cast<int>(margins.right() * 10.0 + 0.5);
    setup.marginBottom = static_cast<int>(margins.bottom() * 10.0 + 0.5);
    setup.copies = std::max(1, std::min(999, printer.copyCount()));
    return setup;
}

bool PrintPages(const CPrintDocument& document, QPrinter& printer) {
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double scale = printer.resolution() / 254.0;
    CQPainterBackend backend(painter, document);
    for (int n = 1; n <= document.GetPageCount(); ++n) {
        if (n > 1 && !printer.newPage()) return false;
        painter.resetTransform();
        painter.scale(scale, scale);
        document.ReplayPage(n, backend);
    }
    return painter.end();
}

int PrintWithDialog(CPrintDocument& document, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(document.GetPrinterSetup(), printer);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return 1;
    return PrintPages(document, printer) ? 0 : -1;
}

int PrinterSetupDialog(CPrintDocument& document, QWidget* parent) {
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrinterSetup(document.GetPrinterSetup(), printer);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return 1;
    document.SetPrinterSetup(ReadPrinterSetupFrom(printer));
    return 0;
}
