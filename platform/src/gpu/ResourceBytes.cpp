// Clears and copies on resources' CPU bytes (see ResourceBytes.h).
#include "ResourceBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::gpu {

namespace {

// A byte-for-byte copy of a whole subresource whose source waits for a clear: the destination
// waits for the same one. False, with nothing done, when the source has none waiting or the two
// differ in size, or a tail shorter than the texel would be left out of the clear.
bool copyWaitingFill(Resource& destination, uint32_t destinationSubresource, const Resource& source,
                     uint32_t sourceSubresource) {
    uint8_t texel[16];
    const uint32_t size = source.getFill(sourceSubresource, texel);
    const size_t total = source.byteSize(sourceSubresource);
    if (size == 0 || total != destination.byteSize(destinationSubresource) || total % size != 0)
        return false;
    destination.setFill(destinationSubresource, texel, size);
    return true;
}

// Clears part of every texel of subresource index (texels of size bytes): byte i of each becomes
// (byte & keep[i]) | set[i]. A whole clear still waiting takes the part clear into its texel;
// otherwise every texel is written.
void clearTexelBytes(Resource& resource, uint32_t index, uint32_t size, const uint8_t* keep, const uint8_t* set) {
    uint8_t texel[16] = {};
    if (resource.getFill(index, texel) == size) {
        for (uint32_t i = 0; i < size; ++i)
            texel[i] = uint8_t((texel[i] & keep[i]) | set[i]);
        resource.setFill(index, texel, size);
        return;
    }
    DeviceBytes& bytes = resource.bytes(index);
    size_t at = 0;
    // Texels of 4 or 8 bytes (the depth-stencil formats, cleared every frame) eight bytes at a
    // time, the texel's masks repeated over the word.
    if (size == 4 || size == 8) {
        uint8_t keepBytes[8], setBytes[8];
        for (uint32_t i = 0; i < 8; ++i) {
            keepBytes[i] = keep[i % size];
            setBytes[i] = set[i % size];
        }
        uint64_t keepWord = 0, setWord = 0;
        std::memcpy(&keepWord, keepBytes, 8);
        std::memcpy(&setWord, setBytes, 8);
        uint8_t* data = bytes.data();
        for (; at + 8 <= bytes.size(); at += 8) {
            uint64_t word;
            std::memcpy(&word, data + at, 8);
            word = (word & keepWord) | setWord;
            std::memcpy(data + at, &word, 8);
        }
    }
    for (; at + size <= bytes.size(); at += size)
        for (uint32_t i = 0; i < size; ++i)
            bytes[at + i] = uint8_t((bytes[at + i] & keep[i]) | set[i]);
}

// Copies a box of one volume mip into another at (x, y, z); a null box is the whole mip.
void copyVolumeBytes(Texture3D& destination, uint32_t destinationMip, uint32_t x, uint32_t y, uint32_t z,
                     Texture3D& source, uint32_t sourceMip, const Box* box) {
    const uint32_t format = source.GetDesc().Format;
    const uint32_t unit = isBlockCompressed(format) ? 4 : 1;
    const Box region = box ? *box
                           : Box{0, 0, 0, source.mipWidth(sourceMip), source.mipHeight(sourceMip),
                                 source.mipDepth(sourceMip)};
    const uint32_t bytes = formatBytes(format);
    const size_t rowBytes = size_t(region.right - region.left + unit - 1) / unit * bytes;
    const uint32_t rows = (region.bottom - region.top + unit - 1) / unit;
    DeviceBytes& to = destination.bytes(destinationMip);
    const DeviceBytes& from = source.readBytes(sourceMip);
    for (uint32_t slice = 0; slice < region.back - region.front; ++slice)
        for (uint32_t row = 0; row < rows; ++row)
            std::memmove(to.data() + size_t(z + slice) * destination.depthPitch(destinationMip) +
                             size_t(y / unit + row) * destination.rowPitch(destinationMip) + size_t(x / unit) * bytes,
                         from.data() + size_t(region.front + slice) * source.depthPitch(sourceMip) +
                             size_t(region.top / unit + row) * source.rowPitch(sourceMip) +
                             size_t(region.left / unit) * bytes,
                         rowBytes);
}

void copyTextureBytes(Texture2D& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                      Texture2D& source, uint32_t sourceSubresource, const Box* box) {
    const uint32_t format = source.GetDesc().Format;
    const uint32_t unit = isBlockCompressed(format) ? 4 : 1;
    const uint32_t sourceMip = sourceSubresource % source.GetDesc().MipLevels;
    const Box region = box ? *box : Box{0, 0, 0, source.mipWidth(sourceMip), source.mipHeight(sourceMip), 1};
    const uint32_t bytes = formatBytes(format);
    const uint32_t rowBytes = (region.right - region.left + unit - 1) / unit * bytes;
    const uint32_t sourcePitch = source.rowPitch(sourceSubresource);
    const uint32_t destinationPitch = destination.rowPitch(destinationSubresource);
    const uint32_t rows = (region.bottom - region.top + unit - 1) / unit;
    // The whole of one subresource onto the whole of another, rows without padding: a clear
    // the source still waits for becomes the destination's.
    if (x == 0 && y == 0 && region.left == 0 && region.top == 0 && rowBytes == sourcePitch &&
        rowBytes == destinationPitch && rows == source.rowCount(sourceSubresource) &&
        rows == destination.rowCount(destinationSubresource) &&
        copyWaitingFill(destination, destinationSubresource, source, sourceSubresource))
        return;
    DeviceBytes& to = destination.bytes(destinationSubresource);
    const DeviceBytes& from = source.readBytes(sourceSubresource);
    for (uint32_t row = 0; row < rows; ++row)
        std::memmove(to.data() + size_t(y / unit + row) * destinationPitch + size_t(x / unit) * bytes,
                     from.data() + size_t(region.top / unit + row) * sourcePitch + size_t(region.left / unit) * bytes,
                     std::min<size_t>(rowBytes, destinationPitch));
}

} // namespace

