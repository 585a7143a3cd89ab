#include "report/page_jet_blast.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc_airplane.h"
#include "drawing/factories/cad_factories.h"
#include "drawing/gadgets/gadget_drawings.h"
#include "geometry/entities/block_descriptor.h"
#include "objmodel/data_airplane.h"
#include "report/report_colours.h"
#include "report/vpe_table.h"
#include "settings/unit_server.h"

namespace {

constexpr TColourRef kHeadingBackground = 0xE6E6E6;
constexpr int kShown = 2;
constexpr size_t kScaleColour = 7;  // the eighth annotation colour
// Thick ticks (pen width 5) and texts hanging below their anchor.
constexpr uint32_t kThickFlags = 0x6005;
constexpr double kLabelPoints = -12.0;
// More ticks than this only damaged data could ask for.
constexpr int kMaxTicks = 10000;

struct SSetting {
    int number;
    const char* name;
    double shift;  // in half wingspans
};
constexpr SSetting kSettings[] = {{3, "Take off", 0.0}, {2, "Break away", -2.4}, {1, "Idle", -4.8}};

// The levels that have a speed, ascending. A contour's level is also its style index: levels beyond the
// settings' styles have neither a speed nor a style, so they appear nowhere on the page.
std::vector<int> SpeedLevels(const CQODefJetBlastList& contours) {
    std::set<int> levels;
    contours.CollectLevels(levels);
    std::vector<int> out;
    for (const int level : levels)
        if (JetBlastLevelSpeed(level) > 0.0) out.push_back(level);
    return out;
}

void Move(CBlockDescriptor& block, double dx, double dy) { block.Transform(CMatrix3D(dx, dy, 0.0)); }

// Where the scale runs (y0) and its unit of height (e), from the plans and contours before anything else is
// added: the legend stands on the same frame, above the ticks.
struct SScaleFrame {
    double y0 = 0.0;
    double e = 0.0;
};

bool GetScaleFrame(const CBlockDescriptor& page, SScaleFrame& frame) {
    CKr2DPoint min, max;
    if (!page.GetExtents(min, max)) return false;
    frame.e = std::fabs(max.y - min.y) / 150.0;
    frame.y0 = min.y - 1.0;
    return true;
}

void AddScale(CBlockDescriptor& page, const IReportDocumentSource& document, double airplaneMinX,
              const SScaleFrame& frame) {
    CKr2DPoint min, max;
    if (!page.GetExtents(min, max)) return;
    const double e = frame.e, y0 = frame.y0;
    const bool metres = document.GetDistanceUnit() == UnitCode::Meter;
    const int unitStep = metres ? 10 : 25, labelStep = metres ? 100 : 200;
    const double step = LengthFromDisplay(unitStep);
    const double end = min.x - step / 2.0;
    page.AddLineXY(airplaneMinX, y0, end, y0);
    if (!(step > 0.0) || !std::isfinite(step)) return;
    double x = airplaneMinX;
    for (int k = 0, ticks = 0; x > end && ticks < kMaxTicks; x -= step, k += unitStep, ++ticks) {
        if (k % labelStep == 0) {
            page.AddLineXY(x, y0 - 8.0 * e, x, y0 + 5.0 * e);
            page.GetEntity(-1).m_drawingFlags = kThickFlags;
            page.AddText(CKr2DPoint(x, y0 - 9.0 * e), FormatLength(0x100, LengthFromDisplay(k)), kLabelPoints,
                         0.0);
            page.GetEntity(-1).m_drawingFlags = kThickFlags;
        } else {
            page.AddLineXY(x, y0 - 5.0 * e, x, y0 + 5.0 * e);
            if (k % (labelStep / 2) == 0) page.GetEntity(-1).m_drawingFlags = kThickFlags;
        }
    }
}

void AddLegend(CBlockDescriptor& page, const IReportDocumentSource& document,
               const SQODefPaletteDisplay& settings, const std::vector<int>& levels, double leftmost,
               const SScaleFrame& frame) {
    CKr2DPoint min, max;
    if (!page.GetExtents(min, max)) return;
    const double e = frame.e, y0 = frame.y0;
    const double f = std::fabs(leftmost) / 40.0;
    const CCadStyle pen = ReportStyle(document.GetAnnotationColours()[kScaleColour]);
    CBlockDescriptor legend;
    for (size_t i = 0; i < levels.size(); ++i) {
        const double x = 5.5 * f * static_cast<double>(i);
        CCadPolyLine& square =
            legend.AddArea(settings.m_styles[static_cast<size_t>(levels[i])], std::string(), 0);
        square.AddVertex(f, 0.0);
        square.AddVertex(f, f);
        square.AddVertex(0.0, f);
        square.Close();
        square.Transform(CMatrix3D(x, 0.0, 0.0));
        legend.AddTextLeft(CKr2DPoint(x + 1.2 * f, 0.0), FormatSpeed(0x100, JetBlastLevelSpeed(levels[i])),
                           kLabelPoints, 0.0, pen);
    }
    Move(legend, min.x, y0 + 6.0 * e);
    page.AppendBlock(legend, CCadStyle());
}

void FillTable(CVpeTable& table, const IReportDocumentSource& document, const CQODefDataAirplane& airplane,
               const std::vector<int>& levels) {
    for (int r = 0; r <= 1; ++r) {
        table.GetRowFormat(r).hasBackground = 1;
        table.GetRowFormat(r).backgroundColour = static_cast<int32_t>(kHeadingBackground);
    }
    const auto head = [&](int row, int column, const std::string& text, int border) -> SVpeTableCell& {
        SVpeTableCell& cell = table.GetCell(row, column);
        cell.text = text;
        cell.border = border;
        cell.style = 1;
        return cell;
    };
    head(0, 0, "Engine thrust", 9);
    table.GetCell(0, 1).border = 7;
    head(0, 2, "Jet blast impact length", 14).alignment = 2;
    head(1, 0, "setting", 12);
    table.GetCell(1, 1).border = 10;
    for (size_t i = 0; i < levels.size(); ++i) {
        SVpeTableCell& cell = table.GetCell(1, 2 + static_cast<int>(i));
        cell.text = FormatSpeed(0x100, JetBlastLevelSpeed(levels[i]));
        cell.alignment = 2;
        cell.border = 16;
    }
    // The feet-and-inches unit names its lengths in feet here.
    const int unit =
        document.GetDistanceUnit() == UnitCode::FeetInch ? UnitCode::Feet : document.GetDistanceUnit();
    const double tail = static_cast<double>(airplane.NosePosition()) - airplane.OverallLength();
    int row = 2;
    for (const SSetting& setting : kSettings) {
        SVpeTableCell& name = table.GetCell(row, 0);
        name.text = setting.name;
        name.border = 15;
        SVpeTableCell& unitCell = table.GetCell(row, 1);
        unitCell.text = "(" + GetUnitAbbreviation(unit) + ")";
        unitCell.border = 13;
        unitCell.alignment = 3;
        for (size_t i = 0; i < levels.size(); ++i) {
            SVpeTableCell& cell = table.GetCell(row, 2 + static_cast<int>(i));
            const SQODefJetBlastContour& contour = airplane.jetBlast.FindContour(setting.number, levels[i]);
            const double length = std::fabs(contour.FarEndX() - tail);
            if (contour.Setting() != 0 && std::isfinite(length) && length < 1.0e6) {
                cell.text = FormatLength(0x900, length);
                cell.alignment = 3;
            } else {
                cell.text = "-";
                cell.alignment = 2;
            }
        }
        ++row;
    }
    table.SpanCell(table.GetCell(0, 2), 100000);
}

}  // namespace

