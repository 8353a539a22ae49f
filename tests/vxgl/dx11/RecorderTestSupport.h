// Recording-context test aids: a fixture with a recording context over the immediate seam
// context (its dispatcher thread running), a back buffer and depth surface, and programs, a
// declaration and a vertex stream that make recorded draws executable.
#pragma once

#include "TargetTestSupport.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/GpuBuffers.h"

#include <vector>

namespace dx11test {

// The fixture owns one reference to each object handed to keep() and one to the recorder; m_color,
// m_depth and the shader members only point at objects in that list and are not released on their
// own.
class RecorderFixture : public GpuFixture {
protected:
    void SetUp() override { GpuFixture::SetUp(); }

    void TearDown() override {
        // The recorder goes first, because its recorded words and caches can still name the kept
        // objects; those go next, and what the base fixture holds goes last.
        if (m_recorder != nullptr)
            m_recorder->release();
        m_recorder = nullptr;
        for (vxgl::CResource* object : m_objects)
            object->release();
        m_objects.clear();
        GpuFixture::TearDown();
    }

    // A started recording context; false when createResources fails.
    bool startRecorder(const vxgl::S_CONTEXT_RESOURCE_CONFIG& resources = {}, uint32_t frameCount = 3,
                       vxgl::CDX11CriticalSection* lock = nullptr) {
        // One reference for the recorder to take over, as its release gives one back.
        m_gpuContext->AddRef();
        m_recorder = new vxgl::CDX11SynergisticGraphicsContext(m_gpuContext);
        m_recorder->addRef();
        // When this or createResources fails, the recorder stays in m_recorder and TearDown still
        // releases it, so a caller has nothing to tidy up.
        if (!m_recorder->initialize(vxgl::S_CONTEXT_CONFIG{}, &m_allocator, lock))
            return false;
        m_color = keep(makeTargetSurface(m_device, 16, 16));
        m_depth = keep(makeTargetSurface(m_device, 16, 16, true));
        m_recorder->setFrameSurfaces(m_color, m_depth);
        return m_recorder->createResources(resources, m_services.get(), frameCount);
    }

    // Binds programs, a declaration and a 24-byte stream through the recorder.
    void bindDrawables() {
        const std::vector<uint8_t> vertex = basicVertexProgram();
        const std::vector<uint8_t> pixel = basicPixelProgram();
        m_vertexShader = keep(vxgl::createVertexShader(m_services.get(), vertex.data(), vertex.size()));
        m_pixelShader = keep(vxgl::createPixelShader(m_services.get(), pixel.data(), pixel.size()));
        auto* declaration =
            new vxgl::CDX11VertexDeclaration(nullptr, kBasicElements, 2, vxgl::hashVertexElements(kBasicElements, 2));
        declaration->addRef();
        keep(declaration);
        platform::gpu::BufferDesc desc;
        // Room for 64 vertices of 24 bytes, 1536 bytes in all.
        desc.ByteWidth = 24 * 64;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        platform::gpu::Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
        auto* stream = new vxgl::CDX11VertexStream(buffer);
        stream->addRef();
        buffer->Release();
        keep(stream);
        m_recorder->setVertexShader(m_vertexShader);
        m_recorder->setPixelShader(m_pixelShader);
        m_recorder->setVertexDeclaration(declaration);
        m_recorder->setVertexStream(0, stream, 24, 0);
    }

    // The words recorded since `from`.
    std::vector<uint32_t> wordsSince(const uint32_t* from) const {
        // Both pointers must lie in the same recording buffer, so `from` has to be a cursor taken
        // shortly before the operation under test.
        return std::vector<uint32_t>(from, static_cast<const uint32_t*>(m_recorder->getCursor()));
    }

    // Takes over the reference the caller holds and adds none. A null is passed through without
    // being listed, so a creation call that may fail can be wrapped directly.
    template <typename T>
    T* keep(T* object) {
        if (object != nullptr)
            m_objects.push_back(object);
        return object;
    }

    vxgl::CDX11SynergisticGraphicsContext* m_recorder = nullptr;
    vxgl::CDX11Surface* m_color = nullptr;
    vxgl::CDX11Surface* m_depth = nullptr;
    vxgl::CDX11HLVertexShader* m_vertexShader = nullptr;
    vxgl::CDX11HLPixelShader* m_pixelShader = nullptr;
    std::vector<vxgl::CResource*> m_objects;
};

} // namespace dx11test
