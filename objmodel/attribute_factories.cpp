#include "objmodel/attribute_factories.h"

void RegisterAttribFactories() {
    static CQODefAttrAirplaneFactory airplane;
    static CQODefAttrCombinationFactory combination;
    static CQODefAttrHelicopterFactory helicopter;
    static CQODefAttrTruckAndTrailerFactory truck;
    RegisterAttribFactory(kClassAttrAirplane, airplane);
    RegisterAttribFactory(kClassAttrCombination, combination);
    RegisterAttribFactory(kClassAttrHelicopter, helicopter);
    RegisterAttribFactory(kClassAttrTruckAndTrailer, truck);
}
