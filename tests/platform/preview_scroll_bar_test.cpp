/*
 * Checks that the print preview's scroll bar paints exactly as a plain QScrollBar does. SBars
 * holds one bar of each kind in the same orientation and applies every state change to both. For
 * each orientation the test walks a list of ranges, lengths, enabled states, palettes and
 * directions twice, grabbing both widgets after every step and comparing the images pixel for
 * pixel.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <functional>
#include <string>
#include <vector>

#include "platform/printengine/preview_scroll_bar.h"
#include "tests/support/qt_app.h"

namespace {

// The bar as Qt paints it and as the preview's bar paints it, in the same state.
struct SBars {
    // Both bars are built with the same orientation, so any later difference comes from painting
    // alone.
    explicit SBars(Qt::Orientation orientation) : plain(orientation), kept(orientation) {}
    // The same change runs on both bars, the plain one first, so their states never drift apart.
    void Apply(const std::function<void(QScrollBar&)>& change) {
        change(plain);
        change(kept);
    }
    QScrollBar plain;
    CPreviewScrollBar kept;
};

// Every state is painted twice, once after other states, so that a picture kept for one state and drawn
// for another shows.
TEST(PreviewScrollBar, PaintsEachStateAsQtDoes) {
    TestApplication();
    for (const Qt::Orientation orientation : {Qt::Vertical, Qt::Horizontal}) {
        SBars bars(orientation);
        const bool vertical = orientation == Qt::Vertical;
        // length(n) resizes the bar to n pixels along its orientation while keeping it 14 pixels
        // thick.
        const auto length = [vertical](int n) {
            return [vertical, n](QScrollBar& bar) { bar.resize(vertical ? QSize(14, n) : QSize(n, 14)); };
        };
        // range sets the maximum and the value with a fixed page step of 770, the same as the
        // starting length.
        const auto range = [](int maximum, int value) {
            return [maximum, value](QScrollBar& bar) {
                bar.setRange(0, maximum);
                bar.setPageStep(770);
                bar.setValue(value);
            };
        };
        QPalette other;
        other.setColor(QPalette::Button, QColor(200, 120, 40));
        other.setColor(QPalette::Window, QColor(30, 90, 160));
        // Steps return to earlier states, such as four pages after five, so a picture kept from
        // the other state shows up as a mismatch.
        const std::vector<std::pair<std::string, std::function<void(QScrollBar&)>>> steps = {
            {"four pages", range(3000, 0)},
            {"five pages", range(3800, 0)},
            {"four pages again", range(3000, 0)},
            {"scrolled", range(3000, 1200)},
            {"at the end", range(3000, 3000)},
            {"longer", length(900)},
            {"disabled", [](QScrollBar& bar) { bar.setEnabled(false); }},
            {"enabled", [](QScrollBar& bar) { bar.setEnabled(true); }},
            {"other colours", [other](QScrollBar& bar) { bar.setPalette(other); }},
            {"no range", range(0, 0)},
            {"five pages at the start", range(3800, 0)},
            {"right to left", [](QScrollBar& bar) { bar.setLayoutDirection(Qt::RightToLeft); }},
            {"inverted", [](QScrollBar& bar) { bar.setInvertedAppearance(true); }},
        };
        // Both bars start 770 pixels long, before any step runs.
        bars.Apply(length(770));
        // The second pass begins from the state left by the first pass's last step, so every state
        // is reached again from a different one.
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& [name, change] : steps) {
                bars.Apply(change);
                const QImage plain = bars.plain.grab().toImage();
                const QImage kept = bars.kept.grab().toImage();
                ASSERT_FALSE(plain.isNull());
                // The message names the step, pass and orientation, so a mismatch points at the
                // state that was drawn wrong.
                EXPECT_EQ(kept, plain)
                    << name << ", pass " << pass << (vertical ? ", vertical" : ", horizontal");
            }
        }
    }
}

}  // namespace
