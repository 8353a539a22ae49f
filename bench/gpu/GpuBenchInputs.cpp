/*
 * Computes bench inputs in CPU memory and passes them to the bench device, which makes the GPU
 * objects. Scene and cube come from fixed formulas, so repeated runs draw from the same texels.
 * The functions do not call one another and share only the device passed in. Constant blocks are
 * created but not bound: the caller receives slot and buffer pairs and binds them itself.
 */
#include "GpuBenchInputs.h"

#include "platform/gpu/GpuProgram.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace benchgpu {

using namespace platform::gpu;

uint16_t halfBits(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    // Rebiased from 127 to 15: 0.75 gets exponent 14 and top mantissa bits 0x200, packed as
    // 0x3A00.
    const int exponent = int((bits >> 23) & 255) - 127 + 15;
    if (value <= 0.0f || exponent <= 0)
        return 0;
    return uint16_t((exponent << 10) | ((bits >> 13) & 0x3FF));
}

GroundScene groundScene() {
    const size_t pixels = size_t(kTargetWidth) * kTargetHeight;
    GroundScene scene;
    scene.depth.resize(pixels);
    scene.normal.resize(pixels * 4);
    for (uint32_t y = 0; y < kTargetHeight; ++y)
        for (uint32_t x = 0; x < kTargetWidth; ++x) {
            const size_t i = size_t(y) * kTargetWidth + x;
            const bool box = GroundScene::isBox(x, y);
            scene.depth[i] = 0.3f + 0.6f * float(y) / kTargetHeight - (box ? 0.05f : 0.0f);
            const float n[3] = {box ? 0.3f : 0.05f * std::sin(float(x) * 0.1f), 0.9f, 0.2f};
            // Components are mapped from -1..1 to 0..65535, so 0.9 is stored as 62258.
            for (size_t c = 0; c < 4; ++c)
                scene.normal[i * 4 + c] =
                    c < 3 ? uint16_t(std::clamp(n[c] * 0.5f + 0.5f, 0.0f, 1.0f) * 65535.0f) : 65535;
        }
    return scene;
}

View* filledTexture(GpuBenchDevice& gpu, uint32_t width, uint32_t height, uint32_t format, uint32_t texelBytes,
                    const void* texels, bool unorderedAccess) {
    Texture2DDesc desc;
    desc.Width = width;
    desc.Height = height;
    desc.Format = format;
    desc.BindFlags = kBindShaderResource | (unorderedAccess ? kBindUnorderedAccess : 0u);
    SubresourceData initial;
    initial.pSysMem = texels;
    initial.SysMemPitch = width * texelBytes;
    return gpu.shaderResourceView(gpu.texture(desc, &initial));
}

View* ambientCube(GpuBenchDevice& gpu, uint32_t seed) {
    constexpr uint32_t kSide = 16;
    Texture2DDesc desc;
    desc.Width = desc.Height = kSide;
    desc.ArraySize = 6;
    desc.Format = kFormatR8G8B8A8Unorm;
    desc.BindFlags = kBindShaderResource;
    desc.MiscFlags = kMiscTextureCube;
    std::vector<uint32_t> texels(size_t(kSide) * kSide * 6);
    for (uint32_t& t : texels) {
        // The state wraps modulo 2^32 and is carried on unmasked; alpha is forced only in the
        // stored texel, so it does not disturb the sequence.
        seed = 1664525u * seed + 1013904223u;
        t = seed | 0xFF000000u;
    }
    SubresourceData initial[6];
    for (size_t face = 0; face < 6; ++face) {
        // Faces lie one after another, 256 texels each, so face 2 starts at texel 512.
        initial[face].pSysMem = texels.data() + face * kSide * kSide;
        initial[face].SysMemPitch = kSide * 4;
    }
    Texture2D* made = gpu.texture(desc, initial);
    if (made == nullptr)
        return gpu.keep<View>(nullptr);
    ViewDesc viewDesc;
    viewDesc.Dimension = kViewTextureCube;
    viewDesc.ArraySize = 6;
    View* view = nullptr;
    gpu.device()->CreateShaderResourceView(made, &viewDesc, &view);
    return gpu.keep(view);
}

bool programConstants(GpuBenchDevice& gpu, std::span<const uint8_t> program, const ConstantValues& values,
                      std::vector<std::pair<uint32_t, Buffer*>>& out) {
    ProgramImage image;
    if (!readProgram(program.data(), program.size(), image))
        return false;
    for (const ProgramConstantBuffer& block : image.constantBuffers) {
        // Rounded up to whole 16-byte rows (20 bytes become 32) and zeroed, which is what
        // variables without a value keep.
        std::vector<uint8_t> data((block.size + 15) / 16 * 16);
        for (const ProgramVariable& variable : block.variables) {
            // The plain name wins when both forms are present. A value of 3.0 is stored as
            // 0x40400000 under the plain name and as the integer 3 under the '#' name.
            auto value = values.find(variable.name);
            const bool integer = value == values.end();
            if (integer)
                value = values.find("#" + variable.name);
            if (value == values.end())
                continue;
            std::vector<uint32_t> words;
            for (float f : value->second)
                words.push_back(integer ? uint32_t(int32_t(f)) : std::bit_cast<uint32_t>(f));
            // A short value leaves the variable's tail zero; a long one is cut at the variable's
            // size, so it cannot spill into its neighbour.
            std::memcpy(data.data() + variable.offset, words.data(), std::min<size_t>(words.size() * 4, variable.size));
        }
        for (const ProgramResource& resource : image.resources)
            if (resource.type == kInputCBuffer && resource.name == block.name)
                out.emplace_back(resource.bindPoint,
                                 gpu.immutableBuffer(kBindConstantBuffer, data.data(), uint32_t(data.size())));
    }
    return true;
}

} // namespace benchgpu
