// The framework's post-effect set-up through the start-up and shut-down hooks: the post-effect
// system with the project's functor creators, the texture creator, the seven scene targets and
// the depth targets, the tone map and the effect buffers, and their release.
#include "HeapTestSupport.h"
#include "PostEffectRuntime.h"

#include "ambrix/core/Subsystems.h"
#include "ambrix/render/AXPostEffectManager.h"
#include "ambrix/render/PostEffectPack.h"
#include "ambrix/render/EffectRenderTargets.h"
#include "ambrix/render/ForWrenFunctors.h"
#include "ambrix/render/FrameworkPostEffects.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/ToneMapParameter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts live device objects and heap blocks, runs the start and end hooks around a real device,
// and compares the counts afterwards so that anything left behind shows as a difference. The start
// hook takes no device argument and works on the global one; its results are read back through
// global getters. The end hook has to run before the device is released, since the targets belong
// to that device. Besides the plain start and stop, the tests render whole frames, refuse one
// texture creation and start without a device.
class FrameworkPostEffectsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        // The controls are shared by the process, so they are reset before the one change this
        // fixture needs.
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Taken before the device exists, so the comparison in TearDown covers the device's own
        // objects too.
        m_baseline = platform::gpu::liveResourceObjects();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceHeap);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        // Counted after createDevice, so blocks taken by the device belong to the baseline and
        // only what the hooks add is measured.
        m_heapBlocks = getHeapAllocationCount(ambrix::HEAP_KIND_VXGL_SYSTEM);
        m_userBlocks = getHeapAllocationCount(ambrix::HEAP_KIND_USER);
    }
    void TearDown() override {
        // Null when creation failed or when a test has released the device itself.
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_EQ(platform::gpu::liveResourceObjects(), m_baseline) << "device objects left alive";
    }

    testsupport::SmallFrameworkHeaps m_heaps;
    // The device is created on this heap, so the heap must outlive it; TearDown releases the
    // device before the members are destroyed.
    testsupport::CountedPostEffectHeap m_deviceHeap;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    ambrix::AXSubsystems m_hooks;
    int64_t m_baseline = 0;
    int64_t m_heapBlocks = 0;
    int64_t m_userBlocks = 0;
};

// Follows the next links held in the creators themselves. A creator therefore sits in one list at
// a time and has to be unlinked before another system can take it.
int countCreators(const vxgl::CPostEffectSystem* system) {
    int count = 0;
    for (vxgl::IPostEffectFunctorCreator* walk = system->getHead(); walk != nullptr; walk = walk->getNext())
        ++count;
    return count;
}

