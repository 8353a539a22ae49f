// The shader accessories' reader that only tests call: the names of the registration steps in the
// order the start-up takes them.
#include "ShaderAccessoryRecords.h"

#include <vector>

#include "vxgl/shader/ShaderAccessoryRegistry.h"

namespace vxgl {

const char* const* getShaderAccessoryStartupOrder(uint32_t* count) {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> named;
        for (uint32_t i = 0; i < accessoryrecords::g_stepCount; ++i)
            if (accessoryrecords::g_steps[i].name != nullptr)
                named.push_back(accessoryrecords::g_steps[i].name);
        return named;
    }();
    if (count != nullptr)
        *count = uint32_t(names.size());
    return names.data();
}

} // namespace vxgl
