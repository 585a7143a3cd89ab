#include "objmodel/class_factories.h"

#include "objmodel/attribute_factories.h"

// The one start-up call that fills the data and attribute registries. Each family adds its
// registrations here as its classes exist; calling it again adds nothing (a key keeps its first factory).
void RegisterObjectModelFactories() {
    RegisterAttribFactories();
}
