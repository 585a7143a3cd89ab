#pragma once
// Fixed font metrics (font_metrics.h) that count what they are asked: how often each text is measured in
// each size and weight, and how often a font's line height and ascent are asked for.

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "platform/printengine/font_metrics.h"

class CCountingFontMetrics final : public IFontMetrics {
public:
    int TextWidth(const SFontSpec& font, std::string_view line) const override {
        ++widths[{font.points, font.bold, std::string(line)}];
        return m_fixed.TextWidth(font, line);
    }
    int LineHeight(const SFontSpec& font) const override {
        ++lineHeights;
        return m_fixed.LineHeight(font);
    }
    int Ascent(const SFontSpec& font) const override {
        ++ascents;
        return m_fixed.Ascent(font);
    }

    mutable std::map<std::tuple<int, bool, std::string>, int> widths;  // (points, bold, text): times measured
    mutable int lineHeights = 0;
    mutable int ascents = 0;

private:
    CFixedFontMetrics m_fixed;
};
