// Layers over a recording device: the colour layer's begin, copy and end commands, the compositing
// layer's limits, its draw (targets cleared, view objects, masks tested, states put back), display
// lists drawn through a renderer in the layer's projection mode, drawAt, and TGA images turned
// into textures with their texels.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "LayoutDeviceTestSupport.h"
#include "LayoutTestSupport.h"
#include "TgaWriter.h"
#include "screenlayout/Layer.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderUtil.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/ReliableJobQueue.h"
#include "screenlayout/ViewMask.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/ByteArrayInputStream.h"

using scldraw::RecordedCommand;
using vxgl::scl::CLayer;
using vxgl::scl::CLayer2;
using vxgl::scl::CLayoutSystem;

namespace {

// Drives layers against a device that records its commands as words in memory, then decodes those
// words to check what was recorded. The fixture opens a frame and a layout system, and record()
// decodes the stretch of words one call adds. Helpers pick commands, clear bits and rectangles out
// of the result, and order is checked by comparing positions in it. Recorded work still refers to
// its targets, so tests call flush() before they release a layer. A derived fixture adds a
// renderer and a recorded display list.
class LayerFixture : public scldraw::LayoutDeviceFixture {
protected:
    void SetUp() override {
        scldraw::LayoutDeviceFixture::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a device that may not exist.
        if (HasFatalFailure())
            return;
        m_system = CLayoutSystem::createWithoutShader(m_device, &m_heap, vxgl::scl::S_LAYOUT_SYSTEM_CREATE_PARAM{});
        ASSERT_NE(m_system, nullptr);
        ASSERT_TRUE(m_device->beginFrame());
    }
    // Runs even when SetUp or the test stopped early, hence the null checks. GPU work is finished
    // first, textures and system go while the device still exists, and the heap is counted last.
    void TearDown() override {
        if (m_device != nullptr && m_device->hasRenderTargets())
            flush();
        releaseTextures();
        if (m_system != nullptr)
            m_system->release();
        scldraw::LayoutDeviceFixture::TearDown();
        EXPECT_EQ(m_heap.usedBlocks(), 0) << "layer memory left behind";
    }
    // Ends the frame and runs what it recorded, so the targets it used may go.
    void flush() {
        m_device->endFrame();
        m_device->finishFrame();
    }
    // The commands one call records.
    template <typename F>
    std::vector<RecordedCommand> record(F&& call) {
        const uint32_t* from = m_device->getCursor();
        call();
        return scldraw::readRecordedCommands(from, m_device->getCursor());
    }
    // Shader resource binds are left out, so expected numbers can be compared without naming the
    // bindings around the other commands.
    static std::vector<uint32_t> numbersOf(const std::vector<RecordedCommand>& commands) {
        std::vector<uint32_t> numbers;
        for (const RecordedCommand& command : commands)
            if (command.number != vxgl::DLCMD_SHADER_RESOURCE)
                numbers.push_back(command.number);
        return numbers;
    }
    // The clear bits are bits 16 to 23 of the push's second word: 0x003F0000 gives 63, and a push
    // that clears nothing gives 0.
    static uint32_t clearFlagsOf(const RecordedCommand& push) { return (push.words[1] >> 16) & 0xFFu; }
    // Answers null when there are too few matches. The pointer leads into the vector passed in, so
    // two results from one recording can be compared to see which came first, and neither may
    // outlive it.
    static const RecordedCommand* find(const std::vector<RecordedCommand>& commands, uint32_t number,
                                       size_t nth = 0) {
        // The short circuit makes nth count down on a matching command alone: with nth 1 the first
        // match lowers it to 0 and the second is returned.
        for (const RecordedCommand& command : commands)
            if (command.number == number && nth-- == 0)
                return &command;
        return nullptr;
    }
    // Words 1 to 8 of a fill are floats, the first four being left, top, right and bottom, and
    // word 9 is the colour. A null fill ends this helper but not the calling test.
    static void expectRect(const RecordedCommand* fill, float left, float top, float right, float bottom) {
        ASSERT_NE(fill, nullptr);
        float rect[8];
        std::memcpy(rect, fill->words.data() + 1, sizeof(rect));
        EXPECT_EQ(rect[0], left);
        EXPECT_EQ(rect[1], top);
        EXPECT_EQ(rect[2], right);
        EXPECT_EQ(rect[3], bottom);
        EXPECT_EQ(rect[4], 0.0f);
        EXPECT_EQ(rect[6], 1.0f);
        EXPECT_EQ(rect[7], 1.0f);
        EXPECT_EQ(fill->words[9], 0xFFFFFFFFu);
    }

