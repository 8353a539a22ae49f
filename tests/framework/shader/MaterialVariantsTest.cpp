// The framework's material shader variants on a graphics device: the two-pass toon shader's
// outline culling object after object, the framework shader's blend override, the effect
// shader's HDR range row and where the physically based grass rows start.
#include "../../vxgl/dx11/Dx11TestSupport.h"

#include "ShaderFileWriter.h"
#include "ambrix/shader/FrameworkShaders.h"
#include "ambrix/shader/ShaderTypes.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/GrassShaders.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/shader/ShaderStateManager.h"

#include "platform/display/GpuDisplay.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace ambrix;

namespace materialvariants {

// Runs shaders built from tiny in-memory shader files on a real device and reads the outcome back
// from the device's record cache or the shader's parameter table. The fixture creates the device
// and then the state manager that works on it, and make() turns a described file into a shader
// bound to both. Tests then drive begin, setPass, apply, clearPass2 and end in that order, as far
// as the behaviour needs. Files, shaders, device and manager share one counting allocator, so a
// test must release each shader it makes or the teardown's block count fails.
class MaterialVariantsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_manager = vxgl::CShaderStateManager::create(m_device, &m_allocator);
        ASSERT_NE(m_manager, nullptr);
    }
    // The manager goes before the device it was created with, and the block count is read only
    // after both releases, since their own blocks would otherwise count as live.
    void TearDown() override {
        m_manager->release();
        m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }

    // Writes the smallest file the loader accepts here: one program of each of two kinds and one
    // parameter set of four zero bytes. Returns null when the file doesn't load or the created
    // shader isn't a T, so a caller's null check also covers the type.
    template <class T> T* make(uint32_t passes) {
        shaderfile::ShaderFileDesc desc;
        desc.passCount = passes;
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.parameterSetSize = 4;
        desc.parameterSets.push_back(std::vector<uint8_t>(4, 0));
        // Every pass gets the same entry, so a state difference between passes comes from the
        // shader class and not from the file.
        for (uint32_t p = 0; p < passes; ++p)
            desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
        vxgl::CByteArrayInputStream stream;
        const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
        stream.setBuffer(bytes.data(), 0, bytes.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &m_allocator, nullptr);
        if (file == nullptr)
            return nullptr;
        return dynamic_cast<T*>(vxgl::createShader<T>(m_device, file, 0, nullptr, &m_allocator, true, m_manager));
    }
    uint32_t cull() const { return m_device->getRecordCache().cullMode; }

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_manager = nullptr;
};

// The outline culls with 3, except that an object already using 3 gets 2. For own culling 3 the
// recorded sequence is 3 for the body, 2 for the outline, then 3 again.
TEST_F(MaterialVariantsTest, ToonOutlinePassCullsTheOtherFacesForEveryObject) {
    auto* toon = make<CCorvaneToonShaderFU_2Pass>(2);
    ASSERT_NE(toon, nullptr);
    ASSERT_EQ(toon->getPassCountCommitted(), 2u);
    // Object by object in this order: a double-sided one first must not stop the ones after it.
    const struct {
        uint32_t own;
        uint32_t outline;
    } objects[] = {{1, 3}, {2, 3}, {3, 2}, {1, 3}, {2, 3}};
    ASSERT_TRUE(toon->begin());
    for (const auto& object : objects) {
        SCOPED_TRACE(object.own);
        // Set while the shader is already begun, so the culling has to be picked up per object and
        // not once in begin().
        m_device->setCullMode(object.own);
        ASSERT_TRUE(toon->setPass(0));
        toon->apply();
        EXPECT_EQ(cull(), object.own) << "the body draws with the object's culling";
        toon->clearPass2();
        ASSERT_TRUE(toon->setPass(1));
        toon->apply();
        EXPECT_EQ(cull(), object.outline);
        toon->clearPass2();
        EXPECT_EQ(cull(), object.own) << "put back after the outline";
    }
    toon->end();
    toon->release();

    // With one pass there is no outline: culling 2 stays 2, where an outline pass would have
    // turned it into 3.
    auto* single = make<CCorvaneToonShaderFU_2Pass>(1);
    ASSERT_NE(single, nullptr);
    m_device->setCullMode(2);
    ASSERT_TRUE(single->begin());
    ASSERT_TRUE(single->setPass(0));
    EXPECT_EQ(cull(), 2u) << "one pass draws like the general shader";
    single->clearPass2();
    single->end();
    single->release();
}

TEST_F(MaterialVariantsTest, BlendOverrideSetsTargetZeroBeforeTheBegin) {
    auto* shader = make<AXShaderBase>(1);
    ASSERT_NE(shader, nullptr);
    // A known starting state whose blend word differs from the override's, so the later match on
    // 0x114422 can't be a leftover.
    m_device->setBlendEnable(0, false);
    m_device->setBlendMode(0x114400);
    ASSERT_TRUE(shader->begin());
    EXPECT_FALSE(m_device->getRecordCache().blendEnable[0]) << "no override: the device's blending stays";
    shader->end();

    shader->setBlendOverride(true, 0x114422, true);
    // No setPass or apply follows, so begin() alone must have recorded the override.
    ASSERT_TRUE(shader->begin());
    EXPECT_TRUE(m_device->getRecordCache().blendEnable[0]);
    EXPECT_EQ(m_device->getRecordCache().blendWords[0], 0x114422u);
    shader->end();
    shader->release();
}

TEST_F(MaterialVariantsTest, EffectRangeRowAndGrassRowsFollowTheirBases) {
    auto* effect = make<AXEffectShader>(1);
    ASSERT_NE(effect, nullptr);
    const vxgl::CShaderParamBlock* table = effect->getParameterTable();
    const int32_t row = table->findRow("HdrRangeInv");
    ASSERT_EQ(row, 17);
    // The file's parameter set holds only zeros, so the 1.0 is a default the shader supplies
    // itself, present before any begin().
    float range;
    std::memcpy(&range, table->row(uint32_t(row)).elements(), 4);
    EXPECT_EQ(range, 1.0f);
    effect->release();

    auto* grass = make<vxgl::AXPhysicallyBasedGrassShader>(1);
    ASSERT_NE(grass, nullptr);
    // Rows count from zero, so twenty grass rows end at 19 and the next block starts at 20; rows
    // 22 and 26 below lie two and six past that start.
    EXPECT_EQ(grass->getAmbientFirstRow(), 20u) << "behind the grass shader's rows 0-19";
    EXPECT_TRUE(grass->getParameterTable()->row(22).hasStorage()) << "the multi-map weights";
    EXPECT_EQ(grass->getParameterTable()->findRow("cvColor"), 26);
    grass->release();
}

} // namespace materialvariants
