#include "drawing/kinds/service_arrangement.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/calc_base.h"
#include "calc/calc_combination.h"
#include "calc/calc_factories.h"
#include "drawing/factories/cad_factories.h"
#include "library/object_caches.h"
#include "objmodel/attribute_sets.h"
#include "objmodel/data_combination.h"
#include "objmodel/gadget_vehicle_records.h"
#include "objmodel/object_info.h"

namespace {

constexpr int kShown = 2;
constexpr uint64_t kFlagHas3DModel = 0x1000000;
constexpr double kBoxLength = 8.0;
constexpr double kBoxWidth = 3.0;
constexpr double kBoxStep = kBoxLength + 1.0;
// A chain the calculation refuses cannot be drawn either: its placeholder shows no more boxes than that.
constexpr std::size_t kMaxPlaceholderBoxes = CQODefCalcCombination::kMaxExpandedUnits;

bool HasStyles(const SQODefPlacedObjectDisplay& display) {
    if (!display.m_styles.empty()) return true;
    for (const SQODefPlacedObjectItem& item : display.m_items)
        if (!item.m_styles.empty()) return true;
    return false;
}

// The number of copies of unit i in the record's chain: 1 for the first unit, the link byte for the others
// (1 where the record has no byte for the unit).
int CopiesOf(const SQODefServiceArrangement& record, std::size_t i) {
    if (i == 0) return 1;
    return i < record.byteList.size() ? record.byteList[i] : 1;
}

// The vehicle's data: the first unit's for fewer than two units, else a chain assembled from all of them;
// null when a unit cannot be had (or the record names none).
std::shared_ptr<const CQODefDataVehicle> VehicleData(const SQODefServiceArrangement& record) {
    if (record.objectIds.empty()) return nullptr;
    if (record.objectIds.size() < 2) return GetObjectData(record.objectIds.front());
    auto chain = std::make_shared<CQODefDataTempCombination>();
    std::size_t units = 0;
    for (std::size_t i = 0; i < record.objectIds.size(); ++i) {
        const int copies = CopiesOf(record, i);
        units += static_cast<std::size_t>(copies);
        if (units > CQODefCalcCombination::kMaxExpandedUnits) return nullptr;
        if (!chain->AppendUnits(record.objectIds[i], copies)) return nullptr;
    }
    return chain;
}

// Gives the vehicle's set the arrangement's styles for the record, its text (as the layer), the view and
// the shown state.
void Dress(CQODefAttrVehicle& set, const CQODefDataVehicle& data, const SQODefServiceArrangement& record,
           const SQODefPlacedObjectDisplay& display, bool allow3D) {
    // The styles are taken whole before anything is drawn: the walk's working map is process-wide.
    std::vector<std::pair<int, CCadStyle>> styles;
    int key = 0;
    CCadStyle style;
    for (bool restart = true; display.NextItemStyle(restart, record.key, key, style); restart = false)
        styles.emplace_back(key, style);
    for (const auto& [k, s] : styles) set.SetStyle(k, s);
    set.m_secondText = display.m_label;
    set.SetMode(allow3D && (data.head.propertyFlags & kFlagHas3DModel) != 0 ? 4 : 1);
    set.m_showState = kShown;
}

// Poses the vehicle at the record's service point and draws its selected view; false when it has no link
// point of the kind the record asks for, or cannot be posed or drawn.
bool PoseAndDraw(CQODefCalcVehicle& calc, CQODefCadVehicle& cad, const CQODefDataVehicle& data,
                 const SQODefServiceArrangement& record, bool inlineParts, CBlockDescriptor& work) {
    const int wanted = record.flag ? 2 : 1;
    int owner = kUnitCodeAlone;
    const SQODefLinkRecord& link = data.FindLinkRecord(wanted, &owner);
    if (link.Code() != wanted) return false;
    const CKr2DPoint linkPoint(link.x, link.y);
    const double heading = record.flag ? 0.0 : M_PI;
    if (!record.points.empty()) {
        SSteerRequest request;
        request.polyline = &record.points;
        request.lookAhead = linkPoint;
        request.location = CKr2DLocation(0.0, 0.0, heading);
        if (!calc.SteerTowards(request)) return false;
        calc.TransformPose(CMatrix3D(record.location));
    } else {
        const CKr2DLocation at(record.location.x, record.location.y,
                               std::fmod(record.location.heading + heading, 2.0 * M_PI));
        SSteeringRecord steering;
        if (!calc.PlaceAtLocation(at, linkPoint, owner, steering)) return false;
    }
    return cad.DrawSelectedView(work, inlineParts);
}

std::string PlaceholderLabel(const SQODefServiceArrangement& record, unsigned id, bool first) {
    char text[32];
    if (first) std::snprintf(text, sizeof text, "%u/%u >>", static_cast<unsigned>(record.vehicleType), id);
    else std::snprintf(text, sizeof text, "%u", id);
    return text;
}

// A row of labelled red boxes, one per unit copy, placed at the service point.
void DrawPlaceholder(const SQODefServiceArrangement& record, CBlockDescriptor& work) {
    work.Clear();
    const CCadStyle unset;
    double v = 0.0;
    std::size_t boxes = 0;
    const std::size_t entries = record.objectIds.empty() ? 1 : record.objectIds.size();
    for (std::size_t i = 0; i < entries && boxes < kMaxPlaceholderBoxes; ++i) {
        const unsigned id = record.objectIds.empty() ? 0 : record.objectIds[i];
        for (int c = 0; c < CopiesOf(record, i) && boxes < kMaxPlaceholderBoxes; ++c, ++boxes) {
            work.AddRectangle(CKr2DPoint(v, -kBoxWidth / 2.0), CKr2DPoint(v + kBoxLength, kBoxWidth / 2.0),
                              unset, std::string());
            work.AddText(CKr2DPoint(v + kBoxLength / 2.0, 0.0), PlaceholderLabel(record, id, i == 0), 1.0,
                         0.0, unset);
            v -= kBoxStep;
        }
    }
    work.SetPenStyle(CCadStyle(0x0000FF));
    work.SetLineWeight(20);
    if (record.flag) {
        work.Transform(CMatrix3D(record.location));
    } else {
        work.Transform(CMatrix3D(v - 1.0, 0.0, 0.0));
        const CKr2DLocation& l = record.location;
        work.Transform(CMatrix3D(CKr2DLocation(l.x, l.y, l.heading + M_PI)));
    }
}

}  // namespace