    // A colour render target of the fixture's device, released at the end of the test.
    vxgl::CDX11Texture* makeTexture(uint32_t width, uint32_t height) {
        vxgl::CDX11Texture* texture = m_device->createRenderTarget(width, height, 1, vxgl::scl::kLayerColorFormat, 0, 0);
        // ASSERT needs a function returning void, so a failure is noted here and the null is still
        // stored; releaseTextures() skips it.
        EXPECT_NE(texture, nullptr);
        m_textures.push_back(texture);
        return texture;
    }
    void releaseTextures() {
        for (vxgl::CDX11Texture* texture : m_textures)
            if (texture != nullptr)
                texture->release();
        m_textures.clear();
    }

    scltest::SystemTestAllocator m_heap;
    scltest::ScopedLayoutResources m_resources{&m_heap};
    CLayoutSystem* m_system = nullptr;
    std::vector<vxgl::CDX11Texture*> m_textures;
};

TEST_F(LayerFixture, ColourLayerBeginsWithoutClearingCopiesFirstOnAskAndEndsWithOnePop) {
    CLayer* layer = m_system->createLayer(1, 0);
    ASSERT_NE(layer, nullptr);
    vxgl::CDX11Texture* target = layer->getColorTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getWidth(), 64);
    EXPECT_EQ(target->getHeight(), 32);
    EXPECT_EQ(target->getFormatCode(), uint32_t(vxgl::scl::kLayerColorFormat));

    const std::vector<RecordedCommand> begun = record([&] { EXPECT_TRUE(layer->begin()); });
    ASSERT_EQ(numbersOf(begun), std::vector<uint32_t>{vxgl::DLCMD_PUSH_RENDER_TARGETS});
    // No clear bits: what the target already holds stays, which is what lets beginWithCopy() fill
    // it first and begin afterwards.
    EXPECT_EQ(clearFlagsOf(begun[0]), 0u);
    EXPECT_EQ(m_device->getRenderTarget(0), target->getSurface(0));
    EXPECT_EQ(numbersOf(record([&] { layer->end(); })), std::vector<uint32_t>{vxgl::DLCMD_POP_RENDER_TARGETS});

    // With a copy: the target is pushed cleared, the texture fills it, it is popped, then begun.
    vxgl::scl::CLayoutRenderUtil* util = m_system->getRenderUtil();
    // Set up outside the recorded span, so its commands stay out of the copy's list. The quad
    // takes the target's 64 by 32, not the source's 16 by 16, so the fill covers the whole target.
    ASSERT_TRUE(util->setupQuad(m_device, nullptr, nullptr, 64.0f, 32.0f));
    vxgl::CDX11Texture* source = makeTexture(16, 16);
    const std::vector<RecordedCommand> copied = record([&] { EXPECT_TRUE(layer->beginWithCopy(source, util)); });
    const std::vector<uint32_t> numbers = numbersOf(copied);
    ASSERT_GE(numbers.size(), 5u);
    EXPECT_EQ(numbers.front(), uint32_t(vxgl::DLCMD_PUSH_RENDER_TARGETS));
    EXPECT_EQ(clearFlagsOf(copied[0]), 15u);
    const RecordedCommand* fill = find(copied, vxgl::DLCMD_2D_RECT);
    expectRect(fill, 0, 0, 64, 32);
    const RecordedCommand* pop = find(copied, vxgl::DLCMD_POP_RENDER_TARGETS);
    ASSERT_NE(pop, nullptr);
    EXPECT_GT(pop, fill);
    const RecordedCommand* second = find(copied, vxgl::DLCMD_PUSH_RENDER_TARGETS, 1);
    ASSERT_NE(second, nullptr);
    // Being the last command, this push is still open, so the end() below has something to pop.
    EXPECT_EQ(second, &copied.back());
    EXPECT_EQ(clearFlagsOf(*second), 0u);
    layer->end();
    flush();
    util->release();
    layer->release();
}

