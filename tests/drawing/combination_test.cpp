#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "calc/calc_combination.h"
#include "drawing/factories/cad_factories.h"
#include "drawing/kinds/cad_combination.h"
#include "objmodel/attribute_airplane.h"
#include "tests/drawing/drawing_fixtures.h"
#include "tests/support/vehicle_fixtures.h"

namespace {

// The stored top view (outline, its closed form, detail lines) and envelope outline of a body from x0 to x1.
void StoreBody(CQODefDataBase& data, double x0, double x1, double halfWidth) {
    for (int sub : {5, 100}) StoreRectangle(data, 1, sub, x0, -halfWidth, x1, halfWidth);
    data.drawingParts.parts[SQODefDrawingKey{1, 4}].elements.elements = {
        Line(static_cast<float>(x0), 0.0f, static_cast<float>(x1), 0.0f)};
    StoreRectangle(data, 2, 5, x0, -halfWidth, x1, halfWidth);
}

// A truck and two trailers of different lengths, each with a top and a side body and an envelope outline.
std::shared_ptr<CQODefDataCombination> ThreeUnits() {
    auto data = std::make_shared<CQODefDataCombination>();
    auto truck = MakeTruck();
    StoreBody(*truck, -1.5, 6.0, 1.25);
    data->units.push_back({0, "truck", truck, 0});
    for (double length : {6.0, 9.0}) {
        auto trailer = MakeTrailer(static_cast<float>(length));
        StoreBody(*trailer, -2.0, length, 1.2);
        data->units.push_back({0, "trailer", trailer, 0});
    }
    return data;
}

std::unique_ptr<CQODefCadVehicle> UnitDrawing(const CQODefCalcCombination& train, std::size_t n) {
    std::unique_ptr<CQODefCadBase> made = CreateCadByCalc(*train.GetUnits()[n]);
    return std::unique_ptr<CQODefCadVehicle>(dynamic_cast<CQODefCadVehicle*>(made.release()));
}

// The items' entities, one text each, in order.
std::vector<std::string> DumpItems(const CBlockPtrList& items) {
    std::vector<std::string> all;
    for (const CBlockPtr& item : items) {
        const auto dump = Dump(*item);
        all.insert(all.end(), dump.begin(), dump.end());
    }
    return all;
}

std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

TEST(CombinationDrawing, PlanIsTheUnitsPlansJoinedInOrderWithTheirPlacements) {
    const auto data = ThreeUnits();
    CQODefCalcCombination train(*data, 1);
    ASSERT_TRUE(train.IsBuilt());
    CQODefCadCombination cad(train);
    CBlockPtrList items;
    std::vector<CMatrix3D> placements;
    ASSERT_TRUE(cad.DrawPlan(items));
    ASSERT_TRUE(cad.GetWheelTransforms(placements));
    ASSERT_EQ(items.size(), placements.size());

    std::vector<std::string> expectedItems;
    std::vector<CMatrix3D> expectedPlacements;
    for (std::size_t n = 0; n < 3; ++n) {
        const auto unit = UnitDrawing(train, n);
        ASSERT_TRUE(unit);
        CBlockPtrList unitItems;
        std::vector<CMatrix3D> unitPlacements;
        ASSERT_TRUE(unit->DrawPlan(unitItems));
        ASSERT_TRUE(unit->GetWheelTransforms(unitPlacements));
        ASSERT_FALSE(unitItems.empty());
        ASSERT_EQ(unitItems.size(), unitPlacements.size());
        const std::vector<std::string> unitDump = DumpItems(unitItems);
        expectedItems.insert(expectedItems.end(), unitDump.begin(), unitDump.end());
        expectedPlacements.insert(expectedPlacements.end(), unitPlacements.begin(), unitPlacements.end());
    }
    const std::vector<std::string> drawnItems = DumpItems(items);
    EXPECT_EQ(drawnItems, expectedItems);
    ASSERT_EQ(placements.size(), expectedPlacements.size());
    for (std::size_t i = 0; i < placements.size(); ++i)
        for (int v = 0; v < 16; ++v)
            EXPECT_DOUBLE_EQ(placements[i].Values()[v], expectedPlacements[i].Values()[v]) << i;

    // A second call draws the same items.
    CBlockPtrList again;
    ASSERT_TRUE(cad.DrawPlan(again));
    EXPECT_EQ(DumpItems(again), drawnItems);
}

TEST(CombinationDrawing, ViewsJoinOnlyTheShownUnits) {
    const auto airplane = SampleObject(1001);
    ASSERT_TRUE(airplane);
    auto data = std::make_shared<CQODefDataCombination>();
    auto truck = MakeTruck();
    StoreBody(*truck, -1.5, 6.0, 1.25);
    data->units.push_back({0, "tug", truck, 0});
    data->units.push_back({0, "towed", airplane, 0});
    CQODefCalcCombination train(*data, 1);
    ASSERT_TRUE(train.IsBuilt());
    auto* set = dynamic_cast<CQODefAttrCombination*>(train.GetWrittenSet());
    ASSERT_TRUE(set && set->m_airplane);
    CQODefCadCombination cad(train);
    const auto tug = UnitDrawing(train, 0), towed = UnitDrawing(train, 1);
    const auto view = [](CQODefCadVehicle& d, bool selected) {
        CBlockDescriptor b;
        EXPECT_TRUE(selected ? d.DrawSelectedView(b, true) : d.DrawView(b, true));
        return Dump(b);
    };

    set->m_airplane->m_showState = 2;
    const auto tugView = view(*tug, false);
    const auto towedView = view(*towed, false), towedSelected = view(*towed, true);
    ASSERT_FALSE(tugView.empty());
    ASSERT_FALSE(towedView.empty());

    // The combination's own set is the tug's; the airplane has its own.
    const struct { int tugShown, airplaneShown; } cases[] = {{2, 2}, {2, 0}, {0, 2}, {0, 0}};
    const std::vector<std::string> none;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tugShown) + " " + std::to_string(c.airplaneShown));
        set->m_showState = c.tugShown;
        set->m_airplane->m_showState = c.airplaneShown;
        for (bool selected : {false, true}) {
            CBlockDescriptor drawn;
            ASSERT_TRUE(selected ? cad.DrawSelectedView(drawn, true) : cad.DrawView(drawn, true));
            EXPECT_EQ(Dump(drawn),
                      Joined({c.tugShown == 2 ? tugView : none,
                              c.airplaneShown == 2 ? (selected ? towedSelected : towedView) : none}));
        }
    }
}

