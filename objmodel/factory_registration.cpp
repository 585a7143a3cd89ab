#include "objmodel/class_factories.h"

#include "objmodel/attribute_factories.h"
#include "objmodel/data_airplane.h"
#include "objmodel/data_combination.h"
#include "objmodel/data_helicopter.h"
#include "objmodel/data_truck_trailer.h"

// The one start-up call that fills the data and attribute registries. Each family adds its
// registrations here as its classes exist; calling it again adds nothing (a key keeps its first factory).
void RegisterObjectModelFactories() {
    static CQODefDataAirplaneFactory airplane;
    static CQODefDataCombinationFactory combination;
    static CQODefDataHelicopterFactory helicopter;
    static CQODefDataTrailerFactory trailer;
    static CQODefDataTruckFactory truck;
    RegisterDataFactory(kClassDataAirplane, airplane);
    RegisterDataFactory(kClassDataCombination, combination);
    RegisterDataFactory(kClassDataHelicopter, helicopter);
    RegisterDataFactory(kClassDataTrailer, trailer);
    RegisterDataFactory(kClassDataTruck, truck);
    RegisterAttribFactories();
}
