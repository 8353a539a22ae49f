// The framework's model-data callback: names that start with '@' are hexadecimal identifiers
// written out; any other name takes the engine's name hash.
#pragma once

#include <cstdint>

#include "vxgl/model/ModelData.h"

namespace ambrix {

class AXCreateModelDataCallBack final : public vxgl::ICreateModelDataCallBack {
public:
    uint32_t hashName(const char* name, uint32_t maxLength) override;
};

} // namespace ambrix
