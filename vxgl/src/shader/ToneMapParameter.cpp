// The framework's tone-map parameter block.
#include "vxgl/shader/ToneMapParameter.h"

namespace vxgl {

CToneMapParameter& getToneMapParameter() {
    static CToneMapParameter block;
    return block;
}

} // namespace vxgl
