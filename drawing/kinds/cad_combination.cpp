#include "drawing/kinds/cad_combination.h"

#include "calc/calc_base.h"
#include "drawing/factories/cad_factories.h"
#include "objmodel/attribute_sets.h"

namespace {

constexpr int kShown = 2;

bool IsShown(const CQODefCadBase& drawing) {
    const CQODefAttrBase* set = drawing.GetAttributes();
    return set && set->m_showState == kShown;
}

}  // namespace

CQODefCadCombination::CQODefCadCombination(CQODefCalcCombination& calc)
    : CQODefCadVehicle(calc), m_combination(&calc), m_readCombination(&calc) {}
CQODefCadCombination::CQODefCadCombination(const CQODefCalcCombination& calc)
    : CQODefCadVehicle(calc), m_combination(nullptr), m_readCombination(&calc) {}

std::unique_ptr<CQODefCadBase>
CQODefCadCombination::MakeUnitDrawing(const CQODefCalcCombination::UnitPtr& unit) const {
    IQODefCadFactoryInstance* factory = unit ? FindCadFactory(unit->GetClassId()) : nullptr;
    if (!factory) return nullptr;
    return m_combination ? factory->Create(*unit) : factory->CreateConst(*unit);
}

const std::vector<std::unique_ptr<CQODefCadBase>>& CQODefCadCombination::Units() {
    const std::vector<CQODefCalcCombination::UnitPtr>& units = m_readCombination->GetUnits();
    // Kept with their part caches while they match the calculation's units in number; made again when
    // they do not, so that no drawing outlives the unit it was made for.
    if (m_units.size() == units.size()) return m_units;
    m_units.clear();
    // A unit without a drawing keeps its place as null: every operation that reaches it answers false.
    for (const CQODefCalcCombination::UnitPtr& unit : units) m_units.push_back(MakeUnitDrawing(unit));
    return m_units;
}

template <class Op>
bool CQODefCadCombination::ForEachUnit(Op op) {
    // A combination without units is one whose units could not be built: nothing drawn is no success.
    if (Units().empty()) return false;
    for (const std::unique_ptr<CQODefCadBase>& unit : Units()) {
        auto* vehicle = dynamic_cast<CQODefCadVehicle*>(unit.get());
        if (!vehicle || !op(*vehicle)) return false;
    }
    return true;
}

bool CQODefCadCombination::DrawPlan(CBlockPtrList& items) {
    items.clear();
    const bool ok = ForEachUnit([&items](CQODefCadVehicle& unit) {
        CBlockPtrList unitItems;
        if (!unit.DrawPlan(unitItems)) return false;
        items.insert(items.end(), unitItems.begin(), unitItems.end());
        return true;
    });
    // A unit that fails may leave its items and placements of unequal length: handing out what came
    // before would pair later items with the wrong placements, so the caller gets nothing.
    if (!ok) items.clear();
    return ok;
}

bool CQODefCadCombination::GetWheelTransforms(std::vector<CMatrix3D>& transforms) {
    transforms.clear();
    const bool ok = ForEachUnit([&transforms](CQODefCadVehicle& unit) {
        std::vector<CMatrix3D> unitTransforms;
        if (!unit.GetWheelTransforms(unitTransforms)) return false;
        transforms.insert(transforms.end(), unitTransforms.begin(), unitTransforms.end());
        return true;
    });
    if (!ok) transforms.clear();
    return ok;
}

bool CQODefCadCombination::JoinViews(CBlockDescriptor& out, bool inlineParts, bool selected) {
    CBlockDescriptor work;
    const CCadStyle keepPens;
    return ForEachUnit([&](CQODefCadVehicle& unit) {
        work.Clear();
        if (!IsShown(unit)) return true;
        if (!(selected ? unit.DrawSelectedView(work, inlineParts) : unit.DrawView(work, inlineParts)))
            return false;
        out.AppendBlock(work, keepPens);
        return true;
    });
}

bool CQODefCadCombination::DrawView(CBlockDescriptor& out, bool inlineParts) {
    return JoinViews(out, inlineParts, false);
}

bool CQODefCadCombination::DrawSelectedView(CBlockDescriptor& out, bool inlineParts) {
    const auto* set = dynamic_cast<const CQODefAttrCombination*>(GetAttributes());
    const bool carriesAirplane = set && set->m_airplane;
    if (!carriesAirplane && !IsShown(*this)) return true;
    return JoinViews(out, inlineParts, true);
}

bool CQODefCadCombination::MarkEnvelopeOutline(CBlockDescriptor& block) {
    block.SetPenStyle(CCadStyle(0xFF00FF));
    block.SetPolylineValue(0.05);
    block.SetLayerName(GetDefaultLayerName());
    block.SetStyleName(GetDefaultStyleName());
    return true;
}

bool CQODefCadCombination::DrawEnvelopeOutline(CBlockDescriptor& out) {
    CBlockDescriptor work;
    const CCadStyle keepPens;
    return ForEachUnit([&](CQODefCadVehicle& unit) {
        work.Clear();
        if (!unit.DrawEnvelopeOutline(work)) return false;
        MarkEnvelopeOutline(work);
        out.AppendBlock(work, keepPens);
        return true;
    });
}

bool CQODefCadCombination::GetEnvelopeShape(const int& unitNumber, const CQODefDwoUserData* entry,
                                            const STrackSet& tracks, SEnvelopeShape& shape) {
    // The key is the unit's code: the word with its low four bits (the part within the unit) cleared.
    const std::unique_ptr<CQODefCadBase> made =
        MakeUnitDrawing(m_readCombination->FindUnitRecord(unitNumber));
    auto* unit = dynamic_cast<CQODefCadVehicle*>(made.get());
    return unit && unit->GetEnvelopeShape(unitNumber, entry, tracks, shape);
}
