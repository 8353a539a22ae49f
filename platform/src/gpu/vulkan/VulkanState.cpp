// Direct3D 11 state values to Vulkan values (see VulkanState.h).
#include "VulkanState.h"

#include <algorithm>
#include <cmath>

namespace platform::gpu::vulkan {

namespace {

// D3D11_FILTER fields.
constexpr uint32_t kFilterMipLinear = 0x1;
// Each filter has its own bit, and the reduction sits in the two bits from bit 7. For example 0x94
// is 0x80 + 0x10 + 0x4: linear minification and magnification, nearest mip, and reduction 1, a
// comparison.
constexpr uint32_t kFilterMagLinear = 0x4;
constexpr uint32_t kFilterMinLinear = 0x10;
constexpr uint32_t kFilterAnisotropicBit = 0x40;
constexpr uint32_t kFilterReductionShift = 7;
// The two-bit reduction field can hold just these four values, so a masked value needs no range
// check.
enum : uint32_t { kReductionStandard = 0, kReductionComparison = 1, kReductionMinimum = 2, kReductionMaximum = 3 };

// The highest anisotropy Direct3D accepts.
constexpr uint32_t kMaxAnisotropy = 16;
// LOD values at or beyond this are no clamp at all.
constexpr float kLodNoClamp = VK_LOD_CLAMP_NONE;

// Only NaN is replaced; infinities pass through. It has to run before std::clamp or std::max,
// because comparisons with NaN are false and those would hand the NaN on to Vulkan.
float finiteOr(float value, float fallback) { return std::isnan(value) ? fallback : value; }

} // namespace

// `destination` matters only for numbers outside the list, such as 0 in a zeroed description.
// Source ONE with destination ZERO then makes the source replace the target, the same as no
// blending.
VkBlendFactor blendFactor(uint32_t blend, bool destination) {
    switch (blend) {
    case 1: return VK_BLEND_FACTOR_ZERO;
    case 2: return VK_BLEND_FACTOR_ONE;
    case 3: return VK_BLEND_FACTOR_SRC_COLOR;
    case 4: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case 5: return VK_BLEND_FACTOR_SRC_ALPHA;
    case 6: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case 7: return VK_BLEND_FACTOR_DST_ALPHA;
    case 8: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case 9: return VK_BLEND_FACTOR_DST_COLOR;
    case 10: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case 11: return VK_BLEND_FACTOR_SRC_ALPHA_SATURATE;
    // The blend factor's alpha is the alpha factor of CONSTANT_COLOR in Vulkan as in Direct3D.
    case 14: return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case 15: return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case 16: return VK_BLEND_FACTOR_SRC1_COLOR;
    case 17: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR;
    case 18: return VK_BLEND_FACTOR_SRC1_ALPHA;
    case 19: return VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA;
    default: return destination ? VK_BLEND_FACTOR_ZERO : VK_BLEND_FACTOR_ONE;
    }
}

// ADD is Direct3D's number 1 and also the answer for an unknown number.
VkBlendOp blendOp(uint32_t op) {
    switch (op) {
    case 2: return VK_BLEND_OP_SUBTRACT;
    case 3: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case 4: return VK_BLEND_OP_MIN;
    case 5: return VK_BLEND_OP_MAX;
    default: return VK_BLEND_OP_ADD;
    }
}

// The assertion proves that Vulkan's bits sit where Direct3D's do (red 1, green 2, blue 4, alpha
// 8), so the mask is taken over without a lookup: 7 writes colour and keeps alpha. Higher bits are
// dropped, as Vulkan defines no meaning for them here.
VkColorComponentFlags colorWriteMask(uint8_t mask) {
    static_assert(VK_COLOR_COMPONENT_R_BIT == 1 && VK_COLOR_COMPONENT_G_BIT == 2 && VK_COLOR_COMPONENT_B_BIT == 4 &&
                  VK_COLOR_COMPONENT_A_BIT == 8);
    return VkColorComponentFlags(mask & 0xF);
}

// Without IndependentBlendEnable, slot 0 rules every target, so target 3 reads RenderTarget[0]
// whatever its own slot holds. A target past the array also falls back to slot 0, which keeps the
// index in bounds.
VkPipelineColorBlendAttachmentState blendAttachment(const BlendDesc& desc, uint32_t target) {
    const RenderTargetBlendDesc& rt =
        desc.RenderTarget[desc.IndependentBlendEnable && target < kRenderTargetSlots ? target : 0];
    VkPipelineColorBlendAttachmentState out{};
    out.blendEnable = rt.BlendEnable ? VK_TRUE : VK_FALSE;
    out.srcColorBlendFactor = blendFactor(rt.SrcBlend, false);
    out.dstColorBlendFactor = blendFactor(rt.DestBlend, true);
    out.colorBlendOp = blendOp(rt.BlendOp);
    out.srcAlphaBlendFactor = blendFactor(rt.SrcBlendAlpha, false);
    out.dstAlphaBlendFactor = blendFactor(rt.DestBlendAlpha, true);
    out.alphaBlendOp = blendOp(rt.BlendOpAlpha);
    out.colorWriteMask = colorWriteMask(rt.RenderTargetWriteMask);
    return out;
}

// 4 (LESS_EQUAL) becomes 3, VK_COMPARE_OP_LESS_OR_EQUAL. Values outside the range, 0 included, let
// the test pass rather than reject everything.
VkCompareOp compareOp(uint32_t comparison) {
    // Direct3D numbers NEVER..ALWAYS 1..8 in Vulkan's order.
    if (comparison >= 1 && comparison <= 8)
        return VkCompareOp(comparison - 1);
    return VK_COMPARE_OP_ALWAYS;
}

// 3 (REPLACE) becomes 2, VK_STENCIL_OP_REPLACE. An unknown number becomes KEEP, which leaves the
// stencil contents alone.
VkStencilOp stencilOp(uint32_t op) {
    // KEEP, ZERO, REPLACE, INCR_SAT, DECR_SAT, INVERT, INCR, DECR: Vulkan's order from 1.
    if (op >= 1 && op <= 8)
        return VkStencilOp(op - 1);
    return VK_STENCIL_OP_KEEP;
}

// Direct3D has one pair of masks and one reference for both faces, Vulkan a set per face, so they
// are passed in beside the face's operations.
VkStencilOpState stencilFace(const StencilOpDesc& face, uint8_t readMask, uint8_t writeMask, uint32_t reference) {
    VkStencilOpState out{};
    out.failOp = stencilOp(face.StencilFailOp);
    out.passOp = stencilOp(face.StencilPassOp);
    out.depthFailOp = stencilOp(face.StencilDepthFailOp);
    out.compareOp = compareOp(face.StencilFunc);
    out.compareMask = readMask;
    out.writeMask = writeMask;
    // Stencil values have 8 bits while the reference arrives as 32, so 0x1FF becomes 0xFF.
    out.reference = reference & 0xFF;
    return out;
}

// Back-face culling covers both its own number and unknown ones.
VkCullModeFlags cullMode(uint32_t mode) {
    switch (mode) {
    case kCullNone: return VK_CULL_MODE_NONE;
    case kCullFront: return VK_CULL_MODE_FRONT_BIT;
    default: return VK_CULL_MODE_BACK_BIT;
    }
}

// VK_POLYGON_MODE_LINE needs the fillModeNonSolid feature, which is not checked here;
// rasterizationState tests it before calling.
VkPolygonMode polygonMode(uint32_t mode) { return mode == kFillWireframe ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL; }

// The winding carries over without being inverted because viewport() flips y. If that flip were
// removed, front and back faces would swap and this mapping would have to be reversed.
VkFrontFace frontFace(uint32_t frontCounterClockwise) {
    return frontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
}

// An invalid topology returns POINT_LIST, the same value as topology 1, so only `valid` tells them
// apart. `valid` may be null when the caller does not need the answer.
VkPrimitiveTopology primitiveTopology(uint32_t topology, bool* valid) {
    bool ok = true;
    VkPrimitiveTopology out = VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    switch (topology) {
    case 1: out = VK_PRIMITIVE_TOPOLOGY_POINT_LIST; break;
    case 2: out = VK_PRIMITIVE_TOPOLOGY_LINE_LIST; break;
    case 3: out = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP; break;
    case 4: out = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST; break;
    case 5: out = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP; break;
    case 10: out = VK_PRIMITIVE_TOPOLOGY_LINE_LIST_WITH_ADJACENCY; break;
    case 11: out = VK_PRIMITIVE_TOPOLOGY_LINE_STRIP_WITH_ADJACENCY; break;
    case 12: out = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST_WITH_ADJACENCY; break;
    case 13: out = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP_WITH_ADJACENCY; break;
    default:
        // A patch topology carries its control point count in its number, which PATCH_LIST cannot
        // express. The caller takes the count from patchControlPoints for the tessellation state.
        ok = patchControlPoints(topology) != 0;
        if (ok)
            out = VK_PRIMITIVE_TOPOLOGY_PATCH_LIST;
        break;
    }
    if (valid)
        *valid = ok;
    return out;
}

// The base plus 1 to the base plus 32 mean 1 to 32 control points, so the base plus 3 gives 3. The
// base itself and other topologies give 0, which primitiveTopology reads as "not a patch list".
uint32_t patchControlPoints(uint32_t topology) {
    return topology > kTopologyPatchListBase && topology <= kTopologyPatchListBase + 32 ? topology - kTopologyPatchListBase
                                                                                         : 0;
}

// The strips, with and without adjacency. Direct3D cuts a strip at the highest index value,
// whereas restart on list topologies needs an extra feature in Vulkan.
bool restartsPrimitives(uint32_t topology) { return topology == 3 || topology == 5 || topology == 11 || topology == 13; }

// Groups topologies as Vulkan does for dynamic topology, where a pipeline accepts a change only
// within its class unless the device lifts that limit.
TopologyClass topologyClass(uint32_t topology) {
    bool valid = false;
    const VkPrimitiveTopology vk = primitiveTopology(topology, &valid);
    if (!valid)
        return TopologyClass::Invalid;
    switch (vk) {
    case VK_PRIMITIVE_TOPOLOGY_POINT_LIST: return TopologyClass::Point;
    case VK_PRIMITIVE_TOPOLOGY_LINE_LIST:
    case VK_PRIMITIVE_TOPOLOGY_LINE_STRIP:
    case VK_PRIMITIVE_TOPOLOGY_LINE_LIST_WITH_ADJACENCY:
    case VK_PRIMITIVE_TOPOLOGY_LINE_STRIP_WITH_ADJACENCY: return TopologyClass::Line;
    case VK_PRIMITIVE_TOPOLOGY_PATCH_LIST: return TopologyClass::Patch;
    // Only the four triangle topologies get here: invalid numbers have already returned and
    // primitiveTopology does not produce fans.
    default: return TopologyClass::Triangle;
    }
}

// Narrower than vulkanFormat in that typeless, depth, sRGB and block-compressed formats give
// UNDEFINED, and wider in that it knows formats the resource table does not store, such as the
// three-component integers 7 and 8 and the signed 58, 59, 63 and 64. A format added to one list is
// not thereby in the other.
VkFormat vertexFormat(uint32_t format) {
    switch (format) {
    case 2: return VK_FORMAT_R32G32B32A32_SFLOAT;
    case 3: return VK_FORMAT_R32G32B32A32_UINT;
    case 4: return VK_FORMAT_R32G32B32A32_SINT;
    case 6: return VK_FORMAT_R32G32B32_SFLOAT;
    case 7: return VK_FORMAT_R32G32B32_UINT;
    case 8: return VK_FORMAT_R32G32B32_SINT;
    case 10: return VK_FORMAT_R16G16B16A16_SFLOAT;
    case 11: return VK_FORMAT_R16G16B16A16_UNORM;
    case 12: return VK_FORMAT_R16G16B16A16_UINT;
    case 13: return VK_FORMAT_R16G16B16A16_SNORM;
    case 14: return VK_FORMAT_R16G16B16A16_SINT;
    case 16: return VK_FORMAT_R32G32_SFLOAT;
    case 17: return VK_FORMAT_R32G32_UINT;
    case 18: return VK_FORMAT_R32G32_SINT;
    case 24: return VK_FORMAT_A2B10G10R10_UNORM_PACK32;
    case 25: return VK_FORMAT_A2B10G10R10_UINT_PACK32;
    case 26: return VK_FORMAT_B10G11R11_UFLOAT_PACK32;
    case 28: return VK_FORMAT_R8G8B8A8_UNORM;
    case 30: return VK_FORMAT_R8G8B8A8_UINT;
    case 31: return VK_FORMAT_R8G8B8A8_SNORM;
    case 32: return VK_FORMAT_R8G8B8A8_SINT;
    case 34: return VK_FORMAT_R16G16_SFLOAT;
    case 35: return VK_FORMAT_R16G16_UNORM;
    case 36: return VK_FORMAT_R16G16_UINT;
    case 37: return VK_FORMAT_R16G16_SNORM;
    case 38: return VK_FORMAT_R16G16_SINT;
    case 41: return VK_FORMAT_R32_SFLOAT;
    case 42: return VK_FORMAT_R32_UINT;
    case 43: return VK_FORMAT_R32_SINT;
    case 49: return VK_FORMAT_R8G8_UNORM;
    case 50: return VK_FORMAT_R8G8_UINT;
    case 51: return VK_FORMAT_R8G8_SNORM;
    case 52: return VK_FORMAT_R8G8_SINT;
    case 54: return VK_FORMAT_R16_SFLOAT;
    case 56: return VK_FORMAT_R16_UNORM;
    case 57: return VK_FORMAT_R16_UINT;
    case 58: return VK_FORMAT_R16_SNORM;
    case 59: return VK_FORMAT_R16_SINT;
    case 61: return VK_FORMAT_R8_UNORM;
    case 62: return VK_FORMAT_R8_UINT;
    case 63: return VK_FORMAT_R8_SNORM;
    case 64: return VK_FORMAT_R8_SINT;
    case 87: return VK_FORMAT_B8G8R8A8_UNORM;
    default: return VK_FORMAT_UNDEFINED;
    }
}

// An unsupported format still returns UINT32, so the caller must look at `valid` before trusting
// the type.
VkIndexType indexType(uint32_t format, bool* valid) {
    if (valid)
        *valid = format == kFormatR16Uint || format == kFormatR32Uint;
    return format == kFormatR16Uint ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32;
}

VkSamplerAddressMode addressMode(uint32_t mode, bool mirrorClampToEdge) {
    switch (mode) {
    case kAddressWrap: return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    case kAddressMirror: return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
    case kAddressBorder: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
    // Mirror once needs a device feature. Without it the coordinate is clamped instead, so -0.25
    // reads the edge texel rather than the mirrored one at 0.25.
    case 5: return mirrorClampToEdge ? VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE : VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    default: return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    }
}

// The pNext chain built here points into `out` itself. `out` must therefore stay where it is until
// the sampler has been created: a copy's chain would still point at the first object.
void samplerCreateInfo(const SamplerDesc& desc, const StateFeatures& features, SamplerCreateInfo& out) {
    out.info = vkStruct<VkSamplerCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO);
    out.border = vkStruct<VkSamplerCustomBorderColorCreateInfoEXT>(VK_STRUCTURE_TYPE_SAMPLER_CUSTOM_BORDER_COLOR_CREATE_INFO_EXT);
    out.reduction = vkStruct<VkSamplerReductionModeCreateInfo>(VK_STRUCTURE_TYPE_SAMPLER_REDUCTION_MODE_CREATE_INFO);
    VkSamplerCreateInfo& info = out.info;
    // `chain` is the slot the next extension struct is linked into. With both in use the result is
    // info, then reduction, then border; a struct that is not needed stays unlinked, so its
    // extension need not be enabled.
    const void** chain = &info.pNext;