// The add calls answer the new entry's index, or -1 once the layer is full. A refused add must
// leave the counts at 16 and 32.
TEST_F(LayerFixture, CompositingLayerHoldsSixteenObjectsAndThirtyTwoMasks) {
    CLayer2* layer = m_system->createLayer2(32, 16, 0, 0);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getDepthTarget()->getFormatCode(), uint32_t(vxgl::scl::kLayerDepthFormat));
    vxgl::CDX11Texture* texture = makeTexture(4, 4);
    for (int32_t i = 0; i < 16; ++i)
        ASSERT_EQ(layer->addTexture(texture, i, 0, -1), i);
    EXPECT_EQ(layer->addTexture(texture, 0, 0, -1), -1);
    EXPECT_EQ(layer->getViewObjectCount(), 16u);
    EXPECT_EQ(layer->getViewObject(15)->first, 15);
    for (int32_t i = 0; i < 32; ++i)
        ASSERT_EQ(layer->addViewMask(vxgl::scl::S_INT_RECT{0, 0, i + 1, 4}, 0), i);
    EXPECT_EQ(layer->addViewMask(vxgl::scl::S_INT_RECT{0, 0, 1, 1}, 0), -1);
    EXPECT_NE(layer->getViewMask(31), nullptr);
    EXPECT_EQ(layer->getViewMask(32), nullptr);
    EXPECT_EQ(layer->getViewMaskCount(), 32u);

    // The held references go with the objects, and the layer can take new ones.
    layer->releaseViewObjects();
    layer->releaseViewMasks();
    EXPECT_EQ(layer->getViewObjectCount(), 0u);
    EXPECT_EQ(layer->getViewMask(0), nullptr);
    // Numbering starts again at 0, so the release resets the count as well as the entries.
    EXPECT_EQ(layer->addTexture(texture, 0, 0, -1), 0);
    flush();
    layer->release();
}

