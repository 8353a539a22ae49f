// Material accessory test aids: a recording context with a shader state manager whose state table
// holds a camera, every creator of the start-up table registered, and decorated physically based
// standard shaders built from shader-file fixtures whose option blocks name the accessories. Rows
// are read back by name through the shader's own table.
#pragma once

#include "../dx11/RecorderTestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/camera/ViewBlock.h"
#include "vxgl/material/PhysicallyBasedShaders.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderAccessoryRegistry.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace accessorytest {

using Options = std::vector<std::pair<const char*, int32_t>>;

// Tests describe a shader file in memory, and the fixture turns it into a live shader whose
// parameter rows can be read by name. Accessory records carry their option keys as name hashes,
// materialDesc wraps those records in a one-pass file, and make writes, loads and creates from the
// result. SetUp must run before make, which uses the recorder and state manager prepared there.
// Shaders that make returns are collected and released in TearDown.
inline shaderfile::Accessory block(const char* name, const Options& options = {}) {
    shaderfile::Accessory record;
    record.name = name;
    for (const auto& [key, value] : options)
        record.options.push_back({int32_t(vxgl::hashShaderName(key)), value});
    return record;
}

// One pass reading the given constants in both stages, with texture slots {kind, slot}.
inline shaderfile::ShaderFileDesc materialDesc(const std::vector<shaderfile::Accessory>& accessories,
                                               const std::vector<std::string>& constants = {},
                                               const std::vector<std::pair<int16_t, int16_t>>& slots = {}) {
    shaderfile::ShaderFileDesc desc;
    desc.name = "material";
    desc.programs[0].push_back(shaderfile::programContainer(0, constants));
    desc.programs[1].push_back(shaderfile::programContainer(1, constants));
    shaderfile::TextureSlotBlock textures;
    // This entry is present in every description. Each requested pair adds one more: {3, 5}
    // becomes kind 3 at slot 5 with the name "s3".
    textures.entries.push_back({0, 0, 0, 8, "sStage0"});
    for (const auto& [kind, slot] : slots)
        textures.entries.push_back({kind, 0, slot, 8, "s" + std::to_string(kind)});
    desc.blocks.push_back(textures);
    desc.techniques.push_back({0, 0, -1, -1, -1, -1, 0});
    desc.accessories = accessories;
    return desc;
}

class MaterialFixture : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_manager = vxgl::CShaderStateManager::create(m_recorder, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        m_camera.eye = Vector4(0.0f, 0.0f, 10.0f, 1.0f);
        m_camera.target = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        // The identity matrices do not follow from the eye and target above, so a test that
        // depends on both has to set them together.
        m_camera.view = Matrix4::identity();
        m_camera.viewProjection = Matrix4::identity();
        m_camera.aspect = 2.0f;
        // The table points at m_camera instead of copying it, so a test can edit the camera
        // between draws and the table shows the change.
        m_state.camera = &m_camera;
        m_manager->setStateTable(&m_state);
        // The start-up table registers every creator these tests name; its shared objects are
        // made per test.
        vxgl::startShaderAccessories(&m_allocator);
        // Only the creator registrations are wanted from the start-up call; make relies on them
        // after both of these calls have run.
        vxgl::stopShaderAccessories();
        vxgl::releaseShaderAccessoryGlobals();
    }
    void TearDown() override {
        // Shaders go first because they were created with m_manager. The state table is detached
        // before the manager is released, and the base teardown comes last because the recorder
        // and allocator belong to it. A derived fixture that overrides TearDown must still call
        // this one.
        for (vxgl::CShader* shader : m_shaders)
            shader->release();
        m_manager->setStateTable(nullptr);
        m_manager->release();
        RecorderFixture::TearDown();
    }

    // A decorated physically based standard shader over the fixture file; null when creation fails.
    vxgl::CShader* make(const shaderfile::ShaderFileDesc& desc) {
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        vxgl::CShader* shader = vxgl::createShader<vxgl::CPhysicallyBasedStandardShader>(
            m_recorder, file, 0, nullptr, &m_allocator, false, m_manager);
        // Only shaders that were really created are kept for TearDown, which gives up the
        // reference made here, so a test should not release the returned pointer itself.
        if (shader != nullptr)
            m_shaders.push_back(shader);
        return shader;
    }
    vxgl::CShader* make(const std::vector<shaderfile::Accessory>& accessories,
                        const std::vector<std::string>& constants = {}) {
        return make(materialDesc(accessories, constants));
    }
    template <class A> A* accessory(vxgl::CShader* shader, const char* name) {
        // Null for a null shader and also when the accessory found is not an A, so one null check
        // in the test covers both.
        return shader != nullptr ? dynamic_cast<A*>(shader->findAccessory(name)) : nullptr;
    }

    // A shader without a table gives -1, the same as a missing row to callers, which treat any
    // negative result as absent. The shader itself must not be null.
    static int32_t rowOf(const vxgl::CShader* shader, const char* name) {
        const vxgl::CShaderParamBlock* table = shader->getParameterTable();
        return table != nullptr ? table->findRow(name) : -1;
    }
    // A missing row records a test failure but still returns count zeros, so the caller can index
    // the result. The count is not checked against the row's size: 12 copies 48 bytes, the first
    // three rows of a matrix.
    static std::vector<float> floats(const vxgl::CShader* shader, const char* name, uint32_t count = 4) {
        const int32_t row = rowOf(shader, name);
        EXPECT_GE(row, 0) << name;
        std::vector<float> values(count);
        if (row >= 0)
            std::memcpy(values.data(), shader->getParameterTable()->row(uint32_t(row)).elements(), 4 * count);
        return values;
    }
    // Copies the four bytes without converting them, so a row holding the float 1.0 would read as
    // 1065353216. A missing row fails the test and gives 0.
    static int32_t integer(const vxgl::CShader* shader, const char* name) {
        int32_t value = 0;
        const int32_t row = rowOf(shader, name);
        EXPECT_GE(row, 0) << name;
        if (row >= 0)
            std::memcpy(&value, shader->getParameterTable()->row(uint32_t(row)).elements(), 4);
        return value;
    }
    // A missing row also counts as not dirty, so check rowOf first when expecting false.
    static bool dirty(const vxgl::CShader* shader, const char* name) {
        const int32_t row = rowOf(shader, name);
        return row >= 0 && shader->getParameterTable()->isDirty(uint32_t(row));
    }
    // Clears the marks of all rows at once, so that dirty then reports only later writes. The
    // shader must have a parameter table.
    static void clean(vxgl::CShader* shader) { shader->getParameterTable()->dirtyMask = 0; }

    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::S_CAMERA m_camera{};
    vxgl::S_SHADER_STATE_TABLE m_state{};
    std::vector<vxgl::CShader*> m_shaders;
};

} // namespace accessorytest
