// The domain shader's excluded constant names.
#include "vxgl/shader/ShaderConstantExclusions.h"

#include <cstring>

namespace vxgl {

bool isExcludedDomainShaderConstant(const char* name) {
    if (name == nullptr)
        return false;
    for (const char* excluded : kDomainShaderExcludedConstants)
        if (std::strcmp(name, excluded) == 0)
            return true;
    return false;
}

} // namespace vxgl
