// Parameter descriptors of the blend-map terrain shadow-map shader and the physically based grass
// shader. The grass shaders above them list their own parameters.
#include "vxgl/shader/ShaderParameterDescriptor.h"

namespace vxgl {

namespace {

constexpr uint32_t kTypeFloat4 = 0x401;
constexpr uint32_t kTypeColor = 0x402;

constexpr ShaderParameter kShadowMapParameters[] = {{"scale", kTypeFloat4}, {"gMrpRng", kTypeFloat4}};
constexpr ShaderParameterDescriptor kShadowMap =
    makeShaderParameterDescriptor(nullptr, 2, kShadowMapParameters);

// The grass shader's twenty parameters ("g_vWindCurrentDir" to "g_vPigmentMapScale") and the six
// of the physically based grass shader over them.
constexpr ShaderParameterDescriptor kGrass = makeShaderParameterDescriptor(nullptr, 20, nullptr);
constexpr ShaderParameterDescriptor kPhysicallyBasedGrassBase =
    makeShaderParameterDescriptor(&kGrass, 6, nullptr);
constexpr ShaderParameter kPhysicallyBasedGrassParameters[] = {{"cvColor", kTypeColor}};
constexpr ShaderParameterDescriptor kPhysicallyBasedGrass =
    makeShaderParameterDescriptor(&kPhysicallyBasedGrassBase, 1, kPhysicallyBasedGrassParameters);

} // namespace

const ShaderParameterDescriptor& blendMapTerrainShadowMapShaderParameters() {
    return kShadowMap;
}
const ShaderParameterDescriptor& physicallyBasedGrassShaderParameters() {
    return kPhysicallyBasedGrass;
}

} // namespace vxgl