// What the units before a failing one gave is not handed out: a towed airplane without its wheel groups fails
// its plan after the tug's items, and the combination gives no items; a combination whose units could not
// be built answers false from every joining operation.
TEST(CombinationDrawing, FailuresHandOutNothing) {
    const std::shared_ptr<CQODefDataAirplane> airplane = SampleCopy(1001);
    ASSERT_TRUE(airplane);
    airplane->wheelGroups.groups.clear();
    auto data = std::make_shared<CQODefDataCombination>();
    auto truck = MakeTruck();
    StoreBody(*truck, -1.5, 6.0, 1.25);
    data->units.push_back({0, "tug", truck, 0});
    data->units.push_back({0, "towed", airplane, 0});
    CQODefCalcCombination train(*data, 1);
    ASSERT_TRUE(train.IsBuilt());
    auto* set = dynamic_cast<CQODefAttrCombination*>(train.GetWrittenSet());
    ASSERT_TRUE(set && set->m_airplane);
    set->m_airplane->m_level = -1;
    set->m_airplane->SetMode(1);
    CQODefCadCombination cad(train);
    CBlockPtrList tugItems;
    ASSERT_TRUE(UnitDrawing(train, 0)->DrawPlan(tugItems));
    ASSERT_FALSE(tugItems.empty());
    CBlockPtrList items = tugItems;
    EXPECT_FALSE(cad.DrawPlan(items));
    EXPECT_TRUE(items.empty());

    data->units[1].data = nullptr;  // a unit the library could not give
    CQODefCalcCombination none(*data, 1);
    ASSERT_FALSE(none.IsBuilt());
    CQODefCadCombination empty(none);
    std::vector<CMatrix3D> placements;
    CBlockDescriptor view, outline;
    EXPECT_FALSE(empty.DrawPlan(items));
    EXPECT_FALSE(empty.GetWheelTransforms(placements));
    EXPECT_FALSE(empty.DrawView(view, true));
    EXPECT_FALSE(empty.DrawEnvelopeOutline(outline));
}

TEST(CombinationDrawing, SelectedViewOfAHiddenCombinationWithoutAirplaneIsEmpty) {
    const auto data = ThreeUnits();
    CQODefCalcCombination train(*data, 1);
    CQODefCadCombination cad(train);
    CBlockDescriptor shown;
    ASSERT_TRUE(cad.DrawSelectedView(shown, true));
    EXPECT_GT(shown.GetCount(), 0u);
    train.GetWrittenSet()->m_showState = 0;
    CBlockDescriptor hidden;
    EXPECT_TRUE(cad.DrawSelectedView(hidden, true));
    EXPECT_EQ(hidden.GetCount(), 0u);
}

