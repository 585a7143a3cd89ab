// The airplane's top-view markers: engine suction areas and the pilot's eye.

#include "drawing/kinds/cad_airplane.h"
#include "geometry/entities/polyline_arcs.h"

bool CQODefCadAirplane::DrawSuctionDangerAreas(CBlockDescriptor& areas, CBlockDescriptor& outlines) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    if (set.GetEngineAreaState() != 2) return true;
    const CQODefDataAirplane& data = GetLeafCalcData();
    const double r = data.SuctionRadius(), b = data.SuctionOffset();
    // A band 2r wide and b long closed by a half circle of radius r at its far end, from its corner.
    CCadPolyLine shape;
    shape.AddVertex(0.0, -2.0 * r);
    shape.AddVertex(b, -2.0 * r);
    shape.m_vertices.push_back({b, 0.0, b + r, -r});
    shape.AddVertex(0.0, 0.0);
    const SQODefDisplayGroup& group = set.GetEngineAreaGroup();
    const CCadStyle& fill = set.GetEngineAreaFill();
    const std::string& layer = set.GetEngineAreaLayer();
    for (std::size_t i = 0; i < data.EngineCount(); ++i) {
        const std::array<float, 4> engine = data.Engine(i);
        const double m = (static_cast<double>(engine[0]) + engine[1]) / 2.0, c = engine[2] - b;
        for (const double y : {m + r, r - m}) {
            CCadPolyLine placed = shape;
            placed.m_placement.SetTranslation(c, y);
            if (fill.IsSet()) areas.AddArea(fill, layer, -1) = placed;
            if (group.m_style.IsSet())
                outlines.AddPolyline(group.m_code, group.m_text, group.m_value, group.m_style, layer) =
                    placed;
        }
    }
    return true;
}

bool CQODefCadAirplane::DrawPilotEyeMarker(CBlockDescriptor& out) {
    const CQODefAttrAirplane& set = GetLeafCalcAttributes();
    if (set.GetPilotEyeState() != 2) return true;
    const CKr2DPoint eye = GetLeafCalcData().PilotEyePoint();
    out.AddCircle(eye, 0.6, set.GetPilotEyeStyle(), set.GetLayerName());
    out.AddText(eye, "PE", 0.54, 1.5 * kKrPi, set.GetPilotEyeStyle(), set.GetLayerName());
    return true;
}