    const uint32_t filter = desc.Filter;
    const bool anisotropic = (filter & kFilterAnisotropicBit) != 0;
    // The anisotropic bit makes all three filters linear by itself. A device without anisotropy
    // thus still gets trilinear filtering.
    info.magFilter = anisotropic || (filter & kFilterMagLinear) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.minFilter = anisotropic || (filter & kFilterMinLinear) ? VK_FILTER_LINEAR : VK_FILTER_NEAREST;
    info.mipmapMode = anisotropic || (filter & kFilterMipLinear) ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                                                                  : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    if (anisotropic && features.samplerAnisotropy) {
        info.anisotropyEnable = VK_TRUE;
        const float wanted = float(std::clamp<uint32_t>(desc.MaxAnisotropy, 1, kMaxAnisotropy));
        // The inner max keeps the upper bound from falling below 1, since std::clamp is undefined
        // when its bounds cross. A request of 64 becomes 16 above, then 8 on a device whose limit
        // is 8.
        info.maxAnisotropy = std::clamp(wanted, 1.0f, std::max(features.maxSamplerAnisotropy, 1.0f));
    } else {
        info.maxAnisotropy = 1;
    }
    const uint32_t reduction = (filter >> kFilterReductionShift) & 3;
    // Comparison and minimum/maximum exclude each other, as they are values of one field. Without
    // samplerFilterMinmax a minimum or maximum filter falls back to the ordinary weighted average.
    if (reduction == kReductionComparison) {
        info.compareEnable = VK_TRUE;
        info.compareOp = compareOp(desc.ComparisonFunc);
    } else if ((reduction == kReductionMinimum || reduction == kReductionMaximum) && features.samplerFilterMinmax) {
        out.reduction.reductionMode =
            reduction == kReductionMinimum ? VK_SAMPLER_REDUCTION_MODE_MIN : VK_SAMPLER_REDUCTION_MODE_MAX;
        *chain = &out.reduction;
        chain = &out.reduction.pNext;
    }

