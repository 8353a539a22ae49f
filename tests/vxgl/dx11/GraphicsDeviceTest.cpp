// The graphics device over the GPU seam: the one device and its references, device and swap-chain
// creation from a display mode, presenting, colour space, failures at each creation step and a
// shut-down that leaves no GPU object behind.
#include "Dx11TestSupport.h"
#include "vxgl/VxglProbe.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/InputLayoutSet.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/system/System.h"

#include "platform/system/Environment.h"
#include "platform/display/GpuDisplay.h"

namespace {

using dx11test::CountingAllocator;
using platform::gpu::Call;

// The tests make the process's one graphics device over a counting allocator, give it a GPU device
// and swap chain with createDevice, and check the outcome through the device's getters and through
// the GPU layer underneath. makeDevice has to come first; until createDevice succeeds the engine
// object exists without a GPU device. Failures are switched on through displayControls, which is
// shared by the whole process, or through GpuTest. A test that releases the device itself must
// clear or replace m_device, because TearDown releases whatever is still there before it counts
// what was left behind.
class UnsafeAllocator final : public vxgl::IMemoryAllocator {
public:
    // Everything but this answer comes from the interface, so a refused creation can be put down
    // to it alone.
    bool isThreadSafe() override { return false; }
};

class GraphicsDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The display controls outlive a test, so settings left by an earlier one would otherwise
        // carry over. The reset comes before noPacing is set, since it would undo it.
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Taken before a device exists, so objects that other code in the process holds are part
        // of the figure; TearDown compares with it and not with zero.
        m_baseline = platform::gpu::liveObjectsTotal();
    }

    // Releases first and counts afterwards, as the figures only fall back once the last reference
    // is gone. One release is enough only if the test gave back every reference beyond its first;
    // one too many keeps the device alive and the getGraphicsDevice check fails.
    void TearDown() override {
        if (m_device != nullptr)
            m_device->release();
        m_device = nullptr;
        EXPECT_EQ(vxgl::getGraphicsDevice(), nullptr);
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(platform::gpu::liveSwapChains(), 0);
        EXPECT_EQ(m_allocator.liveBlocks(), 0u) << "engine blocks left allocated";
        platform::gpu::resetDisplayControls();
    }

    // Overwrites m_device without releasing what it held, so a living device must be released
    // before the next call. A null answer is stored too, and TearDown then has nothing to release.
    vxgl::CDX11GraphicsDevice* makeDevice(const vxgl::S_DEVICE_CONFIG* config = nullptr) {
        m_device = vxgl::createGraphicsDevice(config, &m_allocator);
        return m_device;
    }

    // Each size goes in twice, so the mode's two size pairs agree. Tests that reset the device ask
    // for 48 by 24 to tell the new buffers from the default 64 by 32.
    static vxgl::S_DISPLAY_MODE mode(int32_t width = 64, int32_t height = 32) {
        return vxgl::S_DISPLAY_MODE(width, height, 2, 1, 5, 1, 8, 0, width, height, false, 0);
    }

    // Built on each call from the GPU device held at that moment, so nothing goes stale across a
    // reset. m_device must not be null.
    platform::gpu::GpuTest gpuTest() const { return platform::gpu::GpuTest(m_device->getGpuDevice()); }

    int64_t m_baseline = 0;
    // The fixture is made anew for each test, so the live block count covers that test alone.
    CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

TEST_F(GraphicsDeviceTest, SecondCreationAnswersTheSameDeviceWithOneMoreReference) {
    vxgl::CDX11GraphicsDevice* first = makeDevice();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getRefCount(), 1);
    // Each successful call needs its own release: the count goes to 1, then 2, and the two
    // releases below bring it to 0.
    EXPECT_EQ(vxgl::createGraphicsDevice(nullptr, &m_allocator), first);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(vxgl::getGraphicsDevice(), first);
    first->release();
    first->release();
    // The object is gone and the pointer dangles; clearing it keeps TearDown from releasing a
    // third time.
    m_device = nullptr;
    EXPECT_EQ(vxgl::getGraphicsDevice(), nullptr);
}

