#include "report/report_colours.h"

#include <cmath>

#include "calc/calc_airplane.h"
#include "geometry/entities/block_descriptor.h"
#include "objmodel/attribute_airplane.h"
#include "objmodel/show_state_records.h"

namespace {

constexpr TColourRef kServiceVehicleFill = 0xFF8000;

// The value texts of dimensions stand on an opaque white background, so nothing drawn beneath blurs them.
constexpr uint32_t kOpaqueText = 0x800;
// Where the lines of a text stand from its anchor: above it, centred on it, hanging below it.
constexpr uint32_t kTextAbove = 0x0000;
constexpr uint32_t kTextCentredOnAnchor = 0x1000;
constexpr uint32_t kTextBelow = 0x2000;

void AddArrowhead(CBlockDescriptor& block, const CCadStyle& style, double x, double y, double angle,
                  double size) {
    CCadPolyLine& head = block.AddArea(style, std::string(), -1);
    head.AddVertex(-size, size / 3.0);
    head.AddVertex(-size, -size / 3.0);
    head.Close();
    CMatrix3D placement(x, y, 0.0);
    placement.RotateZ(angle);
    head.Transform(placement);
    // Outlined in the same colour as the fill: an annotation colour other than black stays one colour.
    block.GetEntity(-1).m_penStyle = style;
}

}  // namespace

CCadStyle ReportStyle(TColourRef colour) { return CCadStyle(colour & 0xFFFFFFu); }

void SwitchStyleOff(CCadStyle& style) { style.m_mode = 0; }

bool ApplyVehicleColours(const IReportDocumentSource& document, CQODefCalcVehicle& calc) {
    CQODefAttrVehicle* set = calc.GetWrittenSet();
    if (!set) return false;
    for (const int key : {ReportStyleKey::kExtraLines, ReportStyleKey::kOptionalDetail}) {
        const auto found = set->m_styles.find(key);
        if (found != set->m_styles.end()) SwitchStyleOff(found->second);
    }
    set->m_styles[ReportStyleKey::kFill] = ReportStyle(document.GetFillColour());
    set->m_group.m_style = ReportStyle(document.GetAirplaneColour());
    set->m_styles[ReportStyleKey::kDetail] = ReportStyle(document.GetAirplaneColour());
    set->m_styles[ReportStyleKey::kTyres] = ReportStyle(0);
    return true;
}

bool ApplyAirplaneColours(const IReportDocumentSource& document, CQODefCalcAirplane& calc) {
    auto* set = dynamic_cast<CQODefAttrAirplane*>(calc.GetWrittenSet());
    if (!set || !ApplyVehicleColours(document, calc)) return false;
    FillDefaultStylePalette(set->m_palette.m_styles);
    set->m_palette.m_level = 0;
    set->m_placedObjects.m_styles[ReportStyleKey::kFill] = ReportStyle(kServiceVehicleFill);
    return true;
}

void DrawDimension(const std::string& text, CBlockDescriptor& block, const IReportDocumentSource& document,
                   const CKr2DPoint& p1, const CKr2DPoint& p2, double linePosition, double textHeight,
                   double arrowSize) {
    const CCadStyle style = ReportStyle(document.GetAnnotationColours()[0]);
    const double a = linePosition, c = arrowSize;
    const double overshoot = a >= 0.0 ? c : -c;
    double t = std::atan2(p2.y - p1.y, p2.x - p1.x);
    if (t < 0.0) t += 2.0 * M_PI;
    const auto line = [&](double x1, double y1, double x2, double y2) {
        block.AddLine(CKr2DPoint(x1, y1), CKr2DPoint(x2, y2), style, std::string(), -1);
    };
    // The value stands beside its line, on the outer side: centred on the line, a value in points is wider
    // than the room between the line and the drawing at the scale of a landscape page, and it covered
    // the wing or the tail.
    const double off = a >= 0.0 ? c / 3.0 : -c / 3.0;
    const bool horizontal = std::fabs(p1.x - p2.x) > std::fabs(p1.y - p2.y);
    CKr2DPoint from, to;
    if (horizontal) {
        line(p1.x, p1.y, p1.x, a + overshoot);
        line(p2.x, p2.y, p2.x, a + overshoot);
        from = CKr2DPoint(p1.x, a);
        to = CKr2DPoint(p2.x, a);
    } else {
        line(p1.x, p1.y, a + overshoot, p1.y);
        line(p2.x, p2.y, a + overshoot, p2.y);
        from = CKr2DPoint(a, p1.y);
        to = CKr2DPoint(a, p2.y);
    }
    line(from.x, from.y, to.x, to.y);
    AddArrowhead(block, style, from.x, from.y, t + M_PI, c);
    AddArrowhead(block, style, to.x, to.y, t, c);
    if (horizontal) {
        block.AddText(CKr2DPoint((p1.x + p2.x) / 2.0, a + off), text, textHeight, 0.0, style);
        block.GetEntity(-1).m_drawingFlags = kOpaqueText | (a >= 0.0 ? kTextAbove : kTextBelow);
    } else {
        const CKr2DPoint anchor(a + off, (p1.y + p2.y) / 2.0);
        if (a >= 0.0) {
            block.AddTextLeft(anchor, text, textHeight, 0.0, style);
        } else {
            block.AddTextRight(anchor, text, textHeight, 0.0, style);
        }
        block.GetEntity(-1).m_drawingFlags = kOpaqueText | kTextCentredOnAnchor;
    }
}
