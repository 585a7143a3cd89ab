#include "calc/calc_factories.h"

#include "calc/calc_airplane.h"

namespace {

class CQODefCalcAirplaneFactory
    : public TCQODefCalcFactoryInstance<CQODefCalcAirplane, CQODefDataAirplane, CQODefAttrAirplane> {};

}  // namespace

void RegisterCalculationFactories() {
    static CQODefCalcAirplaneFactory airplane;
    RegisterCalcFactory(kClassDataAirplane, airplane);
}

std::unique_ptr<CQODefCalcBase> CreateCalcFromData(const CQODefDataBase& data) {
    IQODefCalcFactoryInstance* factory = FindCalcFactory(data.GetClassId());
    return factory ? factory->Create(data, 0) : nullptr;
}

std::unique_ptr<CQODefCalcBase> CreateCalcFromDataConstAttr(const CQODefDataBase& data, const CQODefAttrBase& attr) {
    IQODefCalcFactoryInstance* factory = FindCalcFactory(data.GetClassId());
    return factory ? factory->CreateWithConstAttr(data, attr) : nullptr;
}

std::unique_ptr<CQODefCalcBase> CreateCalcFromDataAttr(const CQODefDataBase& data, CQODefAttrBase& attr) {
    IQODefCalcFactoryInstance* factory = FindCalcFactory(data.GetClassId());
    return factory ? factory->CreateWithAttr(data, attr) : nullptr;
}
