#include "report/report_document.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cctype>
#include <utility>

#include "geometry/entities/block_descriptor.h"
#include "platform/printengine/print_document.h"
#include "report/page_compare.h"
#include "report/page_data_sheet.h"
#include "report/page_doors.h"
#include "report/page_helicopter.h"
#include "report/page_jet_blast.h"
#include "report/page_service_arrangement.h"
#include "report/page_service_points.h"
#include "report/report_output.h"
#include "report/vpe_painter.h"
#include "report/vpe_table.h"
#include "settings/product_texts.h"

namespace {

constexpr int kLogoPicture = 141;
constexpr char kHeadingPrefix[] = "Hangrel 3 - ";
constexpr char kComparePageName[] = "Compare Aircraft";

int NoteFlagBit(int key) {
    switch (key) {
    case PageKey::kGeneral:
    case PageKey::kGeneralOther:
        return 0;
    case PageKey::kDoors:
        return 1;
    case PageKey::kServicePoints:
        return 2;
    case PageKey::kJetBlast:
        return 3;
    default:
        return -1;
    }
}

// The height of one line of the current font; measuring moves the last object, which the page goes on
// from, so it is put back.
int MeasureLineHeight(CPrintDocument& document) {
    const int left = document.GetPosition(kPosLastLeft);
    const int top = document.GetPosition(kPosLastTop);
    const int right = document.GetPosition(kPosLastRight);
    const int bottom = document.GetPosition(kPosLastBottom);
    document.MeasureText(kPosMarginLeft, kPosMarginTop, "Xq");
    const int height = document.GetPosition(kPosLastHeight);
    document.SetPosition(kPosLastLeft, left);
    document.SetPosition(kPosLastTop, top);
    document.SetPosition(kPosLastRight, right);
    document.SetPosition(kPosLastBottom, bottom);
    return height;
}

std::string DefaultPrintedAt() {
    const QDateTime now = QDateTime::currentDateTime();
    if (!now.isValid()) return std::string();
    return QLocale::system().toString(now, QLocale::ShortFormat).toStdString();
}

class CPageWriter {
public:
    CPageWriter(CPrintDocument& document, IReportDocumentSource& source, const SReportBuildOptions& options)
        : m_document(document), m_source(source), m_options(options) {}

    // Starts a page and writes its heading and rule.
    void WritePageFrame() {
        const SPageMargins& m = m_options.margins;
        if (m_source.GetPageList().size() < 2) {
            m_document.StartPage();
            m_document.SetOutputRectangle(0, 0, m_document.GetPageWidth(), m_document.GetPageHeight());
            m_document.SetPenWidth(1);
        } else {
            m_document.NewPage();
        }
        m_document.SetPosition(kPosMarginLeft, m.left);
        m_document.SetPosition(kPosMarginRight, m_document.GetPageWidth() - m.right);
        m_document.SetPosition(kPosMarginTop, m.top);
        m_document.SetPosition(kPosMarginBottom, m_document.GetPageHeight() - m.bottom);
        m_document.SetPosition(kPosLastBottom, m.top);
        m_document.SetAutoPageBreak(false);
        const std::string name =
            m_source.GetPageList().empty() ? std::string() : m_source.GetPageList().back().name;
        m_document.WriteTextBox(kPosMarginLeft, kPosMarginTop, kPosMarginRight, kPosFree,
                                kHeadingPrefix + name);
        m_document.SetPenWidth(1);
        const int y = m_document.GetPosition(kPosLastBottom);
        m_document.DrawLine(Left(), y, Right(), y);
        m_document.WriteText(Left(), y, " ");
        m_document.SetAutoPageBreak(true);
    }

