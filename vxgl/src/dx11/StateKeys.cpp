// Render-state keys and their expansion into GPU state descriptions.
#include "vxgl/dx11/StateKeys.h"

#include "vxgl/dx11/DX11Support.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace vxgl {

namespace {

// Indexed by the factor code of a blend key. The entries are Direct3D 11 blend values, so the
// order is not monotonic: code 6 gives 9 (destination colour) and code 8 gives 7 (destination
// alpha).
constexpr uint32_t kBlendFactorColor[11] = {1, 2, 3, 4, 5, 6, 9, 10, 7, 8, 11};
// Direct3D 11 accepts no colour factors in the alpha equation, so the colour codes map to their
// alpha counterparts here: code 2 gives 5 (source alpha), where the colour table gives 3 (source
// colour).
constexpr uint32_t kBlendFactorAlpha[11] = {1, 2, 5, 6, 5, 6, 7, 8, 7, 8, 11};
constexpr uint32_t kSamplerAnisotropy[8] = {1, 2, 4, 6, 8, 10, 12, 16};
constexpr uint32_t kSamplerAddressModes[4] = {platform::gpu::kAddressWrap, platform::gpu::kAddressClamp,
                                  platform::gpu::kAddressMirror, platform::gpu::kAddressBorder};
// One step of an 8-bit alpha, 1/255, so a reference of 255 comes out as about 1.0.
constexpr float kAlphaStep = 0.003921569f;
// Cull codes: 1 none, 2 cull clockwise triangles (back faces, as counter-clockwise ones are the
// front), 3 cull counter-clockwise ones; 0 has no cull mode.
constexpr uint32_t kCullModes[4] = {0, platform::gpu::kCullNone, platform::gpu::kCullBack, platform::gpu::kCullFront};

// Copies the bit pattern instead of converting the number. It undoes keyBitsOfFloat, so a float
// packed into a key comes back bit for bit.
float keyFloatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

uint32_t keyBitsOfFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A face holds four 3-bit codes from bit 0 up: fail, depth fail, pass and comparison. For example
// 0xE80 has pass code 2 and comparison code 7, which gives a StencilPassOp of 3 and a StencilFunc
// of 8, with both fail operations at 1.
platform::gpu::StencilOpDesc describeStencilFace(uint32_t face) {
    platform::gpu::StencilOpDesc desc;
    desc.StencilFailOp = getStencilOpValue(face & 7);
    desc.StencilDepthFailOp = getStencilOpValue(face >> 3 & 7);
    desc.StencilPassOp = getStencilOpValue(face >> 6 & 7);
    desc.StencilFunc = getComparisonValue(face >> 9 & 7);
    return desc;
}

} // namespace

uint64_t packRasterizerKey(const S_RASTERIZER_KEY& key) { return uint64_t(keyBitsOfFloat(key.slopeBias)) << 32 | key.bits; }

// Bits 0 to 31 hold the depth word, 32 to 47 the front face and 48 to 63 the back face.
// describeDepthStencilState takes the key apart at the same positions, so both must change
// together.
uint64_t packDepthStencilKey(const S_DEPTH_STENCIL_KEY& key) {
    return uint64_t(key.back) << 48 | uint64_t(key.front) << 32 | key.depth;
}

// Codes 0 to 7 become the GPU values 1 to 8. Any larger code gives 0, which is not a valid
// comparison in Direct3D 11.
uint32_t getComparisonValue(uint32_t code) { return code < 8 ? code + 1 : 0; }
// The GPU's value minus one: 6 and 7 are increment and decrement (with wrap-around).
uint32_t getStencilOpValue(uint32_t code) { return code < 8 ? code + 1 : 0; }
uint32_t getBlendOpValue(uint32_t code) { return code < 5 ? code + 1 : 0; }
uint32_t getBlendFactorValue(uint32_t code, bool alpha) {
    return code < 11 ? (alpha ? kBlendFactorAlpha[code] : kBlendFactorColor[code]) : 0;
}
uint32_t getAddressValue(uint32_t code) { return code < 4 ? kSamplerAddressModes[code] : 0; }
uint32_t getAnisotropyValue(uint32_t code) { return code < 8 ? kSamplerAnisotropy[code] : 0; }