    info.addressModeU = addressMode(desc.AddressU, features.samplerMirrorClampToEdge);
    info.addressModeV = addressMode(desc.AddressV, features.samplerMirrorClampToEdge);
    info.addressModeW = addressMode(desc.AddressW, features.samplerMirrorClampToEdge);

    const float bias = finiteOr(desc.MipLODBias, 0);
    const float biasLimit = std::max(features.maxSamplerLodBias, 0.0f);
    // Vulkan rejects a bias beyond the device's limit. The limit is raised to at least 0 above so
    // that the two bounds stay in order.
    info.mipLodBias = std::clamp(bias, -biasLimit, biasLimit);
    float minLod = std::max(finiteOr(desc.MinLOD, 0), 0.0f);
    float maxLod = finiteOr(desc.MaxLOD, kLodNoClamp);
    minLod = std::min(minLod, kLodNoClamp);
    // Vulkan requires maxLod to be no less than minLod, so a range of 3 to 1 becomes 3 to 3.
    // minLod is capped first because it is the lower bound of this clamp.
    maxLod = std::clamp(maxLod, minLod, kLodNoClamp);
    info.minLod = minLod;
    info.maxLod = maxLod;

    // The border colour only matters where an address mode reads it; elsewhere the standard
    // colour keeps the sampler off the device's small budget of custom-colour samplers.
    const bool border = desc.AddressU == kAddressBorder || desc.AddressV == kAddressBorder ||
                        desc.AddressW == kAddressBorder;
    const float* c = desc.BorderColor;
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    if (border) {
        // Only exact matches take a standard colour. Black with alpha 0.5, for instance, goes on
        // to the custom colour or, without that feature, to the nearest one.
        const bool black = c[0] == 0 && c[1] == 0 && c[2] == 0;
        const bool white = c[0] == 1 && c[1] == 1 && c[2] == 1;
        if (black && c[3] == 0) {
            info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
        } else if (black && c[3] == 1) {
            info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
        } else if (white && c[3] == 1) {
            info.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
        } else if (features.customBorderColor) {
            info.borderColor = VK_BORDER_COLOR_FLOAT_CUSTOM_EXT;
            for (int i = 0; i < 4; ++i)
                out.border.customBorderColor.float32[i] = c[i];
            // The sampler does not know the format of the views it will be used with. Vulkan
            // allows UNDEFINED here only with the customBorderColorWithoutFormat feature.
            out.border.format = VK_FORMAT_UNDEFINED;
            *chain = &out.border;
            chain = &out.border.pNext;
        } else {
            // The nearest of the standard colours: by alpha, then by brightness.
            const float brightness = (c[0] + c[1] + c[2]) / 3;
            // Opaque red (1, 0, 0, 1) has a brightness of about 0.33 and becomes opaque black;
            // (0.9, 0.9, 0.9, 1) becomes opaque white. An alpha below 0.5 gives transparent black
            // whatever the colour.
            info.borderColor = c[3] < 0.5f      ? VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK
                               : brightness < 0.5f ? VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK
                                                   : VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
        }
    }
    info.unnormalizedCoordinates = VK_FALSE;
}