TEST_F(LayerFixture, DrawClearsItsTargetsDrawsTexturesWithTheirMasksAndPutsStatesBack) {
    vxgl::CDX11Texture* color = makeTexture(32, 16);
    vxgl::CDX11Texture* depth = m_device->createRenderTarget(32, 16, 1, vxgl::scl::kLayerDepthFormat, 0, 0);
    ASSERT_NE(depth, nullptr);
    CLayer2* layer = m_system->createLayer2(color, depth);
    // The test's reference goes before the check, so it is not lost if no layer was made. From
    // here the depth target lives by the layer's own reference, which the draw below relies on.
    depth->release();
    ASSERT_NE(layer, nullptr);
    vxgl::CDX11Texture* picture = makeTexture(8, 4);
    ASSERT_EQ(layer->addViewMask(vxgl::scl::S_INT_RECT{0, 0, 8, 8}, 0), 0);
    ASSERT_EQ(layer->addViewMask(vxgl::scl::S_INT_RECT{8, 0, 16, 8}, 1), 1);
    ASSERT_EQ(layer->addTexture(picture, 3, 5, -1), 0);
    ASSERT_EQ(layer->addTexture(picture, 10, 2, 1), 1);
    ASSERT_FALSE(layer->isMaskingEnabled());

    // States the draw changes, set away from what it uses; stencil on so "no mask" turns it off.
    m_device->setBlendEnable(0, false);
    m_device->setBlendMode(0x00112233u);
    m_device->setAlphaTestEnable(true);
    m_device->setAlphaTestFunc(4, 100);
    m_device->setRenderState25(true);
    m_device->setDepthTestEnable(true);
    // A copy, not a reference: the draw writes to this same cache, and a reference would end up
    // compared with itself.
    const auto before = m_device->getRecordCache();

    bool answer = true;
    const std::vector<RecordedCommand> commands = record([&] { answer = layer->draw(); });
    EXPECT_FALSE(answer);
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands[0].number, uint32_t(vxgl::DLCMD_PUSH_RENDER_TARGETS));
    // 63 is 15, the bits of the colour layer's cleared push, plus 48 now that a depth target is
    // pushed as well.
    EXPECT_EQ(clearFlagsOf(commands[0]), 63u);
    // Masking is off: no stencil bit is written.
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_STENCIL_OPS), 0u);

    // The first texture draws unmasked at its place, the second tests mask 1's bit, inverted.
    const RecordedCommand* first = find(commands, vxgl::DLCMD_2D_RECT, 0);
    const RecordedCommand* second = find(commands, vxgl::DLCMD_2D_RECT, 1);
    // The picture is 8 by 4 and drawn unscaled: from 3, 5 it ends at 3 + 8 = 11 and 5 + 4 = 9, and
    // from 10, 2 it ends at 18 and 6.
    expectRect(first, 3, 5, 11, 9);
    expectRect(second, 10, 2, 18, 6);
    const RecordedCommand* stencilOff = find(commands, vxgl::DLCMD_STENCIL_ENABLE, 0);
    ASSERT_NE(stencilOff, nullptr);
    EXPECT_LT(stencilOff, first);
    EXPECT_EQ(stencilOff->words[0] >> 16, 0u);
    const RecordedCommand* test = find(commands, vxgl::DLCMD_STENCIL_FUNC);
    ASSERT_NE(test, nullptr);
    // This is the first stencil function in the stream, so its place after the first fill proves
    // that the unmasked texture set none.
    EXPECT_GT(test, first);
    EXPECT_LT(test, second);
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_PUSH_RENDER_STATE), 2u);
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_POP_RENDER_STATE), 2u);
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_POP_RENDER_TARGETS), 1u);

    const auto& after = m_device->getRecordCache();
    EXPECT_EQ(after.blendEnable[0], before.blendEnable[0]);
    EXPECT_EQ(after.blendWords[0], before.blendWords[0]);
    EXPECT_EQ(after.alphaTest, before.alphaTest);
    EXPECT_EQ(after.alphaFunc, before.alphaFunc);
    EXPECT_EQ(after.alphaReference, before.alphaReference);
    EXPECT_EQ(after.stencil, before.stencil);
    EXPECT_EQ(after.depthTest, before.depthTest);
    EXPECT_FALSE(after.mode2D);

    // A second draw with the states already back changes nothing before its targets.
    const std::vector<RecordedCommand> again = record([&] { layer->draw(); });
    EXPECT_EQ(scldraw::countCommands(again, vxgl::DLCMD_2D_RECT), 2u);
    flush();
    layer->release();
}

// The rectangle starts at the given point, which may be negative, and takes its size from the
// target: 7 + 20 = 27 and -3 + 12 = 9.
TEST_F(LayerFixture, DrawAtPlacesTheColourTargetAtItsOwnSize) {
    CLayer2* layer = m_system->createLayer2(20, 12, 0, 0);
    ASSERT_NE(layer, nullptr);
    const std::vector<RecordedCommand> commands = record([&] { layer->drawAt(7, -3); });
    EXPECT_EQ(commands.front().number, uint32_t(vxgl::DLCMD_PUSH_RENDER_STATE));
    EXPECT_EQ(commands.back().number, uint32_t(vxgl::DLCMD_POP_RENDER_STATE));
    const RecordedCommand* program = find(commands, vxgl::DLCMD_2D_PIXEL_SHADER);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->words[0] >> 16, 3u);
    expectRect(find(commands, vxgl::DLCMD_2D_RECT), 7, -3, 27, 9);
    // The target's selected view is bound at pixel slot 0 before the fill.
    EXPECT_EQ(m_device->getRecordCache().views[4][0], layer->getColorTarget()->getData().getSelectedView());
    // Inside a caller's saved state it records no state of its own.
    m_device->pushRenderState();
    // The state is saved when no saved state is open; here the caller's push and pop do that work,
    // and the fill is still recorded.
    const std::vector<RecordedCommand> inside = record([&] { layer->drawAt(0, 0); });
    m_device->popRenderState();
    EXPECT_EQ(scldraw::countCommands(inside, vxgl::DLCMD_PUSH_RENDER_STATE), 0u);
    EXPECT_EQ(scldraw::countCommands(inside, vxgl::DLCMD_2D_RECT), 1u);
    const RecordedCommand* bind = find(commands, vxgl::DLCMD_SHADER_RESOURCE);
    ASSERT_NE(bind, nullptr);
    EXPECT_EQ(bind->words[0] >> 16, 4u);
    EXPECT_LT(bind, find(commands, vxgl::DLCMD_2D_RECT));
    flush();
    layer->release();
}

