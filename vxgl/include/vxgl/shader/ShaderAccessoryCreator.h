// The accessory creators shader files name, as far as measuring a shader's resources needs them:
// per creator name the parameter rows it declares and the bytes of its accessory. Until the
// accessories themselves exist, a creator is these two numbers, registered by name.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

struct S_ACCESSORY_CREATOR {
    uint32_t parameterCount;
    uint32_t storageBytes;
};

void registerShaderAccessoryCreator(const std::string& name, const S_ACCESSORY_CREATOR& creator);
void clearShaderAccessoryCreators();
// False when no creator of that name is registered.
bool findShaderAccessoryCreator(const char* name, S_ACCESSORY_CREATOR* creator);

} // namespace vxgl
