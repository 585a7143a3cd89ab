#include "platform/printengine/font_metrics.h"

int CFixedFontMetrics::TextWidth(const SFontSpec& font, std::string_view line) const {
    int count = 0;
    for (const char c : line) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    }
    return count * 2 * font.points;
}

CRememberedFontMetrics::SFont& CRememberedFontMetrics::Remembered(const SFontSpec& font) const {
    if (m_last < m_fonts.size() && m_fonts[m_last].spec == font) return m_fonts[m_last];
    for (m_last = 0; m_last < m_fonts.size(); ++m_last) {
        if (m_fonts[m_last].spec == font) return m_fonts[m_last];
    }
    m_fonts.push_back(SFont{font, std::nullopt, std::nullopt, {}});
    return m_fonts.back();
}

int CRememberedFontMetrics::TextWidth(const SFontSpec& font, std::string_view line) const {
    auto& widths = Remembered(font).widths;
    if (const auto found = widths.find(line); found != widths.end()) return found->second;
    const int width = m_metrics->TextWidth(font, line);
    widths.emplace(std::string(line), width);
    return width;
}

int CRememberedFontMetrics::LineHeight(const SFontSpec& font) const {
    SFont& remembered = Remembered(font);
    if (!remembered.lineHeight) remembered.lineHeight = m_metrics->LineHeight(font);
    return *remembered.lineHeight;
}

int CRememberedFontMetrics::Ascent(const SFontSpec& font) const {
    SFont& remembered = Remembered(font);
    if (!remembered.ascent) remembered.ascent = m_metrics->Ascent(font);
    return *remembered.ascent;
}
