// The seam's formats as Vulkan formats, and the Vulkan executor's side of one seam resource: its
// buffer or image, memory, views, and which side (CPU bytes or device) holds the newest contents of
// each subresource.
#pragma once

#include "platform/gpu/Gpu.h"

#include <vulkan/vulkan.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace platform::gpu::vulkan {

class VulkanExecutor;

// A seam format as Vulkan stores it. `image` is the format of an image made with it (a typeless
// or depth-readable format of a depth-stencil texture is its depth format); `aspect` what a view
// of this format reads; `swizzle` the component mapping that makes the view read as the seam does
// (B8G8R8X8's alpha is one, A8's red, green and blue zero).
struct VulkanFormat {
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    VkComponentMapping swizzle{};
};
// The format of a resource's image: depth-stencil textures get the depth format of their typeless
// or depth format; UNDEFINED for a format the seam does not store.
VkFormat vulkanImageFormat(uint32_t format, uint32_t bindFlags);
// The format and aspect a view of the seam format reads from an image of `imageFormat`.
VulkanFormat vulkanViewFormat(uint32_t format, VkFormat imageFormat);
// The Vulkan format with the same bytes as a seam format (vertex data, texel buffers, copies);
// UNDEFINED for none.
VkFormat vulkanFormat(uint32_t format);
inline bool isDepthFormat(VkFormat format) {
    return format == VK_FORMAT_D16_UNORM || format == VK_FORMAT_D32_SFLOAT || format == VK_FORMAT_D24_UNORM_S8_UINT ||
           format == VK_FORMAT_D32_SFLOAT_S8_UINT || format == VK_FORMAT_X8_D24_UNORM_PACK32 ||
           format == VK_FORMAT_D16_UNORM_S8_UINT;
}
bool hasStencil(VkFormat format);
VkImageAspectFlags imageAspects(VkFormat format);

// Which side holds the newest contents of a subresource.
enum class Side : uint8_t {
    Same,   // both hold the same bytes
    Cpu,    // the CPU bytes are newer: uploaded before the device uses them
    Device, // the device's are newer (the CPU may hold none): read back before the CPU reads them
    Zero,   // the CPU bytes are zero and the device's not yet made: cleared to zero at first use
};

class VulkanResource final : public ExecutorSide {
public:
    VulkanResource(std::shared_ptr<VulkanExecutor> executor, Resource& resource, std::vector<Side> sides);
    ~VulkanResource() override;
    void cpuAccess(Resource& resource, uint32_t subresource, Access access) override;