    // The drawing, object heading, table, notes and footer.
    void WritePageBody(const std::vector<std::string>& notes, const CBlockDescriptor& block,
                       CVpeTable& table) {
        // The drawing fills the room between the heading and what the table and notes need above the
        // bottom margin, aligned to the top (a negative bottom); without a table it is centred.
        const int bottomMargin = m_document.GetPosition(kPosMarginBottom);
        int fourth = bottomMargin;
        if (table.RowCount() > 0) {
            int space = table.GetTotalHeight() + 300;
            if (!notes.empty()) space += MeasureLineHeight(m_document) * static_cast<int>(notes.size()) + 80;
            fourth = space - bottomMargin;
        }
        CVpePainter painter(m_document);
        painter.SetPalette(&m_source.GetPalette());
        painter.SetFrame(Left(), m_document.GetPosition(kPosLastBottom), Right(), fourth);
        painter.SetBlock(block);
        painter.Paint();

        const int tableX = (Left() + Right()) / 2 - table.GetTotalWidth() / 2;
        if (m_source.GetShownCount() == 1) {
            m_document.WriteText(tableX, m_document.GetPosition(kPosLastBottom) + 50,
                                 "[N B S12]" + m_source.GetCurrentObjectTitle() + " - " +
                                     m_source.GetCurrentObjectName());
        }
        if (table.RowCount() > 0) table.Write(tableX, m_document.GetPosition(kPosLastBottom) + 10);
        if (!notes.empty()) {
            m_document.WriteText(Left(), m_document.GetPosition(kPosLastBottom) + 50, "[N B S10]Notes:");
            for (const std::string& note : notes)
                m_document.WriteText(Left(), kPosLastBottom, "[N]  - " + note);
        }
        WritePageFooter();
    }

    void WritePageFooter() {
        m_document.SetAutoPageBreak(false);
        const int th = MeasureLineHeight(m_document);
        const int y = m_document.GetPosition(kPosMarginBottom) - 3 * th;
        m_document.DrawLine(Left(), y, Right(), y);
        const int points = m_document.GetFontSize();
        m_document.SetFontSize(8);
        const std::string printed = m_options.printedAt ? m_options.printedAt() : DefaultPrintedAt();
        const std::string version =
            m_options.programVersion ? m_options.programVersion() : GetFileVersionText(SFileVersionInfo());
        const std::string text = "Printed: " + printed + "     Version: " + version + "/" +
                                 GetLibraryVersionText(m_source.GetLibraryRelease());
        m_document.WriteTextBox(Left() + 5, y + 10, Right() - 400, kPosFree, "[N]" + text);
        // The logo stands only where the program was given its picture.
        if (m_document.FindPicture(kLogoPicture))
            m_document.DrawPicture(Right() - 380, y + 15, -380, kPosFree, kLogoPicture);
        m_document.SetFontSize(points);
        m_document.SetAutoPageBreak(true);
    }

private:
    int Left() const { return m_document.GetPosition(kPosMarginLeft); }
    int Right() const { return m_document.GetPosition(kPosMarginRight); }

    CPrintDocument& m_document;
    IReportDocumentSource& m_source;
    const SReportBuildOptions& m_options;
};

// Before its frame starts the entry's first page: the page after those written.
void AppendPage(IReportDocumentSource& source, const CPrintDocument& document, int key,
                const std::string& name) {
    std::vector<SReportPageEntry> pages = source.GetPageList();
    pages.push_back({key, name, document.GetPageCount() + 1});
    source.SetPageList(std::move(pages));
}

}  // namespace

SReportPageBuilders SReportPageBuilders::Program() {
    SReportPageBuilders builders;
    builders.byKey[PageKey::kGeneral] = [](IReportDocumentSource& document, CBlockDescriptor& block,
                                           CVpeTable& table) {
        return BuildDataSheetPage(table, document, block);
    };
    builders.byKey[PageKey::kJetBlast] = [](IReportDocumentSource& document, CBlockDescriptor& block,
                                            CVpeTable& table) {
        return BuildJetBlastPage(document, block, table);
    };
    builders.byKey[PageKey::kDoors] = [](IReportDocumentSource& document, CBlockDescriptor& block,
                                         CVpeTable& table) { return BuildDoorsPage(block, table, document); };
    builders.byKey[PageKey::kServicePoints] = [](IReportDocumentSource& document, CBlockDescriptor& block,
                                                 CVpeTable& table) {
        return BuildServicePointsPage(table, document, block);
    };
    builders.byKey[PageKey::kServiceArrangement] = [](IReportDocumentSource& document,
                                                      CBlockDescriptor& block, CVpeTable& table) {
        return BuildServiceArrangementPage(block, table, document);
    };
    builders.byKey[PageKey::kComparison] = [](IReportDocumentSource& document, CBlockDescriptor& block,
                                              CVpeTable& table) {
        return BuildComparePage(block, table, document);
    };
    builders.byKey[PageKey::kGeneralOther] = [](IReportDocumentSource& document, CBlockDescriptor& block,
                                                CVpeTable& table) {
        return BuildHelicopterPage(table, document, block);
    };
    return builders;
}