double JetBlastLevelSpeed(int level) {
    static constexpr double kSpeeds[] = {15.6, 22.2, 44.5, 66.7, 88.9, 111.1, 134.2, 178.9};
    return level >= 0 && level < 8 ? kSpeeds[level] : 0.0;
}

bool BuildJetBlastPage(IReportDocumentSource& document, CBlockDescriptor& block, CVpeTable& table) {
    const auto& shown = document.GetShownObjects();
    const auto* airplane =
        shown.empty() ? nullptr : dynamic_cast<const CQODefDataAirplane*>(shown.front().get());
    if (!airplane || airplane->jetBlast.contours.empty()) return false;
    CQODefCalcAirplane calc(*airplane, 1);
    CQODefAttrAirplane* set = dynamic_cast<CQODefAttrAirplane*>(calc.GetWrittenSet());
    if (!set || !ApplyAirplaneColours(document, calc)) return false;
    const std::unique_ptr<CQODefCadBase> made = CreateCadByCalc(calc);
    auto* cad = dynamic_cast<CQODefCadVehicle*>(made.get());
    if (!cad) return false;
    set->SetMode(1);
    CBlockDescriptor plan;
    CKr2DPoint planMin, planMax;
    if (!cad->DrawSelectedView(plan, true) || !plan.GetExtents(planMin, planMax)) return false;

    const double halfSpan = airplane->HalfWingspan();
    const double s = std::isfinite(halfSpan) && std::fabs(halfSpan) < 1.0e6 ? halfSpan : planMax.y;
    CQODefGadgetCadJetblast gadget(*cad, airplane->jetBlast);
    SQODefPaletteDisplay& settings = set->m_palette;
    double leftmost = 0.0;
    for (const SSetting& setting : kSettings) {
        settings.m_displayState = kShown;
        settings.m_number = setting.number;
        CBlockDescriptor contours;
        if (!gadget.Draw(contours, settings, true) || contours.GetCount() == 0) continue;
        CKr2DPoint left, right;
        contours.GetHorizontalExtremes(left, right);
        if (std::isfinite(left.x)) leftmost = std::min(leftmost, left.x);
        contours.AppendBlock(plan, CCadStyle());
        Move(contours, 0.0, setting.shift * s);
        block.AppendBlock(std::move(contours), CCadStyle());
    }
    if (block.GetCount() == 0) return false;
    SScaleFrame frame;
    if (!GetScaleFrame(block, frame)) return false;
    AddScale(block, document, planMin.x, frame);
    const CCadStyle pen = ReportStyle(document.GetAnnotationColours()[kScaleColour]);
    for (size_t i = 0; i < block.GetCount(); ++i) block.GetEntity(static_cast<int>(i)).m_penStyle = pen;
    const std::vector<int> levels = SpeedLevels(airplane->jetBlast);
    AddLegend(block, document, settings, levels, leftmost, frame);
    FillTable(table, document, *airplane, levels);
    return true;
}
