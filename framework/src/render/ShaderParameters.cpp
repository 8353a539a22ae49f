// Framework shader parameter descriptors over the graphics library's base shaders, whose own
// parameters those shaders list.
#include "ambrix/render/ShaderParameters.h"

namespace ambrix {

namespace {

using vxgl::makeShaderParameterDescriptor;
using vxgl::ShaderParameter;
using vxgl::ShaderParameterDescriptor;

constexpr uint32_t kTypeFloat = 0x102;
constexpr uint32_t kTypeColor = 0x402;

// The outline base shader: 13 parameters, "vOLIntensity" to "vOLAParams".
constexpr ShaderParameterDescriptor kOutlineBase = makeShaderParameterDescriptor(nullptr, 13, nullptr);
constexpr ShaderParameter kOutlineParameters[] = {{"cvColor", kTypeColor}};
constexpr ShaderParameterDescriptor kOutline =
    makeShaderParameterDescriptor(&kOutlineBase, 1, kOutlineParameters);

// The effect shader's two bases: 11 parameters ("mV2W" to "vFxTimer"), then 6.
constexpr ShaderParameterDescriptor kEffectRoot = makeShaderParameterDescriptor(nullptr, 11, nullptr);
constexpr ShaderParameterDescriptor kEffectBase = makeShaderParameterDescriptor(&kEffectRoot, 6, nullptr);
constexpr ShaderParameter kEffectParameters[] = {{"HdrRangeInv", kTypeFloat}};
constexpr ShaderParameterDescriptor kEffect =
    makeShaderParameterDescriptor(&kEffectBase, 1, kEffectParameters);

// The terrain shader: 11 parameters, "scale" to "heightmapScale".
constexpr ShaderParameterDescriptor kTerrainBase = makeShaderParameterDescriptor(nullptr, 11, nullptr);
constexpr ShaderParameter kTerrainParameters[] = {
    {"fBeginFadeShadow", kTypeFloat}, {"fEndFadeShadow", kTypeFloat}, {"cvColor", kTypeColor}};
constexpr ShaderParameterDescriptor kTerrain =
    makeShaderParameterDescriptor(&kTerrainBase, 3, kTerrainParameters);

} // namespace

const ShaderParameterDescriptor& outlineShaderParameters() {
    return kOutline;
}
const ShaderParameterDescriptor& effectShaderParameters() {
    return kEffect;
}
const ShaderParameterDescriptor& terrainShaderParameters() {
    return kTerrain;
}

} // namespace ambrix
