// Name-to-identifier mapping of model data.
#include "ambrix/model/AXCreateModelDataCallBack.h"

#include <cstdlib>

namespace ambrix {

uint32_t AXCreateModelDataCallBack::nameToId(const char* name, uint32_t count) {
    if (name != nullptr && name[0] == '@')
        return uint32_t(std::strtoul(name + 1, nullptr, 16));
    return vxgl::hashModelName(name, count);
}

} // namespace ambrix