// Clip-space y points up in Direct3D and down in Vulkan, so the viewport starts at its bottom edge
// and has a negative height. With top 0 and height 720, y is 720 and height -720, and clip-space y
// of +1 lands on row 0. Negative heights need Vulkan 1.1 or VK_KHR_maintenance1.
VkViewport viewport(const Viewport& v) {
    VkViewport out{};
    out.x = v.TopLeftX;
    out.y = v.TopLeftY + v.Height;
    out.width = v.Width;
    out.height = -v.Height;
    // Vulkan keeps viewport depths within 0 to 1 unless an extension lifts the limit; a NaN
    // becomes the end of the range it stands for.
    out.minDepth = std::clamp(finiteOr(v.MinDepth, 0), 0.0f, 1.0f);
    out.maxDepth = std::clamp(finiteOr(v.MaxDepth, 1), 0.0f, 1.0f);
    return out;
}

// Written as "not greater than zero" so that a NaN size counts as empty too. viewport() does not
// make this check itself.
bool viewportEmpty(const Viewport& v) { return !(v.Width > 0) || !(v.Height > 0); }

// With scissoring off the whole target is drawn. With it on and no rectangle set, the empty
// rectangle discards every pixel.
VkRect2D scissor(const Rect* rect, bool scissorEnable, VkExtent2D target) {
    VkRect2D out{{0, 0}, target};
    if (!scissorEnable)
        return out;
    if (rect == nullptr)
        return VkRect2D{{0, 0}, {0, 0}};
    // Clipped to the target: Vulkan leaves what lies outside the render area undefined.
    const int64_t left = std::clamp<int64_t>(rect->left, 0, target.width);
    const int64_t top = std::clamp<int64_t>(rect->top, 0, target.height);
    // Clamped from `left` upwards, so an inverted rectangle gives width 0 instead of wrapping to a
    // huge unsigned one. On a target 800 wide, -50 to 900 becomes 0 to 800, and 500 to 100 becomes
    // 500 to 500. The 64-bit type holds both the signed edges and the unsigned target size.
    const int64_t right = std::clamp<int64_t>(rect->right, left, target.width);
    const int64_t bottom = std::clamp<int64_t>(rect->bottom, top, target.height);
    out.offset = {int32_t(left), int32_t(top)};
    out.extent = {uint32_t(right - left), uint32_t(bottom - top)};
    return out;
}

