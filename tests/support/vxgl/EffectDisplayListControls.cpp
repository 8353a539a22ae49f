// The effect display lists' control that only tests call: a drawable class's drawer put in place.
#include "EffectDisplayListRecords.h"

namespace vxgl {

using namespace displaylistrecords;

void setEffectDrawableDrawer(int32_t primitiveClass, EffectDrawableDrawer drawer) {
    if (primitiveClass >= 0 && primitiveClass < kEffectDrawableClasses)
        g_drawers[primitiveClass].store(drawer);
}

} // namespace vxgl
