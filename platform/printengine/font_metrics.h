#pragma once
// Text measuring for the print engine, in page units (tenths of a millimetre). The engine lays every
// text out through this interface when it is written, so the pages hold finished positions and every
// output (preview, image, PDF, printer) shows the same layout.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SFontSpec {
    std::string family = "Arial";
    int points = 10;  // at least 1
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const SFontSpec&) const = default;
};

class IFontMetrics {
public:
    virtual ~IFontMetrics() = default;
    // The advance width of one line of UTF-8 text.
    virtual int TextWidth(const SFontSpec& font, std::string_view line) const = 0;
    // Distance from one line's top to the next line's top.
    virtual int LineHeight(const SFontSpec& font) const = 0;
    // Distance from a line's top to its baseline.
    virtual int Ascent(const SFontSpec& font) const = 0;
};

// Metrics that depend on no font: every character (UTF-8 code point) is 2 x points wide, a line is
// 4 x points high with its baseline 3 x points below its top. For tests whose numbers are worked out by
// hand.
class CFixedFontMetrics final : public IFontMetrics {
public:
    int TextWidth(const SFontSpec& font, std::string_view line) const override;
    int LineHeight(const SFontSpec& font) const override { return 4 * font.points; }
    int Ascent(const SFontSpec& font) const override { return 3 * font.points; }
};

// The answers of other metrics, kept for as long as this lives: a document measures a drawing's label when
// it fits the drawing, again before it writes it and once more as it writes it, and a table measures each
// cell before it writes it; each text is measured once per document. For one thread at a time.
class CRememberedFontMetrics final : public IFontMetrics {
public:
    explicit CRememberedFontMetrics(std::shared_ptr<IFontMetrics> metrics) : m_metrics(std::move(metrics)) {}
    int TextWidth(const SFontSpec& font, std::string_view line) const override;
    int LineHeight(const SFontSpec& font) const override;
    int Ascent(const SFontSpec& font) const override;

private:
    struct STextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    struct SFont {
        SFontSpec spec;
        std::optional<int> lineHeight;
        std::optional<int> ascent;
        std::unordered_map<std::string, int, STextHash, std::equal_to<>> widths;
    };
    SFont& Remembered(const SFontSpec& font) const;

    std::shared_ptr<IFontMetrics> m_metrics;
    mutable std::vector<SFont> m_fonts;  // a document uses a handful
    mutable size_t m_last = 0;           // the font asked for last, mostly asked for again
};

// The metrics of the installed fonts through Qt (needs a QGuiApplication).
std::shared_ptr<IFontMetrics> MakeQtFontMetrics();