TEST_F(FrameworkPostEffectsTest, StartUpMakesTheSetAndShutDownReleasesAllOfIt) {
    m_hooks.startPostEffectRegistry();
    vxgl::CPostEffectSystem* system = ambrix::getFrameworkPostEffects();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(vxgl::CPostEffectSystem::getInstance(), system);

    // The project's creators follow the built-in ones, once each.
    EXPECT_EQ(countCreators(system), 16);
    // These creators outlive the system: the array is read again after the shut-down to check
    // their links.
    vxgl::IPostEffectFunctorCreator* const* project = ambrix::getForWrenFunctorCreators();
    // Registering a creator that is already linked must change nothing. Linking it a second time
    // would overwrite its next pointer and could cut the list or close it into a loop.
    system->registerFunctorCreator(project[2]);
    EXPECT_EQ(countCreators(system), 16);
    // Steps over the built-in creators first, so that the project's can be compared by address and
    // in order.
    vxgl::IPostEffectFunctorCreator* walk = system->getHead();
    for (int i = 0; i < vxgl::kBuiltInPostEffectCreatorCount; ++i)
        walk = walk->getNext();
    for (int i = 0; i < ambrix::kForWrenCreatorCount; ++i, walk = walk->getNext())
        EXPECT_EQ(walk, project[i]) << i;
    EXPECT_EQ(system->getFunctorSize("PostEffectFunctorRenderStarForWren"),
              sizeof(vxgl::CPostEffectFunctorRenderStarForWren));
    EXPECT_EQ(system->getFunctorSize("PostEffectFunctorRenderDistantDOFForWren"),
              sizeof(vxgl::CPostEffectFunctorRenderDistantDOFForWren));

    vxgl::CPostEffectTextureCreator* creator = ambrix::getPostEffectTextureCreator();
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(system->getTextureCreator(), creator);
    EXPECT_EQ(creator->getCapacity(), 48u);

    // Seven screen-size targets: the scene colours in format 107, the others in the back buffer's;
    // the post-effect pair samples linearly.
    const int32_t formats[7] = {107, -1, -1, 107, 107, -1, -1};
    for (int32_t i = 0; i < ambrix::kSceneRenderTargets; ++i) {
        vxgl::CDX11Texture* target = ambrix::getSceneRenderTarget(i);
        ASSERT_NE(target, nullptr) << i;
        EXPECT_EQ(ambrix::getSharedRenderTarget(i), target);
        // The device of this fixture is only 64 x 32, so the size does not follow the back buffer.
        EXPECT_EQ(target->getWidth(), 1280);
        EXPECT_EQ(target->getHeight(), 720);
        // The -1 entries of the table stand for the back buffer's format, which is asked of the
        // device here; target 1 takes it, for example, while target 3 must be 107.
        EXPECT_EQ(int32_t(target->getFormatCode()), formats[i] >= 0 ? formats[i] : m_device->getBackBufferFormat()) << i;
        // Only bits 10 to 15 of the sampler word are compared. Targets 1 and 2 must have bits 10
        // and 12 set (0x1400), the others none of the six.
        EXPECT_EQ(target->getSamplerWord() & 0xFC00, i == 1 || i == 2 ? 0x1400 : 0) << i;
    }
    // Valid indexes end at 6, and the first one past them answers null.
    EXPECT_EQ(ambrix::getSceneRenderTarget(7), nullptr);
    vxgl::CDX11Texture* depth = ambrix::getSharedDepthTarget();
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->getFormatCode(), 108u);
    ASSERT_NE(ambrix::getSecondDepthTarget(), nullptr);
    EXPECT_NE(ambrix::getSecondDepthTarget(), depth);

    // The creator answers target 2 as the scene texture and the depth target as depth.
    vxgl::CDX11Texture* scene = creator->acquire(0, 0, 0, 0, true, false, 0);
    // The first call differs from this one only in the last argument: 0 asks for the scene
    // texture, 1 for the depth.
    vxgl::CDX11Texture* sceneDepth = creator->acquire(0, 0, 0, 0, true, false, 1);
    EXPECT_EQ(scene, ambrix::getSceneRenderTarget(2));
    EXPECT_EQ(sceneDepth, depth);
    // Each acquire handed out a counted reference, even to a shared target. Without these two
    // releases the textures would survive the shut-down and fail the object count in TearDown.
    scene->release();
    sceneDepth->release();

    // Swapping the pair twice puts it back.
    vxgl::CDX11Texture* first = ambrix::getSceneRenderTarget(1);
    vxgl::CDX11Texture* second = ambrix::getSceneRenderTarget(2);
    // The two textures only trade indexes; nothing is created or copied, so the old pointers can
    // be compared directly.
    ambrix::swapSceneTargets();
    EXPECT_EQ(ambrix::getSceneRenderTarget(1), second);
    EXPECT_EQ(ambrix::getSceneRenderTarget(2), first);
    ambrix::swapSceneTargets();
    EXPECT_EQ(ambrix::getSceneRenderTarget(1), first);

    ASSERT_NE(vxgl::getToneMapParameter(), nullptr);
    EXPECT_EQ(vxgl::getToneMapParameter()->getExposure(), 10.0f);

    ASSERT_NE(ambrix::getHalfEffectBuffer(), nullptr);
    // Half of the 1280 wide scene targets.
    EXPECT_EQ(ambrix::getHalfEffectBuffer()->getWidth(), 640);
    EXPECT_EQ(ambrix::getHalfEffectBuffer()->getFormatCode(), 12u);
    EXPECT_EQ(ambrix::getEffectTargetHalf(), ambrix::getHalfEffectBuffer());
    EXPECT_EQ(ambrix::getEffectTargetFull(), ambrix::getFullEffectBuffer());
    EXPECT_EQ(ambrix::getFullEffectBuffer()->getHeight(), 720);
    EXPECT_EQ(ambrix::getSceneHeight(), 720);
    // Both effect buffers are game objects of the User heap.
    vxgl::IMemoryAllocator* user = getHeapByKind(ambrix::HEAP_KIND_USER);
    // Exactly two blocks above the baseline, one for each surface object.
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_userBlocks + 2);
    for (const void* buffer : {static_cast<const void*>(ambrix::getEffectHalfSurface()),
                               static_cast<const void*>(ambrix::getEffectSurface())}) {
        ASSERT_NE(buffer, nullptr);
        const vxgl::S_ALLOC_TAG* tag = user->getAllocTag(buffer);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->category, vxgl::ALLOC_CATEGORY_OBJECT);
    }

    // The summary has to agree with the live objects counted above: 16 creators and 7 targets.
    const ambrix::PostEffectSetupSummary& summary = ambrix::getPostEffectSetupSummary();
    EXPECT_TRUE(summary.recorded);
    EXPECT_EQ(summary.functorCreators, 16);
    EXPECT_EQ(summary.sceneTargets, 7);
    EXPECT_EQ(summary.width, 1280);
    EXPECT_EQ(summary.height, 720);

    // From here on the getters must answer null, not the addresses of released objects.
    m_hooks.endPostEffectRegistry();
    EXPECT_EQ(ambrix::getFrameworkPostEffects(), nullptr);
    EXPECT_EQ(vxgl::CPostEffectSystem::getInstance(), nullptr);
    EXPECT_EQ(ambrix::getPostEffectTextureCreator(), nullptr);
    EXPECT_EQ(vxgl::getToneMapParameter(), nullptr);
    for (int32_t i = 0; i < ambrix::kSceneRenderTargets; ++i)
        EXPECT_EQ(ambrix::getSceneRenderTarget(i), nullptr) << i;
    EXPECT_EQ(ambrix::getSharedDepthTarget(), nullptr);
    EXPECT_EQ(ambrix::getSecondDepthTarget(), nullptr);
    EXPECT_EQ(ambrix::getEffectTargetHalf(), nullptr);
    // A link left behind would carry part of the old list into the next system that registers
    // these creators.
    for (int i = 0; i < ambrix::kForWrenCreatorCount; ++i)
        EXPECT_EQ(project[i]->getNext(), nullptr) << "unlinked for a later system";
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_VXGL_SYSTEM), m_heapBlocks) << "heap 1 blocks left";
    EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_userBlocks) << "heap 3 blocks left";
}