// A display list drawn by a renderer through a layer.
class LayerDisplayListFixture : public LayerFixture {
protected:
    // Builds what drawing a display list needs: a shader, a renderer on it, a job queue and a list
    // with one quad recorded. The addRef calls take references that TearDown gives back; the
    // shader's release there answers its create.
    void SetUp() override {
        LayerFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_shader = vxgl::scl::CLayoutShader::create(&m_allocator);
        ASSERT_TRUE(m_shader->initialize(m_device, nullptr, nullptr));
        m_renderer = vxgl::scl::CLayoutRenderer::create(&m_allocator);
        m_renderer->addRef();
        ASSERT_TRUE(m_renderer->initialize(m_device, m_shader, nullptr, nullptr, &m_declarationToken, 1920, 1080, 0, 0));
        m_jobs = vxgl::scl::prvt::CPerformReliablyJobQueueManager::create(&m_allocator, &m_allocator);
        m_jobs->addRef();
        m_list = vxgl::scl::CLayoutDisplayList::create(&m_allocator);
        m_list->addRef();
        ASSERT_TRUE(m_list->initialize(m_device, 2, 16 * 1024, 8 * 1024, 16, 0, 4, m_jobs, nullptr, nullptr));
        // Recording follows a fixed order: acquire the master, begin, add, end, then hand it back
        // so the list can be drawn.
        vxgl::scl::CLayoutDisplayListMaster* master = m_list->acquireForRecording();
        ASSERT_NE(master, nullptr);
        ASSERT_TRUE(master->beginRecording());
        m_sprite.kind = 0;
        m_sprite.shaderParameters = 0;
        m_sprite.textureCount = 0;
        ASSERT_TRUE(master->addDrawInfo(&m_quad, &m_sprite, false));
        master->endRecording();
        m_list->releaseRecording(true);
    }
    // Users go before what they use: the list and renderer first, then the shader and the job
    // queue they were initialised with. The device goes last, in the base TearDown.
    void TearDown() override {
        if (m_list != nullptr)
            m_list->release();
        if (m_renderer != nullptr)
            m_renderer->release();
        if (m_shader != nullptr)
            m_shader->release();
        if (m_jobs != nullptr)
            m_jobs->release();
        LayerFixture::TearDown();
    }

    int m_declarationToken = 0;
    vxgl::scl::CLayoutShader* m_shader = nullptr;
    vxgl::scl::CLayoutRenderer* m_renderer = nullptr;
    vxgl::scl::prvt::CPerformReliablyJobQueueManager* m_jobs = nullptr;
    vxgl::scl::CLayoutDisplayList* m_list = nullptr;
    scldraw::FixedQuadResource m_quad;
    vxgl::scl::prvt::CSpriteDrawInfo m_sprite;
};

