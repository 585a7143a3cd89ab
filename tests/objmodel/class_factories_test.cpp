#include "objmodel/class_factories.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "objmodel/attribute_sets.h"
#include "objmodel/data_airplane.h"
#include "objmodel/data_combination.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/data_truck_trailer.h"

namespace {

// The registries are filled by the one start-up call, through the static libraries as the program links
// them: nothing may depend on a static initialiser that the linker could drop.
TEST(ClassFactories, StartUpRegistersEveryDataAndAttributeClass) {
    RegisterObjectModelFactories();
    RegisterObjectModelFactories();  // a second call adds nothing and breaks nothing

    struct DataCase {
        int id;
        std::unique_ptr<CQODefDataVehicle> object;
        const char* name;
    };
    DataCase data[] = {
        {kClassDataAirplane, std::make_unique<CQODefDataAirplane>(), "CQODefDataAirplane"},
        {kClassDataTruck, std::make_unique<CQODefDataTruck>(), "CQODefDataTruck"},
        {kClassDataTrailer, std::make_unique<CQODefDataTrailer>(), "CQODefDataTrailer"},
        {kClassDataHelicopter, std::make_unique<CQODefDataHelicopter>(), "CQODefDataHelicopter"},
    };
    for (DataCase& c : data) {
        ASSERT_NE(FindDataFactory(c.id), nullptr) << c.name;
        EXPECT_EQ(c.object->GetClassId(), c.id);
        EXPECT_STREQ(c.object->GetClassName(), c.name);
        CQODefArchive record;
        ASSERT_TRUE(WriteVehicleRecord(record, *c.object)) << c.name;
        std::unique_ptr<CQODefDataVehicle> made = CreateDataFromArchive(record);
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(made->GetClassId(), c.id);
        EXPECT_STREQ(made->GetClassName(), c.name);
    }
    EXPECT_NE(FindDataFactory(kClassDataCombination), nullptr);
    EXPECT_EQ(FindDataFactory(kClassCadAirplane), nullptr);  // not a data class

    const int attributes[] = {kClassAttrAirplane, kClassAttrCombination, kClassAttrHelicopter,
                              kClassAttrTruckAndTrailer};
    for (int id : attributes) {
        IQODefNewAttribFactoryInstance* factory = FindAttribFactory(id);
        ASSERT_NE(factory, nullptr) << id;
        std::shared_ptr<CQODefAttrBase> set = factory->Create();
        ASSERT_TRUE(set);
        EXPECT_EQ(set->GetClassId(), id);
        CQODefArchive stored;
        ASSERT_TRUE(set->Write(stored));
        std::shared_ptr<CQODefAttrBase> read = factory->CreateFromArchive(stored);
        ASSERT_TRUE(read) << id;
        EXPECT_EQ(read->GetClassId(), id);
    }
}

}  // namespace
