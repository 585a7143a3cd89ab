#include <gtest/gtest.h>

#include <string>

#include "drawing/factories/cad_factories.h"
#include "drawing/kinds/cad_airplane.h"
#include "drawing/kinds/cad_helicopter.h"
#include "drawing/kinds/cad_trailer.h"
#include "drawing/kinds/cad_truck.h"
#include "tests/calc/calc_test_fakes.h"
#include "tests/drawing/drawing_fixtures.h"

namespace {

TEST(DrawingFactories, EachKindIsDrawnByTheFactoryOfItsCalculationClass) {
    const struct {
        unsigned id;
        int calcClass, cadClass;
        const char* name;
    } cases[] = {
        {1001, 7, 8, "CQODefCadAirplane"},     {4001, 13, 24, "CQODefCadCombination"},
        {2001, 57, 58, "CQODefCadHelicopter"}, {3101, 21, 22, "CQODefCadTrailer"},
        {3001, 16, 18, "CQODefCadTruck"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = SampleObject(c.id);
        ASSERT_TRUE(data);
        auto calc = MakeCalc(*data);
        ASSERT_TRUE(calc);
        ASSERT_EQ(calc->GetClassId(), c.calcClass);
        const std::unique_ptr<CQODefCadBase> cad = CreateCadByCalc(*calc);
        ASSERT_TRUE(cad);
        EXPECT_EQ(cad->GetClassId(), c.cadClass);
        EXPECT_EQ(std::string(cad->GetClassName()), c.name);
        EXPECT_EQ(cad->GetWritableCalc(), calc.get());
        EXPECT_EQ(cad->GetObjectIdRef(), c.id);
        // The read-only form keeps no writable pointer and still draws.
        const std::unique_ptr<CQODefCadBase> readOnly =
            FindCadFactory(c.calcClass)->CreateConst(static_cast<const CQODefCalcBase&>(*calc));
        ASSERT_TRUE(readOnly);
        EXPECT_EQ(readOnly->GetWritableCalc(), nullptr);
        EXPECT_EQ(&readOnly->GetCalc(), calc.get());
        auto* vehicle = dynamic_cast<CQODefCadVehicle*>(readOnly.get());
        ASSERT_TRUE(vehicle);
        EXPECT_EQ(vehicle->GetWritableVehicleCalc(), nullptr);
        CBlockDescriptor view;
        EXPECT_TRUE(vehicle->DrawView(view, true));
        EXPECT_GT(view.GetCount(), 0u);
    }
    auto airplaneCalc = MakeCalc(*SampleObject(1001));
    const auto* airplane = dynamic_cast<const CQODefCadAirplane*>(
        FindCadFactory(7)->CreateConst(static_cast<const CQODefCalcBase&>(*airplaneCalc)).release());
    ASSERT_TRUE(airplane);
    EXPECT_EQ(airplane->GetWritableAirplaneCalc(), nullptr);
    delete static_cast<const CQODefRTCI*>(airplane);
}

// The leaf accessors of a drawing made over a read-only calculation: the calculation, its data object and
// its attribute set, each the calculation's own.
template <class Cad>
void ExpectLeafAccessors(unsigned id) {
    SCOPED_TRACE(id);
    const auto data = SampleObject(id);
    ASSERT_TRUE(data);
    auto calc = MakeCalc(*data);
    ASSERT_TRUE(calc);
    const std::unique_ptr<CQODefCadBase> made =
        FindCadFactory(calc->GetClassId())->CreateConst(static_cast<const CQODefCalcBase&>(*calc));
    const auto* cad = dynamic_cast<const Cad*>(made.get());
    ASSERT_TRUE(cad);
    EXPECT_EQ(static_cast<const void*>(&cad->GetLeafCalc()), static_cast<const void*>(calc.get()));
    EXPECT_EQ(static_cast<const void*>(&cad->GetLeafCalcData()), static_cast<const void*>(data.get()));
    EXPECT_EQ(static_cast<const void*>(&cad->GetLeafCalcAttributes()),
              static_cast<const void*>(calc->GetAttributes()));
}

TEST(DrawingFactories, LeafAccessorsReadTheCalculationOfEachKind) {
    ExpectLeafAccessors<CQODefCadAirplane>(1001);
    ExpectLeafAccessors<CQODefCadHelicopter>(2001);
    ExpectLeafAccessors<CQODefCadTruck>(3001);
    ExpectLeafAccessors<CQODefCadTrailer>(3101);
}

TEST(DrawingFactories, NoDrawingForAnUnregisteredClassOrAMismatchedCalculation) {
    ASSERT_TRUE(SampleObject(1001));  // registers the factories
    RegisterDrawingFactories();       // a second call changes nothing
    CTestData data;
    CTestCalc calc(data, 0);
    EXPECT_EQ(CreateCadByCalc(calc), nullptr);
    // A factory handed a calculation of another class makes nothing.
    EXPECT_EQ(FindCadFactory(7)->Create(calc), nullptr);
    EXPECT_EQ(FindCadFactory(7)->CreateConst(calc), nullptr);
}

}  // namespace