void viewSubresources(const View& view, std::vector<uint32_t>& out) {
    out.clear();
    const Resource* resource = view.resource();
    if (resource->kind() == Kind::Texture3D) {
        out.push_back(view.desc().MostDetailedMip);
        return;
    }
    if (resource->kind() != Kind::Texture2D)
        return;
    const Texture2DDesc& desc = static_cast<const Texture2D*>(resource)->GetDesc();
    const ViewDesc& range = view.desc();
    const uint32_t slices = std::max(1u, range.ArraySize);
    for (uint32_t slice = range.FirstArraySlice; slice < range.FirstArraySlice + slices && slice < desc.ArraySize; ++slice)
        out.push_back(range.MostDetailedMip + slice * desc.MipLevels);
}

void clearColorBytes(View& view, std::span<const uint8_t> texel) {
    Resource* resource = view.resource();
    // A volume's target view may cover part of its mip's slices: only those take the colour.
    if (resource->kind() == Kind::Texture3D) {
        const uint32_t mip = view.desc().MostDetailedMip;
        const uint32_t depth = resource->depthCount(mip);
        const uint32_t first = std::min(view.desc().FirstArraySlice, depth);
        const uint32_t count =
            view.desc().ArraySize == 0 ? depth - first : std::min(view.desc().ArraySize, depth - first);
        if (first != 0 || count < depth) {
            DeviceBytes& bytes = resource->bytes(mip);
            const size_t pitch = resource->depthPitch(mip);
            for (size_t at = first * pitch; at + texel.size() <= (first + size_t(count)) * pitch; at += texel.size())
                std::memcpy(bytes.data() + at, texel.data(), texel.size());
            return;
        }
    }
    std::vector<uint32_t> subresources;
    viewSubresources(view, subresources);
    for (uint32_t index : subresources)
        resource->setFill(index, texel.data(), uint32_t(texel.size()));
}

