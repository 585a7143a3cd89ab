#include "app/document/tarvik_doc.h"

#include "usage/usage_manager.h"

#include <QTimer>
#include <algorithm>

#include "library/object_caches.h"
#include "library/object_library_reader.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/regulations.h"
#include "platform/registry/registry_store.h"
#include "settings/product_registry.h"
#include "settings/product_texts.h"

namespace {

constexpr unsigned kFirstGuidId = 1000000;
constexpr double kJetBlastSpeed1 = 15.6;  // m/s, shown for "<<jv1>>"
constexpr double kJetBlastSpeed2 = 22.2;  // m/s, shown for "<<jv2>>"
constexpr unsigned kOneDecimal = 0x100;

struct SStoredNumber {
    const char* name;
    std::uint32_t fallback;
};

// Regulation codes of the classification texts for the stored regulation 0 FAA, 1 ICAO, 2 EASA.
int CurrentCodeOfStored(int stored) {
    if (stored == 0) return 1;
    if (stored == 2) return 4;
    return 0;
}

void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

std::optional<std::uint32_t> ReadNumber(CRegistryFile& file, const std::string& key, const char* name) {
    const std::optional<SRegValue> value = file.Query(key, name);
    if (!value || value->type != ERegType::Number) return std::nullopt;
    return value->number;
}

}  // namespace

struct CTarvikDoc::SSearchTimer {
    QTimer timer;
    QMetaObject::Connection connection;
};

std::string CTarvikDoc::SettingsKey() { return GetProductRegistryKey() + "\\CurrentUser"; }

CTarvikDoc::CTarvikDoc() : CTarvikDoc(CRegistry::Instance().User()) {}

CTarvikDoc::CTarvikDoc(CRegistryFile& userSettings)
    : m_settings(userSettings), m_compareColours{0x0000C0, 0x00C000, 0xFF0000, 0xFF00FF, 0},
      m_viewModes{PageKey::kGeneral, PageKey::kDoors, PageKey::kServicePoints, PageKey::kServiceArrangement,
                  PageKey::kJetBlast},
      m_palette{0xFFFFFF, 0xE6E6E6}, m_annotation{0, 0xE6E6E6, 0, 0, 0xE6E6E6, 0, 0xE6E6E6, 0} {
    ReadSettings();
    SetRegulation();
    SetUnitServerCallback(this);
}

CTarvikDoc::~CTarvikDoc() {
    SetUnitServerCallback(nullptr);
    static_cast<void>(WriteSettings());  // the program's exit writes first and tells of a failure
}

void CTarvikDoc::ReadSettings() {
    CRegistryFile& user = m_settings;
    const std::string key = SettingsKey();
    auto number = [&](const char* name, std::uint32_t fallback) {
        return ReadNumber(user, key, name).value_or(fallback);
    };
    m_regulation = static_cast<int>(number("Regulation", 1));
    const int dist = static_cast<int>(number("DistUnit", 1));
    m_distanceUnit = (dist >= 1 && dist <= 5 && dist != 3) ? dist : 1;
    const int speed = static_cast<int>(number("VelUnit", 11));
    m_speedUnit = (speed >= 11 && speed <= 13) ? speed : 11;
    m_weightUnit = static_cast<int>(number("WeightUnit", 0));
    m_compareFilled = number("CompareFilled", 1) == 1;
    static const char* const kCompareNames[kMaxCompared] = {"CompareColor1", "CompareColor2", "CompareColor3",
                                                            "CompareColor4", "CompareColor5"};
    for (int i = 0; i < kMaxCompared; ++i)
        m_compareColours[i] = number(kCompareNames[i], m_compareColours[i]);
    m_fillColour = number("FillColor", m_fillColour);
    m_airplaneColour = number("AirplaneColor", m_airplaneColour);
}

