#pragma once
// The report document of the view: every page the program shows, prints or exports for what the user
// looks at, built in one go. Each page gets the same frame (heading with rule, drawing, object heading,
// table, notes, footer, page number); what stands in the drawing and the table comes from the page
// builder of the page's key, which fills a drawing block and a table and writes nothing itself.
//
// The pages read the program's document only through IReportDocumentSource, so nothing here depends on
// the shell.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CBlockDescriptor;
class CPrintDocument;
class CProductSettings;
class CQODefDataHelicopter;
class CQODefDataVehicle;
class CRegistryFile;
class CVpeTable;
class IFontMetrics;
struct SPagePicture;

// A colour as 0x00BBGGRR (red in the low byte), as stored in the settings and the drawings.
using TColourRef = std::uint32_t;

// A page of the report as the view modes know it. Its content may run on over further pages of the
// report (on a small paper), so the entry keeps the report page where it starts.
struct SReportPageEntry {
    int key = 0;
    std::string name;
    int firstPage = 0;  // 1-based
    bool operator==(const SReportPageEntry&) const = default;
};

// Page keys (also the document's view modes).
namespace PageKey {
inline constexpr int kGeneral = 1;
inline constexpr int kJetBlast = 2;
inline constexpr int kDoors = 3;
inline constexpr int kServicePoints = 4;
inline constexpr int kServiceArrangement = 5;
inline constexpr int kComparison = 6;
inline constexpr int kGeneralOther = 7;  // the general page of one object that is not an airplane
}  // namespace PageKey

// What the report pages read of the document and the little they change (page list, current page).
class IReportDocumentSource {
public:
    static constexpr size_t kAnnotationColourCount = 8;

    // Shown objects: one in single mode, up to five airplanes in compare mode; a helicopter instead.
    virtual const std::vector<std::shared_ptr<const CQODefDataVehicle>>& GetShownObjects() const = 0;
    virtual const std::shared_ptr<const CQODefDataHelicopter>& GetShownHelicopter() const = 0;
    virtual bool IsNothingShown() const = 0;
    virtual int GetShownCount() const = 0;
    virtual std::string GetCurrentObjectTitle() const = 0;
    virtual std::string GetCurrentObjectName() const = 0;

    virtual bool IsCompareMode() const = 0;
    virtual int GetAlignment() const = 0;
    virtual bool IsCompareFilled() const = 0;

    virtual TColourRef GetCompareColour(int i) const = 0;
    virtual TColourRef GetFillColour() const = 0;
    virtual TColourRef GetAirplaneColour() const = 0;
    virtual const std::array<TColourRef, kAnnotationColourCount>& GetAnnotationColours() const = 0;
    // The palette position of a colour; a colour not there yet is appended.
    virtual std::uint16_t GetPaletteIndex(TColourRef colour) = 0;
    virtual const std::vector<TColourRef>& GetPalette() const = 0;

    virtual int GetDistanceUnit() const = 0;
    virtual int GetSpeedUnit() const = 0;
    virtual int GetWeightUnit() const = 0;
    // The stored regulation: 0 FAA, 1 ICAO, 2 EASA.
    virtual int GetRegulation() const = 0;

    virtual const std::vector<int>& GetViewModeList() const = 0;
    virtual int GetCurrentPageKey() const = 0;
    virtual const std::vector<SReportPageEntry>& GetPageList() const = 0;
    virtual void SetPageList(std::vector<SReportPageEntry> pages) = 0;
    // The current page key becomes key; true, and the preview moves there, when a page has that key.
    virtual bool ShowReportPage(int key) = 0;
    virtual void UpdateTopBarControls() = 0;

    // The note entries of the first shown object (text id in the low 24 bits, page flags in the high 8)
    // and the library's texts.
    virtual std::vector<std::uint32_t> GetNoteEntries() const { return {}; }
    virtual std::string GetLibraryText(unsigned /*textId*/) const { return std::string(); }
    // The open library's release number, shown in the footer.
    virtual int GetLibraryRelease() const { return 0; }
    // Where the stored printer set-up and the PDF options come from; null: the document keeps its own.
    virtual CRegistryFile* GetReportUserSettings() { return nullptr; }
    virtual CProductSettings* GetReportProductSettings() { return nullptr; }

protected:
    ~IReportDocumentSource() = default;
};

// A page builder fills the page's drawing block (in drawing units) and table and answers whether the
// page exists.
using ReportPageBuilder = std::function<bool(IReportDocumentSource&, CBlockDescriptor&, CVpeTable&)>;

struct SReportPageBuilders {
    std::array<ReportPageBuilder, 8> byKey;  // index = page key; key 6 is the comparison page's
    // The program's builders.
    static SReportPageBuilders Program();
};

struct SPageMargins {
    int left = 100;
    int top = 100;
    int right = 100;
    int bottom = 100;
};

struct SReportBuildOptions {
    SReportPageBuilders builders = SReportPageBuilders::Program();
    SPageMargins margins;
    // Measures with these; null means Qt's metrics of the installed fonts.
    std::shared_ptr<IFontMetrics> metrics;
    // The footer's date and time; null: now, in the user's locale's short format.
    std::function<std::string()> printedAt;
    // The footer's program version; null: the running program's.
    std::function<std::string()> programVersion;
    // The product logo right of every page's footer text (the program gives its own); null: no logo.
    std::shared_ptr<const SPagePicture> logo;
};

// The name of a page key; empty for a key that has no page.
std::string GetReportPageName(int key);

// The whole report document of what the source shows; sets the source's page list and current page.
std::unique_ptr<CPrintDocument> BuildReportDocument(IReportDocumentSource& source,
                                                    const SReportBuildOptions& options = {});

// The parts of the build, for the pages' own tests.
bool BuildPage(IReportDocumentSource& source, const SReportPageBuilders& builders, CBlockDescriptor& block,
               int key, CVpeTable& table, std::string& pageName);
std::vector<std::string> GetPageNotes(const IReportDocumentSource& source, int key);
// One note's text as shown: cut before a "\n" and after a leading "note" word.
std::string CutNoteText(const std::string& text);