TEST_F(GraphicsDeviceTest, AllocatorThatIsNotThreadSafeIsRefused) {
    UnsafeAllocator unsafe;
    EXPECT_EQ(vxgl::createGraphicsDevice(nullptr, &unsafe), nullptr);
    // A refused device must not stay registered, since the next createGraphicsDevice could hand it
    // out.
    EXPECT_EQ(vxgl::getGraphicsDevice(), nullptr);
}

TEST_F(GraphicsDeviceTest, FailedInitializeLeavesNoDeviceBehind) {
    // Armed before makeDevice, so the refusal falls inside creation. The null result leaves
    // TearDown nothing to release, and its block count then shows whether the failed creation gave
    // back what it had allocated.
    m_allocator.refuseAfter(1, 1);
    EXPECT_EQ(makeDevice(), nullptr);
    EXPECT_EQ(vxgl::getGraphicsDevice(), nullptr);
}

// One row of the swap-chain table: bufferCount, colorFormat and srgb go into the display mode,
// buffers and format are what the swap chain must report. Asked and expected values are kept apart
// because the device corrects some of them, such as a bufferCount of 0 that comes out as 1.
struct ModeCase {
    const char* name;
    int32_t bufferCount;
    int32_t colorFormat;
    int32_t srgb;
    uint32_t buffers;
    uint32_t format;
};

TEST_F(GraphicsDeviceTest, SwapChainTakesTheModeWithBufferCountAndFormatRules) {
    const ModeCase cases[] = {
        {"no buffers count as one", 0, 1, 0, 1, platform::gpu::kFormatB8G8R8A8Unorm},
        {"another colour code still gives B8G8R8A8", 3, 5, 0, 3, platform::gpu::kFormatB8G8R8A8Unorm},
        {"sRGB back buffer", 2, 0, 1, 2, platform::gpu::kFormatB8G8R8A8UnormSrgb},
    };
    for (const ModeCase& entry : cases) {
        SCOPED_TRACE(entry.name);
        ASSERT_NE(makeDevice(), nullptr);
        vxgl::S_DISPLAY_MODE display = mode();
        display.bufferCount = entry.bufferCount;
        display.colorFormat = entry.colorFormat;
        display.srgb = entry.srgb;
        ASSERT_TRUE(m_device->createDevice(display));
        const platform::gpu::SwapChainDesc& desc = m_device->getSwapChain()->GetDesc();
        EXPECT_EQ(desc.BufferCount, entry.buffers);
        EXPECT_EQ(desc.BufferDesc.Format, entry.format);
        // The view is checked as well as the swap chain, because drawing goes through the view and
        // its format decides whether written colours are converted to sRGB.
        EXPECT_EQ(m_device->getBackBuffer()->getView()->desc().Format, entry.format);
        // The rows ask for codes 1, 5 and 0, and each reads back as 1: the stored mode holds the
        // code that was used, not the one asked for. sRGB has its own field and shows only in the
        // GPU format.
        EXPECT_EQ(m_device->getDisplayMode().colorFormat, 1);
        // No levels were configured, so the device has to ask for level 11 on its own.
        EXPECT_EQ(m_device->getRequestedFeatureLevels(), (std::vector<uint32_t>{vxgl::kFeatureLevel11}));
        // The association with the window must turn off the runtime's Alt+Enter handling, or that
        // key could switch full screen without the engine taking part.
        EXPECT_EQ(platform::gpu::displayControls().associationFlags, platform::gpu::kNoAltEnter);
        // The device must be gone before the next row. Otherwise makeDevice would get the same
        // device with one more reference instead of a new one.
        m_device->release();
        m_device = nullptr;
    }
}

