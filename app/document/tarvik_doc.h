#pragma once
// The program's one document: what the user looks at (one object, or up to five airplanes compared), the
// page and zoom shown, the compare alignment and fill, units, regulation and drawing colours. It reads the
// user's twelve document values when it is made and writes them back when it goes, supplies the current
// units to the unit server and the texts of the selection tree, handles the top bar's commands and lists,
// and tells its views what changed through update hints. Main thread only.
//
// The widgets (top bar, tree, preview) are not reached from here: they observe the document, read the
// state it computes (GetTopBarState, GetCommandState, GetStatusPaneText) and call its operations.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "objmodel/data_base.h"
#include "report/report_document.h"
#include "settings/unit_server.h"

class CQODefDataHelicopter;
class CRegistryFile;

// What changed, for the views (the drawing view and the left form).
namespace DocumentHint {
inline constexpr int kShownObjects = 0;
inline constexpr int kPageKey = 1;
inline constexpr int kZoom = 2;
inline constexpr int kPrinterSetup = 3;
inline constexpr int kSettings = 4;
inline constexpr int kAlignment = 5;
inline constexpr int kCompareMode = 6;
inline constexpr int kFileTabChosen = 7;
inline constexpr int kFileTabLeft = 8;
inline constexpr int kComparePage1 = 9;  // 9 to 12: the preview moved to compared object 1 to 4
inline constexpr int kComparePage4 = 12;
inline constexpr int kSearchChosen = 14;
}  // namespace DocumentHint

// Command ids of the document's commands (menus, keys and buttons send these).
namespace DocumentCommand {
inline constexpr int kViewGeneral = 32773;
inline constexpr int kViewJetBlast = 32774;
inline constexpr int kViewDoors = 32775;
inline constexpr int kViewServicePoints = 32776;
inline constexpr int kCompareFillToggle = 32785;
inline constexpr int kAlignMainGearCentre = 32787;
inline constexpr int kAlignNose = 32789;
inline constexpr int kAlignNoseGear = 32790;
inline constexpr int kViewServiceArrangement = 32791;
inline constexpr int kZoomWidth = 32792;
inline constexpr int kZoomHeight = 32793;
inline constexpr int kPrintSetup = 57606;
inline constexpr int kPrint = 57607;
inline constexpr int kHelp = 57670;
}  // namespace DocumentCommand

// Status-bar panes whose texts the document gives.
namespace StatusPane {
inline constexpr int kLibrary = 104;
inline constexpr int kRegulation = 105;
inline constexpr int kUnits = 109;
}  // namespace StatusPane

// The texts of the selection tree's items.
class CSelectObjectTreeCtrlDataCallback {
public:
    virtual std::string GetItemText(unsigned textId) = 0;

protected:
    ~CSelectObjectTreeCtrlDataCallback() = default;
};

// A view of the document: told what changed, and asked to show a page of the report.
class IDocumentView {
public:
    virtual void OnUpdate(int hint) = 0;
    // The preview moves to page n (1-based).
    virtual void ShowPreviewPage(int /*page*/) {}

protected:
    ~IDocumentView() = default;
};

// One entry of a top-bar list: its text and item data.
struct STopBarItem {
    std::string text;
    int data = 0;
    bool operator==(const STopBarItem&) const = default;
};

struct STopBarList {
    bool visible = true;
    bool enabled = true;
    std::vector<STopBarItem> items;
    int selected = -1;  // index into items, -1 none
};

// What the top bar shows, computed from the document.
struct STopBarState {
    STopBarList viewModes;    // page keys, or alignments in compare mode
    STopBarList zoom;         // zoom modes
    STopBarList compareFill;  // 1 outline and fill, 0 outline only
    bool searchVisible = true;
    bool historyVisible = true;
    int tab = 1;  // 0 File, 1 Overview, 2 Compare
};

struct SCommandState {
    bool enabled = true;
    bool checked = false;
};

// One line of the search box's drop-down list.
struct SSearchEntry {
    std::string text;
    unsigned objectId = 0;  // 0 for "No match found"
};

