// The model reader's callback defaults and the engine's name hash.
#include "vxgl/model/ModelData.h"

#include <cstring>

namespace vxgl {

uint32_t hashModelName(const char* name, uint32_t count) {
    if (name == nullptr || name[0] == '\0')
        return 0;
    uint32_t hash = uint32_t(int32_t(static_cast<signed char>(name[0])));
    uint32_t power = 31;
    for (uint32_t i = 0; i < count && name[i] != '\0'; ++i) {
        hash += uint32_t(int32_t(static_cast<signed char>(name[i]))) * power;
        power *= 31;
    }
    return hash;
}

uint32_t ICreateModelDataCallBack::nameToId(const char* name, uint32_t count) { return hashModelName(name, count); }

int32_t ICreateModelDataCallBack::compareNames(const char* a, const char* b) { return std::strcmp(a, b); }

} // namespace vxgl
