// Shader test aids: a plain shader over a loaded file with the storage set-up asks for, and the
// command names of recorded words as the disassembler prints them.
#pragma once

#include "DisplayListText.h"
#include "ShaderFileWriter.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace shadertest {

// The process's graphics device for the span of a test, for shaders that make their own vertex
// declarations and streams while they are set up.
class ScopedGraphicsDevice {
public:
    explicit ScopedGraphicsDevice(vxgl::IMemoryAllocator* allocator)
        : m_device(vxgl::createGraphicsDevice(nullptr, allocator)) {
        if (m_device != nullptr &&
            !m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0))) {
            m_device->release();
            m_device = nullptr;
        }
    }
    ~ScopedGraphicsDevice() {
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
    }
    ScopedGraphicsDevice(const ScopedGraphicsDevice&) = delete;
    ScopedGraphicsDevice& operator=(const ScopedGraphicsDevice&) = delete;
    vxgl::CDX11GraphicsDevice* get() const { return m_device; }

private:
    vxgl::CDX11GraphicsDevice* m_device;
};

inline vxgl::CShaderFile* loadShaderFile(const std::vector<uint8_t>& bytes,
                                         vxgl::IMemoryAllocator* allocator) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CShaderFile::load(&stream, allocator, nullptr);
}

// The first word of each disassembled line: the command names in recording order.
inline std::vector<std::string> commandNames(const std::vector<uint32_t>& words) {
    std::istringstream lines(testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        const size_t stop = line.find_first_of(" (");
        names.push_back(line.substr(0, stop));
    }
    return names;
}

// The storage set-up is given lives in a base constructed before the shader and destroyed after
// it, as it would in the shader's own memory block.
struct FileShaderStorage {
    struct alignas(16) Chunk {
        uint8_t bytes[16];
    };
    std::vector<vxgl::CStageProgramBinding*> m_bindingStore[6];
    std::vector<uint8_t> m_sets;
    std::vector<Chunk> m_ownMemory;
};

class FileShader : private FileShaderStorage, public vxgl::CShader {
public:
    bool setUp(vxgl::CDX11SynergisticGraphicsContext* context, vxgl::IMemoryAllocator* allocator,
               vxgl::CShaderFile* file, vxgl::CShaderStateManager* manager,
               const vxgl::S_PARAM_SET_DESC* own = nullptr,
               std::vector<vxgl::CShaderParamBlock*> stageTables = {}) {
        vxgl::CStageProgramBinding** arrays[6] = {};
        for (int s = 0; s < 6; ++s) {
            m_bindingStore[s].assign((file != nullptr ? file->getProgramCount(s) : 0) + 1, nullptr);
            arrays[s] = m_bindingStore[s].data();
        }
        m_sets.assign(2 * (file != nullptr ? file->getParameterSetSize() : 0) + 16, 0);
        m_ownMemory.assign(own != nullptr ? vxgl::CShaderParamBlock::getBlockSize(own) / 16 + 1 : 1, Chunk{});
        return setup(context, allocator, file, m_ownMemory.data(), own, uint32_t(stageTables.size()),
                     stageTables.data(), arrays, m_sets.data(), manager);
    }
    bool isParameterSetEqual(const uint8_t* a, const uint8_t* b) override {
        return std::memcmp(a, b, getShaderFile()->getParameterSetSize()) == 0;
    }
    void onParameterSetCommitted() override { ++committedCalls; }
    void recordPass(int32_t pass) override { recordedPasses.push_back(pass); }
    bool isComputeShader() override { return compute; }

    int committedCalls = 0;
    std::vector<int32_t> recordedPasses;
    bool compute = false;
};

} // namespace shadertest