std::string GetReportPageName(int key) {
    switch (key) {
    case PageKey::kGeneral:
    case PageKey::kGeneralOther:
        return "General";
    case PageKey::kJetBlast:
        return "Jet blast impact length";
    case PageKey::kDoors:
        return "Doors";
    case PageKey::kServicePoints:
        return "Service points";
    case PageKey::kServiceArrangement:
        return "Service arrangement";
    case PageKey::kComparison:
        return "Multiple Aircraft";
    default:
        return std::string();
    }
}

bool BuildPage(IReportDocumentSource& source, const SReportPageBuilders& builders, CBlockDescriptor& block,
               int key, CVpeTable& table, std::string& pageName) {
    if (key == 0) key = source.GetCurrentPageKey();
    pageName = GetReportPageName(key);
    block.Clear();
    if (source.IsNothingShown() || key < 0 || key >= static_cast<int>(builders.byKey.size()) ||
        key == PageKey::kComparison || !builders.byKey[key]) {
        return false;
    }
    return builders.byKey[key](source, block, table);
}

std::string CutNoteText(const std::string& text) {
    std::string note = text;
    const size_t newline = note.find("\\n");
    if (newline != std::string::npos && newline > 0) note.resize(newline);
    if (note.size() >= 4) {
        std::string head = note.substr(0, 4);
        std::transform(head.begin(), head.end(), head.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (head == "note") {
            size_t cut = note.find(' ');
            if (cut == std::string::npos) cut = note.find(':');
            note = cut == std::string::npos ? note.substr(4) : note.substr(cut + 1);
        }
    }
    return note;
}

std::vector<std::string> GetPageNotes(const IReportDocumentSource& source, int key) {
    std::vector<std::string> notes;
    const int bit = NoteFlagBit(key);
    if (source.IsCompareMode() || source.IsNothingShown() || bit < 0) return notes;
    for (const std::uint32_t entry : source.GetNoteEntries()) {
        const std::string text = source.GetLibraryText(entry & 0xFFFFFFu);
        if (text.size() < 2) continue;
        if (((entry >> 24) & (1u << bit)) == 0) continue;
        notes.push_back(CutNoteText(text));
    }
    return notes;
}

std::unique_ptr<CPrintDocument> BuildReportDocument(IReportDocumentSource& source,
                                                    const SReportBuildOptions& options) {
    auto document = std::make_unique<CPrintDocument>(options.metrics);
    if (CProductSettings* settings = source.GetReportProductSettings())
        ApplyReportPdfOptions(*document, *settings);
    if (CRegistryFile* settings = source.GetReportUserSettings()) LoadPrinterSetup(*document, *settings);
    source.SetPageList({});
    if (options.logo) document->SetPicture(kLogoPicture, *options.logo);
    CPageWriter writer(*document, source, options);

    const auto buildOne = [&](int key) {
        CBlockDescriptor block;
        CVpeTable table(*document);
        std::string name;
        if (!BuildPage(source, options.builders, block, key, table, name)) return false;
        AppendPage(source, *document, key, name);
        writer.WritePageFrame();
        writer.WritePageBody(GetPageNotes(source, key), block, table);
        document->SetPageDescription(name);
        return true;
    };

    if (source.GetShownObjects().empty()) {
        if (source.GetShownHelicopter() && buildOne(PageKey::kGeneralOther))
            source.ShowReportPage(PageKey::kGeneralOther);
    } else if (source.IsCompareMode()) {
        CBlockDescriptor block;
        CVpeTable table(*document);
        const ReportPageBuilder& compare = options.builders.byKey[PageKey::kComparison];
        if (compare && compare(source, block, table)) {
            AppendPage(source, *document, PageKey::kComparison, kComparePageName);
            writer.WritePageFrame();
            writer.WritePageBody({}, block, table);
            document->SetPageDescription(kComparePageName);
        }
    } else {
        const std::vector<int> keys = source.GetViewModeList();
        for (const int key : keys) {
            if (!buildOne(key) && key == source.GetCurrentPageKey()) source.ShowReportPage(PageKey::kGeneral);
        }
        source.ShowReportPage(source.GetCurrentPageKey());
    }

    const SPageMargins& m = options.margins;
    document->SetAutoPageBreak(false);
    const int count = document->GetPageCount();
    for (int n = 1; n <= count; ++n) {
        document->SelectPage(n);
        document->WriteTextBox(m.left, m.top, document->GetPageWidth() - m.right, kPosFree,
                               "[N R]Page " + std::to_string(n) + " of " + std::to_string(count));
    }
    document->SetAutoPageBreak(true);
    source.UpdateTopBarControls();
    return document;
}