class CTarvikDoc final : public CSelectObjectTreeCtrlDataCallback,
                         public CUnitServerCallback,
                         public IReportDocumentSource {
public:
    static constexpr int kMaxCompared = 5;
    static constexpr int kSearchDelayMs = 500;
    static constexpr size_t kMaxSearchTextLength = 1000;

    // Reads the document values from the user settings, registers as the unit server's callback and sets
    // the current regulation.
    CTarvikDoc();
    explicit CTarvikDoc(CRegistryFile& userSettings);
    // Writes the document values back and unregisters.
    ~CTarvikDoc();
    CTarvikDoc(const CTarvikDoc&) = delete;
    CTarvikDoc& operator=(const CTarvikDoc&) = delete;

    // Views, told of every change by UpdateAllViews. A view must be removed before it goes.
    void AddView(IDocumentView* view);
    void RemoveView(IDocumentView* view);
    // Hints outside 0 to 14 are not sent.
    void UpdateAllViews(int hint);
    // Asks the top bar to read GetTopBarState again (the frame installs it).
    void SetTopBarRefresh(std::function<void()> refresh) { m_topBarRefresh = std::move(refresh); }
    void UpdateTopBarControls() override;

    // Shown objects.
    const std::vector<std::shared_ptr<const CQODefDataVehicle>>& GetShownObjects() const override {
        return m_shown;
    }
    const std::shared_ptr<const CQODefDataHelicopter>& GetShownHelicopter() const override {
        return m_helicopter;
    }
    bool IsNothingShown() const override { return m_shown.empty() && !m_helicopter; }
    int GetShownCount() const override { return static_cast<int>(m_shown.size()) + (m_helicopter ? 1 : 0); }
    bool IsObjectShown(unsigned objectId) const;
    // The shown helicopter's id when there is one, else that of shown entry index; 0 past the list.
    unsigned GetShownObjectId(int index) const;
    std::string GetCurrentObjectTitle() const override;
    std::string GetCurrentObjectName() const override;
    // The selection entry point of the tree, the search and the hand-over from a second copy.
    void SelectObject(unsigned objectId, bool toggle);

    // Modes.
    const std::vector<int>& GetViewModeList() const override { return m_viewModes; }
    int GetCurrentPageKey() const override { return m_pageKey; }
    bool IsCompareMode() const override { return m_compareMode; }
    bool IsFileTab() const { return m_fileTab; }
    int GetAlignment() const override { return m_alignment; }
    void SetAlignment(int alignment);
    int GetZoomMode() const { return m_zoomMode; }
    int GetZoomPercent() const { return m_zoomPercent; }
    void SetZoomPercent(int percent);
    void SetTreeActive(bool active) { m_treeActive = active; }

    // Units, regulation and colours (the settings dialog writes them through the setters).
    int GetRegulation() const override { return m_regulation; }
    void SetStoredRegulation(int regulation);
    // Makes the current regulation code follow the stored regulation: 0 FAA, 2 EASA, anything else ICAO.
    void SetRegulation();
    int GetDistanceUnit() const override { return m_distanceUnit; }
    int GetSpeedUnit() const override { return m_speedUnit; }
    int GetWeightUnit() const override { return m_weightUnit; }
    void SetUnits(int distanceUnit, int speedUnit, int weightUnit);
    bool IsCompareFilled() const override { return m_compareFilled; }
    void SetCompareFilled(bool filled) { m_compareFilled = filled; }
    // Compare colour i (0 to 4); black for another index.
    TColourRef GetCompareColour(int i) const override;
    void SetCompareColour(int i, TColourRef colour);
    TColourRef GetFillColour() const override { return m_fillColour; }
    void SetFillColour(TColourRef colour) { m_fillColour = colour; }
    TColourRef GetAirplaneColour() const override { return m_airplaneColour; }
    void SetAirplaneColour(TColourRef colour) { m_airplaneColour = colour; }
    const std::array<TColourRef, kAnnotationColourCount>& GetAnnotationColours() const override {
        return m_annotation;
    }
    // The palette position of a colour; a colour not there yet is appended.
    std::uint16_t GetPaletteIndex(TColourRef colour) override;
    const std::vector<TColourRef>& GetPalette() const override { return m_palette; }

    // The pages of the report document, in page order (written by the report's builder).
    const std::vector<SReportPageEntry>& GetPageList() const override { return m_pages; }
    void SetPageList(std::vector<SReportPageEntry> pages) override { m_pages = std::move(pages); }
    // The current page key becomes key; true, and the preview moves there, when a page has that key.
    bool ShowReportPage(int key) override;

    // Commands and their update state; an unknown id does nothing (and is reported disabled).
    bool OnCommand(int id);
    SCommandState GetCommandState(int id) const;
    // Top-bar tab 0 File, 1 Overview, 2 Compare; another tab does nothing.
    void OnTabChanged(int tab);
    // Choices in the top-bar lists (item data as in GetTopBarState).
    void OnViewModeListChosen(int data);
    void OnZoomListChosen(int mode);
    void OnCompareFillChosen(int filled);
    STopBarState GetTopBarState() const;
    std::string GetStatusPaneText(int pane) const;

    // Search: every text change restarts the 500 ms wait, after which `run` is called with nothing.
    void RestartSearchTimer(std::function<void()> run);
    bool IsSearchPending() const;
    // The drop-down lines for a typed text; `textWidth` measures a text in the box's font. Empty for an
    // empty text; one "No match found" line when nothing matches.
    std::vector<SSearchEntry> RunSearch(const std::string& text,
                                        const std::function<int(const std::string&)>& textWidth);
    // A line of the list was chosen: its object id becomes the search selection, and hint 14 follows.
    void ChooseSearchEntry(unsigned objectId);
    unsigned GetSearchSelection() const { return m_searchSelection; }

    // F1: the help context to open, or nothing (pressed again within a second, or nothing to explain).
    std::optional<int> TakeHelpContext();

    // The report's reading of the library and the stored settings.
    std::vector<std::uint32_t> GetNoteEntries() const override;
    std::string GetLibraryText(unsigned textId) const override;
    int GetLibraryRelease() const override;
    CRegistryFile* GetReportUserSettings() override { return &m_settings; }
    CProductSettings* GetReportProductSettings() override;

    // CSelectObjectTreeCtrlDataCallback
    std::string GetItemText(unsigned textId) override;
    // CUnitServerCallback
    int GetUnit(int quantity) override;
    double GetFactor(int unit) override;
    std::string GetUnitName(int unit) override;

    // The settings key of the document values: product key + "\CurrentUser".
    static std::string SettingsKey();
    // Stores the document values that differ from the stored ones (the document also does this when it
    // goes). False when a write failed (a full disk): the file keeps what it held and Problem() of the
    // user settings says why. A damaged or read-only file is not written and answers true.
    bool WriteSettings();

private:
    void ReadSettings();
    bool HasPage(int key) const;
    void SetViewMode(int key);
    void SetZoomMode(int mode);

    CRegistryFile& m_settings;
    std::vector<IDocumentView*> m_views;
    std::function<void()> m_topBarRefresh;

    int m_zoomMode = 1;
    int m_zoomPercent = 100;
    int m_pageKey = PageKey::kGeneral;
    bool m_compareMode = false;
    bool m_fileTab = false;
    int m_regulation = 1;
    int m_distanceUnit = 1;
    int m_speedUnit = 11;
    int m_weightUnit = 0;
    bool m_compareFilled = true;
    std::array<TColourRef, kMaxCompared> m_compareColours{};
    TColourRef m_fillColour = 0xC0C0C0;
    TColourRef m_airplaneColour = 0;
    std::vector<int> m_viewModes;
    int m_alignment = 1;
    bool m_treeActive = false;
    unsigned m_searchSelection = 0;
    std::vector<std::shared_ptr<const CQODefDataVehicle>> m_shown;
    std::shared_ptr<const CQODefDataHelicopter> m_helicopter;
    std::vector<TColourRef> m_palette;
    std::vector<SReportPageEntry> m_pages;
    std::array<TColourRef, kAnnotationColourCount> m_annotation{};

    struct SSearchTimer;
    std::unique_ptr<SSearchTimer> m_searchTimer;
    std::optional<std::chrono::steady_clock::time_point> m_lastHelp;
};
