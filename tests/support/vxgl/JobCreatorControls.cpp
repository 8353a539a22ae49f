// The reliable job queue's lookup that only tests call: the creator of a job kind (null for a kind
// without one), the same creators the layout system's registry holds.
#include "screenlayout/ReliableJobQueue.h"

namespace vxgl::scl::prvt {

JobCreator getJobCreator(int32_t kind) {
    switch (kind) {
    case kJobDrawText:
        return createDrawTextJob;
    case kJobResetFontSystem:
        return createResetFontSystemJob;
    case kJobDeleteGraphicsResource:
        return createDeleteGrpResJob;
    default:
        return nullptr;
    }
}

} // namespace vxgl::scl::prvt
