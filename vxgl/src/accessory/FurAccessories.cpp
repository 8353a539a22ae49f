// The fur direction-map and blend-colour accessories.
#include "vxgl/accessory/FurAccessories.h"

#include <new>

#include "vxgl/accessory/AccessorySupport.h"

namespace vxgl {

namespace {

// Builds the two fur accessories from shader records. The direction map needs both Type and
// DrawBase and yields null if either is missing, whereas the blend-colour accessory reads no
// options and needs only memory.
constexpr int32_t kDirectionPassType = 2;

} // namespace

void CFurDirectionMapAccessory::registerCreator() {
    static CFurDirectionMapAccessoryCreator creator;
    (void)creator;
}

CShaderAccessory* CFurDirectionMapAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                                              const CShaderFile*) {
    if (memory == nullptr || !hasAccessoryOption(record, "Type") || !hasAccessoryOption(record, "DrawBase"))
        return nullptr;
    // Type 2 sets the first flag and other values clear it. DrawBase must be above zero to set the
    // second, so 0 and -1 both clear it.
    return new (memory) CFurDirectionMapAccessory(accessoryOption(record, "Type", 0) == kDirectionPassType,
                                                  accessoryOption(record, "DrawBase", 0) > 0);
}

void CFurEnableBlendColorAccessory::registerCreator() {
    static CFurEnableBlendColorAccessoryCreator creator;
    (void)creator;
}

CShaderAccessory* CFurEnableBlendColorAccessoryCreator::construct(void* memory, const S_SHADER_ACCESSORY_RECORD*,
                                                                  const CShaderFile*) {
    return memory != nullptr ? new (memory) CFurEnableBlendColorAccessory() : nullptr;
}

} // namespace vxgl