TEST_F(GraphicsDeviceTest, DirectModeNeedsMultithreadProtection) {
    vxgl::S_DEVICE_CONFIG config;
    config.windowParams.resources.directMode = 1;
    // Set on purpose, together with lockImmediateContext: a device created in direct mode must
    // have cleared both, as the checks on getConfig show.
    config.windowParams.resources.recorderFlag = 1;
    config.windowParams.lockImmediateContext = true;
    ASSERT_NE(makeDevice(&config), nullptr);
    // makeDevice accepts this configuration; the conflict only comes out in createDevice, which
    // fails but leaves an engine device that still has to be released.
    EXPECT_FALSE(m_device->createDevice(mode()));
    EXPECT_FALSE(m_device->isDeviceCreated());
    // m_device needs no clearing because makeDevice overwrites it. Without this release the
    // changed configuration would meet the existing device.
    m_device->release();

    config.multithreadProtected = true;
    ASSERT_NE(makeDevice(&config), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    EXPECT_EQ(m_device->getConfig().windowParams.resources.recorderFlag, 0);
    EXPECT_FALSE(m_device->getConfig().windowParams.lockImmediateContext);
    EXPECT_TRUE(m_device->isDirectMode());
    // Direct mode draws through the immediate context from the dispatcher; frames still present.
    ASSERT_TRUE(m_device->beginFrame(vxgl::CLEAR_COLOR, 0xFF0000FFu));
    m_device->endFrame();
    m_device->present();
    EXPECT_EQ(m_device->getSwapChain()->presentCount(), 1u);
}

TEST_F(GraphicsDeviceTest, FramesGoThroughTheDisplayListsAndPresent) {
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    m_device->resetRenderStates();
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(m_device->beginFrame(vxgl::CLEAR_COLOR, 0xFF00FF00u));
        m_device->endFrame();
        m_device->present();
    }
    EXPECT_EQ(m_device->getSwapChain()->presentCount(), 3u);
    // No interval was set, so this is the default.
    EXPECT_EQ(m_device->getSwapChain()->lastSyncInterval(), 1u);
    // A frame that only clears fills one list, so three frames give three. A lost list would make
    // the count smaller, a split frame larger.
    EXPECT_EQ(m_device->getExecutedListCount(), 3u);
    EXPECT_TRUE(gpuTest().validationErrors().empty());
    // The clear reached the back buffer: green in B8G8R8A8 order.
    const std::vector<uint8_t> texels = gpuTest().subresourceBytes(m_device->getBackBuffer()->getTexture(), 0);
    ASSERT_GE(texels.size(), 4u);
    // The clear value 0xFF00FF00 holds alpha, red, green and blue from the top byte down: FF, 00,
    // FF, 00. Stored as B, G, R, A the first texel is 00 FF 00 FF, so byte 1 is green and byte 2
    // is red.
    EXPECT_EQ(texels[1], 0xFF);
    EXPECT_EQ(texels[2], 0x00);
}

TEST_F(GraphicsDeviceTest, RecordedDrawsReachTheGpuAtPresent) {
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    const std::vector<uint8_t> vertexProgram = dx11test::basicVertexProgram();
    const std::vector<uint8_t> pixelProgram = dx11test::basicPixelProgram();
    vxgl::CDX11HLVertexShader* vertex = vxgl::createVertexShader(m_device, vertexProgram.data(), vertexProgram.size());
    vxgl::CDX11HLPixelShader* pixel = vxgl::createPixelShader(m_device, pixelProgram.data(), pixelProgram.size());
    vxgl::CDX11VertexDeclaration* declaration = m_device->getVertexDeclaration(dx11test::kBasicElements, 2);
    // Room for eight vertices of 24 bytes, 192 in all. The largest draw below has 1 + 7 = 8
    // points, so no draw reads past the end.
    vxgl::CDX11VertexStream* stream = m_device->createVertexStream(nullptr, 24 * 8, 0);
    ASSERT_NE(stream, nullptr);
    // Two frames: the replay context forgets its bindings at each frame end, the recorder too.
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(m_device->beginFrame(vxgl::CLEAR_COLOR, 0));
        m_device->setVertexShader(vertex);
        m_device->setPixelShader(pixel);
        m_device->setVertexDeclaration(declaration);
        m_device->setVertexStream(0, stream, 24, 0);
        for (uint32_t i = 0; i < 40; ++i) {
            // State churn between the draws, across segment boundaries.
            m_device->setCullMode(2 + (i & 1));
            // The cull mode changes with every draw and blending with every second one, so four
            // draws cover all pairs: for i = 0 to 3 the cull mode is 2, 3, 2, 3 and blending off,
            // off, on, on.
            m_device->setBlendEnable(0, (i & 2) != 0);
            m_device->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1 + i % 8);
        }
        m_device->endFrame();
        m_device->present();
        EXPECT_EQ(gpuTest().draws().size(), 40u);
        EXPECT_TRUE(gpuTest().validationErrors().empty());
        // Without this the second frame would count 80 draws and not 40.
        gpuTest().clearDraws();
    }
    // The test holds these references itself and must give them back, or TearDown finds their
    // blocks and GPU objects still alive.
    stream->release();
    declaration->release();
    pixel->release();
    vertex->release();
}