// The renderer starts in mode 0 and the list is added with mode 1, so the draw has to switch the
// renderer and then switch it back.
TEST_F(LayerDisplayListFixture, DisplayListsDrawInTheLayersProjectionWithItsMasksAndTheModeComesBack) {
    CLayer2* layer = m_system->createLayer2(32, 16, 0, 0);
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->addViewMask(vxgl::scl::S_INT_RECT{0, 0, 4, 4}, 0), 0);
    ASSERT_EQ(layer->addViewMask(vxgl::scl::S_INT_RECT{0, 0, 8, 8}, 0), 1);
    ASSERT_EQ(layer->addDisplayList(m_list, m_renderer, 1), 0);
    ASSERT_EQ(m_renderer->getProjectionMode(), 0);

    const std::vector<RecordedCommand> commands = record([&] { layer->draw(); });
    // The count runs from the quad's creation, so recording in SetUp and this draw together write
    // it once.
    EXPECT_EQ(m_quad.writes, 1);
    EXPECT_GE(scldraw::countCommands(commands, vxgl::DLCMD_DRAW_INDEXED), 1u);
    EXPECT_EQ(m_renderer->getViewMaskCount(), 2);
    EXPECT_EQ(m_renderer->getProjectionMode(), 0);
    // The camera is asked as well, since a restored mode number would not show a camera left
    // orthographic.
    EXPECT_FALSE(m_renderer->getCamera().isOrthographic());

    // With the renderer's own mode its camera is left as it is.
    CLayer2* same = m_system->createLayer2(32, 16, 0, 0);
    ASSERT_NE(same, nullptr);
    ASSERT_EQ(same->addDisplayList(m_list, m_renderer, 0), 0);
    // An eye set by hand serves as a marker: a draw that set the camera up again would replace it.
    m_renderer->getCamera().setEye(Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    same->draw();
    EXPECT_EQ(m_renderer->getCamera().getEye()[0], 1.0f);
    EXPECT_EQ(m_renderer->getCamera().getEye()[2], 3.0f);
    flush();
    same->release();
    layer->release();
}

// ---- TGA textures ----

TEST_F(LayerFixture, TgaImagesBecomeTexturesWithTheirBgraTexelsTopRowFirst) {
    // A 3 x 2 bottom-up 24-bit image: file rows bottom first, pixels b, g, r.
    tgawriter::TgaImage image;
    image.width = 3;
    image.height = 2;
    image.imageType = 2;
    image.pixelDepth = 24;
    image.identification = "id";
    image.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    std::vector<uint8_t> file = tgawriter::writeTga(image);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, file.size());
    vxgl::CDX11Texture* texture = m_system->createTextureFromTga(&stream);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(), 3);
    EXPECT_EQ(texture->getHeight(), 2);
    EXPECT_EQ(texture->getMipCount(), 1u);
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    const std::vector<uint8_t> bytes = gpu.subresourceBytes(texture->getData().resource, 0);
    ASSERT_GE(bytes.size(), 24u);
    // There are two rows, so half the bytes is one row with any padding behind its texels.
    // Comparing 12 bytes per row leaves that padding out.
    const size_t pitch = bytes.size() / 2;
    // Each file pixel keeps its b, g, r order and gains an alpha of 255, turning 3 bytes into 4.
    // The rows come out swapped: the file's second row is the texture's first.
    const uint8_t top[12] = {10, 11, 12, 255, 13, 14, 15, 255, 16, 17, 18, 255};
    const uint8_t bottom[12] = {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255};
    EXPECT_EQ(std::memcmp(bytes.data(), top, 12), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + pitch, bottom, 12), 0);
    texture->release();

    // Images that cannot be read make no texture (the fixture checks none is left alive).
    const std::vector<std::vector<uint8_t>> refused = {
        std::vector<uint8_t>(file.begin(), file.begin() + 10),  // short header
        [&] {
            // Starts from the file that was just read and changes one byte, so that byte alone can
            // be the reason for the refusal.
            std::vector<uint8_t> bad = file;
            bad[2] = 7;  // no such image type
            return bad;
        }(),
        [&] {
            std::vector<uint8_t> bad = file;
            bad[16] = 4;  // a depth true colour cannot have
            return bad;
        }(),
    };
    for (const std::vector<uint8_t>& bytesIn : refused) {
        vxgl::CByteArrayInputStream bad;
        bad.setBuffer(bytesIn.data(), 0, bytesIn.size());
        EXPECT_EQ(m_system->createTextureFromTga(&bad), nullptr);
    }
}

} // namespace
