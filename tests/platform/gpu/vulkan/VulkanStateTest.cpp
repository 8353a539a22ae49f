// The Direct3D-to-Vulkan state translations: tables of Direct3D values and the Vulkan values they
// must become, the y-down viewport, the scissor's enable semantics, samplers and rasterizer state.
#include "gpu/vulkan/VulkanState.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using namespace platform::gpu;
using namespace platform::gpu::vulkan;

// Calls the translation functions of VulkanState.h with hand-picked Direct3D values and compares
// the results with the Vulkan values they must give. Most tests walk a local table, and the
// failure text usually names the input so that a broken row can be found. No Vulkan instance or
// device is made: device capabilities come in as a StateFeatures value that the tests fill by
// hand. Inputs outside the Direct3D numbering are covered too, which makes the fallbacks part of
// the contract. The tests share no state and can run in any order.
TEST(VulkanStateTest, BlendFactorsAndOperationsFollowTheDirect3DNumbers) {
    struct Case {
        uint32_t d3d;
        VkBlendFactor vk;
    };
    // Direct3D leaves 12 and 13 unassigned, so the constant colour starts at 14. Values 16 to 19
    // are the dual-source factors, which read the pixel shader's second output.
    const Case factors[] = {
        {1, VK_BLEND_FACTOR_ZERO},
        {2, VK_BLEND_FACTOR_ONE},
        {3, VK_BLEND_FACTOR_SRC_COLOR},
        {4, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR},
        {5, VK_BLEND_FACTOR_SRC_ALPHA},
        {6, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
        {7, VK_BLEND_FACTOR_DST_ALPHA},
        {8, VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA},
        {9, VK_BLEND_FACTOR_DST_COLOR},
        {10, VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR},
        {11, VK_BLEND_FACTOR_SRC_ALPHA_SATURATE},
        {14, VK_BLEND_FACTOR_CONSTANT_COLOR},
        {15, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR},
        {16, VK_BLEND_FACTOR_SRC1_COLOR},
        {17, VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR},
        {18, VK_BLEND_FACTOR_SRC1_ALPHA},
        {19, VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA},
    };
    for (const Case& c : factors)
        EXPECT_EQ(blendFactor(c.d3d), c.vk) << "D3D blend " << c.d3d;
    // Values Direct3D has no factor for fall back to the default description's.
    EXPECT_EQ(blendFactor(12, false), VK_BLEND_FACTOR_ONE);
    // The second argument selects the fallback: false gave ONE for 12 above, true gives ZERO for
    // 0. Used as source and destination factors, the two leave the source colour unchanged.
    EXPECT_EQ(blendFactor(0, true), VK_BLEND_FACTOR_ZERO);

    // Listed in Direct3D order, so index i holds the operation numbered i + 1: index 2 is checked
    // as blend op 3, reverse subtract.
    const VkBlendOp ops[] = {VK_BLEND_OP_ADD, VK_BLEND_OP_SUBTRACT, VK_BLEND_OP_REVERSE_SUBTRACT, VK_BLEND_OP_MIN,
                             VK_BLEND_OP_MAX};
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(blendOp(i + 1), ops[i]) << "D3D blend op " << i + 1;
    // 0x5 is binary 0101, so bits 0 and 2 are set: red and blue.
    EXPECT_EQ(colorWriteMask(0x5), VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_B_BIT);
    // 0xF8 is binary 1111 1000. Of the four channel bits only bit 3, alpha, is set; the upper four
    // must be dropped, as they are not channel flags in Vulkan.
    EXPECT_EQ(colorWriteMask(0xF8), VK_COLOR_COMPONENT_A_BIT);
}

TEST(VulkanStateTest, BlendTargetsAreIndependentOnlyWhenAsked) {
    // The first half of the test relies on IndependentBlendEnable being off in a new BlendDesc.
    // Targets 0 and 2 differ in both enable flag and write mask, so reading the wrong target shows
    // up in either field.
    BlendDesc desc;
    desc.RenderTarget[0].BlendEnable = 1;
    desc.RenderTarget[0].SrcBlend = kBlendSrcAlpha;
    desc.RenderTarget[0].DestBlend = kBlendInvSrcAlpha;
    desc.RenderTarget[0].BlendOpAlpha = kBlendOpMax;
    desc.RenderTarget[0].RenderTargetWriteMask = 0x7;
    desc.RenderTarget[2].BlendEnable = 0;
    desc.RenderTarget[2].RenderTargetWriteMask = 0x8;

    // Independent blend off: every target takes target 0's state.
    VkPipelineColorBlendAttachmentState shared = blendAttachment(desc, 2);
    EXPECT_EQ(shared.blendEnable, VK_TRUE);
    EXPECT_EQ(shared.srcColorBlendFactor, VK_BLEND_FACTOR_SRC_ALPHA);
    EXPECT_EQ(shared.dstColorBlendFactor, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(shared.alphaBlendOp, VK_BLEND_OP_MAX);
    // Target 0's mask 0x7 is red, green and blue; target 2's own 0x8 would have given alpha alone.
    EXPECT_EQ(shared.colorWriteMask, VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT);

    // The same description is translated again with one flag changed, so a difference in target
    // 2's result can come from nothing else.
    desc.IndependentBlendEnable = 1;
    VkPipelineColorBlendAttachmentState own = blendAttachment(desc, 2);
    EXPECT_EQ(own.blendEnable, VK_FALSE);
    EXPECT_EQ(own.colorWriteMask, VK_COLOR_COMPONENT_A_BIT);
    EXPECT_EQ(blendAttachment(desc, 0).blendEnable, VK_TRUE);
}

TEST(VulkanStateTest, ComparisonsAndStencilOperationsFollowTheDirect3DNumbers) {
    // Direct3D numbers the comparisons from 1 and Vulkan from 0, in the same order. Direct3D's 4
    // is therefore found at index 3, less-or-equal.
    const VkCompareOp compares[] = {VK_COMPARE_OP_NEVER,   VK_COMPARE_OP_LESS,      VK_COMPARE_OP_EQUAL,
                                    VK_COMPARE_OP_LESS_OR_EQUAL, VK_COMPARE_OP_GREATER, VK_COMPARE_OP_NOT_EQUAL,
                                    VK_COMPARE_OP_GREATER_OR_EQUAL, VK_COMPARE_OP_ALWAYS};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(compareOp(i + 1), compares[i]) << "D3D comparison " << i + 1;
    // 0 and 9 lie just outside the range of 1 to 8, one at each end. Both must give the comparison
    // that rejects nothing.
    EXPECT_EQ(compareOp(0), VK_COMPARE_OP_ALWAYS);
    EXPECT_EQ(compareOp(9), VK_COMPARE_OP_ALWAYS);

    // Direct3D's saturating increment and decrement, 4 and 5, are the clamping ones here; its
    // plain increment and decrement, 7 and 8, wrap between 255 and 0.
    const VkStencilOp ops[] = {VK_STENCIL_OP_KEEP,
                               VK_STENCIL_OP_ZERO,
                               VK_STENCIL_OP_REPLACE,
                               VK_STENCIL_OP_INCREMENT_AND_CLAMP,
                               VK_STENCIL_OP_DECREMENT_AND_CLAMP,
                               VK_STENCIL_OP_INVERT,
                               VK_STENCIL_OP_INCREMENT_AND_WRAP,
                               VK_STENCIL_OP_DECREMENT_AND_WRAP};
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(stencilOp(i + 1), ops[i]) << "D3D stencil op " << i + 1;

    // The three operations get different values, so a mix-up between stencil fail, depth fail and
    // pass would be caught.
    StencilOpDesc face;
    face.StencilFailOp = 2;
    face.StencilDepthFailOp = kStencilOpIncrement;
    face.StencilPassOp = 3;
    face.StencilFunc = 6;
    // After the face come the read mask, the write mask and the reference. Direct3D keeps these
    // outside the face and shares them between both, while VkStencilOpState holds its own set. The
    // reference 0x1AB has a ninth bit set on purpose: masked with 0xFF it becomes 0xAB.
    const VkStencilOpState state = stencilFace(face, 0x0F, 0xF0, 0x1AB);
    EXPECT_EQ(state.failOp, VK_STENCIL_OP_ZERO);
    EXPECT_EQ(state.depthFailOp, VK_STENCIL_OP_INCREMENT_AND_WRAP);
    EXPECT_EQ(state.passOp, VK_STENCIL_OP_REPLACE);
    EXPECT_EQ(state.compareOp, VK_COMPARE_OP_NOT_EQUAL);
    EXPECT_EQ(state.compareMask, 0x0Fu);
    EXPECT_EQ(state.writeMask, 0xF0u);
    // Direct3D uses the reference's low eight bits.
    EXPECT_EQ(state.reference, 0xABu);
}

// One description is translated under three feature sets (none, all, and depth clamp alone),
// because the result depends as much on what the device can do as on what was asked for.
TEST(VulkanStateTest, RasterizerValues) {
    EXPECT_EQ(cullMode(kCullNone), VK_CULL_MODE_NONE);
    EXPECT_EQ(cullMode(kCullFront), VK_CULL_MODE_FRONT_BIT);
    EXPECT_EQ(cullMode(kCullBack), VK_CULL_MODE_BACK_BIT);
    EXPECT_EQ(polygonMode(kFillWireframe), VK_POLYGON_MODE_LINE);
    EXPECT_EQ(polygonMode(kFillSolid), VK_POLYGON_MODE_FILL);
    // The winding carries over unswapped because viewport() flips y with a negative height:
    // triangles land on the target as they do in Direct3D, so clockwise stays clockwise. Without
    // that flip the two front faces would have to trade places.
    EXPECT_EQ(frontFace(0), VK_FRONT_FACE_CLOCKWISE);
    EXPECT_EQ(frontFace(1), VK_FRONT_FACE_COUNTER_CLOCKWISE);

    // Wireframe, the bias clamp and a disabled depth clip each need an optional device feature.
    // The constant and slope-scaled bias do not.
    RasterizerDesc desc;
    desc.FillMode = kFillWireframe;
    desc.DepthBias = 7;
    desc.DepthBiasClamp = 0.25f;
    desc.SlopeScaledDepthBias = 1.5f;
    desc.DepthClipEnable = 0;
    // The test counts on a default-constructed StateFeatures having everything off.
    StateFeatures none;
    VkPipelineRasterizationDepthClipStateCreateInfoEXT clip{};
    // Without the features: solid fill, no clamp of the bias, and depth clamping stands in for
    // turning the clip off.
    VkPipelineRasterizationStateCreateInfo plain = rasterizationState(desc, none, &clip);
    EXPECT_EQ(plain.polygonMode, VK_POLYGON_MODE_FILL);
    EXPECT_EQ(plain.depthClampEnable, VK_FALSE);
    // The depth-clip structure belongs to an extension, so it must stay out of the chain when the
    // device does not have it.
    EXPECT_EQ(plain.pNext, nullptr);
    // Zero means no clamp, and it is the one value Vulkan accepts while the depthBiasClamp feature
    // is off.
    EXPECT_EQ(plain.depthBiasClamp, 0.0f);

    StateFeatures all;
    all.fillModeNonSolid = all.depthClamp = all.depthClipEnable = all.depthBiasClamp = true;
    // The result points at the caller's clip instead of holding a copy, so clip must live as long
    // as the result is in use.
    VkPipelineRasterizationStateCreateInfo full = rasterizationState(desc, all, &clip);
    EXPECT_EQ(full.polygonMode, VK_POLYGON_MODE_LINE);
    EXPECT_EQ(full.depthClampEnable, VK_TRUE);
    // Asserted, because the check of clip below means nothing unless the result really points to
    // it.
    ASSERT_EQ(full.pNext, &clip);
    EXPECT_EQ(clip.depthClipEnable, VK_FALSE);
    // Direct3D has no switch for the bias, so the enable flag has to be worked out from the
    // values, here 7 and 1.5. The default rasterizer at the end of the test is the opposite case.
    EXPECT_EQ(full.depthBiasEnable, VK_TRUE);
    EXPECT_EQ(full.depthBiasConstantFactor, 7.0f);
    EXPECT_EQ(full.depthBiasClamp, 0.25f);
    EXPECT_EQ(full.depthBiasSlopeFactor, 1.5f);

    // Clip on: Direct3D still clamps to the viewport's range; with depth clamp but no
    // depth-clip extension the clamp must stay off, or the clip would go with it.
    desc.DepthClipEnable = 1;
    // This call writes clip again, so the next line reads a new value and not the VK_FALSE left by
    // the earlier call.
    EXPECT_EQ(rasterizationState(desc, all, &clip).depthClampEnable, VK_TRUE);
    EXPECT_EQ(clip.depthClipEnable, VK_TRUE);
    StateFeatures clampOnly;
    clampOnly.depthClamp = true;
    EXPECT_EQ(rasterizationState(desc, clampOnly, &clip).depthClampEnable, VK_FALSE);
    EXPECT_FALSE(depthBias(defaultRasterizer(), all).enable);
}

// Four functions interpret the same Direct3D number. Checking them row by row together keeps them
// from drifting apart.
TEST(VulkanStateTest, TopologiesAndTheirClasses) {
    struct Case {
        uint32_t d3d;
        VkPrimitiveTopology vk;
        TopologyClass topologyClass;
        uint32_t controlPoints;
        bool restart;
    };
    // Patch lists start at 33 for one control point, so the count is the number minus 32: 35 gives
    // 3, and 64, the last, gives 32. They share a single Vulkan topology, which is why the count
    // has its own function. Restart is true for the strips alone, since a list has no run of
    // primitives to cut.
    const Case cases[] = {
        {1, VK_PRIMITIVE_TOPOLOGY_POINT_LIST, TopologyClass::Point, 0, false},
        {2, VK_PRIMITIVE_TOPOLOGY_LINE_LIST, TopologyClass::Line, 0, false},
        {3, VK_PRIMITIVE_TOPOLOGY_LINE_STRIP, TopologyClass::Line, 0, true},
        {4, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, TopologyClass::Triangle, 0, false},
        {5, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP, TopologyClass::Triangle, 0, true},
        {10, VK_PRIMITIVE_TOPOLOGY_LINE_LIST_WITH_ADJACENCY, TopologyClass::Line, 0, false},
        {11, VK_PRIMITIVE_TOPOLOGY_LINE_STRIP_WITH_ADJACENCY, TopologyClass::Line, 0, true},
        {12, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST_WITH_ADJACENCY, TopologyClass::Triangle, 0, false},
        {13, VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP_WITH_ADJACENCY, TopologyClass::Triangle, 0, true},
        {33, VK_PRIMITIVE_TOPOLOGY_PATCH_LIST, TopologyClass::Patch, 1, false},
        {35, VK_PRIMITIVE_TOPOLOGY_PATCH_LIST, TopologyClass::Patch, 3, false},
        {64, VK_PRIMITIVE_TOPOLOGY_PATCH_LIST, TopologyClass::Patch, 32, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected answer, so a function that forgets to write the
        // flag fails. The loop over invalid numbers does the same with true.
        bool valid = false;
        EXPECT_EQ(primitiveTopology(c.d3d, &valid), c.vk) << "D3D topology " << c.d3d;
        EXPECT_TRUE(valid);
        EXPECT_EQ(topologyClass(c.d3d), c.topologyClass) << "D3D topology " << c.d3d;
        EXPECT_EQ(patchControlPoints(c.d3d), c.controlPoints) << "D3D topology " << c.d3d;
        EXPECT_EQ(restartsPrimitives(c.d3d), c.restart) << "D3D topology " << c.d3d;
    }
    // One value from each gap: 0 below the range, 6 between the plain and the adjacency
    // topologies, 32 just under the patch lists and 65 just above them.
    for (uint32_t invalid : {0u, 6u, 32u, 65u}) {
        bool valid = true;
        primitiveTopology(invalid, &valid);
        EXPECT_FALSE(valid) << "D3D topology " << invalid;
        EXPECT_EQ(topologyClass(invalid), TopologyClass::Invalid);
    }
}

TEST(VulkanStateTest, VertexAndIndexFormats) {
    struct Case {
        uint32_t d3d;
        VkFormat vk;
    };
    // The packed formats change their spelling but not their bits. Direct3D names channels from
    // the lowest bit upwards and Vulkan's PACK32 names run from the highest bit down, so
    // R10G10B10A2 becomes A2B10G10R10.
    const Case cases[] = {
        {kFormatR32G32B32A32Float, VK_FORMAT_R32G32B32A32_SFLOAT},
        {kFormatR32G32B32Float, VK_FORMAT_R32G32B32_SFLOAT},
        {kFormatR32G32Float, VK_FORMAT_R32G32_SFLOAT},
        {kFormatR32Float, VK_FORMAT_R32_SFLOAT},
        {kFormatR32Uint, VK_FORMAT_R32_UINT},
        {kFormatR32G32B32A32Sint, VK_FORMAT_R32G32B32A32_SINT},
        {kFormatR16G16B16A16Float, VK_FORMAT_R16G16B16A16_SFLOAT},
        {kFormatR16G16Sint, VK_FORMAT_R16G16_SINT},
        {kFormatR8G8B8A8Unorm, VK_FORMAT_R8G8B8A8_UNORM},
        {kFormatR8G8B8A8Uint, VK_FORMAT_R8G8B8A8_UINT},
        {kFormatR8G8B8A8Snorm, VK_FORMAT_R8G8B8A8_SNORM},
        {kFormatR10G10B10A2Unorm, VK_FORMAT_A2B10G10R10_UNORM_PACK32},
        {kFormatR11G11B10Float, VK_FORMAT_B10G11R11_UFLOAT_PACK32},
        {kFormatB8G8R8A8Unorm, VK_FORMAT_B8G8R8A8_UNORM},
        {kFormatR16Uint, VK_FORMAT_R16_UINT},
        // No vertex data comes in these.
        {kFormatD32Float, VK_FORMAT_UNDEFINED},
        {kFormatBC1Unorm, VK_FORMAT_UNDEFINED},
        {kFormatUnknown, VK_FORMAT_UNDEFINED},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vertexFormat(c.d3d), c.vk) << "format " << c.d3d;

    // One flag serves three calls in a row. The first must raise it from false, and the float
    // format must lower it again, which proves that failure is written and not merely left alone.
    bool valid = false;
    EXPECT_EQ(indexType(kFormatR16Uint, &valid), VK_INDEX_TYPE_UINT16);
    EXPECT_TRUE(valid);
    EXPECT_EQ(indexType(kFormatR32Uint, &valid), VK_INDEX_TYPE_UINT32);
    EXPECT_TRUE(valid);
    indexType(kFormatR32Float, &valid);
    EXPECT_FALSE(valid);
}

TEST(VulkanStateTest, SamplerFiltersAddressingAndLevels) {
    // The limits of 8 and 4 are lower than what the descriptions below ask for, 12 and -9, so that
    // the clamping becomes visible.
    StateFeatures features;
    features.samplerAnisotropy = true;
    features.maxSamplerAnisotropy = 8;
    features.maxSamplerLodBias = 4;
    features.samplerFilterMinmax = true;
    features.samplerMirrorClampToEdge = true;
    struct Case {
        uint32_t filter;
        VkFilter min, mag;
        VkSamplerMipmapMode mip;
        bool anisotropy, compare;
        VkSamplerReductionMode reduction; // MAX_ENUM: no reduction mode chained
    };
    const VkSamplerReductionMode none = VK_SAMPLER_REDUCTION_MODE_MAX_ENUM;
    // The filter number is a bit field: 0x01 is linear between levels, 0x04 linear magnification,
    // 0x10 linear minification and 0x40 anisotropy. Bits 7 and 8 together form a reduction number:
    // 0x80 comparison, 0x100 minimum, 0x180 maximum. So 0x95 is 0x80 plus 0x15, trilinear with
    // comparison. 0x195 contains 0x80 as well but must not compare, which is why the two bits have
    // to be read as one number and not tested singly.
    const Case cases[] = {
        {0x00, VK_FILTER_NEAREST, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, false, false, none},
        {0x01, VK_FILTER_NEAREST, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_LINEAR, false, false, none},
        {0x04, VK_FILTER_NEAREST, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, false, false, none},
        {0x10, VK_FILTER_LINEAR, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, false, false, none},
        {0x14, VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_NEAREST, false, false, none},
        {0x15, VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, false, false, none},
        {0x55, VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, true, false, none},
        {0x95, VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, false, true, none},
        {0x80, VK_FILTER_NEAREST, VK_FILTER_NEAREST, VK_SAMPLER_MIPMAP_MODE_NEAREST, false, true, none},
        {0xD5, VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, true, true, none},
        {0x115, VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, false, false,
         VK_SAMPLER_REDUCTION_MODE_MIN},
        {0x195, VK_FILTER_LINEAR, VK_FILTER_LINEAR, VK_SAMPLER_MIPMAP_MODE_LINEAR, false, false,
         VK_SAMPLER_REDUCTION_MODE_MAX},
    };
    for (const Case& c : cases) {
        SamplerDesc desc;
        desc.Filter = c.filter;
        // Set for every row, although just the anisotropic filters may use it; the others must
        // report 1.
        desc.MaxAnisotropy = 12;
        desc.ComparisonFunc = 4;
        // Holds the Vulkan structure together with the extension structures that its pNext can
        // point to. A member-wise copy would still point into the original, so the object should
        // be used where it was filled.
        SamplerCreateInfo info;
        samplerCreateInfo(desc, features, info);
        EXPECT_EQ(info.info.minFilter, c.min) << "filter " << c.filter;
        EXPECT_EQ(info.info.magFilter, c.mag) << "filter " << c.filter;
        EXPECT_EQ(info.info.mipmapMode, c.mip) << "filter " << c.filter;
        EXPECT_EQ(info.info.anisotropyEnable, c.anisotropy ? VK_TRUE : VK_FALSE) << "filter " << c.filter;
        // Asked for 12, the device allows 8.
        EXPECT_EQ(info.info.maxAnisotropy, c.anisotropy ? 8.0f : 1.0f) << "filter " << c.filter;
        EXPECT_EQ(info.info.compareEnable, c.compare ? VK_TRUE : VK_FALSE) << "filter " << c.filter;
        if (c.compare) {
            EXPECT_EQ(info.info.compareOp, VK_COMPARE_OP_LESS_OR_EQUAL);
        }
        if (c.reduction == none) {
            EXPECT_EQ(info.info.pNext, nullptr) << "filter " << c.filter;
        } else {
            ASSERT_EQ(info.info.pNext, &info.reduction) << "filter " << c.filter;
            EXPECT_EQ(info.reduction.reductionMode, c.reduction);
        }
    }

    // A second description covers what the filter table leaves out: a different address mode on
    // each axis, a bias beyond the limit and a level range that is the wrong way round.
    SamplerDesc desc;
    desc.AddressU = kAddressWrap;
    desc.AddressV = kAddressMirror;
    // 5 is Direct3D's mirror-once, which depends on the samplerMirrorClampToEdge feature set
    // above.
    desc.AddressW = 5;
    desc.MipLODBias = -9;
    desc.MinLOD = 2;
    desc.MaxLOD = 1;
    SamplerCreateInfo info;
    samplerCreateInfo(desc, features, info);
    EXPECT_EQ(info.info.addressModeU, VK_SAMPLER_ADDRESS_MODE_REPEAT);
    EXPECT_EQ(info.info.addressModeV, VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT);
    EXPECT_EQ(info.info.addressModeW, VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE);
    // The limit holds for both signs: -9 with a limit of 4 becomes -4.
    EXPECT_EQ(info.info.mipLodBias, -4.0f);
    EXPECT_EQ(info.info.minLod, 2.0f);
    // Vulkan does not accept a maximum below the minimum, so MaxLOD 1 is raised to MinLOD 2.
    EXPECT_EQ(info.info.maxLod, 2.0f);
    EXPECT_EQ(addressMode(kAddressClamp), VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);
    EXPECT_EQ(addressMode(kAddressBorder), VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER);
    // With false for mirror-clamp support, mirror-once drops to plain edge clamping.
    EXPECT_EQ(addressMode(5, false), VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE);

    // The default description's unbounded MaxLOD is Vulkan's "no clamp".
    SamplerCreateInfo unbounded;
    samplerCreateInfo(defaultSampler(), features, unbounded);
    EXPECT_EQ(unbounded.info.maxLod, VK_LOD_CLAMP_NONE);
    EXPECT_EQ(unbounded.info.minLod, 0.0f);
}

TEST(VulkanStateTest, BorderColoursAreStandardWherePossibleAndCustomOtherwise) {
    struct Case {
        float colour[4];
        bool extension;
        VkBorderColor expected;
    };
    // In the rows without the extension, alpha decides before brightness. White with alpha 0.1
    // becomes transparent black although opaque white is nearer by plain distance, while alpha 0.9
    // still counts as opaque, and the dark colour then gives opaque black.
    const Case cases[] = {
        {{0, 0, 0, 0}, true, VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK},
        {{0, 0, 0, 1}, true, VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK},
        {{1, 1, 1, 1}, true, VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE},
        {{1, 0, 0, 1}, true, VK_BORDER_COLOR_FLOAT_CUSTOM_EXT},
        {{0.5f, 0.5f, 0.5f, 0.5f}, true, VK_BORDER_COLOR_FLOAT_CUSTOM_EXT},
        // Without the extension, the nearest standard colour.
        {{0.9f, 0.8f, 1, 1}, false, VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE},
        {{0.1f, 0.2f, 0, 0.9f}, false, VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK},
        {{1, 1, 1, 0.1f}, false, VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK},
    };
    for (const Case& c : cases) {
        StateFeatures features;
        features.customBorderColor = c.extension;
        SamplerDesc desc;
        // One axis in border mode is enough to make the colour count; the other two keep their
        // defaults.
        desc.AddressV = kAddressBorder;
        std::copy(c.colour, c.colour + 4, desc.BorderColor);
        SamplerCreateInfo info;
        samplerCreateInfo(desc, features, info);
        EXPECT_EQ(info.info.borderColor, c.expected) << c.colour[0] << " " << c.colour[1] << " " << c.colour[2] << " "
                                                     << c.colour[3];
        if (c.expected == VK_BORDER_COLOR_FLOAT_CUSTOM_EXT) {
            ASSERT_EQ(info.info.pNext, &info.border);
            EXPECT_EQ(info.border.customBorderColor.float32[0], c.colour[0]);
            EXPECT_EQ(info.border.customBorderColor.float32[3], c.colour[3]);
            // A sampler description does not know the format of the textures it will be used with.
            // Vulkan allows an undefined format here if the customBorderColorWithoutFormat feature
            // is on, which VulkanTestDevice checks for the same reason.
            EXPECT_EQ(info.border.format, VK_FORMAT_UNDEFINED);
        } else {
            EXPECT_EQ(info.info.pNext, nullptr);
        }
    }
    // A colour no address mode reads takes no custom sampler.
    StateFeatures features;
    features.customBorderColor = true;
    SamplerDesc clamped;
    // No address mode is set, and the default ones do not read the border, so this value must have
    // no effect. Devices limit how many custom border samplers can exist, so one should not be
    // spent here.
    clamped.BorderColor[0] = 1;
    SamplerCreateInfo info;
    samplerCreateInfo(clamped, features, info);
    EXPECT_EQ(info.info.borderColor, VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK);
    EXPECT_EQ(info.info.pNext, nullptr);
}

TEST(VulkanStateTest, ViewportsRunDownTheTargetWithDepthsInZeroToOne) {
    // The fields are left, top, width, height and the depth range. Vulkan's clip space has y
    // pointing down where Direct3D's points up, so the viewport starts at the bottom edge, 20 + 50
    // = 70, and runs upwards with height -50.
    const VkViewport vp = viewport(Viewport{10, 20, 100, 50, 0.25f, 0.75f});
    EXPECT_EQ(vp.x, 10.0f);
    EXPECT_EQ(vp.y, 70.0f); // the bottom edge
    EXPECT_EQ(vp.width, 100.0f);
    EXPECT_EQ(vp.height, -50.0f);
    EXPECT_EQ(vp.minDepth, 0.25f);
    EXPECT_EQ(vp.maxDepth, 0.75f);

    // Plain Vulkan accepts depths from 0 to 1, so -1 is clamped to 0 and 2 to 1.
    const VkViewport outside = viewport(Viewport{0, 0, 8, 8, -1, 2});
    EXPECT_EQ(outside.minDepth, 0.0f);
    EXPECT_EQ(outside.maxDepth, 1.0f);

    // Emptiness is judged on the Direct3D size, before the flip, because a negative height is
    // normal once translated. Vulkan does not accept a zero width, so such a viewport has to be
    // recognised before it is set.
    EXPECT_FALSE(viewportEmpty(Viewport{0, 0, 1, 1, 0, 1}));
    EXPECT_TRUE(viewportEmpty(Viewport{0, 0, 0, 10, 0, 1}));
    EXPECT_TRUE(viewportEmpty(Viewport{0, 0, 10, -1, 0, 1}));
}

TEST(VulkanStateTest, ScissorAppliesOnlyWhileTheRasterizerEnablesIt) {
    // Width and height differ, so swapped axes would show.
    const VkExtent2D target{64, 32};
    struct Case {
        const char* what;
        bool hasRect;
        Rect rect;
        bool enable;
        VkRect2D expected;
    };
    // Rect holds left, top, right and bottom, VkRect2D an offset and a size: {4, 6, 10, 20}
    // becomes offset 4, 6 and size 6 by 14. Vulkan takes no negative offsets, so -5, -3 moves to
    // 0, 0 and the right edge is cut from 100 to 64. A rectangle past the target lands on its
    // corner 64, 32 with no size. An inverted one also gets size zero, where 5 - 10 stored
    // unsigned would be huge.
    const Case cases[] = {
        {"disabled: the whole target", true, {4, 4, 8, 8}, false, {{0, 0}, {64, 32}}},
        {"disabled without a rect", false, {}, false, {{0, 0}, {64, 32}}},
        {"enabled", true, {4, 6, 10, 20}, true, {{4, 6}, {6, 14}}},
        {"enabled without a rect: nothing", false, {}, true, {{0, 0}, {0, 0}}},
        {"inverted: nothing", true, {10, 10, 5, 5}, true, {{10, 10}, {0, 0}}},
        {"clipped to the target", true, {-5, -3, 100, 40}, true, {{0, 0}, {64, 32}}},
        {"wholly outside", true, {70, 40, 90, 50}, true, {{64, 32}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // A null pointer stands for a rectangle that was never set.
        const VkRect2D r = scissor(c.hasRect ? &c.rect : nullptr, c.enable, target);
        EXPECT_EQ(r.offset.x, c.expected.offset.x) << c.what;
        EXPECT_EQ(r.offset.y, c.expected.offset.y) << c.what;
        EXPECT_EQ(r.extent.width, c.expected.extent.width) << c.what;
        EXPECT_EQ(r.extent.height, c.expected.extent.height) << c.what;
    }
}

} // namespace
