#include "drawing/wheels/wheel_drawing.h"

#include <utility>
#include <vector>

#include "geometry/entities/polyline_arcs.h"
#include "geometry/values/angles.h"

namespace {

constexpr int16_t kOutlineCode = -2;
constexpr double kOutlineWidth = -1.0;

// A straight step, left out when it has no length.
void StraightTo(std::vector<SCadVertex>& v, double x, double y) {
    const double fromX = v.empty() ? 0.0 : v.back().x;
    const double fromY = v.empty() ? 0.0 : v.back().y;
    if (x == fromX && y == fromY) return;
    v.push_back({x, y, x, y});
}

// A circle as two half arcs, starting at its rightmost point.
CCadPolyLine Circle(double cx, double cy, double radius) {
    CCadPolyLine circle;
    circle.m_placement.SetTranslation(cx + radius, cy);
    AppendArcVertex(kKrPi / 2.0, radius, circle.m_vertices, -2.0 * radius, 0.0);
    AppendArcVertex(-kKrPi / 2.0, radius, circle.m_vertices, 0.0, 0.0);
    return circle;
}

void AddOutline(CBlockDescriptor& block, const CCadPolyLine& outline, const CCadStyle& style,
                const std::string& layer, bool filled) {
    CCadPolyLine& target = filled
                               ? block.AddArea(style, std::string(), -1)
                               : block.AddPolyline(kOutlineCode, std::string(), kOutlineWidth, style, layer);
    target = outline;
}

}  // namespace

void BuildTyreOutline(CCadPolyLine& out, const SQODefTyre& tyre, double rho) {
    const double length = tyre.length, width = tyre.width;
    const double straight = length - 2.0 * rho;  // bottom and top edges
    const double side = width - 2.0 * rho;       // left and right edges
    const double top = 2.0 * rho + (side > 0.0 ? side : 0.0);
    out = CCadPolyLine();
    out.m_placement.SetTranslation(tyre.x - straight / 2.0, tyre.y - width / 2.0);
    std::vector<SCadVertex>& v = out.m_vertices;
    StraightTo(v, straight, 0.0);
    AppendArcVertex(0.0, rho, v, straight + rho, rho);
    if (side > 0.0) StraightTo(v, straight + rho, rho + side);
    AppendArcVertex(kKrPi / 2.0, rho, v, straight, top);
    StraightTo(v, 0.0, top);
    AppendArcVertex(kKrPi, rho, v, -rho, top - rho);
    if (side > 0.0) StraightTo(v, -rho, rho);
    AppendArcVertex(-kKrPi / 2.0, rho, v, 0.0, 0.0);
}

bool DrawWheelGroup(const CCadStyle& rimStyle, const std::string& layerName,
                    const CQODefGadgetDataWheel& group, CBlockDescriptor& out, const CCadStyle& tyreStyle,
                    bool filled) {
    const CCadStyle unset;
    for (const SQODefTyre& tyre : group.tyres) {
        const double x = tyre.x, y = tyre.y, length = tyre.length, width = tyre.width;
        CCadPolyLine outline;
        const CCadStyle* areaStyle = &tyreStyle;
        bool treads = false;
        switch (tyre.Kind()) {
        case 1:
            BuildTyreOutline(outline, tyre, width / 8.0);
            treads = true;
            break;
        case 2:
            BuildTyreOutline(outline, tyre, width / 2.0);
            break;
        case 3:
            outline.m_placement.SetTranslation(x - length / 2.0, y - width / 2.0);
            outline.AddVertex(length, 0.0);
            outline.AddVertex(length, width);
            outline.AddVertex(0.0, width);
            outline.AddVertex(0.0, 0.0);
            areaStyle = &rimStyle;
            break;
        case 4:
            outline = Circle(x, y, width);
            areaStyle = &rimStyle;
            break;
        default:
            continue;
        }
        CBlockDescriptor one;
        AddOutline(one, outline, *areaStyle, layerName, filled);
        if (treads)
            for (double dy : {0.0, width / 4.0, -width / 4.0})
                one.AddLineXY(x - length / 2.0, y + dy, x + length / 2.0, y + dy, tyreStyle, layerName);
        const int side = (tyre.flags >> 4) & 3;
        if (side == 1 || side == 3) {
            CBlockDescriptor copy = one;
            copy.Transform(CMatrix3D(0.0, -2.0 * y, 0.0));
            one.AppendBlock(std::move(copy), unset);
        }
        if (side == 2 || side == 3) {
            CBlockDescriptor copy = one;
            copy.Transform(CMatrix3D(-2.0 * x, 0.0, 0.0));
            one.AppendBlock(std::move(copy), unset);
        }
        out.AppendBlock(std::move(one), unset);
    }
    out.SetLayerName(layerName);
    return true;
}

bool DrawWheelSideView(CBlockDescriptor& out, const CCadStyle& rimStyle, const CQODefGadgetDataWheel& group,
                       const CMatrix3D& placement, const CCadStyle& tyreStyle, bool filled,
                       const std::string& layerName) {
    const CCadStyle unset;
    std::vector<std::pair<float, float>> seen;  // (x, length) of the wheels met
    for (const SQODefTyre& tyre : group.tyres) {
        if (tyre.y < 0.0f) continue;
        const std::pair<float, float> key(tyre.x, tyre.length);
        bool duplicate = false;
        for (const auto& s : seen) duplicate = duplicate || s == key;
        if (duplicate) continue;
        seen.push_back(key);
        double rimDivisor = 0.0;
        if (tyre.Kind() == 1) rimDivisor = 3.0;
        else if (tyre.Kind() == 2) rimDivisor = 4.0;
        else continue;
        const double outerRadius = tyre.length / 2.0, rimRadius = tyre.length / rimDivisor;
        const CCadPolyLine outer = Circle(tyre.x, 0.0, outerRadius);
        const CCadPolyLine rim = Circle(tyre.x, 0.0, rimRadius);

        CBlockDescriptor rimBlock;
        rimBlock.AddPolyline(kOutlineCode, std::string(), kOutlineWidth, tyreStyle, layerName) = rim;
        CBlockDescriptor wheel;
        if (filled) {
            wheel.AddArea(tyreStyle, std::string(), -1) = outer;
            wheel.GetEntity(-1).m_area.m_rings.push_back(rim);
            wheel.AddArea(rimStyle, std::string(), -1) = rim;
        } else {
            wheel.AddPolyline(kOutlineCode, std::string(), kOutlineWidth, tyreStyle, layerName) = outer;
        }
        wheel.AppendBlock(rimBlock, unset);
        out.AppendBlock(wheel, unset);
    }
    out.Transform(CMatrix3D(placement.At(0, 3), placement.At(2, 3), 0.0));
    return true;
}