    Resource& resource;
    std::shared_ptr<VulkanExecutor> executor;
    std::vector<Side> sides;
    bool made = false;
    // A dynamic buffer has no buffer of its own: each use after the CPU wrote it copies its bytes
    // into fresh upload memory (so data an earlier draw still reads is never overwritten), and the
    // device reads them there.
    bool streamed = false;
    // A made resource the device cannot hold (a format or size it refuses): the CPU side does
    // its work.
    bool unusable = false;
    // The CPU wrote it through a copy made on the CPU bytes (VulkanExecutor::copyRegion) since the
    // device last wrote it: its CPU bytes stay once the device holds the same.
    bool fedByCpu = false;
    VkBuffer buffer = VK_NULL_HANDLE;
    // A staging resource's host memory, mapped: the device's copies into it are read here. A
    // staging texture bound nowhere is `staged`: it has no image, its subresources lie in `buffer`
    // from stagedOffsets (VulkanExecutor::makeStaged).
    uint8_t* mapped = nullptr;
    bool staged = false;
    std::vector<VkDeviceSize> stagedOffsets;
    // The submission of the last device write into it.
    uint64_t writeSerial = 0;
    // A streamed buffer's bytes: where they were last copied, for the submission of placeSerial.
    VkBuffer placeBuffer = VK_NULL_HANDLE;
    VkDeviceSize placeOffset = 0;
    uint64_t placeSerial = 0;
    // A buffer made for stream output keeps, in 4 bytes behind its data at counterAt (0: no such
    // bytes), the byte position the next stream output into it starts at: what DrawAuto draws up
    // to. counterSet: the bytes hold a position (before the first stream output they do not, and
    // the buffer counts as holding nothing). counterReset: the position SOSetTargets asked the
    // next stream output to start at (kStreamOutAppend: go on from the position held).
    VkDeviceSize counterAt = 0;
    bool counterSet = false;
    uint32_t counterReset = kStreamOutAppend;
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkFormat format = VK_FORMAT_UNDEFINED;
    VkImageType imageType = VK_IMAGE_TYPE_2D;
    VkExtent3D extent{};
    uint32_t mips = 1;
    uint32_t layers = 1;
    VkSampleCountFlagBits samples = VK_SAMPLE_COUNT_1_BIT;
    // A depth image whose format the device cannot filter linearly is read by shader-resource
    // views through a colour copy of its depth (R32_SFLOAT or R16_UNORM), made again when the
    // depth changed (depthWrites counts changes, shadowWrites the count the copy holds).
    VkImage shadow = VK_NULL_HANDLE;
    VkDeviceMemory shadowMemory = VK_NULL_HANDLE;
    VkFormat shadowFormat = VK_FORMAT_UNDEFINED;
    uint64_t depthWrites = 0;
    uint64_t shadowWrites = UINT64_MAX;
    // depthWrites at the last read of the depth image itself (VulkanExecutor::readDepthAsItLies),
    // and whether the device filters the format linearly (-1: not asked yet).
    uint64_t directReadWrites = UINT64_MAX;
    int8_t filterable = -1;
    // The depth image this one last took a whole copy of (its object id, 0 for none), that
    // image's depthWrites then, and this one's depthWrites after it: a copy of the same depth
    // again changes nothing (VulkanExecutor::copiedDepth).
    uint64_t depthCopiedFrom = 0;
    uint64_t depthCopiedFromWrites = 0;
    uint64_t depthWritesAfterCopy = 0;
    // NERITH_GPU_RENDER_FRAMES: the frame (present count + 1, 0 for none) of the last clear, copy,
    // draw or dispatch writing the resource, run or not, and of the frame that wrote it before that
    // one; whether the work into it runs in the frame `decidedFrame` names; whether the last work into it was left out (its contents are stale
    // until work into it runs again); whether work into it ever ran in a frame left out
    // (VulkanExecutor::runsInto).
    uint64_t writtenFrame = 0;
    uint64_t priorWrittenFrame = 0;
    uint64_t decidedFrame = 0;
    // The frames in a row (up to the executor's bound) in which it was written again one or two
    // frames after the write before.
    uint32_t steadyWrites = 0;
    bool runsInFrame = false;
    bool stale = false;
    bool carried = false;
    // The clear each subresource of an image holds on the device with nothing written into it
    // since: the aspects it covers (none: no such clear), the view's seam format and the value (a
    // depth-only clear keeps the stencil's). A clear of the same value again is left out.
    struct HeldClear {
        VkImageAspectFlags aspects = 0;
        uint32_t format = 0;
        VkClearColorValue color{};
        float depth = 0.0f;
        uint8_t stencil = 0;
    };
    std::vector<HeldClear> heldClears;
    void forgetClear(uint32_t subresource) {
        if (subresource < heldClears.size())
            heldClears[subresource].aspects = 0;
    }
    // Image views by (format, view type, first mip, mips, first layer, layers, aspect) and buffer
    // views by (format, offset, range); made on demand, destroyed with the resource.
    std::map<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t>, VkImageView> imageViews;
    std::map<std::tuple<uint32_t, uint64_t, uint64_t>, VkBufferView> bufferViews;
    // The image view a shader last read the resource through: the seam view's id (unique), how it
    // was read (0 sampled, 2 storage) and whether the colour copy existed then.
    struct ReadView {
        uint64_t viewId = 0;
        uint32_t kind = 0;
        bool shadow = false;
        VkImageView view = VK_NULL_HANDLE;
    } lastRead;
};

} // namespace platform::gpu::vulkan