TEST_F(GraphicsDeviceTest, ADestroyedDeclarationTakesItsInputLayoutsWithIt) {
    // The sets key their layouts by the declaration's address: one left behind would be found by
    // the next declaration made there, with that one's stream count reading past its slots.
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    const std::vector<uint8_t> vertexProgram = dx11test::basicVertexProgram();
    vxgl::CDX11HLVertexShader* vertex = vxgl::createVertexShader(m_device, vertexProgram.data(), vertexProgram.size());
    ASSERT_NE(vertex, nullptr);
    vxgl::CDX11InputLayoutSet* set = vertex->getInputLayoutSet();
    ASSERT_NE(set, nullptr);
    // Counted before the new layout is made, so layouts that exist already drop out of the
    // comparison.
    const int64_t layoutsBefore = platform::gpu::liveObjects(platform::gpu::Kind::InputLayout);
    vxgl::CDX11VertexDeclaration* declaration = m_device->getVertexDeclaration(dx11test::kBasicElements, 2);
    ASSERT_NE(declaration, nullptr);
    int32_t stepFlags[32];
    // Every entry is filled, so whichever part of the array the set reads holds a defined value.
    std::fill(std::begin(stepFlags), std::end(stepFlags), 1);
    ASSERT_NE(set->getInputLayout(declaration, stepFlags, vertex), nullptr);
    EXPECT_EQ(set->getNodeCount(), 1u);
    // The shader is still held here, so the drop to zero nodes comes from the declaration's end
    // and not from the set going away with its shader.
    declaration->release();
    EXPECT_EQ(set->getNodeCount(), 0u);
    EXPECT_EQ(platform::gpu::liveObjects(platform::gpu::Kind::InputLayout), layoutsBefore);
    vertex->release();
}

TEST_F(GraphicsDeviceTest, PresentOverridesAndSyncInterval) {
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    platform::gpu::SwapChain* chain = m_device->getSwapChain();
    // A negative interval is accepted and clamped: -3 reaches the swap chain as 0, a present that
    // does not wait for the vertical blank.
    EXPECT_TRUE(m_device->setSyncInterval(-3));
    m_device->present();
    EXPECT_EQ(chain->lastSyncInterval(), 0u);
    EXPECT_EQ(chain->lastPresentFlags(), 0u);

    const vxgl::S_PRESENT_OVERRIDE testOnly{true, nullptr};
    m_device->present(&testOnly);
    EXPECT_EQ(chain->lastPresentFlags(), platform::gpu::kPresentTest);
    // Still 1 after two calls to present: the test present hands its flag to the swap chain but
    // does not count as a frame.
    EXPECT_EQ(chain->presentCount(), 1u);
}

