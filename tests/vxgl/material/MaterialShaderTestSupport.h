// The material shader tests' device fixture: a graphics device with a state manager and a camera,
// shaders made from small shader files, and readers of rows and parameter-set words.
#pragma once

#include "../shader/ShaderDeviceFixture.h"
#include "../dx11/Dx11TestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/GrassShaders.h"
#include "vxgl/material/MaterialShaders.h"
#include "vxgl/material/OutlineShader.h"
#include "vxgl/material/ShadowMapShader.h"
#include "vxgl/material/WriteDepthShader.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ConcreteShaders.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/shadow/ShadowMapper.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace materialoverrides {

// Turns a short description of parameter sets and row names into a working shader: the fixture
// fills a file description, writes it to bytes, loads those and creates the shader type asked for.
// Tests then read results back through the word readers, which copy raw four-byte words with
// memcpy and so need no typed or aligned pointer. The shaders are created with the base fixture's
// allocator, device and state manager.
inline std::vector<float> rowFloats(const vxgl::CShaderParamBlock* table, uint32_t row, uint32_t count = 4) {
    std::vector<float> values(count);
    std::memcpy(values.data(), table->row(row).elements(), 4 * count);
    return values;
}
// Returns the component's bit pattern, so a test can tell apart values that float comparison
// hides, such as 0.0 and -0.0, or match a NaN. The component counts four-byte words: 2 reads bytes
// 8 to 11 of the row.
inline uint32_t rowBits(const vxgl::CShaderParamBlock* table, uint32_t row, uint32_t component) {
    uint32_t bits;
    std::memcpy(&bits, table->row(row).elements() + 4 * component, 4);
    return bits;
}
inline int32_t rowInt(const vxgl::CShaderParamBlock* table, uint32_t row) {
    int32_t value;
    std::memcpy(&value, table->row(row).elements(), 4);
    return value;
}
// Keeps the words in the host's byte order, the same order in which requested() and current() copy
// them back.
inline std::vector<uint8_t> setOfWords(std::vector<int32_t> words) {
    std::vector<uint8_t> bytes(4 * words.size());
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

class MaterialShaderOverridesTest : public materialtest::ShaderDeviceFixture {
protected:
    void placeCamera() override {
        m_camera.view = Matrix4::identity();
        // The two off-diagonal values differ from each other and from identity, so a transposed or
        // missing view matrix shows up. viewProjection stays identity and is not derived from this
        // view.
        m_camera.view.at(3, 0) = 7.0f;
        m_camera.view.at(1, 2) = -0.5f;
        m_camera.viewProjection = Matrix4::identity();
    }

    // One pass whose programs read the named rows; one technique per parameter set; with a
    // texture-layout record whose first word is layoutFlags when that is not negative.
    template <class T>
    T* makeShader(std::vector<std::vector<int32_t>> sets, std::vector<std::string> used = {},
                  int32_t layoutFlags = -1) {
        shaderfile::ShaderFileDesc desc;
        // Zero still writes a record, with all its flags clear; only a negative value leaves the
        // record out.
        if (layoutFlags >= 0)
            desc.states[4].push_back(shaderfile::wordRecord({layoutFlags, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        desc.programs[0].push_back(shaderfile::programContainer(0, used));
        desc.programs[1].push_back(shaderfile::programContainer(1, used));
        // The first set alone fixes the size, so all sets need the same word count. Sets of three
        // words give 12 bytes.
        desc.parameterSetSize = sets.empty() ? 0 : uint32_t(4 * sets[0].size());
        for (const auto& words : sets)
            desc.parameterSets.push_back(setOfWords(words));
        shaderfile::TextureSlotBlock block;
        block.entries = {{1, 0, 0, 8, "sDiffuse"}};
        desc.blocks.push_back(block);
        // With no sets there is still one technique, so the shader has a pass to run. Two sets
        // give two techniques that share the same programs.
        for (size_t s = 0; s < (sets.empty() ? 1 : sets.size()); ++s)
            desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<T*>(
            vxgl::createShader<T>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    // A material whose entries carry the given usage codes.
    static vxgl::S_MATERIAL_TEXTURE_LIST material(std::vector<uint16_t> usages) {
        vxgl::S_MATERIAL_TEXTURE_LIST list{};
        list.totalCount = uint16_t(usages.size());
        list.primaryCount = 0;
        list.specialIndex = -1;
        // The loop does not check the count against the entries array, so callers must keep usages
        // within it.
        for (size_t i = 0; i < usages.size(); ++i)
            list.entries[i].firstCode = usages[i];
        return list;
    }
    // Reads the live set, the one a shader writes its wishes into; current() reads the working
    // set, so comparing both shows whether a request has taken effect.
    int32_t requested(vxgl::CShader* shader, uint32_t word) {
        int32_t value;
        std::memcpy(&value, shader->getLiveParameterSet() + 4 * word, 4);
        return value;
    }
    int32_t current(vxgl::CShader* shader, uint32_t word) {
        int32_t value;
        std::memcpy(&value, shader->getWorkingParameterSet() + 4 * word, 4);
        return value;
    }
};

} // namespace materialoverrides
