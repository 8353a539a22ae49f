// Translations of the GPU seam's state descriptions (Direct3D 11 values) into Vulkan values: blend,
// depth-stencil, rasterizer, sampler, topology, vertex-attribute and index formats, viewports and
// scissors. Pure functions of their arguments; nothing here touches a device. The Direct3D
// behaviour is what the translation keeps: y runs down the target (a negative-height viewport),
// depth runs 0..1, the scissor applies only while the rasterizer state enables it, a missing state
// object stands for the default description.
#pragma once

#include "platform/gpu/Gpu.h"

#include <vulkan/vulkan.h>

#include <cstdint>

namespace platform::gpu::vulkan {

// A Vulkan structure zeroed but for its type.
template <typename T>
T vkStruct(VkStructureType type) {
    T value{};
    value.sType = type;
    return value;
}

// What the device offers that changes a translation.
struct StateFeatures {
    // VK_EXT_custom_border_color enabled with customBorderColors (and customBorderColorWithoutFormat).
    bool customBorderColor = false;
    // samplerAnisotropy enabled; maxSamplerAnisotropy from the limits.
    bool samplerAnisotropy = false;
    float maxSamplerAnisotropy = 1;
    // VK_EXT_depth_clip_enable enabled with depthClipEnable, and the depthClamp feature.
    bool depthClipEnable = false;
    bool depthClamp = false;
    bool depthBiasClamp = false;
    bool fillModeNonSolid = false;
    bool dualSrcBlend = false;
    // samplerFilterMinmax (minimum and maximum filters) and samplerMirrorClampToEdge (mirror once).
    bool samplerFilterMinmax = false;
    bool samplerMirrorClampToEdge = false;
    // maxSamplerLodBias from the limits (2 is the least a device offers).
    float maxSamplerLodBias = 2;
};

// Direct3D blend factor (D3D11_BLEND, 1..19) to Vulkan; an unknown value answers ONE for a source
// factor and ZERO for a destination one, as the default description has.
VkBlendFactor blendFactor(uint32_t blend, bool destination = false);
// D3D11_BLEND_OP (1..5); unknown answers ADD.
VkBlendOp blendOp(uint32_t op);
// D3D11_COLOR_WRITE_ENABLE bits (red 1, green 2, blue 4, alpha 8) match Vulkan's.
VkColorComponentFlags colorWriteMask(uint8_t mask);
// One target's attachment state, or target 0's for every target when independent blend is off.
VkPipelineColorBlendAttachmentState blendAttachment(const BlendDesc& desc, uint32_t target);

// D3D11_COMPARISON_FUNC (1..8); unknown answers ALWAYS.
VkCompareOp compareOp(uint32_t comparison);
// D3D11_STENCIL_OP (1..8); unknown answers KEEP.
VkStencilOp stencilOp(uint32_t op);
VkStencilOpState stencilFace(const StencilOpDesc& face, uint8_t readMask, uint8_t writeMask, uint32_t reference);

// D3D11_CULL_MODE (1..3); unknown answers BACK, the default.
VkCullModeFlags cullMode(uint32_t mode);
// D3D11_FILL_MODE (2 wireframe, 3 solid).
VkPolygonMode polygonMode(uint32_t mode);
// FrontCounterClockwise. The negative-height viewport puts the picture on the target as Direct3D
// does, and both read winding as it appears there, so clockwise stays clockwise.
VkFrontFace frontFace(uint32_t frontCounterClockwise);

// The topology (patch lists: 32 + control points); an unknown or undefined one answers POINT_LIST
// with valid false.
VkPrimitiveTopology primitiveTopology(uint32_t topology, bool* valid = nullptr);
// Control points of a patch-list topology (1..32), 0 for any other.
uint32_t patchControlPoints(uint32_t topology);
// Strip topologies restart at the all-ones index in indexed draws, as Direct3D always does.
bool restartsPrimitives(uint32_t topology);
// The class a pipeline is made for (its exact topology is dynamic state within the class).
enum class TopologyClass : uint32_t { Point, Line, Triangle, Patch, Invalid };
TopologyClass topologyClass(uint32_t topology);

// A vertex attribute's format; VK_FORMAT_UNDEFINED for one the input assembler cannot read.
VkFormat vertexFormat(uint32_t format);
// Index formats: R16_UINT and R32_UINT; valid false for anything else.
VkIndexType indexType(uint32_t format, bool* valid = nullptr);

// A sampler's create info with what it chains (the custom border colour). Not copyable as a
// whole: info.pNext points into the object itself.
struct SamplerCreateInfo {
    VkSamplerCreateInfo info{};
    VkSamplerCustomBorderColorCreateInfoEXT border{};
    VkSamplerReductionModeCreateInfo reduction{};
    SamplerCreateInfo() = default;
    SamplerCreateInfo(const SamplerCreateInfo&) = delete;
    SamplerCreateInfo& operator=(const SamplerCreateInfo&) = delete;
};
// The filter bits (D3D11_FILTER: mip bit 0x1, mag 0x4, min 0x10, anisotropic 0x40, reduction in
// bits 7-8: comparison 0x80, minimum 0x100, maximum 0x180), address modes (wrap, mirror, clamp, border, mirror once), LOD bias and range,
// and the border colour: one of Vulkan's three standard colours when it is one, otherwise the
// custom colour where the extension is on, else the nearest standard colour.
void samplerCreateInfo(const SamplerDesc& desc, const StateFeatures& features, SamplerCreateInfo& out);
// D3D11_TEXTURE_ADDRESS_MODE (1..5); mirror once needs samplerMirrorClampToEdge, else it clamps.
VkSamplerAddressMode addressMode(uint32_t mode, bool mirrorClampToEdge = true);

// Direct3D's viewport on a y-down target: a negative height from the bottom edge (Vulkan 1.1
// core), depths clamped to 0..1.
VkViewport viewport(const Viewport& viewport);
// A viewport that covers no pixel (zero or negative width or height): Direct3D draws nothing.
bool viewportEmpty(const Viewport& viewport);
// The scissor of one viewport: the rect when the rasterizer state enables the scissor (rects
// beyond those set are empty, and an inverted rect is empty), the whole target otherwise.
VkRect2D scissor(const Rect* rect, bool scissorEnable, VkExtent2D target);

// The rasterization, depth-stencil and blend state a pipeline is made with, the dynamic state aside.
// Defaults stand in for a missing state object.
VkPipelineRasterizationStateCreateInfo rasterizationState(const RasterizerDesc& desc, const StateFeatures& features,
                                                         VkPipelineRasterizationDepthClipStateCreateInfoEXT* clip);

// The depth bias of a rasterizer state, for vkCmdSetDepthBias: Direct3D's integer bias in units
// of the format's minimum resolvable difference is what Vulkan's constant factor is.
struct DepthBias {
    bool enable = false;
    float constant = 0, clamp = 0, slope = 0;
};
DepthBias depthBias(const RasterizerDesc& desc, const StateFeatures& features);

// The seam's descriptions for a missing state object (the Direct3D defaults).
const RasterizerDesc& defaultRasterizer();
const BlendDesc& defaultBlend();
const DepthStencilDesc& defaultDepthStencil();
const SamplerDesc& defaultSampler();

} // namespace platform::gpu::vulkan
