// Name-to-identifier mapping of model data.
#include "ambrix/model/AXCreateModelDataCallBack.h"

namespace ambrix {

uint32_t AXCreateModelDataCallBack::hashName(const char* name, uint32_t maxLength) {
    return vxgl::hashNameOrNumber(name, maxLength);
}

} // namespace ambrix
