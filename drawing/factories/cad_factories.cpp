#include "drawing/factories/cad_factories.h"

#include "drawing/kinds/cad_airplane.h"
#include "drawing/kinds/cad_combination.h"
#include "drawing/kinds/cad_helicopter.h"
#include "drawing/kinds/cad_trailer.h"
#include "drawing/kinds/cad_truck.h"

namespace {

TCQODefCadFactoryInstance<CQODefCadAirplane, CQODefCalcAirplane> CQODefCadAirplaneFactory;
TCQODefCadFactoryInstance<CQODefCadCombination, CQODefCalcCombination> CQODefCadCombinationFactory;
TCQODefCadFactoryInstance<CQODefCadHelicopter, CQODefCalcHelicopter> CQODefCadHelicopterFactory;
TCQODefCadFactoryInstance<CQODefCadTrailer, CQODefCalcTrailer> CQODefCadTrailerFactory;
TCQODefCadFactoryInstance<CQODefCadTruck, CQODefCalcTruck> CQODefCadTruckFactory;

}  // namespace

void RegisterCadFactory(int id, IQODefCadFactoryInstance& f) {
    TQODefFactoryRegistry<IQODefCadFactoryInstance>::Instance().Add(id, f);
}
IQODefCadFactoryInstance* FindCadFactory(int id) {
    return TQODefFactoryRegistry<IQODefCadFactoryInstance>::Instance().Find(id);
}

void RegisterDrawingFactories() {
    // The registry keeps the first factory of a key, so a second call changes nothing.
    RegisterCadFactory(kClassCalcAirplane, CQODefCadAirplaneFactory);
    RegisterCadFactory(kClassCalcCombination, CQODefCadCombinationFactory);
    RegisterCadFactory(kClassCalcHelicopter, CQODefCadHelicopterFactory);
    RegisterCadFactory(kClassCalcTrailer, CQODefCadTrailerFactory);
    RegisterCadFactory(kClassCalcTruck, CQODefCadTruckFactory);
}

std::unique_ptr<CQODefCadBase> CreateCadByCalc(CQODefCalcBase& calc) {
    IQODefCadFactoryInstance* factory = FindCadFactory(calc.GetClassId());
    return factory ? factory->Create(calc) : nullptr;
}