bool CTarvikDoc::WriteSettings() {
    CRegistryFile& user = m_settings;
    // A damaged or read-only file refuses writes: the user's file is never replaced by defaults.
    if (!user.IsWritable() || user.IsDamaged()) return true;
    const std::string key = SettingsKey();
    const std::pair<const char*, std::uint32_t> values[] = {
        {"Regulation", static_cast<std::uint32_t>(m_regulation)},
        {"DistUnit", static_cast<std::uint32_t>(m_distanceUnit)},
        {"VelUnit", static_cast<std::uint32_t>(m_speedUnit)},
        {"WeightUnit", static_cast<std::uint32_t>(m_weightUnit)},
        {"CompareFilled", m_compareFilled ? 1u : 0u},
        {"CompareColor1", m_compareColours[0]},
        {"CompareColor2", m_compareColours[1]},
        {"CompareColor3", m_compareColours[2]},
        {"CompareColor4", m_compareColours[3]},
        {"CompareColor5", m_compareColours[4]},
        {"FillColor", m_fillColour},
        {"AirplaneColor", m_airplaneColour},
    };
    // Only values that differ from what is stored are written, so closing without changes leaves the file
    // as it was.
    for (const auto& [name, value] : values) {
        if (ReadNumber(user, key, name) == value) continue;
        if (!user.SetValue(key, name, SRegValue::FromNumber(value))) return false;
    }
    return true;
}

