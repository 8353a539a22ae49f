// Every render manager holds the white default texture from its initialize to its destruction: it
// requests the file and waits until the request has settled, also when the file is missing.
#include "ResourceTestSupport.h"

#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/AXResourceHandle.h"
#include "ambrix/resource/ResourceLoader.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/system/System.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class RenderManagerDefaultTextureTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    }
    void TearDown() override {
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        ResourceLoaderTest::TearDown();
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

TEST_F(RenderManagerDefaultTextureTest, InitializeLoadsAndHoldsTheWhiteTextureUntilDestruction) {
    writeResource(ambrix::RenderManager::kDefaultTexturePath, restest::bytesOf("white"));
    {
        ambrix::RenderManager manager;
        EXPECT_EQ(manager.getDefaultTexture(), nullptr);
        manager.initialize(nullptr, ambrix::RenderManager::kObjectCapacity);
        ambrix::AXResourceHandle* texture = manager.getDefaultTexture();
        ASSERT_NE(texture, nullptr);
        EXPECT_TRUE(texture->isSettled()) << "initialize waits for the request";
        EXPECT_EQ(restest::text(texture->getResource()), "white");
        ASSERT_EQ(readers.calls().size(), 1u);
        EXPECT_EQ(readers.calls()[0].kind, "texture");
        EXPECT_EQ(restest::BytesResource::live.load(), 1);
        // A second manager shares the loaded entry.
        std::optional<ambrix::RenderManager> other;
        other.emplace();
        other->initialize(nullptr, ambrix::RenderManager::kObjectCapacity);
        EXPECT_EQ(other->getDefaultTexture(), texture);
        EXPECT_EQ(readers.calls().size(), 1u);
        EXPECT_EQ(texture->getRefCount(), 2) << "one reference per manager";
        other.reset();
        EXPECT_EQ(texture->getRefCount(), 1) << "a destroyed manager lets its reference go";
    }
}

// A file that cannot be opened reads as an empty stream: the request still settles and initialize
// goes on.
TEST_F(RenderManagerDefaultTextureTest, AMissingWhiteTextureStillSettlesAndInitializeGoesOn) {
    ambrix::RenderManager manager;
    manager.initialize(nullptr, ambrix::RenderManager::kObjectCapacity);
    ambrix::AXResourceHandle* texture = manager.getDefaultTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->isSettled());
    EXPECT_EQ(restest::text(texture->getResource()), "") << "nothing was read";
    EXPECT_NE(manager.getScene(), nullptr) << "the set-up after the wait ran";
}

} // namespace