TEST(CombinationDrawing, EnvelopeOutlineIsEachUnitsOutlineMarked) {
    const auto data = ThreeUnits();
    CQODefCalcCombination train(*data, 1);
    train.GetWrittenSet()->m_secondText = "layer";
    CQODefCadCombination cad(train);
    CBlockDescriptor outline;
    ASSERT_TRUE(cad.DrawEnvelopeOutline(outline));
    std::size_t expected = 0;
    for (std::size_t n = 0; n < 3; ++n) {
        CBlockDescriptor unitOutline;
        ASSERT_TRUE(UnitDrawing(train, n)->DrawEnvelopeOutline(unitOutline));
        EXPECT_GT(unitOutline.GetCount(), 0u);
        expected += unitOutline.GetCount();
    }
    ASSERT_EQ(outline.GetCount(), expected);
    for (const CCadEntity& e : outline.m_entities) {
        EXPECT_EQ(e.m_penStyle.GetRGB(), 0xFF00FFu);
        EXPECT_EQ(e.m_penStyle.m_mode, 1);
        EXPECT_EQ(e.m_penStyle.m_pattern, 0xFFF0);
        EXPECT_EQ(e.m_geometry.annotationValue, 0.05);
        EXPECT_TRUE(e.m_layerName.empty());
        EXPECT_TRUE(e.m_styleName.empty());
    }
}

// The unit drawings are kept with their part caches, not made again for every call: with the truck's
// stored body changed after a first call, the next call still draws it from the cache, where a drawing
// made anew draws the changed body. (The test changes the library's data behind the calculation, which no
// caller of the program does.)
TEST(CombinationDrawing, UnitDrawingsAreKeptWithTheirPartCaches) {
    const auto data = ThreeUnits();
    CQODefCalcCombination train(*data, 1);
    train.GetWrittenSet()->m_showState = 2;
    CQODefCadCombination cad(train);
    CBlockDescriptor first;
    ASSERT_TRUE(cad.DrawView(first, true));
    StoreBody(*std::const_pointer_cast<CQODefDataVehicle>(data->units[0].data), -1.0, 7.5, 1.0);
    CBlockDescriptor fresh, again;
    ASSERT_TRUE(UnitDrawing(train, 0)->DrawView(fresh, true));
    ASSERT_TRUE(cad.DrawView(again, true));
    // The truck's view leads the joined view.
    const std::vector<std::string> firstLines = Dump(first), freshLines = Dump(fresh);
    ASSERT_GT(firstLines.size(), freshLines.size());
    ASSERT_NE(freshLines,
              std::vector<std::string>(firstLines.begin(), firstLines.begin() + freshLines.size()))
        << "the changed body must draw apart";
    EXPECT_EQ(Dump(again), firstLines);
}

TEST(CombinationDrawing, EnvelopeShapeComesFromTheNamedUnit) {
    const auto data = ThreeUnits();
    CQODefCalcCombination train(*data, 1);
    CQODefCadCombination cad(train);
    const CQODefDwoUserData entry = ShapeEntry(302, 0.3f);
    const STrackSet tracks;
    for (const int word : {0x10, 0x20, 0x30}) {
        SCOPED_TRACE(word);
        const auto unit = UnitDrawing(train, static_cast<std::size_t>(word / 16 - 1));
        SEnvelopeShape expected, shape;
        ASSERT_TRUE(unit->GetEnvelopeShape(word, &entry, tracks, expected));
        ASSERT_TRUE(cad.GetEnvelopeShape(word, &entry, tracks, shape));
        EXPECT_EQ(Dump(shape.body), Dump(expected.body));
        EXPECT_FALSE(shape.body.m_entities.empty());
    }
    // The low four bits select within the unit and are handed on unchanged; a word past the units fails.
    SEnvelopeShape expected, shape;
    const bool answer = UnitDrawing(train, 2)->GetEnvelopeShape(0x35, &entry, tracks, expected);
    EXPECT_EQ(cad.GetEnvelopeShape(0x35, &entry, tracks, shape), answer);
    EXPECT_FALSE(cad.GetEnvelopeShape(0x40, &entry, tracks, shape));
}