// When `clip` is used, the returned struct points at it, so the caller must keep it alive until
// the pipeline is made. A null `clip` selects the fallback that uses depth clamping alone.
VkPipelineRasterizationStateCreateInfo rasterizationState(const RasterizerDesc& desc, const StateFeatures& features,
                                                         VkPipelineRasterizationDepthClipStateCreateInfoEXT* clip) {
    auto out = vkStruct<VkPipelineRasterizationStateCreateInfo>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO);
    // Without the feature, wireframe is drawn solid, since LINE would be invalid.
    out.polygonMode = features.fillModeNonSolid ? polygonMode(desc.FillMode) : VK_POLYGON_MODE_FILL;
    out.cullMode = cullMode(desc.CullMode);
    out.frontFace = frontFace(desc.FrontCounterClockwise);
    // The one width that does not need the wideLines feature.
    out.lineWidth = 1;
    const DepthBias bias = depthBias(desc, features);
    out.depthBiasEnable = bias.enable ? VK_TRUE : VK_FALSE;
    out.depthBiasConstantFactor = bias.constant;
    out.depthBiasClamp = bias.clamp;
    out.depthBiasSlopeFactor = bias.slope;
    // Direct3D always clamps depth to the viewport's range; DepthClipEnable only switches the
    // clipping against the near and far planes.
    if (features.depthClipEnable && features.depthClamp && clip != nullptr) {
        *clip = vkStruct<VkPipelineRasterizationDepthClipStateCreateInfoEXT>(VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_DEPTH_CLIP_STATE_CREATE_INFO_EXT);
        // With this struct in the chain, clipping no longer depends on depthClampEnable, which
        // allows clamping and clipping at once.
        clip->depthClipEnable = desc.DepthClipEnable ? VK_TRUE : VK_FALSE;
        out.depthClampEnable = VK_TRUE;
        out.pNext = clip;
    } else {
        // Without the struct, Vulkan clips exactly when clamping is off, so clamping is turned on
        // just to stop the clipping. If the device lacks depthClamp, clipping stays on even when
        // DepthClipEnable is off.
        out.depthClampEnable = !desc.DepthClipEnable && features.depthClamp ? VK_TRUE : VK_FALSE;
    }
    return out;
}

// A clamp other than 0 needs the depthBiasClamp feature, and 0 means no limit. The clamp does not
// count towards `enable`, as it only limits a bias: constant 0 with slope 1.5 enables it, a clamp
// alone does not.
DepthBias depthBias(const RasterizerDesc& desc, const StateFeatures& features) {
    DepthBias out;
    out.constant = float(desc.DepthBias);
    out.slope = finiteOr(desc.SlopeScaledDepthBias, 0);
    out.clamp = features.depthBiasClamp ? finiteOr(desc.DepthBiasClamp, 0) : 0;
    out.enable = out.constant != 0 || out.slope != 0;
    return out;
}

// This and the three functions below return one shared constant with the description type's own
// default values. It is built on the first call, which C++ makes thread-safe, and the reference
// stays valid until the program ends.
const RasterizerDesc& defaultRasterizer() {
    static const RasterizerDesc desc;
    return desc;
}
const BlendDesc& defaultBlend() {
    static const BlendDesc desc;
    return desc;
}
const DepthStencilDesc& defaultDepthStencil() {
    static const DepthStencilDesc desc;
    return desc;
}
const SamplerDesc& defaultSampler() {
    static const SamplerDesc desc;
    return desc;
}

} // namespace platform::gpu::vulkan