void CTarvikDoc::AddView(IDocumentView* view) {
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CTarvikDoc::RemoveView(IDocumentView* view) {
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CTarvikDoc::UpdateAllViews(int hint) {
    if (hint < DocumentHint::kShownObjects || hint > DocumentHint::kSearchChosen) return;
    // A view may add or remove views while it is told: walk a copy.
    const std::vector<IDocumentView*> views = m_views;
    for (IDocumentView* view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) view->OnUpdate(hint);
}

void CTarvikDoc::UpdateTopBarControls() {
    if (m_topBarRefresh) m_topBarRefresh();
}

bool CTarvikDoc::IsObjectShown(unsigned objectId) const {
    if (m_helicopter && m_helicopter->head.objectId == objectId) return true;
    return std::any_of(m_shown.begin(), m_shown.end(),
                       [&](const auto& data) { return data && data->head.objectId == objectId; });
}

unsigned CTarvikDoc::GetShownObjectId(int index) const {
    if (m_helicopter) return m_helicopter->head.objectId;
    if (index < 0 || index >= static_cast<int>(m_shown.size()) || !m_shown[index]) return 0;
    return m_shown[index]->head.objectId;
}

std::string CTarvikDoc::GetCurrentObjectTitle() const {
    if (m_helicopter) return m_helicopter->head.designation;
    if (!m_shown.empty() && m_shown.front()) return m_shown.front()->head.designation;
    return std::string();
}

std::string CTarvikDoc::GetCurrentObjectName() const {
    if (m_helicopter) return m_helicopter->head.text1;
    if (!m_shown.empty() && m_shown.front()) return m_shown.front()->head.text1;
    return std::string();
}

void CTarvikDoc::SelectObject(unsigned objectId, bool toggle) {
    if (objectId == 0) return;
    if (m_compareMode) {
        m_helicopter.reset();
        if (!toggle) return;
        const auto found = std::find_if(m_shown.begin(), m_shown.end(), [&](const auto& data) {
            return data && data->head.objectId == objectId;
        });
        if (found != m_shown.end()) {
            m_shown.erase(found);
            UpdateAllViews(DocumentHint::kShownObjects);
            return;
        }
        if (static_cast<int>(m_shown.size()) < kMaxCompared) {
            // An object the library cannot give is not added: every compared entry holds an object.
            if (auto data = GetObjectData(objectId)) {
                CountObjectUsage(data->head.designation, data->head.text1);
                m_shown.push_back(std::move(data));
                UpdateAllViews(DocumentHint::kShownObjects);
            }
        }
    } else {
        const std::shared_ptr<const CQODefDataVehicle> data = GetObjectData(objectId);
        if (!data) return;  // nothing the library can give replaces what is shown
        CountObjectUsage(data->head.designation, data->head.text1);
        if (auto helicopter = std::dynamic_pointer_cast<const CQODefDataHelicopter>(data)) {
            m_helicopter = std::move(helicopter);
            m_shown.clear();
            UpdateAllViews(DocumentHint::kShownObjects);
        } else {
            m_helicopter.reset();
            if (m_shown.empty()) m_shown.emplace_back();
            if (!m_shown.front() || m_shown.front()->head.objectId != objectId) {
                m_shown.front() = data;
                UpdateAllViews(DocumentHint::kShownObjects);
            }
        }
    }
}

void CTarvikDoc::SetAlignment(int alignment) {
    if (alignment < 0 || alignment > 2 || alignment == m_alignment) return;
    m_alignment = alignment;
    UpdateAllViews(DocumentHint::kAlignment);
}

void CTarvikDoc::SetZoomPercent(int percent) {
    m_zoomMode = 2;
    m_zoomPercent = percent;
    UpdateTopBarControls();
}

void CTarvikDoc::SetStoredRegulation(int regulation) {
    m_regulation = regulation;
    SetRegulation();
}

void CTarvikDoc::SetRegulation() { SetCurrentRegulation(CurrentCodeOfStored(m_regulation)); }

void CTarvikDoc::SetUnits(int distanceUnit, int speedUnit, int weightUnit) {
    m_distanceUnit = distanceUnit;
    m_speedUnit = speedUnit;
    m_weightUnit = weightUnit;
}

TColourRef CTarvikDoc::GetCompareColour(int i) const {
    return (i >= 0 && i < kMaxCompared) ? m_compareColours[i] : 0;
}

void CTarvikDoc::SetCompareColour(int i, TColourRef colour) {
    if (i >= 0 && i < kMaxCompared) m_compareColours[i] = colour;
}

std::uint16_t CTarvikDoc::GetPaletteIndex(TColourRef colour) {
    const auto found = std::find(m_palette.begin(), m_palette.end(), colour);
    if (found != m_palette.end()) return static_cast<std::uint16_t>(found - m_palette.begin());
    m_palette.push_back(colour);
    return static_cast<std::uint16_t>(m_palette.size() - 1);
}

bool CTarvikDoc::HasPage(int key) const {
    return std::any_of(m_pages.begin(), m_pages.end(), [&](const auto& page) { return page.key == key; });
}

bool CTarvikDoc::ShowReportPage(int key) {
    m_pageKey = key;
    for (const SReportPageEntry& page : m_pages) {
        if (page.key != key) continue;
        for (IDocumentView* view : m_views) view->ShowPreviewPage(page.firstPage);
        return true;
    }
    return false;
}

void CTarvikDoc::SetViewMode(int key) {
    ShowReportPage(key);
    UpdateAllViews(DocumentHint::kPageKey);
}

void CTarvikDoc::SetZoomMode(int mode) {
    m_zoomMode = mode;
    UpdateAllViews(DocumentHint::kZoom);
}

bool CTarvikDoc::OnCommand(int id) {
    switch (id) {
    case DocumentCommand::kViewGeneral:
        SetViewMode(PageKey::kGeneral);
        return true;
    case DocumentCommand::kViewJetBlast:
        SetViewMode(PageKey::kJetBlast);
        return true;
    case DocumentCommand::kViewDoors:
        SetViewMode(PageKey::kDoors);
        return true;
    case DocumentCommand::kViewServicePoints:
        SetViewMode(PageKey::kServicePoints);
        return true;
    case DocumentCommand::kViewServiceArrangement:
        SetViewMode(PageKey::kServiceArrangement);
        return true;
    case DocumentCommand::kZoomWidth:
        SetZoomMode(0);
        return true;
    case DocumentCommand::kZoomHeight:
        SetZoomMode(1);
        return true;
    case DocumentCommand::kCompareFillToggle:
        m_compareFilled = !m_compareFilled;
        UpdateAllViews(DocumentHint::kAlignment);
        return true;
    case DocumentCommand::kAlignNose:
    case DocumentCommand::kAlignNoseGear:
    case DocumentCommand::kAlignMainGearCentre:
        // Each command sends its hint even when the alignment stays.
        m_alignment = id == DocumentCommand::kAlignNose ? 0 : id == DocumentCommand::kAlignNoseGear ? 1 : 2;
        UpdateAllViews(DocumentHint::kAlignment);
        return true;
    default:
        return false;
    }
}

SCommandState CTarvikDoc::GetCommandState(int id) const {
    auto viewMode = [&](int key) {
        const bool enabled = !m_compareMode && HasPage(key);
        return SCommandState{enabled, enabled && m_pageKey == key};
    };
    switch (id) {
    case DocumentCommand::kViewGeneral:
        return viewMode(PageKey::kGeneral);
    case DocumentCommand::kViewJetBlast:
        return viewMode(PageKey::kJetBlast);
    case DocumentCommand::kViewDoors:
        return viewMode(PageKey::kDoors);
    case DocumentCommand::kViewServicePoints:
        return viewMode(PageKey::kServicePoints);
    case DocumentCommand::kViewServiceArrangement:
        return viewMode(PageKey::kServiceArrangement);
    case DocumentCommand::kZoomWidth:
        return {true, m_zoomMode == 0};
    case DocumentCommand::kZoomHeight:
        return {true, m_zoomMode == 1};
    case DocumentCommand::kCompareFillToggle:
    case DocumentCommand::kAlignNose:
    case DocumentCommand::kAlignNoseGear:
    case DocumentCommand::kAlignMainGearCentre:
    case DocumentCommand::kPrintSetup:
    case DocumentCommand::kPrint:
    case DocumentCommand::kHelp:
        return {true, false};
    default:
        return {false, false};
    }
}

void CTarvikDoc::OnTabChanged(int tab) {
    if (tab < 0 || tab > 2) return;
    if (tab != 0 && m_fileTab) UpdateAllViews(DocumentHint::kFileTabLeft);
    if (tab == 0) {
        m_fileTab = true;
        UpdateAllViews(DocumentHint::kFileTabChosen);
    } else if (tab == 1) {
        if (m_compareMode || m_fileTab) {
            const bool wasCompare = m_compareMode;
            m_compareMode = false;
            m_fileTab = false;
            if (m_shown.size() > 1) m_shown.resize(1);
            ShowReportPage(PageKey::kGeneral);
            UpdateAllViews(wasCompare ? DocumentHint::kCompareMode : DocumentHint::kPageKey);
        }
    } else {
        if (!m_compareMode || m_fileTab) {
            const bool wasCompare = m_compareMode;
            m_compareMode = true;
            m_fileTab = false;
            m_helicopter.reset();
            UpdateAllViews(wasCompare ? DocumentHint::kPageKey : DocumentHint::kCompareMode);
        }
    }
    UpdateTopBarControls();
    CountViewModeUsage(tab);
}

void CTarvikDoc::OnViewModeListChosen(int data) {
    if (m_compareMode) {
        SetAlignment(data);
        return;
    }
    if (data < PageKey::kGeneral || data > PageKey::kGeneralOther) return;
    SetViewMode(data);
}

void CTarvikDoc::OnZoomListChosen(int mode) {
    if (mode < 0 || mode > 2 || mode == m_zoomMode) return;
    m_zoomMode = mode;
    UpdateTopBarControls();
    UpdateAllViews(DocumentHint::kZoom);
}

void CTarvikDoc::OnCompareFillChosen(int filled) {
    if (filled != 0 && filled != 1) return;
    if ((filled == 1) == m_compareFilled) return;
    m_compareFilled = filled == 1;
    UpdateAllViews(DocumentHint::kAlignment);
}

STopBarState CTarvikDoc::GetTopBarState() const {
    STopBarState state;
    state.tab = m_fileTab ? 0 : m_compareMode ? 2 : 1;
    const bool nothing = IsNothingShown();

    STopBarList& modes = state.viewModes;
    modes.visible = !m_fileTab;
    if (m_compareMode) {
        modes.items = {{"Align nose", 0}, {"Align nose gear", 1}, {"Align main gear center", 2}};
        modes.selected = (m_alignment >= 0 && m_alignment <= 2) ? m_alignment : -1;
        modes.enabled = !nothing;
    } else {
        static const STopBarItem kOrder[] = {{"General", PageKey::kGeneralOther},
                                             {"General", PageKey::kGeneral},
                                             {"Doors", PageKey::kDoors},
                                             {"Service points", PageKey::kServicePoints},
                                             {"Service arrangement", PageKey::kServiceArrangement},
                                             {"Jet blast", PageKey::kJetBlast}};
        for (const STopBarItem& item : kOrder)
            if (HasPage(item.data)) modes.items.push_back(item);
        for (int key : {m_pageKey, PageKey::kGeneral, PageKey::kGeneralOther}) {
            const auto found = std::find_if(modes.items.begin(), modes.items.end(),
                                            [&](const STopBarItem& item) { return item.data == key; });
            if (found != modes.items.end()) {
                modes.selected = static_cast<int>(found - modes.items.begin());
                break;
            }
        }
        modes.enabled = !nothing && modes.items.size() > 1;
    }

    state.searchVisible = !m_fileTab;

    STopBarList& zoom = state.zoom;
    zoom.visible = !m_fileTab;
    zoom.enabled = !nothing;
    if (m_zoomMode == 2) zoom.items.push_back({"Zoom " + std::to_string(m_zoomPercent) + "%", 2});
    zoom.items.push_back({"Zoom width", 0});
    zoom.items.push_back({"Zoom height", 1});
    for (size_t i = 0; i < zoom.items.size(); ++i)
        if (zoom.items[i].data == m_zoomMode) zoom.selected = static_cast<int>(i);

    STopBarList& fill = state.compareFill;
    fill.visible = m_compareMode && !m_fileTab;
    fill.enabled = !nothing;
    fill.items = {{"Outline and fill", 1}, {"Outline only", 0}};
    fill.selected = m_compareFilled ? 0 : 1;

    state.historyVisible = !m_fileTab && !nothing;
    return state;
}

std::string CTarvikDoc::GetStatusPaneText(int pane) const {
    switch (pane) {
    case StatusPane::kLibrary:
        return "Library: 3." + GetLibraryVersionText(CQODefDBReader::GetReleaseNumber()) + " (" +
               GetLibraryBuildText(CQODefDBReader::GetSecondNumber()) + ")";
    case StatusPane::kRegulation: {
        std::string name;
        if (m_regulation >= 0 && m_regulation <= 2)
            GetRegulationName(name, CurrentCodeOfStored(m_regulation));
        return "Regulation: " + name;
    }
    case StatusPane::kUnits:
        return "Units: " + GetLengthUnitName(m_distanceUnit) + " - " + GetSpeedUnitName(m_speedUnit);
    default:
        return std::string();
    }
}

void CTarvikDoc::RestartSearchTimer(std::function<void()> run) {
    if (!m_searchTimer) {
        m_searchTimer = std::make_unique<SSearchTimer>();
        m_searchTimer->timer.setSingleShot(true);
        m_searchTimer->timer.setInterval(kSearchDelayMs);
    }
    QObject::disconnect(m_searchTimer->connection);
    m_searchTimer->connection = QObject::connect(&m_searchTimer->timer, &QTimer::timeout, std::move(run));
    m_searchTimer->timer.start();  // a running wait starts again
}

bool CTarvikDoc::IsSearchPending() const { return m_searchTimer && m_searchTimer->timer.isActive(); }

std::vector<SSearchEntry> CTarvikDoc::RunSearch(const std::string& typed,
                                                const std::function<int(const std::string&)>& textWidth) {
    const std::string text = typed.substr(0, kMaxSearchTextLength);
    std::vector<SSearchEntry> entries;
    if (text.empty()) return entries;
    struct SFound {
        int width;
        std::string title;
        std::string name;
        unsigned id;
    };
    std::vector<SFound> found;
    auto query = [&](std::vector<std::int32_t> attrIds, const char* suffix) {
        SQODefListQuery request;
        request.termAttrIds = std::move(attrIds);
        request.likeText = text;
        SQODefListCursor cursor;
        SQODefListRow row;
        while (CQODefDBReader::QueryObjectList(cursor, request, row)) {
            const std::string& title = row.info.designation;
            found.push_back({textWidth(title), title, row.info.text1 + suffix, row.info.objectId});
        }
    };
    query({101, 102}, "");
    if (!m_compareMode) query({201, 202}, " (Helicopter)");
    if (found.empty()) {
        entries.push_back({"No match found", 0});
        return entries;
    }
    // The names stand in one column: titles are padded with blanks of the box's font.
    static const std::string kBlanks(52, ' ');
    const int blank = std::max(1, textWidth(" "));
    int widest = 0;
    for (const SFound& f : found) widest = std::max(widest, f.width);
    for (const SFound& f : found) {
        const int count = std::clamp((widest - f.width + 3) / blank + 2, 0, static_cast<int>(kBlanks.size()));
        entries.push_back({f.title + kBlanks.substr(0, static_cast<size_t>(count)) + f.name, f.id});
    }
    return entries;
}

void CTarvikDoc::ChooseSearchEntry(unsigned objectId) {
    m_searchSelection = objectId < kFirstGuidId ? objectId : 0;
    UpdateAllViews(DocumentHint::kSearchChosen);
}

std::optional<int> CTarvikDoc::TakeHelpContext() {
    const auto now = std::chrono::steady_clock::now();
    if (m_lastHelp && now - *m_lastHelp < std::chrono::seconds(1)) return std::nullopt;
    m_lastHelp = now;
    if (m_fileTab) return 102;
    if (m_compareMode) return 100;
    if (m_treeActive) return 101;
    if (!m_shown.empty()) {
        switch (m_pageKey) {
        case PageKey::kJetBlast:
            return 105;
        case PageKey::kDoors:
            return 106;
        case PageKey::kServicePoints:
            return 104;
        case PageKey::kServiceArrangement:
            return 107;
        default:
            return 103;
        }
    }
    if (m_helicopter) return 103;
    return std::nullopt;
}

std::string CTarvikDoc::GetItemText(unsigned textId) {
    std::string text;
    if (textId < kFirstGuidId) text = CQODefDBReader::GetLibraryText(textId);
    if (text.empty()) text = "Unknown id:" + std::to_string(textId);
    ReplaceAll(text, "<<jv1>>", FormatSpeed(kOneDecimal, kJetBlastSpeed1));
    ReplaceAll(text, "<<jv2>>", FormatSpeed(kOneDecimal, kJetBlastSpeed2));
    return text;
}

int CTarvikDoc::GetUnit(int quantity) {
    switch (quantity) {
    case 0:
        return m_distanceUnit;
    case 1:
        return UnitCode::Degrees;
    case 2:
        return m_speedUnit;
    case 3:
        return UnitCode::DegreesPerSecond;
    default:
        return 1;
    }
}

double CTarvikDoc::GetFactor(int) { return 1.0; }

std::string CTarvikDoc::GetUnitName(int) { return "1"; }

// The notes of the first shown object, or of the shown helicopter when no other object is shown.
std::vector<std::uint32_t> CTarvikDoc::GetNoteEntries() const {
    if (!m_shown.empty())
        return m_shown.front() ? m_shown.front()->GetNoteEntries() : std::vector<std::uint32_t>();
    return m_helicopter ? m_helicopter->GetNoteEntries() : std::vector<std::uint32_t>();
}

std::string CTarvikDoc::GetLibraryText(unsigned textId) const {
    return CQODefDBReader::GetLibraryText(textId);
}

int CTarvikDoc::GetLibraryRelease() const { return CQODefDBReader::GetReleaseNumber(); }

CProductSettings* CTarvikDoc::GetReportProductSettings() { return &ProductSettings(); }