// Checks the two operations in bits 0 to 2 and 4 to 6, then four 4-bit factors from bit 8 up. The
// word 0x00554400 passes, with operations 0 and factors 4, 4, 5 and 5; the word 5 fails because
// there are only five operations, 0 to 4.
bool isBlendWordDefined(uint32_t word) {
    return (word & 7) < 5 && (word >> 4 & 7) < 5 && (word >> 8 & 15) < 11 && (word >> 12 & 15) < 11 &&
           (word >> 16 & 15) < 11 && (word >> 20 & 15) < 11;
}

// Low half of the key: bit 0 wireframe, bits 1 and 2 the cull code, bit 3 scissor, bit 4
// multisampling, bit 5 smooth lines, and from bit 6 the depth bias. The high half is the slope
// bias that packRasterizerKey put there.
platform::gpu::RasterizerDesc describeRasterizerState(uint64_t key) {
    const auto bits = uint32_t(key);
    platform::gpu::RasterizerDesc desc;
    desc.FillMode = (bits & 1) ? platform::gpu::kFillWireframe : platform::gpu::kFillSolid;
    desc.CullMode = kCullModes[bits >> 1 & 3];
    desc.FrontCounterClockwise = 1;
    // The cast to a signed type makes the shift carry the sign, so the top 26 bits are a signed
    // bias: 0xFFFFFF80 is -128 and gives -2.
    desc.DepthBias = int32_t(bits) >> 6;
    // In Direct3D 11 a clamp of 0 means that the bias is not limited.
    desc.DepthBiasClamp = 0;
    desc.SlopeScaledDepthBias = keyFloatFromBits(uint32_t(key >> 32));
    desc.DepthClipEnable = 1;
    desc.ScissorEnable = bits >> 3 & 1;
    desc.MultisampleEnable = bits >> 4 & 1;
    desc.AntialiasedLineEnable = bits >> 5 & 1;
    return desc;
}

platform::gpu::BlendDesc describeBlendState(const S_BLEND_KEY& key) {
    platform::gpu::BlendDesc desc;
    desc.AlphaToCoverageEnable = key.control >> 31;
    // Without this Direct3D 11 would use only the first target's entry, and the separate enable
    // bits and write masks of the other seven would have no effect.
    desc.IndependentBlendEnable = 1;
    // Needs both the bit and the extension words; if either is absent, the targets all share the
    // factors in the control word.
    const bool independent = (key.control & kBlendIndependentBit) != 0 && key.extension != nullptr;
    for (int i = 0; i < 8; ++i) {
        platform::gpu::RenderTargetBlendDesc& target = desc.RenderTarget[i];
        target.BlendEnable = key.control >> i & 1;
        // Four mask bits per target: writeMasks of 0xF0 lets target 1 write all channels and the
        // other targets none.
        target.RenderTargetWriteMask = uint8_t(key.writeMasks >> (4 * i) & 15);
        if (i == 0 || !independent) {
            target.SrcBlend = getBlendFactorValue(key.control >> 8 & 15, false);
            target.DestBlend = getBlendFactorValue(key.control >> 12 & 15, false);
            target.BlendOp = getBlendOpValue(key.control >> 16 & 7);
            target.SrcBlendAlpha = getBlendFactorValue(key.control >> 19 & 15, true);
            target.DestBlendAlpha = getBlendFactorValue(key.control >> 23 & 15, true);
            target.BlendOpAlpha = getBlendOpValue(key.control >> 27 & 7);
        } else {
            // Target 0 stays with the control word, so the extension must hold seven words, entry
            // 0 being for target 1.
            const uint32_t word = key.extension[i - 1];
            target.SrcBlend = getBlendFactorValue(word >> 8 & 15, false);
            target.DestBlend = getBlendFactorValue(word >> 16 & 15, false);
            target.BlendOp = getBlendOpValue(word & 15);
            target.SrcBlendAlpha = getBlendFactorValue(word >> 12 & 15, true);
            target.DestBlendAlpha = getBlendFactorValue(word >> 20 & 15, true);
            target.BlendOpAlpha = getBlendOpValue(word >> 4 & 15);
        }
    }
    return desc;
}

