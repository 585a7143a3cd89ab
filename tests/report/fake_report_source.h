#pragma once
// A document for the report pages' tests: the state the pages read, set directly, and a record of the
// pages the preview was moved to.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printengine/page_model.h"
#include "report/report_document.h"

class CFakeReportSource : public IReportDocumentSource {
public:
    const std::vector<std::shared_ptr<const CQODefDataVehicle>>& GetShownObjects() const override {
        return shown;
    }
    const std::shared_ptr<const CQODefDataHelicopter>& GetShownHelicopter() const override {
        return helicopter;
    }
    bool IsNothingShown() const override { return shown.empty() && !helicopter; }
    int GetShownCount() const override { return static_cast<int>(shown.size()) + (helicopter ? 1 : 0); }
    std::string GetCurrentObjectTitle() const override { return title; }
    std::string GetCurrentObjectName() const override { return name; }
    bool IsCompareMode() const override { return compareMode; }
    int GetAlignment() const override { return alignment; }
    bool IsCompareFilled() const override { return compareFilled; }
    TColourRef GetCompareColour(int i) const override { return i >= 0 && i < 5 ? compareColours[i] : 0; }
    TColourRef GetFillColour() const override { return fillColour; }
    TColourRef GetAirplaneColour() const override { return airplaneColour; }
    const std::array<TColourRef, kAnnotationColourCount>& GetAnnotationColours() const override {
        return annotation;
    }
    std::uint16_t GetPaletteIndex(TColourRef colour) override {
        for (size_t i = 0; i < palette.size(); ++i) {
            if (palette[i] == colour) return static_cast<std::uint16_t>(i);
        }
        palette.push_back(colour);
        return static_cast<std::uint16_t>(palette.size() - 1);
    }
    const std::vector<TColourRef>& GetPalette() const override { return palette; }
    int GetDistanceUnit() const override { return distanceUnit; }
    int GetSpeedUnit() const override { return speedUnit; }
    int GetWeightUnit() const override { return weightUnit; }
    int GetRegulation() const override { return regulation; }
    const std::vector<int>& GetViewModeList() const override { return viewModes; }
    int GetCurrentPageKey() const override { return pageKey; }
    const std::vector<SReportPageEntry>& GetPageList() const override { return pages; }
    void SetPageList(std::vector<SReportPageEntry> list) override { pages = std::move(list); }
    bool ShowReportPage(int key) override {
        pageKey = key;
        for (const SReportPageEntry& page : pages) {
            if (page.key == key) {
                previewPages.push_back(page.firstPage);
                return true;
            }
        }
        return false;
    }
    void UpdateTopBarControls() override { ++topBarUpdates; }
    std::vector<std::uint32_t> GetNoteEntries() const override { return noteEntries; }
    std::string GetLibraryText(unsigned textId) const override {
        return textId < texts.size() ? texts[textId] : std::string();
    }
    int GetLibraryRelease() const override { return 7; }

    std::vector<std::shared_ptr<const CQODefDataVehicle>> shown;
    std::shared_ptr<const CQODefDataHelicopter> helicopter;
    std::string title = "Jet";
    std::string name = "Model 1";
    bool compareMode = false;
    int alignment = 1;
    bool compareFilled = true;
    std::array<TColourRef, 5> compareColours{0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    TColourRef fillColour = 0xC0C0C0;
    TColourRef airplaneColour = 0;
    std::array<TColourRef, kAnnotationColourCount> annotation{0, 0xE6E6E6, 0, 0, 0xE6E6E6, 0, 0xE6E6E6, 0};
    std::vector<TColourRef> palette;
    int distanceUnit = 1;
    int speedUnit = 11;
    int weightUnit = 0;
    int regulation = 1;
    std::vector<int> viewModes{1, 3, 4, 5, 2};
    int pageKey = 1;
    std::vector<SReportPageEntry> pages;
    std::vector<int> previewPages;
    int topBarUpdates = 0;
    std::vector<std::uint32_t> noteEntries;
    std::vector<std::string> texts;
};

// The text items of a page, each as its lines joined by "\n", with their rectangles.
struct SPageText {
    std::string text;
    SPageRect rect;
    SFontSpec font;
    int lineRight = 0;  // the right end of the longest line
};
inline std::vector<SPageText> PageTexts(const SPrintPage& page) {
    std::vector<SPageText> texts;
    for (const SPageItem& item : page.items) {
        if (item.kind != EPageItemKind::Text) continue;
        std::string text;
        int right = 0;
        for (const STextLine& line : item.lines) {
            text += (text.empty() ? "" : "\n") + line.text;
            right = std::max(right, line.x + line.width);
        }
        texts.push_back({text, item.rect, item.font, right});
    }
    return texts;
}
// The first text that starts with prefix.
inline std::optional<SPageText> FindPageText(const SPrintPage& page, const std::string& prefix) {
    for (const SPageText& text : PageTexts(page)) {
        if (text.text.rfind(prefix, 0) == 0) return text;
    }
    return std::nullopt;
}
