// Format mapping. (The executor's side of each resource tells its executor of the CPU's access
// and of its end: those members are the executor's, in VulkanExecutor.cpp.)
#include "VulkanResources.h"

namespace platform::gpu::vulkan {

namespace {

// One row ties a seam format to the two ways it can be stored: `format` for plain images, buffers
// and copies, `depth` for an image bound as depth-stencil. Seam format 39, for example, is
// R32_SFLOAT as an ordinary texture and D32_SFLOAT as a depth buffer.
struct VulkanFormatEntry {
    uint32_t seam;
    VkFormat format;
    // Typeless formats of a depth-stencil texture, and the formats that read its depth or stencil.
    VkFormat depth;
    // What a view of this format reads from a depth image. It is 0 exactly where `depth` is
    // kNoDepth, and vulkanViewFormat relies on that 0 to fall back to the image's own aspects.
    VkImageAspectFlags depthAspect;
};

// Doubles as the "no depth form" mark, so comparing `depth` with it is the same as asking for
// VK_FORMAT_UNDEFINED.
constexpr VkFormat kNoDepth = VK_FORMAT_UNDEFINED;
constexpr VkImageAspectFlags kDepthAspect = VK_IMAGE_ASPECT_DEPTH_BIT;
constexpr VkImageAspectFlags kStencilAspect = VK_IMAGE_ASPECT_STENCIL_BIT;

// Every format the seam stores, by its Direct3D number.
constexpr VulkanFormatEntry kVulkanFormats[] = {
    {1, VK_FORMAT_R32G32B32A32_SFLOAT, kNoDepth, 0},
    {2, VK_FORMAT_R32G32B32A32_SFLOAT, kNoDepth, 0},
    {3, VK_FORMAT_R32G32B32A32_UINT, kNoDepth, 0},
    {4, VK_FORMAT_R32G32B32A32_SINT, kNoDepth, 0},
    {6, VK_FORMAT_R32G32B32_SFLOAT, kNoDepth, 0},
    {9, VK_FORMAT_R16G16B16A16_SFLOAT, kNoDepth, 0},
    {10, VK_FORMAT_R16G16B16A16_SFLOAT, kNoDepth, 0},
    {11, VK_FORMAT_R16G16B16A16_UNORM, kNoDepth, 0},
    {12, VK_FORMAT_R16G16B16A16_UINT, kNoDepth, 0},
    {13, VK_FORMAT_R16G16B16A16_SNORM, kNoDepth, 0},
    {14, VK_FORMAT_R16G16B16A16_SINT, kNoDepth, 0},
    {15, VK_FORMAT_R32G32_SFLOAT, kNoDepth, 0},
    {16, VK_FORMAT_R32G32_SFLOAT, kNoDepth, 0},
    {17, VK_FORMAT_R32G32_UINT, kNoDepth, 0},
    {18, VK_FORMAT_R32G32_SINT, kNoDepth, 0},
    {19, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT, kDepthAspect | kStencilAspect},
    {20, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT, kDepthAspect | kStencilAspect},
    {21, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT, kDepthAspect},
    {22, VK_FORMAT_D32_SFLOAT_S8_UINT, VK_FORMAT_D32_SFLOAT_S8_UINT, kStencilAspect},
    {23, VK_FORMAT_A2B10G10R10_UNORM_PACK32, kNoDepth, 0},
    {24, VK_FORMAT_A2B10G10R10_UNORM_PACK32, kNoDepth, 0},
    {25, VK_FORMAT_A2B10G10R10_UINT_PACK32, kNoDepth, 0},
    {26, VK_FORMAT_B10G11R11_UFLOAT_PACK32, kNoDepth, 0},
    {27, VK_FORMAT_R8G8B8A8_UNORM, kNoDepth, 0},
    {28, VK_FORMAT_R8G8B8A8_UNORM, kNoDepth, 0},
    {29, VK_FORMAT_R8G8B8A8_SRGB, kNoDepth, 0},
    {30, VK_FORMAT_R8G8B8A8_UINT, kNoDepth, 0},
    {31, VK_FORMAT_R8G8B8A8_SNORM, kNoDepth, 0},
    {32, VK_FORMAT_R8G8B8A8_SINT, kNoDepth, 0},
    {33, VK_FORMAT_R16G16_SFLOAT, kNoDepth, 0},
    {34, VK_FORMAT_R16G16_SFLOAT, kNoDepth, 0},
    {35, VK_FORMAT_R16G16_UNORM, kNoDepth, 0},
    {36, VK_FORMAT_R16G16_UINT, kNoDepth, 0},
    {37, VK_FORMAT_R16G16_SNORM, kNoDepth, 0},
    {38, VK_FORMAT_R16G16_SINT, kNoDepth, 0},
    {39, VK_FORMAT_R32_SFLOAT, VK_FORMAT_D32_SFLOAT, kDepthAspect},
    {40, VK_FORMAT_D32_SFLOAT, VK_FORMAT_D32_SFLOAT, kDepthAspect},
    {41, VK_FORMAT_R32_SFLOAT, VK_FORMAT_D32_SFLOAT, kDepthAspect},
    {42, VK_FORMAT_R32_UINT, kNoDepth, 0},
    {43, VK_FORMAT_R32_SINT, kNoDepth, 0},
    {44, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, kDepthAspect | kStencilAspect},
    {45, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, kDepthAspect | kStencilAspect},
    {46, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, kDepthAspect},
    {47, VK_FORMAT_D24_UNORM_S8_UINT, VK_FORMAT_D24_UNORM_S8_UINT, kStencilAspect},
    {48, VK_FORMAT_R8G8_UNORM, kNoDepth, 0},
    {49, VK_FORMAT_R8G8_UNORM, kNoDepth, 0},
    {50, VK_FORMAT_R8G8_UINT, kNoDepth, 0},
    {51, VK_FORMAT_R8G8_SNORM, kNoDepth, 0},
    {52, VK_FORMAT_R8G8_SINT, kNoDepth, 0},
    {53, VK_FORMAT_R16_SFLOAT, VK_FORMAT_D16_UNORM, kDepthAspect},
    {54, VK_FORMAT_R16_SFLOAT, kNoDepth, 0},
    {55, VK_FORMAT_D16_UNORM, VK_FORMAT_D16_UNORM, kDepthAspect},
    {56, VK_FORMAT_R16_UNORM, VK_FORMAT_D16_UNORM, kDepthAspect},
    {57, VK_FORMAT_R16_UINT, kNoDepth, 0},
    {60, VK_FORMAT_R8_UNORM, kNoDepth, 0},
    {61, VK_FORMAT_R8_UNORM, kNoDepth, 0},
    {62, VK_FORMAT_R8_UINT, kNoDepth, 0},
    {65, VK_FORMAT_R8_UNORM, kNoDepth, 0},
    {70, VK_FORMAT_BC1_RGBA_UNORM_BLOCK, kNoDepth, 0},
    {71, VK_FORMAT_BC1_RGBA_UNORM_BLOCK, kNoDepth, 0},
    {72, VK_FORMAT_BC1_RGBA_SRGB_BLOCK, kNoDepth, 0},
    {73, VK_FORMAT_BC2_UNORM_BLOCK, kNoDepth, 0},
    {74, VK_FORMAT_BC2_UNORM_BLOCK, kNoDepth, 0},
    {75, VK_FORMAT_BC2_SRGB_BLOCK, kNoDepth, 0},
    {76, VK_FORMAT_BC3_UNORM_BLOCK, kNoDepth, 0},
    {77, VK_FORMAT_BC3_UNORM_BLOCK, kNoDepth, 0},
    {78, VK_FORMAT_BC3_SRGB_BLOCK, kNoDepth, 0},
    {79, VK_FORMAT_BC4_UNORM_BLOCK, kNoDepth, 0},
    {80, VK_FORMAT_BC4_UNORM_BLOCK, kNoDepth, 0},
    {81, VK_FORMAT_BC4_SNORM_BLOCK, kNoDepth, 0},
    {82, VK_FORMAT_BC5_UNORM_BLOCK, kNoDepth, 0},
    {83, VK_FORMAT_BC5_UNORM_BLOCK, kNoDepth, 0},
    {84, VK_FORMAT_BC5_SNORM_BLOCK, kNoDepth, 0},
    {85, VK_FORMAT_R5G6B5_UNORM_PACK16, kNoDepth, 0},
    {86, VK_FORMAT_A1R5G5B5_UNORM_PACK16, kNoDepth, 0},
    {87, VK_FORMAT_B8G8R8A8_UNORM, kNoDepth, 0},
    {88, VK_FORMAT_B8G8R8A8_UNORM, kNoDepth, 0},
    {90, VK_FORMAT_B8G8R8A8_UNORM, kNoDepth, 0},
    {91, VK_FORMAT_B8G8R8A8_SRGB, kNoDepth, 0},
    {92, VK_FORMAT_B8G8R8A8_UNORM, kNoDepth, 0},
    {93, VK_FORMAT_B8G8R8A8_SRGB, kNoDepth, 0},
    {94, VK_FORMAT_BC6H_UFLOAT_BLOCK, kNoDepth, 0},
    {95, VK_FORMAT_BC6H_UFLOAT_BLOCK, kNoDepth, 0},
    {96, VK_FORMAT_BC6H_SFLOAT_BLOCK, kNoDepth, 0},
    {97, VK_FORMAT_BC7_UNORM_BLOCK, kNoDepth, 0},
    {98, VK_FORMAT_BC7_UNORM_BLOCK, kNoDepth, 0},
    {99, VK_FORMAT_BC7_SRGB_BLOCK, kNoDepth, 0},
};

// A linear scan over the table, whose seam numbers are unique, so row order does not affect the
// result. The pointer is into static storage and stays valid. Numbers with no row, such as 5 or
// 58, give null, which the callers below turn into an UNDEFINED format.
const VulkanFormatEntry* findVulkanFormat(uint32_t format) {
    for (const VulkanFormatEntry& entry : kVulkanFormats)
        if (entry.seam == format)
            return &entry;
    return nullptr;
}

} // namespace

// Bind flags play no part here: 39 gives R32_SFLOAT even when the texture itself was made as
// D32_SFLOAT. Use vulkanImageFormat for the format an image is created with.
VkFormat vulkanFormat(uint32_t format) {
    const VulkanFormatEntry* entry = findVulkanFormat(format);
    return entry ? entry->format : VK_FORMAT_UNDEFINED;
}

VkFormat vulkanImageFormat(uint32_t format, uint32_t bindFlags) {
    const VulkanFormatEntry* entry = findVulkanFormat(format);
    if (entry == nullptr)
        return VK_FORMAT_UNDEFINED;
    // Both conditions are needed. A format without a depth form, such as 28, keeps its colour
    // format even with the depth-stencil bind flag, rather than turning into UNDEFINED.
    if ((bindFlags & kBindDepthStencil) && entry->depth != kNoDepth)
        return entry->depth;
    // Rows 19 to 22 and 44 to 47 hold a depth-stencil format in this column too, so those images
    // are depth images whatever the bind flags say.
    return entry->format;
}

bool hasStencil(VkFormat format) {
    return format == VK_FORMAT_D24_UNORM_S8_UINT || format == VK_FORMAT_D32_SFLOAT_S8_UINT ||
           format == VK_FORMAT_D16_UNORM_S8_UINT || format == VK_FORMAT_S8_UINT;
}

// The full set of aspects the image has, as needed where depth and stencil are handled together:
// D24_UNORM_S8_UINT gives depth and stencil, D16_UNORM depth alone.
VkImageAspectFlags imageAspects(VkFormat format) {
    if (!isDepthFormat(format))
        return VK_IMAGE_ASPECT_COLOR_BIT;
    return VK_IMAGE_ASPECT_DEPTH_BIT | (hasStencil(format) ? VK_IMAGE_ASPECT_STENCIL_BIT : 0);
}

// The image's format decides the branch, not the view's. Seam format 41 reads a colour image as
// R32_SFLOAT but a depth image as D32_SFLOAT through its depth aspect. An unknown seam format
// returns the default, whose format is UNDEFINED, so callers can test for that.
VulkanFormat vulkanViewFormat(uint32_t format, VkFormat imageFormat) {
    VulkanFormat view;
    const VulkanFormatEntry* entry = findVulkanFormat(format);
    if (entry == nullptr)
        return view;
    // In Vulkan a depth format is view-compatible only with itself, so the view takes the image's
    // format and the seam format merely picks the aspect.
    if (isDepthFormat(imageFormat)) {
        // A view of a depth image reads its depth or its stencil; a depth-stencil view both.
        view.format = imageFormat;
        // Format 22 picks stencil and 21 depth from the same D32_SFLOAT_S8_UINT image. A format
        // with no aspect of its own, such as 42, gets whatever the image has.
        view.aspect = entry->depthAspect != 0 ? entry->depthAspect : imageAspects(imageFormat);
        // These are the formats of depth-stencil views, which cover the image's full aspects. It
        // matters for D32_FLOAT and D16_UNORM: their table rows name depth only, so without this a
        // stencil part in the image would be left out of the view.
        if (format == kFormatD24UnormS8Uint || format == kFormatD32FloatS8X24Uint || format == kFormatD32Float ||
            format == kFormatD16Unorm)
            view.aspect = imageAspects(imageFormat);
        return view;
    }
    view.format = entry->format;
    // 88 shares its VkFormat with 87, and 93 with 91, so the swizzle is the only thing that
    // separates a format without alpha from its counterpart with alpha.
    if (format == 88 || format == 92 || format == 93)
        view.swizzle.a = VK_COMPONENT_SWIZZLE_ONE;
    // The single stored channel is Vulkan's red, so it is moved to alpha: a byte of 255 reads as
    // (0, 0, 0, 1). Vulkan demands the identity mapping for attachment and storage image views, so
    // this mapping suits sampled views only.
    if (format == 65)
        view.swizzle = {VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO, VK_COMPONENT_SWIZZLE_ZERO,
                        VK_COMPONENT_SWIZZLE_R};
    return view;
}

} // namespace platform::gpu::vulkan