TEST_F(GraphicsDeviceTest, ColorSpaceRecreatesTheBackBufferView) {
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    EXPECT_EQ(m_device->getBackBuffer()->getView()->desc().Format, platform::gpu::kFormatB8G8R8A8Unorm);
    EXPECT_TRUE(m_device->setColorSpace(1));
    EXPECT_EQ(m_device->getBackBuffer()->getView()->desc().Format, platform::gpu::kFormatB8G8R8A8UnormSrgb);
    EXPECT_EQ(m_device->getDisplayMode().srgb, 1);
    // With the next view refused, setColorSpace must answer false and keep the sRGB view made
    // above. The old view may therefore be given up only once the new one exists.
    gpuTest().failNext(Call::CreateView);
    EXPECT_FALSE(m_device->setColorSpace(0));
    EXPECT_EQ(m_device->getBackBuffer()->getView()->desc().Format, platform::gpu::kFormatB8G8R8A8UnormSrgb);
}

TEST_F(GraphicsDeviceTest, FailureAtEachResetStepLeavesACleanRetry) {
    // Each entry is a GPU call that createDevice makes during a reset, so each round stops it at
    // another step. If a reset no longer made one of these calls, the armed failure would go
    // unused and the EXPECT_FALSE below would report it.
    const Call steps[] = {Call::CreateView,  Call::CreateTexture2D,       Call::CreateQuery,
                          Call::CreateShader, Call::CreateSamplerState, Call::CreateDeferredContext};
    ASSERT_NE(makeDevice(), nullptr);
    // This creation must succeed, because the steps are meant to fail in the reset of a working
    // device.
    ASSERT_TRUE(m_device->createDevice(mode()));
    for (Call step : steps) {
        SCOPED_TRACE(platform::gpu::callName(step));
        gpuTest().failNext(step);
        EXPECT_FALSE(m_device->createDevice(mode(48, 24)));
        // failNext covers one call, so the same request now goes through, provided that the broken
        // attempt left nothing in its way. The next round needs a working device again, hence the
        // ASSERT.
        ASSERT_TRUE(m_device->createDevice(mode(48, 24)));
        EXPECT_EQ(m_device->getBackBuffer()->getWidth(), 48);
    }
}

TEST_F(GraphicsDeviceTest, BuiltInProgramsAndSamplerAreMadeWithTheDevice) {
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    // Nothing is made on first use any more: every built-in is there although the GPU now refuses.
    gpuTest().failAlways(Call::CreateShader, true);
    gpuTest().failAlways(Call::CreateSamplerState, true);
    EXPECT_NE(m_device->get2DVertexShader(), nullptr);
    for (int role : {0, 1, 2, 3, 4, 6})
        EXPECT_NE(m_device->get2DPixelShader(role), nullptr) << role;
    EXPECT_NE(m_device->get2DDeclaration(), nullptr);
    EXPECT_NE(m_device->getDefaultSampler(), nullptr);
    // Unlike failNext, these refusals last until they are switched off.
    gpuTest().failAlways(Call::CreateShader, false);
    gpuTest().failAlways(Call::CreateSamplerState, false);
}

TEST_F(GraphicsDeviceTest, TheDefaultSamplerHasAWhiteBorderAndEveryMipLevel) {
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    const platform::gpu::SamplerDesc& desc = m_device->getDefaultSampler()->GetDesc();
    EXPECT_EQ(desc.Filter, uint32_t(platform::gpu::kFilterMinMagMipLinear));
    EXPECT_EQ(desc.AddressU, uint32_t(platform::gpu::kAddressClamp));
    for (float component : desc.BorderColor)
        EXPECT_EQ(component, 1.0f);
    // The range runs from the lowest finite float to the highest, so no mip level is cut off. The
    // lower end is written as minus max because numeric_limits min is the smallest positive normal
    // number.
    EXPECT_EQ(desc.MinLOD, -std::numeric_limits<float>::max());
    EXPECT_EQ(desc.MaxLOD, std::numeric_limits<float>::max());
}