// The frame of a screen without a 3D scene (the title): the scene pass over the framework's own
// targets, the post pass's copy, list 2 and the base effect's presentation, executed by the device.
// Every call must be valid: the scene colour format's clear used to be refused on every frame.
TEST_F(FrameworkPostEffectsTest, FramesOfThePostChainOverTheSceneTargetsMakeNoInvalidCall) {
    // A device of the game's frame size, which the scene targets take.
    m_device->release();
    vxgl::setGraphicsDevice(nullptr);
    m_device = vxgl::createGraphicsDevice(nullptr, &m_deviceHeap);
    ASSERT_NE(m_device, nullptr);
    ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(1280, 720, 2, 1, 5, 1, 8, 0, 1280, 720, false, 0)));
    m_hooks.startPostEffectRegistry();
    vxgl::CPostEffectSystem* system = ambrix::getFrameworkPostEffects();
    ASSERT_NE(system, nullptr);
    const std::vector<uint8_t> bytes = posteffectfile::writePackage(posteffectfile::basePackage());
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CPostEffect* base = system->loadPostEffect(&stream, nullptr, nullptr);
    ASSERT_NE(base, nullptr);
    // The pack has to be set before the manager is initialized, because the manager is expected to
    // have its base effect straight afterwards.
    ambrix::setPostEffectPack({{"PostEffectBase.vps", base, nullptr}});
    {
        // The inner block destroys the manager and the GPU probe before the effect, the targets
        // and the device they work with are released.
        ambrix::AXPostEffectManager manager;
        manager.initialize();
        ASSERT_NE(manager.getBaseEffect(), nullptr);
        platform::gpu::GpuTest gpu(m_device->getGpuDevice());
        // A fatal assertion returns only from this lambda, so a failed beginFrame skips the rest
        // of that frame but not the clean-up below.
        auto frame = [&] {
            ASSERT_TRUE(m_device->beginFrame(vxgl::CLEAR_ALL, 0, 1.0f, 0));
            EXPECT_TRUE(manager.beginScene(*m_device, 0xff204060u));
            manager.endPost(*m_device);
            manager.renderList(*m_device, 2);
            manager.present();
            // Cleared by hand so that the next pass through the lambda starts with the post pass
            // not yet done.
            manager.setPostPassDone(false);
            m_device->endFrame();
            m_device->present();
        };
        // Repeated so that the later frames start from the bindings and states an earlier one
        // left.
        for (int i = 0; i < 3; ++i)
            frame();
        EXPECT_EQ(gpu.validationErrorCount(), 0u)
            << (gpu.validationErrors().empty() ? std::string() : gpu.validationErrors()[0]);
        manager.finalize();
    }
    // The pack lets go of its pointer first; the test then gives up the reference it got from
    // loadPostEffect.
    ambrix::setPostEffectPack({});
    base->release();
    m_hooks.endPostEffectRegistry();
}

TEST_F(FrameworkPostEffectsTest, ASceneTargetThatCannotBeMadeStaysEmpty) {
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    // Targets 0 to 2 are made, the fourth texture creation is refused.
    gpu.failAfter(platform::gpu::Call::CreateTexture2D, 3, 1);
    m_hooks.startPostEffectRegistry();
    EXPECT_EQ(ambrix::getSharedRenderTarget(3), nullptr);
    for (int32_t i : {0, 1, 2, 4, 5, 6})
        EXPECT_NE(ambrix::getSharedRenderTarget(i), nullptr) << i;
    EXPECT_EQ(ambrix::getPostEffectSetupSummary().sceneTargets, 6);
    EXPECT_NE(ambrix::getSharedDepthTarget(), nullptr) << "the set-up goes on past the missing target";
    EXPECT_NE(vxgl::getToneMapParameter(), nullptr);
    // The shut-down has to step over the empty place and still release the other six; the object
    // count in TearDown checks that.
    m_hooks.endPostEffectRegistry();
}

TEST_F(FrameworkPostEffectsTest, WithoutADeviceNothingIsMade) {
    m_device->release();
    // Set to null so that TearDown does not release the device a second time.
    m_device = nullptr;
    vxgl::setGraphicsDevice(nullptr);
    m_hooks.startPostEffectRegistry();
    EXPECT_EQ(ambrix::getFrameworkPostEffects(), nullptr);
    EXPECT_EQ(ambrix::getSceneRenderTarget(0), nullptr);
    // Ending after a start that made nothing must also work, with nothing there to release.
    m_hooks.endPostEffectRegistry();
}

} // namespace
