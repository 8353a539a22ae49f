// Render-target test aids: surfaces over real seam textures, a context fixture with two colour
// targets and a depth target, readers of the 2D vertices and indices a draw used, and a small
// writer of display-list words.
#pragma once

#include "Dx11TestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/Surface.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace dx11test {

// A colour (shader-readable) or depth surface of width x height; null when the seam refuses it.
inline vxgl::CDX11Surface* makeTargetSurface(platform::gpu::Device* device, int32_t width, int32_t height,
                                             bool depth = false, uint32_t format = 0) {
    platform::gpu::Texture2DDesc desc;
    desc.Width = uint32_t(width);
    desc.Height = uint32_t(height);
    desc.Format = format != 0 ? format
                              : (depth ? platform::gpu::kFormatD24UnormS8Uint : platform::gpu::kFormatR8G8B8A8Unorm);
    desc.BindFlags = depth ? platform::gpu::kBindDepthStencil
                           : platform::gpu::kBindRenderTarget | platform::gpu::kBindShaderResource;
    platform::gpu::Texture2D* texture = nullptr;
    if (device->CreateTexture2D(&desc, nullptr, &texture) != platform::gpu::kOk)
        return nullptr;
    platform::gpu::View* view = nullptr;
    const platform::gpu::Result made = depth ? device->CreateDepthStencilView(texture, nullptr, &view)
                                             : device->CreateRenderTargetView(texture, nullptr, &view);
    if (made != platform::gpu::kOk) {
        texture->Release();
        return nullptr;
    }
    auto* surface = new vxgl::CDX11Surface(texture, view, depth ? 45 : 28, width, height);
    surface->addRef();
    view->Release();
    texture->Release();
    return surface;
}

inline uint32_t floatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Display-list words built command by command.
class WordWriter {
public:
    WordWriter& command(uint32_t number, uint32_t operands = 0) {
        m_words.push_back(number | operands << 16);
        return *this;
    }
    WordWriter& word(uint32_t value) {
        m_words.push_back(value);
        return *this;
    }
    WordWriter& words(std::initializer_list<uint32_t> values) {
        m_words.insert(m_words.end(), values);
        return *this;
    }
    WordWriter& real(float value) { return word(floatBits(value)); }
    WordWriter& handle(const void* pointer) {
        const uint64_t value = reinterpret_cast<uintptr_t>(pointer);
        return word(uint32_t(value)).word(uint32_t(value >> 32));
    }
    std::vector<uint32_t>& data() { return m_words; }
    uint32_t* begin() { return m_words.data(); }
    uint32_t* end() { return m_words.data() + m_words.size(); }

private:
    std::vector<uint32_t> m_words;
};

// The 2D vertices a draw of the context's batch read, as stored in vertex buffer 0.
inline std::vector<vxgl::S_PRIMITIVE_VERTEX> boundPrimitiveVertices(platform::gpu::GpuTest& test,
                                                                     platform::gpu::DeviceContext* context) {
    platform::gpu::Buffer* buffer = context->state().vertexBuffers[0].get();
    std::vector<vxgl::S_PRIMITIVE_VERTEX> vertices;
    if (buffer == nullptr)
        return vertices;
    const std::vector<uint8_t> bytes = test.subresourceBytes(buffer, 0);
    vertices.resize(bytes.size() / sizeof(vxgl::S_PRIMITIVE_VERTEX));
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(vxgl::S_PRIMITIVE_VERTEX));
    return vertices;
}

// The indices of the bound index buffer, widened.
inline std::vector<uint32_t> boundIndices(platform::gpu::GpuTest& test, platform::gpu::DeviceContext* context) {
    const platform::gpu::PipelineState& state = context->state();
    std::vector<uint32_t> indices;
    if (!state.indexBuffer)
        return indices;
    const std::vector<uint8_t> bytes = test.subresourceBytes(state.indexBuffer.get(), 0);
    const bool wide = state.indexFormat == platform::gpu::kFormatR32Uint;
    for (size_t at = 0; at + (wide ? 4 : 2) <= bytes.size(); at += wide ? 4 : 2) {
        uint32_t value = 0;
        std::memcpy(&value, bytes.data() + at, wide ? 4 : 2);
        indices.push_back(value);
    }
    return indices;
}

// A context over the immediate GPU context with two 8x8 colour targets and a matching depth
// surface; the 2D programs come from the services.
class TargetFixture : public GpuFixture {
protected:
    void SetUp() override {
        GpuFixture::SetUp();
        m_context = makeContext();
        m_colorA = makeTargetSurface(m_device, 8, 8);
        m_colorB = makeTargetSurface(m_device, 8, 8);
        m_depth = makeTargetSurface(m_device, 8, 8, true);
        ASSERT_TRUE(m_colorA && m_colorB && m_depth);
    }

    void TearDown() override {
        if (m_context != nullptr)
            m_context->release();
        m_context = nullptr;
        for (vxgl::CDX11Surface* surface : {m_colorA, m_colorB, m_depth})
            if (surface != nullptr)
                surface->release();
        GpuFixture::TearDown();
    }

    // Pushes colour target A (with the depth surface when asked) over the whole target.
    void pushA(bool withDepth = false) {
        vxgl::CDX11Surface* colors[1] = {m_colorA};
        ASSERT_TRUE(m_context->pushTargetsWithRects(colors, withDepth ? m_depth : nullptr, 1, nullptr, nullptr, 0, 0,
                                                    1.0f, 0));
    }

    std::vector<uint8_t> texelOf(vxgl::CDX11Surface* surface, uint32_t x, uint32_t y) {
        return m_test->texel(surface->getTexture(), 0, x, y);
    }

    uint64_t idOf(vxgl::CDX11ShaderConstTable* shader) { return shader->getShader()->id(); }

    vxgl::CDX11Surface* m_colorA = nullptr;
    vxgl::CDX11Surface* m_colorB = nullptr;
    vxgl::CDX11Surface* m_depth = nullptr;
};

} // namespace dx11test