// The configured feature levels and creation flags reach the GPU device's creation: the first
// level of the list the GPU offers is taken, and a list naming none of them makes no device.
TEST_F(GraphicsDeviceTest, TheDeviceIsMadeWithTheConfiguredLevelsAndFlags) {
    // 0xC100 comes first but must be passed over. 0xA000 stands before 0xB000, so getting it shows
    // that the order of the list decides and not the higher number.
    const uint32_t levels[] = {0xC100, 0xA000, 0xB000};
    vxgl::S_DEVICE_CONFIG config;
    config.creationFlags = 2;
    config.featureLevels = levels;
    config.featureLevelCount = 3;
    ASSERT_NE(makeDevice(&config), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    EXPECT_EQ(m_device->getGpuDevice()->GetFeatureLevel(), 0xA000u);
    EXPECT_EQ(m_device->getGpuDevice()->GetCreationFlags(), 2u);
    m_device->release();
    m_device = nullptr;

    const uint32_t unknown[] = {0xC100};
    config.featureLevels = unknown;
    config.featureLevelCount = 1;
    // The level list only matters in createDevice, so the engine device is still made here and
    // TearDown releases it.
    ASSERT_NE(makeDevice(&config), nullptr);
    EXPECT_FALSE(m_device->createDevice(mode()));
    EXPECT_EQ(m_device->getGpuDevice(), nullptr);
}

// The device keeps the engine system alive while it lives: its shut-down takes the system's lock.
TEST_F(GraphicsDeviceTest, TheDeviceHoldsAReferenceOnTheEngineSystem) {
    // Two MiB that the system is built in. The block belongs to the test and must outlive the
    // system, which is released before the function ends.
    std::vector<unsigned char> engineBlock(2u << 20);
    const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
    vxgl::CDX11System* system = vxgl::createSystem(engineBlock.data(), engineBlock.size(), &desc);
    ASSERT_NE(system, nullptr);
    // The later counts are compared with this one, so the test does not depend on how many
    // references the system starts with.
    const int32_t before = system->getRefCount();
    ASSERT_NE(makeDevice(), nullptr);
    EXPECT_EQ(system->getRefCount(), before + 1);
    vxgl::CDX11GraphicsDevice* again = vxgl::createGraphicsDevice(nullptr, &m_allocator);
    EXPECT_EQ(system->getRefCount(), before + 1) << "one reference for the one device";
    // Gives back only the reference of the second creation; the release after it is the one that
    // ends the device and frees its hold on the system.
    again->release();
    m_device->release();
    m_device = nullptr;
    EXPECT_EQ(system->getRefCount(), before);
    system->release();
    EXPECT_EQ(vxgl::getSystem(), nullptr);
}

TEST_F(GraphicsDeviceTest, ConstantShadowsAreAllocatedAgainAfterAReset) {
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    // Set after the device was made, so the size is a run-time setting that the reset below has to
    // carry over.
    ASSERT_TRUE(m_device->setConstantBufferSize(4, 2, 2048));
    vxgl::CDX11GraphicsContext* replay = m_device->getReplayContext();
    ASSERT_NE(replay, nullptr);
    ASSERT_EQ(VxglProbe::constantShadowSize(*replay, 4, 2), 2048u);
    ASSERT_TRUE(m_device->createDevice(mode(48, 24)));
    // Fetched again because a reset may replace the replay context; the pointer from before must
    // not be used any more.
    replay = m_device->getReplayContext();
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(m_device->getConstantBufferSize(4, 2), 2048u);
    EXPECT_EQ(VxglProbe::constantShadowSize(*replay, 4, 2), 2048u) << "shaders made before the reset still write here";
    // The size could survive as a mere number; the pointer shows that there is memory behind it.
    EXPECT_NE(VxglProbe::constantShadow(*replay, 4, 2), nullptr);
}

TEST_F(GraphicsDeviceTest, MultithreadProtectionIsSwitchedOnOrTheCreationFails) {
    vxgl::S_DEVICE_CONFIG config;
    config.multithreadProtected = true;
    config.windowParams.lockImmediateContext = true;
    ASSERT_NE(makeDevice(&config), nullptr);
    // A refused protection interface fails the creation and releases what it made.
    platform::gpu::GpuTest(nullptr).failNext(Call::QueryMultithread);
    // The failure was armed through a GpuTest without a device, because the GPU device it is aimed
    // at is only made inside this call.
    EXPECT_FALSE(m_device->createDevice(mode()));
    EXPECT_FALSE(m_device->isDeviceCreated());
    // The engine device is still held, so a return to the baseline means that createDevice itself
    // released all it had made.
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline);

    ASSERT_TRUE(m_device->createDevice(mode()));
    platform::gpu::Multithread* multithread = nullptr;
    ASSERT_EQ(m_device->getGpuContext()->QueryMultithread(&multithread), platform::gpu::kOk);
    EXPECT_EQ(multithread->GetMultithreadProtected(), 1);
    // The runtime serialises the immediate context, so the objects no longer lock it themselves.
    EXPECT_FALSE(m_device->getConfig().windowParams.lockImmediateContext);
}

