// The airplane's dressing of its turning-envelope and swept-path items: the jet-blast envelopes in the
// palette's contour colours, the lead-in line with its two edge lines, the 3-D items raised to their
// elevations, and the clearance items styled side by side.

#include <cfloat>
#include <memory>

#include "drawing/kinds/cad_airplane.h"
#include "objmodel/attribute_entry.h"

namespace {

constexpr int32_t kJetBlastOuter = 11;  // contour index 1
constexpr int32_t kJetBlastInner = 12;  // contour index 0
constexpr int32_t kLeadIn = 109;
constexpr int32_t kEngineItems = 111;
constexpr int32_t kTailItems = 112;
constexpr int32_t kNoseItem = 113;
constexpr int32_t kFirstSideItem = 42;
constexpr int32_t kLastSideItem = 49;
constexpr int32_t kBothSidesAsOne = 1;
// A style whose colour index is this asks for the airplane's own colour of the contour.
constexpr int32_t kContourColourIndex = 3;
constexpr double kElevationLineWidth = 0.02;

// The elevation pair (bottom, top) of a 3-D item's marker; -1 for a marker without one.
int ElevationPair(int32_t marker) {
    switch (marker) {
    case 15:
    case 17:
        return 1;
    case 16:
    case 18:
        return 2;
    case 8:
    case 11:
        return 3;
    case 9:
    case 12:
        return 4;
    case 10:
    case 13:
        return 5;
    default:
        return -1;
    }
}

// Pairs 0 to 2 are stored bottom, top; pairs 3 to 5 as the three bottoms, then the three tops.
void ElevationOfPair(const CQODefDataAirplane& data, int pair, double& bottom, double& top) {
    if (pair < 3) {
        bottom = data.Elevation(static_cast<std::size_t>(2 * pair));
        top = data.Elevation(static_cast<std::size_t>(2 * pair + 1));
    } else {
        bottom = data.Elevation(static_cast<std::size_t>(pair + 3));
        top = data.Elevation(static_cast<std::size_t>(pair + 6));
    }
}

void RaiseItem(CCadPolyLineWithAttr& item, const CQODefDwoUserData& entry, double bottom, double top) {
    item.m_penStyle = entry.GetStyle(1);
    item.m_text2 = entry.m_label;
    item.m_text1.clear();
    item.m_value2 = kElevationLineWidth;
    item.m_code = 0;
    item.m_placement.Set(2, 3, bottom);
    item.m_value3 = top - bottom;
}

}  // namespace

bool CQODefCadAirplane::ApplySideStyle(const CQODefDwoUserData& entry, int32_t side, CAreaItemList& areas,
                                       CPolylineItemList& polylines) {
    bool matched = false;
    for (const std::shared_ptr<CCadAreaWithAttr>& area : areas) {
        if (area->m_value != side) continue;
        area->m_fillStyle = entry.GetStyle(3);
        area->m_text2 = entry.m_label;
        matched = true;
    }
    for (const std::shared_ptr<CCadPolyLineWithAttr>& line : polylines) {
        if (line->m_number != side) continue;
        line->m_penStyle = entry.m_group.m_style;
        line->m_text2 = entry.m_label;
        line->m_text1 = entry.m_secondText;
        line->m_code = entry.m_group.m_code;
        line->m_value2 = entry.m_group.m_value;
        matched = true;
    }
    return matched;
}

bool CQODefCadAirplane::SetItemElevation(const CQODefDwoUserData& entry, int32_t marker,
                                         CPolylineItemList& polylines) const {
    const int pair = ElevationPair(marker);
    if (pair < 0) return false;
    for (const std::shared_ptr<CCadPolyLineWithAttr>& line : polylines) {
        if (line->m_number != marker) continue;
        double bottom = 0.0, top = 0.0;
        ElevationOfPair(GetLeafCalcData(), pair, bottom, top);
        RaiseItem(*line, entry, bottom, top);
        return true;
    }
    return false;
}

bool CQODefCadAirplane::ApplyAttributeStyle(const CQODefDwoUserData& entry, CAreaItemList& areas,
                                            CPolylineItemList& polylines) {
    const int32_t id = entry.m_id;
    if (id == kJetBlastOuter || id == kJetBlastInner) {
        if (entry.GetStyle(3).m_colourIndex != kContourColourIndex)
            return CQODefCadVehicle::ApplyAttributeStyle(entry, areas, polylines);
        CQODefDwoUserData coloured(entry);
        coloured.m_styles[3] = GetLeafCalcAttributes().m_palette.m_styles[id == kJetBlastInner ? 0 : 1];
        return CQODefCadVehicle::ApplyAttributeStyle(coloured, areas, polylines);
    }
    if (id == kLeadIn) {
        // Nothing to dress: the lead-in operation made no centre line.
        if (polylines.empty() || !polylines.front()) return true;
        CCadPolyLineWithAttr& centre = *polylines.front();
        const double value = entry.m_group.m_value;
        centre.m_penStyle = entry.m_group.m_style;
        centre.m_text1 = entry.m_secondText;
        centre.m_value2 = value;
        centre.m_text2 = entry.m_label;
        const double edge = entry.m_value == kUnsetFloat || entry.m_value < 0.0f ? 0.0 : entry.m_value;
        const std::shared_ptr<CCadPolyLineWithAttr> centreItem = polylines.front();
        for (const double sign : {1.0, -1.0}) {
            auto line = std::make_shared<CCadPolyLineWithAttr>(centre);
            line->m_value2 = edge;
            line->m_penStyle = entry.GetStyle(1);
            line->m_value = sign * (value / 2.0 + edge / 2.0);
            polylines.push_back(line);
        }
        polylines.erase(polylines.begin());
        polylines.push_back(centreItem);
        return true;
    }
    const bool threeD = ThreeDSelected();
    if (id == kEngineItems && threeD) {
        for (const int32_t marker : {8, 11, 9, 12, 10, 13})
            if (!SetItemElevation(entry, marker, polylines)) break;
        return true;
    }
    if (id == kTailItems && threeD) {
        for (const int32_t marker : {15, 17, 16, 18})
            if (!SetItemElevation(entry, marker, polylines)) break;
        return true;
    }
    if (id == kNoseItem && threeD) {
        if (!polylines.empty() && polylines.front()) {
            double bottom = 0.0, top = 0.0;
            ElevationOfPair(GetLeafCalcData(), 0, bottom, top);
            RaiseItem(*polylines.front(), entry, bottom, top);
        }
        return true;
    }
    if (id >= kFirstSideItem && id <= kLastSideItem && entry.m_flag != kBothSidesAsOne) {
        bool result = false;
        if (entry.m_flag == 2 || entry.m_flag == 4) result = ApplySideStyle(entry, 2, areas, polylines);
        if (entry.m_flag == 3 || entry.m_flag == 4)
            result = ApplySideStyle(entry, 3, areas, polylines) || result;
        return result;
    }
    return CQODefCadVehicle::ApplyAttributeStyle(entry, areas, polylines);
}