void clearDepthStencilBytes(View& view, uint32_t flags, float depth, uint8_t stencil) {
    const uint32_t format = view.desc().Format;
    const float clamped = std::clamp(depth, 0.0f, 1.0f);
    Resource* resource = view.resource();
    std::vector<uint32_t> subresources;
    viewSubresources(view, subresources);
    for (uint32_t index : subresources) {
        if (format == kFormatD24UnormS8Uint || format == kFormatD32FloatS8X24Uint) {
            // The depth in the texel's first bytes (24-bit unsigned or a float), the stencil byte
            // after it; a float depth's texel ends with 3 unused bytes. Both at once clear the
            // whole texel, the unused bytes to 0; one of the two keeps the other's bytes.
            const bool wide = format == kFormatD32FloatS8X24Uint;
            const uint32_t size = wide ? 8 : 4;
            const uint32_t depthBytes = wide ? 4 : 3;
            uint8_t set[8] = {};
            uint8_t keep[8];
            std::fill(std::begin(keep), std::end(keep), uint8_t(0xFF));
            if (flags & kClearDepth) {
                const uint32_t unorm = uint32_t(std::lround(clamped * 16777215.0f));
                std::memcpy(set, wide ? static_cast<const void*>(&clamped) : static_cast<const void*>(&unorm), depthBytes);
                std::fill(keep, keep + depthBytes, uint8_t(0));
            }
            if (flags & kClearStencil) {
                set[depthBytes] = stencil;
                keep[depthBytes] = 0;
            }
            if ((flags & kClearDepth) && (flags & kClearStencil))
                resource->setFill(index, set, size);
            else
                clearTexelBytes(*resource, index, size, keep, set);
        } else if (format == kFormatD32Float && (flags & kClearDepth)) {
            resource->setFill(index, &clamped, 4);
        } else if (format == kFormatD16Unorm && (flags & kClearDepth)) {
            const uint16_t value = uint16_t(std::lround(clamped * 65535.0f));
            resource->setFill(index, &value, 2);
        }
    }
}

void copyResourceBytes(Resource& destination, Resource& source) {
    for (uint32_t i = 0; i < source.subresourceCount(); ++i)
        if (!copyWaitingFill(destination, i, source, i))
            destination.overwrite(i) = source.readBytes(i);
}

void copyRegionBytes(Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y, uint32_t z,
                     Resource& source, uint32_t sourceSubresource, const Box* box) {
    if (source.isBuffer()) {
        const uint64_t left = box ? box->left : 0;
        const uint64_t right = box ? box->right : source.byteSize(sourceSubresource);
        DeviceBytes& to = destination.bytes(destinationSubresource);
        const DeviceBytes& from = source.readBytes(sourceSubresource);
        std::memmove(to.data() + x, from.data() + left, size_t(right - left));
    } else if (source.kind() == Kind::Texture3D) {
        copyVolumeBytes(static_cast<Texture3D&>(destination), destinationSubresource, x, y, z,
                        static_cast<Texture3D&>(source), sourceSubresource, box);
    } else {
        copyTextureBytes(static_cast<Texture2D&>(destination), destinationSubresource, x, y,
                         static_cast<Texture2D&>(source), sourceSubresource, box);
    }
}

bool coversSubresource(const Resource& destination, uint32_t destinationSubresource, uint32_t x, uint32_t y,
                       uint32_t z, const Resource& source, uint32_t sourceSubresource, const Box* box) {
    if (x != 0 || y != 0 || z != 0)
        return false;
    if (source.isBuffer()) {
        const uint64_t left = box ? box->left : 0;
        const uint64_t right = box ? box->right : source.byteSize(sourceSubresource);
        return left <= right && right - left == destination.byteSize(destinationSubresource);
    }
    // Width, height and depth of a mip of either texture kind.
    auto extent = [](const Resource& texture, uint32_t subresource, uint32_t (&out)[3]) {
        if (texture.kind() == Kind::Texture3D) {
            const auto& volume = static_cast<const Texture3D&>(texture);
            out[0] = volume.mipWidth(subresource);
            out[1] = volume.mipHeight(subresource);
            out[2] = volume.mipDepth(subresource);
        } else {
            const auto& flat = static_cast<const Texture2D&>(texture);
            const uint32_t mip = subresource % std::max(1u, flat.GetDesc().MipLevels);
            out[0] = flat.mipWidth(mip);
            out[1] = flat.mipHeight(mip);
            out[2] = 1;
        }
    };
    uint32_t to[3], from[3];
    extent(destination, destinationSubresource, to);
    extent(source, sourceSubresource, from);
    if (box != nullptr) {
        from[0] = box->right - box->left;
        from[1] = box->bottom - box->top;
        if (source.kind() == Kind::Texture3D)
            from[2] = box->back - box->front;
    }
    return from[0] >= to[0] && from[1] >= to[1] && from[2] >= to[2];
}

} // namespace platform::gpu