TEST_F(GraphicsDeviceTest, SwapChainFailureReleasesTheGpuDevice) {
    ASSERT_NE(makeDevice(), nullptr);
    // Without a mode list the swap chain cannot be made. The control stays on until it is cleared,
    // so the retry has to switch it off first.
    platform::gpu::displayControls().refuseModeList = true;
    EXPECT_FALSE(m_device->createDevice(mode()));
    EXPECT_FALSE(m_device->isDeviceCreated());
    platform::gpu::displayControls().refuseModeList = false;
    EXPECT_TRUE(m_device->createDevice(mode()));
}

TEST_F(GraphicsDeviceTest, RefreshRateFromTheSourcesOrSixtyHertz) {
    platform::SetEnvironmentVariableA("NERITH_FPS", "50");
    struct {
        bool failComposition, failSettings;
        float rate;
    } const cases[] = {{false, false, 50.0f}, {true, false, 50.0f}, {true, true, 60.0f}};
    for (const auto& entry : cases) {
        platform::gpu::displayControls().failComposition = entry.failComposition;
        platform::gpu::displayControls().failDisplaySettings = entry.failSettings;
        ASSERT_NE(makeDevice(), nullptr);
        ASSERT_TRUE(m_device->createDevice(mode()));
        EXPECT_EQ(m_device->getRefreshRate(), entry.rate);
        m_device->release();
        m_device = nullptr;
    }
    // A null value removes the variable, so later tests do not see the 50.
    platform::SetEnvironmentVariableA("NERITH_FPS", nullptr);
}

TEST_F(GraphicsDeviceTest, EmptyModeListUsesTheBackBufferFormat) {
    // No modes are supplied after the reset in SetUp, so the list is answered but empty. Unlike a
    // refused list, this must not stop the creation.
    platform::gpu::displayControls().overrideModes = true;
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    EXPECT_EQ(m_device->getSwapChain()->GetDesc().BufferDesc.Format, platform::gpu::kFormatB8G8R8A8Unorm);
}

TEST_F(GraphicsDeviceTest, TheBackBufferFormatReportedIsTheFormatCodeOfTheBackBufferMade) {
    ASSERT_NE(makeDevice(), nullptr);
    // Targets made "in the back buffer's format" take this code: 1 is B8G8R8A8, not B5G6R5 (28).
    EXPECT_EQ(m_device->getBackBufferFormat(), 1) << "before the device is made";
    vxgl::S_DISPLAY_MODE asked = mode();
    asked.colorFormat = 28;
    ASSERT_TRUE(m_device->createDevice(asked));
    EXPECT_EQ(m_device->getBackBufferFormat(), 1) << "a mode asking another format still gets code 1";
    // The surface and the device must name the same code, or a target made from the device's
    // answer would not match the back buffer.
    EXPECT_EQ(m_device->getBackBuffer()->getFormatCode(), 1);
}

