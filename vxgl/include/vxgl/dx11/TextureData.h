// The texture record that textures embed, texture sets store and every texture user passes: the
// GPU resource, its linear and sRGB shader views, a reinterpreting view, an unordered-access view,
// the sizes, a packed description and the default sampler key. The record holds one reference on
// each GPU object it names; the owner releases them.
#pragma once

#include "platform/gpu/Gpu.h"

#include <cstdint>

namespace vxgl {

// Format code meaning "no format".
inline constexpr uint8_t kNoFormatCode = 113;
// Description bit that selects the sRGB view.
inline constexpr uint16_t kTextureSrgbSelected = 0x8000;

struct S_TEXTURE_DATA {
    platform::gpu::Resource* resource;
    platform::gpu::View* linearView;
    platform::gpu::View* srgbView;
    platform::gpu::View* reinterpretView;
    platform::gpu::View* unorderedView;
    const void* attributes;
    uint16_t width;
    uint16_t height;
    uint16_t depth;
    // Bits 0-6 format code, 7-9 kind, 10-14 mip count, 15 sRGB view selected.
    uint16_t description;
    uint64_t samplerKey;
    uint8_t reserved;
    uint8_t reinterpretFormat;

    // The view the record selects (sRGB when bit 15 is set).
    platform::gpu::View* getSelectedView() const {
        return (description & kTextureSrgbSelected) ? srgbView : linearView;
    }
    uint32_t getFormatCode() const { return description & 0x7F; }

    // The 16-bit sampler word (the low half of the sampler key): address modes U, V and W in
    // bits 0-1, 2-3 and 4-5 (0 wrap, 1 clamp, 2 mirror, 3 border), the minimum mip level in bits
    // 6-9, then the magnification, minification and mip filters in bits 10-11, 12-13 and 14-15
    // (0 point, 1 linear, 2 anisotropic; mip 0 none). A change shows at the next binding.
    uint16_t getSamplerWord() const { return uint16_t(samplerKey); }
    void setSamplerWord(uint16_t word) { samplerKey = (samplerKey & ~uint64_t(0xFFFF)) | word; }
    // Writes address modes U and V; only the low two bits of each value count.
    void setAddressModes(uint32_t u, uint32_t v) {
        setSamplerWord(uint16_t((getSamplerWord() & 0xFFF0u) | (v & 3u) << 2 | (u & 3u)));
    }
    // Writes the three filters; only the low two bits of each value count.
    void setFilters(uint32_t magnification, uint32_t minification, uint32_t mip) {
        setSamplerWord(uint16_t((getSamplerWord() & 0x03FFu) | (mip & 3u) << 14 | (minification & 3u) << 12 |
                                (magnification & 3u) << 10));
    }
};

// The default sampler key of a texture with `mips` mip levels.
inline constexpr uint64_t getDefaultTextureSamplerKey(uint32_t mips) { return mips > 1 ? 0x309415u : 0x301415u; }

} // namespace vxgl
