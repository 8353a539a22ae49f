// Terrain test aids: a graphics device with a counting allocator, terrains loaded from written
// files, and a blend-map terrain shader over a small shader file whose parameter sets carry the
// given state keys.
#pragma once

#include "../dx11/Dx11TestSupport.h"
#include "../shader/ShaderTestSupport.h"
#include "TerrainFileWriter.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/TerrainShaders.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/terrain/TerrainDisplayList.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace terraintest {

// Derived tests run between two sets of counts. The GPU object count is taken before the device
// exists and must be reached again after it is gone, and the allocator must end with no live
// blocks. A test therefore has to release its own terrains and shaders before its body ends.
class TerrainFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Read before the device is created, so the device's own objects count as leftovers too if
        // they survive TearDown.
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_manager = vxgl::CShaderStateManager::create(m_device, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
        m_camera.view = Matrix4::identity();
        m_camera.projection = Matrix4::identity();
        m_camera.viewProjection = Matrix4::identity();
        m_camera.nearPlane = 1.0f;
        m_camera.farPlane = 1000.0f;
        m_camera.fov = 1.0f;
        m_camera.aspect = 1.0f;
        // The table holds the address of the member camera, so a test that edits m_camera later
        // changes what the table refers to without setting it again.
        m_table.camera = &m_camera;
        m_manager->setStateTable(&m_table);
        // Taken as the last step, once the device and manager have made their allocations. Any
        // earlier and heldBlocks() would count theirs as terrain blocks.
        m_setUpBlocks = m_allocator.liveBlocks();
    }
    // Blocks the terrain code holds beyond what the device and the manager keep.
    size_t heldBlocks() { return m_allocator.liveBlocks() - m_setUpBlocks; }
    // The manager lets go of the table and is released while the device it was created with is
    // still there. Both counts are compared only after the device is released.
    void TearDown() override {
        m_manager->setStateTable(nullptr);
        m_manager->release();
        m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "blocks left allocated";
        platform::gpu::resetDisplayControls();
    }

    // The stream is a local, and loadBlendMap passes a temporary byte vector, so a terrain can't
    // rely on either once it has been returned.
    vxgl::CTerrain* load(const std::vector<uint8_t>& bytes) {
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return vxgl::CTerrain::CreateTerrain(&stream, m_device, &m_allocator, nullptr, nullptr);
    }
    // Gives null both when load returns null and when the file produces a terrain of another
    // class.
    vxgl::CBlendMapTerrain* loadBlendMap(const terrainfile::TerrainDesc& desc) {
        auto* terrain = dynamic_cast<vxgl::CBlendMapTerrain*>(load(terrainfile::writeTerrainFile(desc)));
        return terrain;
    }

    // A one-pass shader whose parameter sets start with the given keys; the name picks the
    // physically based variant's options; a texture-slot block, when given, serves every pass.
    template <class Shader = vxgl::CBlendMapTerrainShader>
    Shader* makeShader(const std::vector<uint32_t>& keys, const char* name = "terrain", const char* version = nullptr,
                       const shaderfile::TextureSlotBlock* block = nullptr) {
        return makeShaderFrom<Shader>(shaderDesc(keys, name, version, block));
    }
    // Split from makeShader so that a test can change the description before handing it to
    // makeShaderFrom.
    static shaderfile::ShaderFileDesc shaderDesc(const std::vector<uint32_t>& keys, const char* name = "terrain",
                                                 const char* version = nullptr,
                                                 const shaderfile::TextureSlotBlock* block = nullptr) {
        shaderfile::ShaderFileDesc desc;
        if (block != nullptr)
            desc.blocks.push_back(*block);
        desc.name = name;
        // With no version given, the description keeps its default one.
        if (version != nullptr)
            desc.version = version;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = 16;
        // Each key adds one 16-byte parameter set and one technique, in the same order. Keys {7,
        // 9} give two sets, the first starting with the word 7 and the second with 9, the other 12
        // bytes of each staying zero.
        for (uint32_t key : keys) {
            std::vector<uint8_t> set(16, 0);
            std::memcpy(set.data(), &key, 4);
            desc.parameterSets.push_back(set);
            desc.techniques.push_back({0, 0, -1, -1, -1, -1, block != nullptr ? 0 : -1});
        }
        return desc;
    }
    template <class Shader = vxgl::CBlendMapTerrainShader>
    Shader* makeShaderFrom(const shaderfile::ShaderFileDesc& desc) {
        // A file that fails to load gives null here, before any shader is created.
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_allocator);
        if (file == nullptr)
            return nullptr;
        return static_cast<Shader*>(
            vxgl::createShader<Shader>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }

    // The device's current write position as 32-bit words. Save it before recording and pass it to
    // commandsSince afterwards.
    const uint32_t* cursor() const { return static_cast<const uint32_t*>(m_device->getCursor()); }
    // Copies the words from the saved position up to the current one, so both must lie in the same
    // unbroken stretch of the stream. If nothing was recorded, the list is built from no words.
    std::vector<std::string> commandsSince(const uint32_t* from) const {
        return shadertest::commandNames(std::vector<uint32_t>(from, cursor()));
    }

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_manager = nullptr;
    vxgl::S_CAMERA m_camera{};
    vxgl::S_SHADER_STATE_TABLE m_table{};
    int64_t m_baseline = 0;
    size_t m_setUpBlocks = 0;
};

} // namespace terraintest
