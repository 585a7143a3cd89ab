#include <cmath>
#include <memory>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QString>

#include "platform/printengine/font_metrics.h"
#include "platform/printengine/qt_text.h"

namespace {

// A device of exactly one pixel per page unit (254 dots per inch), so that Qt answers in page units.
const QImage& PageUnitDevice() {
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        image.setDotsPerMeterX(10000);
        image.setDotsPerMeterY(10000);
        return image;
    }();
    return device;
}

// A font of the page and Qt's metrics of it, made once: a new font and metrics for each call had Qt look
// the font up again every time, a fifth of measuring a text and all of asking a line height or ascent.
struct SQtPageFont {
    explicit SQtPageFont(const SFontSpec& font)
        : spec(font), metrics(MakeQtFont(font, PageUnitDevice().logicalDpiY()), &PageUnitDevice()),
          lineHeight(static_cast<int>(std::ceil(metrics.height()))),
          ascent(static_cast<int>(std::lround(metrics.ascent()))) {}

    SFontSpec spec;
    QFontMetricsF metrics;
    int lineHeight;
    int ascent;
};

// Kept per thread, as Qt's fonts are: a font resolved on one thread is looked up again on another. The
// program adds no fonts while it runs, so what a font measures does not change. A page uses a handful
// of fonts; texts sized with a drawing's scale may bring more, so past a limit the oldest go.
const SQtPageFont& PageFont(const SFontSpec& font) {
    constexpr size_t kMaxFonts = 64;
    thread_local std::vector<std::unique_ptr<SQtPageFont>> fonts;
    for (size_t i = fonts.size(); i-- > 0;) {
        if (fonts[i]->spec == font) return *fonts[i];
    }
    if (fonts.size() >= kMaxFonts) fonts.erase(fonts.begin(), fonts.begin() + kMaxFonts / 2);
    fonts.push_back(std::make_unique<SQtPageFont>(font));
    return *fonts.back();
}

class CQtFontMetrics final : public IFontMetrics {
public:
    int TextWidth(const SFontSpec& font, std::string_view line) const override {
        if (line.empty()) return 0;
        return static_cast<int>(std::ceil(PageFont(font).metrics.horizontalAdvance(
            QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())))));
    }
    int LineHeight(const SFontSpec& font) const override { return PageFont(font).lineHeight; }
    int Ascent(const SFontSpec& font) const override { return PageFont(font).ascent; }
};

}  // namespace

std::shared_ptr<IFontMetrics> MakeQtFontMetrics() { return std::make_shared<CQtFontMetrics>(); }
