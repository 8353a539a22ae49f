// The shader registry's start-up: the shader system's own accessory creators and the
// process-wide light-propagation parameter object.
#include "vxgl/shader/ShaderAccessoryCreator.h"

#include "vxgl/shader/LPVParameter.h"
#include "vxgl/shader/LightPropagationAccessory.h"
#include "vxgl/shader/ToneMapAccessory.h"

namespace vxgl {

void registerShaderAccessories() {
    registerToneMapAccessoryCreator();
    registerLPVAccessoryCreator();
    if (getLPVParameter() == nullptr)
        setLPVParameter(CLPVParameter::create(nullptr));
}

} // namespace vxgl
