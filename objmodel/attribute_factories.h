#pragma once
// The attribute factories: one per attribute-set class, registered under its class id by
// RegisterAttribFactories (called from RegisterObjectModelFactories at start-up).

#include <memory>

#include "archive/archive.h"
#include "objmodel/attribute_airplane.h"
#include "objmodel/attribute_sets.h"
#include "objmodel/class_factories.h"

template <class TAttr>
class TCQODefAttribFactoryInstance : public IQODefNewAttribFactoryInstance {
public:
    std::shared_ptr<CQODefAttrBase> Create() override { return std::make_shared<TAttr>(); }
    // A set read from the archive; null (nothing kept) when the read fails.
    std::shared_ptr<CQODefAttrBase> CreateFromArchive(CQODefArchive& archive) override {
        auto set = std::make_shared<TAttr>();
        if (!set->Read(archive)) return nullptr;
        return set;
    }
};

class CQODefAttrAirplaneFactory : public TCQODefAttribFactoryInstance<CQODefAttrAirplane> {};
class CQODefAttrCombinationFactory : public TCQODefAttribFactoryInstance<CQODefAttrCombination> {};
class CQODefAttrHelicopterFactory : public TCQODefAttribFactoryInstance<CQODefAttrHelicopter> {};
class CQODefAttrTruckAndTrailerFactory : public TCQODefAttribFactoryInstance<CQODefAttrTruckAndTrailer> {};

// Registers the four attribute factories (airplane 9, combination 14, helicopter 59, truck and trailer 17).
void RegisterAttribFactories();