TEST_F(GraphicsDeviceTest, UnsupportedSampleCountKeepsAllOnesQuality) {
    // Set before createDevice, so it already holds when the device asks which sample counts are
    // supported.
    platform::gpu::displayControls().levels4 = 0;
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    EXPECT_EQ(m_device->getMultisampleQuality(0), 0u);
    // All ones marks the sample count as unsupported. A 0 would not do, since that is a usable
    // quality and the answer for index 0.
    EXPECT_EQ(m_device->getMultisampleQuality(2), 0xFFFFFFFFu);
}

TEST_F(GraphicsDeviceTest, GpuFenceOfAFramePassesOncePolled) {
    ASSERT_NE(makeDevice(), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    ASSERT_TRUE(m_device->beginFrame());
    const uint64_t fence = m_device->insertGpuFence();
    ASSERT_NE(fence, 0u);
    // A device with a swap chain runs its GPU on a flush: a poll that submits makes progress.
    EXPECT_FALSE(m_device->submitGpuFence(fence));
    // The poll that submitted the work still answered false; this second question about the same
    // fence is the first to find it passed.
    EXPECT_TRUE(m_device->isGpuFenceSignaled(fence));
    m_device->endFrame();
    m_device->present();
}

// Global because a window procedure is a plain function that cannot reach the fixture.
int g_activationMessages = 0;

// Passes each message on to the default procedure after counting, so the window is created and
// destroyed in the usual way.
platform::LResult countActivation(platform::WindowHandle window, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam) {
    if (message == platform::kWmActivateApp)
        ++g_activationMessages;
    return platform::DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(GraphicsDeviceTest, ReplacedWindowProcedureRestoresFullScreenOnActivation) {
    platform::WindowClassEx windowClass;
    windowClass.windowProc = &countActivation;
    windowClass.className = "DeviceProcTest";
    // Registered once per process, as the framework registers its class: a repeated run finds it.
    if (!platform::GetClassInfoExA(nullptr, windowClass.className, nullptr))
        ASSERT_NE(platform::RegisterClassExA(&windowClass), 0);
    platform::WindowHandle window = platform::CreateWindowExA(0, "DeviceProcTest", "device", 0, 0, 0, 64, 32,
                                                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    vxgl::S_DEVICE_CONFIG config;
    config.windowFlags = 1;
    config.windowParams.outputWindow = window;
    config.windowParams.windowed = false;
    ASSERT_NE(makeDevice(&config), nullptr);
    ASSERT_TRUE(m_device->createDevice(mode()));
    // createDevice has put the device's static procedure in place of the window's own.
    EXPECT_EQ(platform::GetWindowLongPtrA(window, platform::kGwlpWndProc),
              reinterpret_cast<intptr_t>(&vxgl::CDX11GraphicsDevice::windowProc));
    platform::gpu::SwapChain* chain = m_device->getSwapChain();
    ASSERT_TRUE(chain->isFullScreen());
    // Leaves full screen without telling the device, so the activation message has something to
    // restore.
    chain->SetFullscreenState(false, nullptr);
    // Zeroed this late because creating the device and going full screen may already have sent
    // activation messages.
    g_activationMessages = 0;
    // SendMessageA returns only after the procedure has run, so the checks can follow at once. The
    // 1 says that the application is being activated, not deactivated.
    platform::SendMessageA(window, platform::kWmActivateApp, 1, 0);
    EXPECT_TRUE(chain->isFullScreen());
    // The window's own procedure still sees every message.
    EXPECT_EQ(g_activationMessages, 1);
    // The device goes before the window: its shut-down puts the old procedure back, which needs a
    // window that still exists.
    m_device->release();
    m_device = nullptr;
    EXPECT_EQ(platform::GetWindowLongPtrA(window, platform::kGwlpWndProc), reinterpret_cast<intptr_t>(&countActivation));
    platform::DestroyWindow(window);
}

} // namespace
