// The run-time height-field builder.
#include "vxgl/spatial/HeightFieldBuilder.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "vxgl/collision/HeightField.h"
#include "vxgl/system/System.h"

namespace vxgl {

namespace {

// 65536 points make 65535 cells, the most a 16-bit count can hold; one more point would wrap the
// count to 0.
constexpr uint64_t kHeightFieldMaxPoints = 65536;

} // namespace

CHeightField* buildHeightField(const S_HEIGHT_FIELD_DESCRIPTION& description, IMemoryAllocator* allocator) {
    const uint64_t width = description.width;
    const uint64_t depth = description.depth;
    // The header keeps the cell counts in 16 bits, and the queries need one cell along each axis.
    if (width < 2 || depth < 2 || width > kHeightFieldMaxPoints || depth > kHeightFieldMaxPoints)
        return nullptr;
    // Written as a negated comparison so that a NaN cell size is refused too.
    if (description.heights == nullptr || !(description.cellSize > 0.0f) || !std::isfinite(description.cellSize))
        return nullptr;
    const uint64_t count = width * depth;
    float minHeight = FLT_MAX;
    float maxHeight = -FLT_MAX;
    for (uint64_t i = 0; i < count; ++i) {
        const float h = description.heights[i];
        if (!std::isfinite(h))
            return nullptr;
        minHeight = h < minHeight ? h : minHeight;
        maxHeight = h > maxHeight ? h : maxHeight;
    }
    if (allocator == nullptr) {
        CDX11System* system = getSystem();
        allocator = system != nullptr ? system->getAllocator() : nullptr;
    }
    if (allocator == nullptr)
        return nullptr;
    // The sum is done in 64 bits and cannot wrap within the point limits. The header stores the
    // size in 32 bits, so 65536 by 65536 points, 2^34 bytes of samples, are refused.
    const uint64_t imageSize = count * 4 + S_HEIGHT_FIELD_HEADER::kSize;
    if (imageSize > 0xFFFFFFFFull)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = CHeightField::kAllocCategory;
    // The object and its image share one block, with the image starting at kObjectSize.
    auto* block = static_cast<uint8_t*>(allocator->allocateAligned(CHeightField::kObjectSize + imageSize, 16, tag));
    if (block == nullptr)
        return nullptr;
    uint8_t* image = block + CHeightField::kObjectSize;

    S_HEIGHT_FIELD_HEADER header{};
    header.magic = S_HEIGHT_FIELD_HEADER::kMagic;
    header.version = S_HEIGHT_FIELD_HEADER::kVersion;
    header.reserved = 0;
    header.fileSize = uint32_t(imageSize);
    header.cellsX = uint16_t(width - 1);
    header.cellsZ = uint16_t(depth - 1);
    header.cellSize = description.cellSize;
    header.minHeight = minHeight;
    header.maxHeight = maxHeight;
    std::memcpy(image, &header, sizeof header);

    // A flat field has no range: every sample is the lowest height, fraction 0.
    const float range = maxHeight - minHeight;
    const float scale = range > 0.0f ? 1.0f / range : 0.0f;
    auto* samples = reinterpret_cast<uint32_t*>(image + S_HEIGHT_FIELD_HEADER::kSize);
    for (uint64_t i = 0; i < count; ++i) {
        // With randomDiagonal set, the flag comes from std::rand(), so equal input can give
        // different images unless the caller seeds it.
        const uint32_t flag = description.randomDiagonal != 0 ? uint32_t(std::rand() & 1) : 0u;
        double fraction = double((description.heights[i] - minHeight) * scale) * 16777215.0;
        // Keeps the value within 24 bits; 16777216 shifted left by 8 would wrap to 0.
        fraction = fraction < 0.0 ? 0.0 : (fraction > 16777215.0 ? 16777215.0 : fraction);
        // The upper 24 bits hold the height as a fraction of the range, and bit 0 holds the flag.
        // With heights from 0 to 4, a height of 1 gives 0.25 * 16777215 = 4194303.75, cut to
        // 0x3FFFFF and stored as 0x3FFFFF00.
        samples[i] = (uint32_t(fraction) << 8) | flag;
    }
    return CHeightField::initialize(block, allocator);
}

} // namespace vxgl