platform::gpu::DepthStencilDesc describeDepthStencilState(uint64_t key) {
    const auto depth = uint32_t(key);
    platform::gpu::DepthStencilDesc desc;
    desc.DepthEnable = depth & 1;
    desc.DepthWriteMask = (depth & 2) ? platform::gpu::kDepthWriteAll : platform::gpu::kDepthWriteZero;
    desc.DepthFunc = getComparisonValue(depth >> 2 & 7);
    desc.StencilEnable = depth >> 5 & 1;
    // The narrowing cast keeps just eight bits, so the read mask is bits 6 to 13 and the write
    // mask below is bits 14 to 21. With both masks at 255 these fields together are 0x3FFFC0.
    desc.StencilReadMask = uint8_t(depth >> 6);
    desc.StencilWriteMask = uint8_t(depth >> 14);
    desc.FrontFace = describeStencilFace(uint32_t(key >> 32) & 0xFFFF);
    desc.BackFace = describeStencilFace(uint32_t(key >> 48) & 0xFFFF);
    return desc;
}

platform::gpu::SamplerDesc describeSamplerState(uint64_t key) {
    const auto bits = uint32_t(key);
    platform::gpu::SamplerDesc desc;
    // Handed to translateSamplerFilter by address; the 0 stands if the call leaves it alone.
    float limit = 0;
    desc.Filter = translateSamplerFilter(bits >> 10 & 3, bits >> 12 & 3, bits >> 14 & 3, &limit, (bits >> 19 & 1) != 0);
    desc.AddressU = getAddressValue(bits & 3);
    desc.AddressV = getAddressValue(bits >> 2 & 3);
    desc.AddressW = getAddressValue(bits >> 4 & 3);
    desc.MipLODBias = keyFloatFromBits(uint32_t(key >> 32));
    desc.MaxAnisotropy = getAnisotropyValue(bits >> 16 & 7);
    desc.ComparisonFunc = getComparisonValue(bits >> 20 & 7);
    const float level = float(bits >> 6 & 15);
    // The key's level may lie on either side of the limit, so the pair is sorted to keep MinLOD
    // from exceeding MaxLOD: level 3 with limit 0 gives the range 0 to 3.
    desc.MinLOD = std::min(level, limit);
    desc.MaxLOD = std::max(level, limit);
    return desc;
}

// Turns an alpha test into one float on the 0 to 1 alpha scale. The largest float stands for a
// threshold no alpha reaches, the lowest float for one that every alpha exceeds.
float computeAlphaTestValue(bool enabled, uint32_t function, uint32_t reference) {
    if (!enabled)
        return -FLT_MAX;
    switch (function) {
    case 0:
        return FLT_MAX;
    case 2:
        return reference == 255 ? 1.0f : -FLT_MAX;
    case 4:
        // The extra tenth of a step puts the threshold between two 8-bit alphas. For reference 100
        // it is about 0.39255, above 100/255 (0.39216) and below 101/255 (0.39608).
        return (float(reference) + 0.1f) * kAlphaStep;
    case 5:
        return reference == 0 ? 0.1f * kAlphaStep : -FLT_MAX;
    case 6:
        return float(reference) * kAlphaStep;
    default:
        return -FLT_MAX;
    }
}

// The results are 2^24 - 1, 2^16 - 1 and 2^24, all exact in a float. Any other format code gives
// 0, so a bias multiplied by the factor vanishes.
float getDepthBiasFactor(int32_t formatCode) {
    switch (formatCode) {
    case 5:
    case 19:
        return 16777215.0f;
    case 20:
    case 21:
        return 65535.0f;
    case 78:
    case 79:
    case 108:
    case 109:
        return 16777216.0f;
    default:
        return 0.0f;
    }
}

} // namespace vxgl