bool DrawServiceArrangement(CBlockDescriptor& out, const CQODefServicePointList& points,
                            const SQODefPlacedObjectDisplay& display, bool inlineParts, bool allow3D) {
    if (display.m_displayState != kShown || !HasStyles(display)) return true;
    const CCadStyle keepPens;
    CBlockDescriptor work;
    // The walk's position is this call's own: a vehicle drawn here may draw an arrangement of its own.
    for (const SQODefServiceArrangement& record : points.records) {
        work.Clear();
        bool drawn = false;
        if (const std::shared_ptr<const CQODefDataVehicle> data = VehicleData(record)) {
            const std::unique_ptr<CQODefCalcBase> made = CreateCalcFromData(*data);
            auto* calc = dynamic_cast<CQODefCalcVehicle*>(made.get());
            if (calc && calc->GetWrittenSet()) {
                Dress(*calc->GetWrittenSet(), *data, record, display, allow3D);
                const std::unique_ptr<CQODefCadBase> drawing = CreateCadByCalc(*calc);
                if (auto* cad = dynamic_cast<CQODefCadVehicle*>(drawing.get()))
                    drawn = PoseAndDraw(*calc, *cad, *data, record, inlineParts, work);
            }
        }
        if (!drawn) DrawPlaceholder(record, work);
        out.AppendBlock(work, keepPens);
    }
    return true;
}
