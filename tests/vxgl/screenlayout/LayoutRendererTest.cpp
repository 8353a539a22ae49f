// The layout renderer over a recording device: held and busy renderers, saved and restored
// states, view masks in the stencil, sprite text passes, batches, text through the font renderer,
// render-side jobs per renderer, and the perspective camera.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "LayoutDeviceTestSupport.h"
#include "GlyphTestSupport.h"
#include "LayoutDrawTestSupport.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "vxgl/camera/UpVector.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/system/Log.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "ShaderFileWriter.h"
#include "screenlayout/Fontset.h"

using scldraw::BoundTexture;
using scldraw::FixedQuadResource;
using scldraw::RecordedCommand;
using vxgl::scl::CLayoutDisplayList;
using vxgl::scl::CLayoutDisplayListMaster;
using vxgl::scl::CLayoutRenderer;
using vxgl::scl::CLayoutShader;
using vxgl::scl::prvt::CSpriteDrawInfo;
using vxgl::scl::prvt::CSpriteTextDrawInfo;

namespace {

// A font renderer that records what it is asked and can refuse glyphs after a count.
class RecordingFontRenderer final : public vxgl::scl::prvt::CFontRenderer {
public:
    // Refuses a second begin until end has been called, so a renderer that nests its text runs
    // would show up as a failed begin.
    bool begin(vxgl::CFontsetCacheMapper*) override {
        if (begun)
            return false;
        begun = true;
        ++begins;
        return true;
    }
    // The counter goes up on refused calls as well. With preparable at 1 the first call answers
    // true and every later one false.
    bool prepareGlyphs(const vxgl::scl::S_TEXT_STYLE&, const vxgl::S_SCL_FONT_RENDER_CMD*, uint32_t) override {
        return prepared++ < preparable;
    }
    // Keeps the x translation and the alpha, which is enough to tell which packet was drawn and
    // how its alpha was converted.
    bool drawTextElement(vxgl::CFontsetCacheMapper*, const vxgl::scl::S_TEXT_STYLE&, const vxgl::scl::S_GLYPH_RECORD&,
                         int32_t, int32_t, const float translation[4], uint32_t, float alpha) override {
        elementX.push_back(translation[0]);
        alphas.push_back(alpha);
        return true;
    }
    bool drawTextPass(int32_t kind, vxgl::CFontsetCacheMapper*, vxgl::CDX11Texture*, uint8_t primary,
                      const vxgl::scl::S_TEXT_STYLE&, const vxgl::scl::S_GLYPH_RECORD&) override {
        // Packs two values into one number: kind 4 with primary 1 is stored as 41. This keeps the
        // order of passes comparable as a plain list.
        passes.push_back(kind * 10 + primary);
        return true;
    }
    void end() override { begun = false; }
    // The renderer is a member of the fixture, so there is no memory to free when its count runs
    // out.
    void destroySelf() override {}

    bool begun = false;
    int begins = 0;
    int prepared = 0;
    int preparable = 1000;
    std::vector<float> elementX;
    std::vector<float> alphas;
    std::vector<int> passes;
};

class RendererFixture : public scldraw::LayoutDeviceFixture {
protected:
    void SetUp() override {
        scldraw::LayoutDeviceFixture::SetUp();
        // A fatal assertion in the base class returns from the base's SetUp alone, so this one has
        // to ask before it uses the device.
        if (HasFatalFailure())
            return;
        // The shader has to exist before the renderer, which is initialised with it. Unlike the
        // renderer, the job manager and the list, it gets no addRef here, yet TearDown releases it
        // once like the others.
        m_shader = CLayoutShader::create(&m_allocator);
        ASSERT_TRUE(m_shader->initialize(m_device, nullptr, nullptr));
        m_renderer = CLayoutRenderer::create(&m_allocator);
        m_renderer->addRef();
        ASSERT_TRUE(m_renderer->initialize(m_device, m_shader, nullptr, nullptr, &m_declarationToken, 1920, 1080, 0, 0));
        m_jobs = vxgl::scl::prvt::CPerformReliablyJobQueueManager::create(&m_allocator, &m_allocator);
        m_jobs->addRef();
        m_list = CLayoutDisplayList::create(&m_allocator);
        m_list->addRef();
        // The list is given three masters, so one can be recorded while another is drawn, and it
        // is given the job manager, so publishing a recording also takes in the waiting jobs.
        ASSERT_TRUE(m_list->initialize(m_device, 3, 64 * 1024, 32 * 1024, 128, 0, 16, m_jobs, nullptr, nullptr));
        // The fixture's own reference, which is not given back, keeps the count above zero for an
        // object that is not on the heap.
        m_fonts.addRef();
    }
    // The list, the renderer, the shader and the jobs go in that order, users before what they
    // use, and the device last. The null checks cover a SetUp that stopped half way.
    void TearDown() override {
        if (m_list != nullptr)
            m_list->release();
        if (m_renderer != nullptr)
            m_renderer->release();
        if (m_shader != nullptr)
            m_shader->release();
        if (m_jobs != nullptr)
            m_jobs->release();
        scldraw::LayoutDeviceFixture::TearDown();
    }
    // Records the packets into the next master and hands it out for drawing.
    CLayoutDisplayListMaster* recordMaster(const std::vector<vxgl::scl::IDrawInfo*>& infos) {
        CLayoutDisplayListMaster* master = m_list->acquireForRecording();
        EXPECT_NE(master, nullptr);
        EXPECT_TRUE(master->beginRecording());
        // Packets of draw type 0 need a resource to write their quad, so they get the shared one;
        // the others are added with null.
        for (vxgl::scl::IDrawInfo* info : infos)
            EXPECT_TRUE(master->addDrawInfo(info->getDrawType() == 0 ? &m_quad : nullptr, info, false));
        master->endRecording();
        // true publishes the recording; after that the same master can be acquired for drawing.
        m_list->releaseRecording(true);
        return m_list->acquireForDrawing(true);
    }
    // Renders the master and returns just the commands recorded by that call, read between the two
    // cursor positions. It also ends the drawing hold, so callers must not call releaseDrawing
    // again.
    std::vector<RecordedCommand> renderAndRead(CLayoutDisplayListMaster* master, bool* result = nullptr) {
        const uint32_t* from = m_device->getCursor();
        const bool drawn = m_renderer->render(master, nullptr);
        if (result != nullptr)
            *result = drawn;
        std::vector<RecordedCommand> commands = scldraw::readRecordedCommands(from, m_device->getCursor());
        m_list->releaseDrawing();
        return commands;
    }

    int m_declarationToken = 0;
    CLayoutShader* m_shader = nullptr;
    CLayoutRenderer* m_renderer = nullptr;
    vxgl::scl::prvt::CPerformReliablyJobQueueManager* m_jobs = nullptr;
    CLayoutDisplayList* m_list = nullptr;
    FixedQuadResource m_quad;
    RecordingFontRenderer m_fonts;
};

CSpriteDrawInfo spriteOf(int32_t kind, vxgl::CDX11Texture* texture = nullptr) {
    CSpriteDrawInfo info;
    info.kind = uint8_t(kind);
    info.shaderParameters = 0;
    // Without a texture the count is 0 and the null entry in slot 0 is not used.
    info.textureCount = texture != nullptr ? 1 : 0;
    info.textures[0].texture = texture;
    return info;
}

TEST_F(RendererFixture, HeldOrBusyRendererAnswersTrueAndRecordsNothing) {
    CSpriteDrawInfo sprite = spriteOf(0);
    CLayoutDisplayListMaster* master = recordMaster({&sprite});
    ASSERT_TRUE(m_renderer->hold());
    EXPECT_EQ(m_renderer->getRenderState(), CLayoutRenderer::STATE_HELD);
    bool result = false;
    // A render sets the global colour to white, so a value of 0.5 shows whether the held renderer
    // touched the shader state.
    const float tinted[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    m_shader->getStateManager()->setGlobalColour(tinted);
    EXPECT_TRUE(renderAndRead(master, &result).empty());
    EXPECT_TRUE(result);
    // The quad resource was not asked for vertices, so the call ended before any stream was
    // filled.
    EXPECT_EQ(m_quad.writes, 0);
    EXPECT_EQ(m_shader->getStateManager()->getGlobalColour()[0], 0.5f) << "a held renderer sets nothing";
    m_renderer->releaseHold();
    EXPECT_EQ(m_renderer->getRenderState(), CLayoutRenderer::STATE_IDLE);
    // Without any shader nothing draws and the answer is false.
    CLayoutRenderer* bare = CLayoutRenderer::create(&m_allocator);
    bare->addRef();
    // This renderer was not initialised and is given no shader, so it reports failure, where a
    // held one reports success without drawing.
    EXPECT_FALSE(bare->render(master, nullptr));
    bare->release();
}

TEST_F(RendererFixture, StatesAreRestoredAndRecordedOnlyOnChange) {
    vxgl::CShaderStateManager* manager = m_shader->getStateManager();
    ASSERT_NE(manager, nullptr);
    const float tinted[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    manager->setGlobalColour(tinted);
    // The caller's alpha test is set to recognisable values, so that the checks after the render
    // can tell restored state from reset state.
    m_device->setAlphaTestEnable(true);
    m_device->setAlphaTestFunc(4, 10);
    // Taken by value on purpose: getRecordCache returns a reference to the live cache, which would
    // compare equal to itself after the render.
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE before = m_device->getRecordCache();
    CLayoutDisplayListMaster* empty = recordMaster({});
    bool result = false;
    std::vector<RecordedCommand> commands = renderAndRead(empty, &result);
    EXPECT_TRUE(result);
    // Blending goes on for the render and back off after it.
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_BLEND_ENABLE), 2u);
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_DRAW_INDEXED), 0u);
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& after = m_device->getRecordCache();
    EXPECT_EQ(after.blendEnable[0], before.blendEnable[0]);
    EXPECT_EQ(after.blendWords[0], before.blendWords[0]);
    EXPECT_EQ(after.alphaFunc, 4u);
    EXPECT_EQ(after.alphaReference, 10u);
    EXPECT_TRUE(after.alphaTest);
    // Layouts draw with a white global colour, left set after the render.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->getGlobalColour()[i], 1.0f) << i;

    // With the layout's own blending already set, an empty render records nothing at all.
    m_device->setBlendEnable(0, true);
    // With enable and mode already equal to what the layout wants, neither setting nor restoring
    // is a change, so the command stream stays empty.
    m_device->setBlendMode(0x554400u);
    EXPECT_TRUE(renderAndRead(recordMaster({})).empty());
}

TEST_F(RendererFixture, ViewMaskThreeMakesLaterPacketsTestStencilValueEight) {
    // Four mask sprites become masks 0 to 3 in the order in which they are recorded, and a packet
    // names its mask by that index.
    std::vector<CSpriteDrawInfo> masks(4, spriteOf(2));
    masks[3].maskInverted = 0;
    CSpriteDrawInfo inside = spriteOf(0), outside = spriteOf(0);
    inside.maskUsed = 1;
    inside.maskIndex = 3;
    outside.maskUsed = 1;
    // There is no mask 4, as four masks take the indices 0 to 3. The packet must then draw without
    // a stencil test and not inherit the one before it.
    outside.maskIndex = 4;
    CLayoutDisplayListMaster* master = recordMaster({&masks[0], &masks[1], &masks[2], &masks[3], &inside, &outside});
    bool result = false;
    std::vector<RecordedCommand> commands = renderAndRead(master, &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(m_renderer->getViewMaskCount(), 4);
    // Each mask is a draw of its own: four masks and two sprites.
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_DRAW_INDEXED), 6u);
    // The last stencil test before the sixth draw: comparison 5 against bit 3.
    int draws = 0;
    uint32_t lastTest = 0;
    bool stencilOnAtFifth = false, stencilOffAtSixth = false;
    for (const RecordedCommand& command : commands) {
        if (command.number == vxgl::DLCMD_STENCIL_FUNC)
            lastTest = command.words[1];
        // Mask 3 owns the bit 1 << 3, which is 8 and appears as reference and as mask. The draw
        // counter goes up for draw commands alone, because the comparison before it
        // short-circuits.
        if (command.number == vxgl::DLCMD_DRAW_INDEXED && ++draws == 5)
            stencilOnAtFifth = lastTest == (5u | 8u << 8 | 8u << 16);
        // draws is 5 only between the fifth and the sixth draw, so this finds the stencil being
        // switched off for the second sprite and not the later restore.
        if (command.number == vxgl::DLCMD_STENCIL_ENABLE && draws == 5 && (command.words[0] >> 16 & 0xFF) == 0)
            stencilOffAtSixth = true;
    }
    EXPECT_TRUE(stencilOnAtFifth);
    EXPECT_TRUE(stencilOffAtSixth);
    EXPECT_FALSE(m_device->getRecordCache().stencil);  // restored
}

TEST_F(RendererFixture, SpriteTextWithShadowAndOutlineDrawsTenTimesOverSixIndices) {
    BoundTexture text, shadow, outline;
    CSpriteTextDrawInfo element;
    element.textTexture = text.texture;
    element.shadowTexture = shadow.texture;
    element.outlineTexture = outline.texture;
    // Parameters 0 keep the element on the plain path, so the number of draws depends on the
    // shadow and edge settings below.
    element.shaderParameters = 0;
    element.textDrawParameters.shadowEnabled = 1;
    element.textDrawParameters.edgeEnabled = 1;
    element.textDrawParameters.edgeWidth = 2.0f;
    element.textDrawParameters.shadowOffsetX = 1.5f;
    // The sprite behind the element shows where the index stream continues.
    CSpriteDrawInfo after = spriteOf(0);
    CLayoutDisplayListMaster* master = recordMaster({&element, &after});
    std::vector<RecordedCommand> commands = renderAndRead(master);
    std::vector<uint32_t> firstIndices;
    for (const RecordedCommand& command : commands) {
        if (command.number == vxgl::DLCMD_DRAW_INDEXED) {
            firstIndices.push_back(command.words[1]);
            // Each pass draws one quad, two triangles of three indices.
            EXPECT_EQ(command.words[2], 6u);
        }
    }
    // Ten draws for the text element and one for the sprite. Shadow and text account for two of
    // the ten, as the run without outline shows, so the outline adds eight.
    ASSERT_EQ(firstIndices.size(), 11u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(firstIndices[i], 0u) << i;
    // The ten passes share the quad at index 0, with offsets applied at draw time. The sprite
    // therefore starts at 6, where ten separate quads would have moved it to 60.
    EXPECT_EQ(firstIndices[10], 6u);  // the element took six indices only
    // Without the outline passes: shadow and text only.
    element.textDrawParameters.edgeMode = 1;
    commands = renderAndRead(recordMaster({&element}));
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_DRAW_INDEXED), 2u);
}

// The views bound to pixel slots, in recording order, as {slot, view handle}.
std::vector<std::pair<uint32_t, uint64_t>> pixelBindings(const std::vector<RecordedCommand>& commands) {
    std::vector<std::pair<uint32_t, uint64_t>> bindings;
    // The second byte from the top of the command word selects the stage, and 4 is the pixel
    // stage. The top byte is the slot, and words 3 and 4 are the low and high halves of the view
    // handle.
    for (const RecordedCommand& command : commands)
        if (command.number == vxgl::DLCMD_SHADER_RESOURCE && (command.words[0] >> 16 & 0xFF) == 4)
            bindings.emplace_back(command.words[0] >> 24, uint64_t(command.words[3]) | uint64_t(command.words[4]) << 32);
    return bindings;
}

TEST_F(RendererFixture, EachDrawBindsItsStageTexturesThroughTheirDeviceRecords) {
    // Reads the view from the texture's device record, the same value that the binding command
    // should carry.
    const auto viewOf = [](const vxgl::CDX11Texture* texture) {
        return uint64_t(reinterpret_cast<uintptr_t>(texture->getData().getSelectedView()));
    };
    BoundTexture a, b, c;
    {
        CSpriteDrawInfo first = spriteOf(0, a.texture), second = spriteOf(0, b.texture);
        // Texture a comes back after b has replaced it in slot 0, so it must be bound again; a
        // renderer that merely remembered having bound it would draw with b.
        CSpriteDrawInfo again = spriteOf(0, a.texture), third = spriteOf(0, c.texture);
        CSpriteDrawInfo twoStages = spriteOf(0, b.texture);
        twoStages.textureCount = 2;
        twoStages.textures[1].texture = a.texture;
        const auto bindings = pixelBindings(renderAndRead(recordMaster({&first, &second, &again, &third, &twoStages})));
        // Six bindings for five sprites: one for each sprite and one more for the second stage of
        // the last, which goes to slot 1.
        const std::vector<std::pair<uint32_t, uint64_t>> expected = {
            {0, viewOf(a.texture)}, {0, viewOf(b.texture)}, {0, viewOf(a.texture)},
            {0, viewOf(c.texture)}, {0, viewOf(b.texture)}, {1, viewOf(a.texture)}};
        EXPECT_EQ(bindings, expected);
        // Guards the comparison above, which would also hold if every view were null.
        EXPECT_NE(viewOf(a.texture), 0u);
        EXPECT_NE(viewOf(a.texture), viewOf(b.texture));
    }
    {
        // Text passes bind their own target: the shadow, then the text.
        BoundTexture outline;
        CSpriteTextDrawInfo element;
        element.textTexture = b.texture;
        element.shadowTexture = a.texture;
        element.outlineTexture = outline.texture;
        element.shaderParameters = 0;
        element.textDrawParameters.shadowEnabled = 1;
        const auto bindings = pixelBindings(renderAndRead(recordMaster({&element})));
        // Other bindings may come first, so the checks look at the last two.
        ASSERT_GE(bindings.size(), 2u);
        EXPECT_EQ(bindings[bindings.size() - 2], std::make_pair(0u, viewOf(a.texture)));
        EXPECT_EQ(bindings.back(), std::make_pair(0u, viewOf(b.texture)));
    }
    // The masters are emptied while a, b and c still exist; these locals are destroyed before
    // TearDown gets to the list.
    m_list->clearAllMasters();
}

TEST_F(RendererFixture, InstancedBatchIsOneDrawWithAMatrixPerSprite) {
    // The render settings are shared by the whole program, so they are saved here and put back at
    // the end for the tests that follow.
    vxgl::scl::S_LAYOUT_RENDER_SETTINGS saved = vxgl::scl::getLayoutRenderSettings();
    vxgl::scl::S_LAYOUT_RENDER_SETTINGS settings;
    settings.instancedVertex = 1;
    vxgl::scl::setLayoutRenderSettings(settings);
    // A shader over a file with the four selector images as its parameter sets.
    shaderfile::ShaderFileDesc desc;
    desc.parameterSetSize = sizeof(vxgl::scl::S_LAYOUT_PARAMETER_SET);
    // The position in this list is the number that getSelectedParameterSet reports. Set 2 is {0,
    // 1}, the one expected for the instanced batch.
    for (const vxgl::scl::S_LAYOUT_PARAMETER_SET set : {vxgl::scl::S_LAYOUT_PARAMETER_SET{0, 0}, {1, 0}, {0, 1}, {1, 1}})
        desc.parameterSets.push_back(shaderfile::recordBytes(set));
    // One skinning variant holding a batch's 64 matrices.
    desc.states[2].push_back(shaderfile::recordBytes(vxgl::S_SKINNING_RECORD{0, 0, 64, 0}));
    desc.programs[0].push_back(shaderfile::programContainer(0));
    desc.programs[1].push_back(shaderfile::programContainer(1));
    // One technique for each of the four parameter sets, with the same pass in all of them, so
    // selecting any set leads to a usable program pair.
    desc.techniques.assign(4, shaderfile::PassRecord{0, 0, -1, -1, -1, -1, -1});
    const std::vector<uint8_t> bytes = shaderfile::writeShaderFile(desc);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &m_allocator, nullptr);
    ASSERT_NE(file, nullptr);
    CLayoutShader* shader = CLayoutShader::create(&m_allocator);
    ASSERT_TRUE(shader->initialize(m_device, file, nullptr));
    vxgl::CShaderStateManager* manager = shader->getStateManager();
    ASSERT_NE(manager, nullptr);
    CLayoutDisplayList* list = CLayoutDisplayList::create(&m_allocator);
    list->addRef();
    // This list has no job manager and no font mapper; a list can work with sprites alone.
    ASSERT_TRUE(list->initialize(m_device, 2, 16 * 1024, 8 * 1024, 16, 0, 4, nullptr, nullptr, nullptr));
    std::vector<CSpriteDrawInfo> sprites(3, spriteOf(0));
    for (int i = 0; i < 3; ++i)
        sprites[i].matrix().at(3, 0) = float(10 * (i + 1));
    CLayoutDisplayListMaster* master = list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    // The sprites differ in nothing but their matrices, which is what lets them share one draw.
    for (CSpriteDrawInfo& sprite : sprites)
        ASSERT_TRUE(master->addDrawInfo(&m_quad, &sprite, false));
    master->endRecording();
    list->releaseRecording(true);
    master = list->acquireForDrawing(true);
    const uint32_t* from = m_device->getCursor();
    // The shader passed here is used for this render in place of the one the renderer was
    // initialised with.
    EXPECT_TRUE(m_renderer->render(master, shader));
    std::vector<RecordedCommand> commands = scldraw::readRecordedCommands(from, m_device->getCursor());
    list->releaseDrawing();
    ASSERT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_DRAW_INDEXED), 1u);
    for (const RecordedCommand& command : commands) {
        if (command.number == vxgl::DLCMD_DRAW_INDEXED) {
            // Three sprites of six indices in a single draw.
            EXPECT_EQ(command.words[2], 18u);
        }
    }
    // Three sprites times the variant's 64 is 192, so the space taken follows the variant's matrix
    // count and not the three matrices written.
    EXPECT_EQ(manager->getLocalToWorldUsed(), 3u * 64u) << "the batch asks for the instancing bone count";
    EXPECT_EQ(shader->getSelectedParameterSet(), 2);
    // Slot i holds the first three columns: the x translation is the last float of register 0.
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(manager->getMatrixRegisters(i)[3], float(10 * (i + 1))) << i;
    // The shader was initialised from the file, so it is released first.
    shader->release();
    file->release();
    list->release();
    vxgl::scl::setLayoutRenderSettings(saved);
}

TEST_F(RendererFixture, TextPacketsWithoutPreparedGlyphsAreSkipped) {
    m_renderer->setFontRenderer(&m_fonts, nullptr);
    // The first packet gets its glyphs and the second is refused, which must cost that packet
    // alone.
    m_fonts.preparable = 1;
    // build places the packet into memory supplied by the caller, so the buffers need its
    // alignment and must outlast the packets.
    alignas(16) unsigned char first[1024], second[1024];
    vxgl::scl::prvt::CTextDrawInfo* a = vxgl::scl::prvt::CTextDrawInfo::build(first, 1, 1, 0);
    vxgl::scl::prvt::CTextDrawInfo* b = vxgl::scl::prvt::CTextDrawInfo::build(second, 1, 1, 0);
    a->transform()->at(3, 0) = 7.0f;
    // The packet stores alpha as a byte and the font renderer gets a fraction: 51 / 255 = 0.2.
    a->blendBlock.alpha = 51;
    ASSERT_TRUE(m_device->beginFrame());  // text runs save the render state over a target set
    CLayoutDisplayListMaster* master = recordMaster({a, b});
    bool result = false;
    renderAndRead(master, &result);
    m_device->endFrame();
    // Skipping a packet for lack of glyphs does not count as a failed render.
    EXPECT_TRUE(result);
    EXPECT_EQ(m_renderer->getPreparedTextCount(), 1);
    ASSERT_EQ(m_fonts.elementX.size(), 1u);
    EXPECT_EQ(m_fonts.elementX[0], 7.0f);
    EXPECT_FLOAT_EQ(m_fonts.alphas[0], 0.2f);
    // The renderer closed the run with end, so a later render can begin again.
    EXPECT_FALSE(m_fonts.begun);
}

TEST_F(RendererFixture, TextElementsRecordTheirGlyphQuadsThroughTheFontRenderer) {
    vxgl::CFontset* fontset = glyphtest::loadGlyphFontset();
    ASSERT_NE(fontset, nullptr);
    // The cache mapper is given three textures of the same size, and they must stay alive until it
    // is released.
    vxgl::CDX11Texture* ring[3];
    for (auto*& texture : ring)
        texture = m_device->createTexture(128, 64, 1, 1, 1);
    vxgl::CFontsetCacheMapper* cache = vxgl::CFontsetCacheMapper::create(fontset, 64, nullptr, 1);
    cache->setTextures(ring[0], ring[1], ring[2]);
    vxgl::CFontsetWriter* writer = vxgl::CFontsetWriter::create(64, nullptr);
    vxgl::scl::prvt::CGlyphFontRenderer* fonts = vxgl::scl::prvt::createFontRenderer(m_device, writer, &m_allocator);
    m_renderer->setFontRenderer(fonts, cache);

    alignas(16) unsigned char block[1024];
    // Checks the size for three commands before build writes into the fixed block, where a larger
    // packet would run over the end.
    ASSERT_LE(vxgl::scl::prvt::CTextDrawInfo::blockSize(3, 1, 0), sizeof block);
    vxgl::scl::prvt::CTextDrawInfo* text = vxgl::scl::prvt::CTextDrawInfo::build(block, 3, 1, 0);
    text->commands()[0] = {{vxgl::kFontCmdGlyph, u'a', 0, 0, 0}};
    // The advance command adds 6 to the pen position without drawing, so it shows up as the gap
    // between the two letters.
    text->commands()[1] = {{vxgl::kFontCmdAdvance, 6, 0, 0, 0}};
    text->commands()[2] = {{vxgl::kFontCmdGlyph, u'p', 0, 0, 0}};
    // As a text box sets them up: initialised attributes at scale 1, aligned to the top left.
    text->textAttributes.initialize();
    text->textAttributes.scaleX = text->textAttributes.scaleY = 1.0f;
    text->textAttributes.alignment = 0x00;
    text->transform()->at(3, 0) = 30.0f;
    text->transform()->at(3, 1) = 40.0f;
    ASSERT_TRUE(m_device->beginFrame());
    CLayoutDisplayListMaster* master = recordMaster({text});
    bool result = false;
    const std::vector<RecordedCommand> commands = renderAndRead(master, &result);
    m_device->endFrame();
    m_device->finishFrame();
    EXPECT_TRUE(result);
    EXPECT_EQ(m_renderer->getPreparedTextCount(), 1);
    std::vector<std::pair<float, float>> corners;
    for (const RecordedCommand& command : commands) {
        if (command.number != vxgl::DLCMD_2D_QUAD_COLORS)
            continue;
        float corner[2];
        // The first two floats after the command word are the x and y of the quad's first corner.
        std::memcpy(corner, command.words.data() + 1, sizeof corner);
        corners.emplace_back(corner[0], corner[1]);
    }
    // 'a' at offset 1, 'p' after its advance of 10 and the 6 more; both below the baseline of the
    // reference glyph's height (20) less their tops.
    ASSERT_EQ(corners.size(), 2u) << "the text box's glyphs reach the display list";
    // x is 30 + 1 for the first letter and 30 + 10 + 6 for the second. y is 40 + 20 less the
    // letter's top, which makes 50 for a top of 10 and 58 for a top of 2.
    EXPECT_EQ(corners[0], (std::pair<float, float>{31.0f, 50.0f}));
    EXPECT_EQ(corners[1], (std::pair<float, float>{46.0f, 58.0f}));
    EXPECT_NE(cache->findGlyph(u'p'), nullptr) << "the pre-pass cached the glyphs";

    // The renderer lets go of the font renderer and the cache before they are released, and each
    // object below is released before the ones it was built on.
    m_renderer->setFontRenderer(nullptr, nullptr);
    fonts->release();
    writer->release();
    cache->release();
    for (auto* texture : ring)
        texture->release();
    fontset->release();
}

// A job that answers a fixed value and counts its performs and its destruction.
class AnsweringJob final : public vxgl::scl::prvt::IPerformReliablyJob {
public:
    // renderer names the one renderer that may run the job, with -1 for whichever comes first.
    // answer is what perform returns: 0 and 1 finish the job, while 2 keeps it queued for another
    // render.
    AnsweringJob(int32_t renderer, int32_t answer, int* destroyed, int32_t priority = 1)
        : m_renderer(renderer), m_answer(answer), m_destroyed(destroyed), m_priority(priority) {}
    int32_t getJobKind() const override { return 0; }
    int32_t getRendererIndex() const override { return m_renderer; }
    int32_t getPriority() const override { return m_priority; }
    int32_t perform(CLayoutRenderer*) override {
        ++performs;
        return m_answer;
    }
    // The jobs are locals of their tests, so destroy counts the call and frees nothing.
    void destroy() override { ++*m_destroyed; }
    int performs = 0;

private:
    int32_t m_renderer;
    int32_t m_answer;
    int* m_destroyed;
    int32_t m_priority;
};

TEST_F(RendererFixture, JobsRunForTheirRendererAndFinishedOnesAreDestroyedAtTheNextRecording) {
    int destroyed = 0;
    // The renderer of the fixture has index 0. It runs mine, anyone and later, but not other,
    // which waits for renderer 1.
    AnsweringJob mine(0, 0, &destroyed), anyone(-1, 1, &destroyed), other(1, 0, &destroyed), later(0, 2, &destroyed);
    vxgl::scl::prvt::JobQueue* pending = m_jobs->lockPendingJobs();
    for (AnsweringJob* job : {&mine, &anyone, &other, &later})
        pending->enqueue(job);
    // Jobs are added under the queue's lock, and the unlock has to come before recordMaster, whose
    // publishing takes them over.
    m_jobs->unlockPendingJobs();
    CLayoutDisplayListMaster* master = recordMaster({});  // publishing takes the jobs in
    EXPECT_TRUE(m_renderer->render(master, nullptr));
    m_list->releaseDrawing();
    EXPECT_EQ(mine.performs, 1);
    EXPECT_EQ(anyone.performs, 1);
    EXPECT_EQ(other.performs, 0);
    EXPECT_EQ(later.performs, 1);
    // Finished jobs are not destroyed while the render runs; they are collected first and
    // destroyed by the next recording.
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(m_renderer->getHeldDestructionJobs(), 0u);  // handed to the display list
    master = recordMaster({});
    // mine and anyone are finished. later answered 2, so it is still queued and runs a second time
    // below.
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(m_renderer->render(master, nullptr));
    m_list->releaseDrawing();
    EXPECT_EQ(later.performs, 2);
    // The two still queued go with the manager.
    m_jobs->discardAllWorkJobs();
    // other is destroyed without having run, and later although it kept asking to be run again.
    EXPECT_EQ(destroyed, 4);
}

// One copy of a text box's text, queued as the draw-text job queues it: 1 clears the target
// first, 0 draws over it.
class TextCopyJob final : public vxgl::scl::prvt::IPerformReliablyJob {
public:
    // The format points at the words stored in this same object, so the job must not be copied or
    // moved once it has been built.
    TextCopyJob(vxgl::CDX11Texture* target, vxgl::CDX11Texture* shadow, uint8_t primary)
        : m_target(target), m_shadow(shadow), m_primary(primary) {
        m_format.text = m_words;
    }
    int32_t getRendererIndex() const override { return -1; }
    // Higher than the 0 of the waiting deletion in the test below, so both copies share one
    // priority level with the deletion beneath them.
    int32_t getPriority() const override { return 2; }
    // A refused request answers 2 and is tried again at the next render, so text is not lost when
    // the renderer has no room for it.
    int32_t perform(CLayoutRenderer* renderer) override {
        return renderer->addTextRequest(m_target, m_shadow, nullptr, m_primary, m_format, m_glyphs) ? 0 : 2;
    }

private:
    vxgl::CDX11Texture* m_target;
    vxgl::CDX11Texture* m_shadow;
    uint8_t m_primary;
    const char16_t m_words[3] = u"ok";
    vxgl::scl::S_TEXT_STYLE m_format;
    vxgl::scl::S_GLYPH_RECORD m_glyphs;
};

// A marquee's box posts its text and then the wrapped copy drawn over it. Whether a job of lower
// priority (a target still waiting to be deleted) sits in the queue before or after them, the
// target is cleared by the first copy and keeps the second.
TEST_F(RendererFixture, ATextBoxsWrappedCopyIsDrawnAfterItsFirstCopyWhateverWaitsBesideThem) {
    m_renderer->setFontRenderer(&m_fonts, nullptr);
    BoundTexture text, shadow;
    enum Waiting { kNone, kBefore, kAfter };
    for (Waiting waiting : {kNone, kBefore, kAfter}) {
        SCOPED_TRACE(int(waiting));
        m_fonts.passes.clear();
        int destroyed = 0;
        // Answers 2, so it stays in the queue through the render, the way a deletion does while
        // its target is in use.
        AnsweringJob deletion(-1, 2, &destroyed, 0);
        TextCopyJob first(text.texture, shadow.texture, 1), wrapped(text.texture, shadow.texture, 0);
        vxgl::scl::prvt::JobQueue* pending = m_jobs->lockPendingJobs();
        if (waiting == kBefore)
            pending->enqueue(&deletion);
        // The order of these two matters: the first copy clears the target, and the other way
        // round it would wipe out the wrapped one.
        pending->enqueue(&first);
        pending->enqueue(&wrapped);
        if (waiting == kAfter)
            pending->enqueue(&deletion);
        m_jobs->unlockPendingJobs();
        EXPECT_TRUE(m_renderer->render(recordMaster({}), nullptr));
        m_list->releaseDrawing();
        EXPECT_EQ(m_fonts.passes, (std::vector<int>{41, 40}));  // main pass: cleared, then drawn over
        // Finished jobs leave at the next recording. The two copies are locals of this turn, so
        // they must be out of the queues before it ends.
        recordMaster({});  // the finished copies go back
        m_list->releaseDrawing();
        // Removes the deletion job, which would otherwise stay queued with a pointer to a local
        // that is gone.
        m_jobs->discardAllWorkJobs();
    }
}

TEST_F(RendererFixture, TextRequestsDrawTheirPassesAndRefuseIncompleteParameters) {
    m_renderer->setFontRenderer(&m_fonts, nullptr);
    BoundTexture text, shadow;
    const char16_t words[] = u"ok";
    vxgl::scl::S_TEXT_STYLE format;
    format.text = words;
    format.shadowEnabled = 1;
    vxgl::scl::S_GLYPH_RECORD glyphs;
    // The format asks for a shadow but no shadow target is given, so the request is refused when
    // it is added and not at the render.
    EXPECT_FALSE(m_renderer->addTextRequest(text.texture, nullptr, nullptr, 1, format, glyphs));
    vxgl::scl::S_TEXT_STYLE both = format;
    both.edgeEnabled = 1;
    both.edgeMode = 1;
    // An enabled edge needs its outline target even in mode 1, the mode in which the sprite path
    // leaves out its outline passes.
    EXPECT_FALSE(m_renderer->addTextRequest(text.texture, shadow.texture, nullptr, 1, both, glyphs));
    ASSERT_TRUE(m_renderer->addTextRequest(text.texture, shadow.texture, nullptr, 0, format, glyphs));
    // One request is already waiting, so a limit of 1 leaves no room for the next.
    m_renderer->setTextRequestLimit(1);
    EXPECT_FALSE(m_renderer->addTextRequest(text.texture, shadow.texture, nullptr, 1, format, glyphs));
    EXPECT_TRUE(m_renderer->render(recordMaster({}), nullptr));
    m_list->releaseDrawing();
    // The shadow pass, kind 1, comes before the main pass, kind 4, both with primary 0. The three
    // refused requests left no passes behind.
    EXPECT_EQ(m_fonts.passes, (std::vector<int>{10, 40}));
    EXPECT_EQ(m_renderer->getPendingTextRequests(), 0u);
}

TEST_F(RendererFixture, PerspectiveEyeFillsTheViewHeightAtZeroDepth) {
    // Half the view height over the tangent of half the viewing angle: the angle is pi / 4, so 540
    // / tan(pi / 8) is about 1303.7. At that distance one unit at depth zero covers one pixel.
    EXPECT_NEAR(m_renderer->getCamera().getEye()[2], 540.0f / std::tan(3.14159265f / 8.0f), 0.05f);
    EXPECT_NEAR(m_renderer->getCamera().getEye()[2], 1303.7f, 0.05f);
    // The view record follows the camera: its size, its eye offset and the copy of its state.
    vxgl::scl::S_LAYOUT_VIEW_RECORD& view = m_renderer->getViewRecord();
    EXPECT_EQ(view.camera, &m_renderer->getCamera());
    EXPECT_EQ(view.viewWidth, 1920);
    EXPECT_EQ(view.viewHeight, 1080);
    EXPECT_NEAR(view.eyeOffset[2], 1303.7f, 0.05f);
    m_renderer->setViewSize(1080, 1920);  // taller than wide: the angle narrows with the aspect
    // The aspect is 0.5625, which cuts the angle from 0.785 to about 0.442, and with half the
    // height at 960 the eye moves out to about 4275.
    const float phi = (1080.0f / 1920.0f) * 3.14159265f / 4.0f;
    const float eye = 960.0f / std::tan(phi / 2.0f);
    EXPECT_NEAR(m_renderer->getCamera().getEye()[2], eye, 0.1f);
    EXPECT_EQ(view.viewWidth, 1080);
    EXPECT_EQ(view.viewHeight, 1920);
    EXPECT_NEAR(view.eyeOffset[2], eye, 0.1f);
    // The resize also refreshes the record's copy of the camera; without that, restoreCamera would
    // go back to the distance for the old size.
    EXPECT_NEAR(view.cameraState.eye[2], eye, 0.1f);
    // A user move is undone by the record: the eye goes back where the renderer last put it.
    view.zoomBy(1.0f);
    EXPECT_NEAR(m_renderer->getCamera().getEye()[2], eye / 2.0f, 0.1f);
    view.restoreCamera();
    EXPECT_NEAR(m_renderer->getCamera().getEye()[2], eye, 0.1f);
}

// The screen's camera takes the program's up vector whenever it is set up again.
TEST_F(RendererFixture, TheCameraStandsAlongTheProgramsUpVector) {
    auto upOf = [this] {
        const Vector3 up = m_renderer->getCamera().getUp();
        return std::vector<float>{up[0], up[1], up[2]};
    };
    EXPECT_EQ(upOf(), (std::vector<float>{0.0f, 1.0f, 0.0f}));
    const float* current = vxgl::getUpVector();
    // The four values are copied because getUpVector returns a pointer, and what it points at may
    // change with the setUpVector call below.
    const float original[4] = {current[0], current[1], current[2], current[3]};
    const float tilted[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    vxgl::setUpVector(tilted);
    // Changing the vector alone does not reach the camera; setting the view size or the projection
    // mode sets the camera up again and reads it.
    m_renderer->setViewSize(1920, 1080);
    const std::vector<float> perspectiveUp = upOf();
    m_renderer->setProjectionMode(CLayoutRenderer::PROJECTION_ORTHOGRAPHIC);
    const std::vector<float> orthographicUp = upOf();
    // The up vector is shared by the whole program, so it is put back before the results are
    // compared.
    vxgl::setUpVector(original);
    EXPECT_EQ(perspectiveUp, (std::vector<float>{0.0f, 0.0f, 1.0f}));
    EXPECT_EQ(orthographicUp, (std::vector<float>{0.0f, 0.0f, 1.0f}));
}

} // namespace

namespace {

TEST_F(RendererFixture, RecordingOnOneThreadWhileAnotherDrawsThreeMasters) {
    CLayoutDisplayList* list = CLayoutDisplayList::create(&m_allocator);
    list->addRef();
    const uint32_t scratch = 16 * 1024;
    ASSERT_TRUE(list->initialize(m_device, 3, 64 * 1024, 32 * 1024, 64, scratch, 8, nullptr, nullptr, nullptr));
    constexpr int kFrames = 300;
    constexpr uint32_t kPackets = 5;
    // The two threads share these counters without a lock, so they are atomic; the masters
    // themselves are handed over by the list.
    std::atomic<bool> recording{true};
    std::atomic<int> recorded{0};
    // Shared by both threads: the recorder hands it in, the drawer has it write the quads.
    FixedQuadResource quad;
    std::thread recorder([&] {
        for (int frame = 0; frame < kFrames; ++frame) {
            CLayoutDisplayListMaster* master = list->acquireForRecording();
            // A skipped frame is not counted, so the final comparison of recorded with kFrames
            // also demands that a master was free each time.
            if (master == nullptr)
                continue;
            if (master->beginRecording()) {
                for (uint32_t i = 0; i < kPackets; ++i) {
                    // The sprite is gone at the end of each turn, while its packet is read later
                    // on the other thread, so the master must hold its own copy.
                    CSpriteDrawInfo sprite = spriteOf(0);
                    sprite.matrix().at(3, 0) = float(frame);
                    master->addDrawInfo(&quad, &sprite, false);
                }
                master->endRecording();
            }
            // The release belongs to the successful acquire and is made even when beginRecording
            // failed; without it the master would stay reserved.
            list->releaseRecording(true);
            ++recorded;
        }
        recording = false;
    });
    int drawn = 0;
    int full = 0;
    bool consistent = true;
    // After the recorder stops, the drawer goes on until it has drawn a full master: on a busy
    // machine the recorder can finish every frame before the drawer sees one.
    int triesAfterRecording = 0;
    while ((recording.load() || full == 0) && triesAfterRecording < 1000) {
        // Tries are counted only once the recorder has stopped, so the loop ends after at most
        // 1000 more turns even if no full master turns up.
        if (!recording.load())
            ++triesAfterRecording;
        CLayoutDisplayListMaster* master = list->acquireForDrawing(false);
        // With false, null is an ordinary answer when there is no master to draw, so the thread
        // gives way and asks again.
        if (master == nullptr) {
            std::this_thread::yield();
            continue;
        }
        const uint32_t count = master->getPacketCount();
        // A master may be empty or hold its five packets. A count of 1 to 4, or a master still
        // recording, would mean that it was handed out too early.
        consistent = consistent && (count == 0 || count == kPackets) && !master->isRecording();
        if (count == kPackets) {
            ++full;
            // Every packet of a master comes from the same frame.
            const float frame = master->getPacket(0).drawInfo->getWorldMatrix()->at(3, 0);
            for (uint32_t i = 1; i < count; ++i)
                consistent = consistent && master->getPacket(i).drawInfo->getWorldMatrix()->at(3, 0) == frame;
        }
        EXPECT_TRUE(m_renderer->render(master, nullptr));
        list->releaseDrawing();
        ++drawn;
        // Keep the device's display list from filling up between frames.
        if (drawn % 16 == 0) {
            m_device->beginFrame();
            m_device->endFrame();
            m_device->present();
        }
    }
    // The recorder uses the list, the quad and the counters by reference, so it has to finish
    // before they are checked and released.
    recorder.join();
    EXPECT_TRUE(consistent);
    EXPECT_EQ(recorded.load(), kFrames);
    EXPECT_GT(full, 0);
    list->clearAllMasters();
    list->release();
}

TEST_F(RendererFixture, RefusedStreamsAndLocksLeaveTheMasterUndrawn) {
    CLayoutDisplayList* list = CLayoutDisplayList::create(&m_allocator);
    list->addRef();
    // Makes the next buffer creation fail and no later one, so the second initialize runs
    // normally.
    platform::gpu::GpuTest(m_device->getGpuDevice()).failNext(platform::gpu::Call::CreateBuffer);
    EXPECT_FALSE(list->initialize(m_device, 2, 4096, 2048, 8, 0, 4, nullptr, nullptr, nullptr));
    // A failed initialize must leave the list in a state from which it can be initialised again.
    ASSERT_TRUE(list->initialize(m_device, 1, 4096, 2048, 8, 0, 4, nullptr, nullptr, nullptr));
    CSpriteDrawInfo sprite = spriteOf(0);
    CLayoutDisplayListMaster* master = list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    ASSERT_TRUE(master->addDrawInfo(&m_quad, &sprite, false));
    master->endRecording();
    list->releaseRecording(true);
    master = list->acquireForDrawing(true);
    // The vertex stream is the first thing the render maps.
    platform::gpu::GpuTest(m_device->getGpuDevice()).failNext(platform::gpu::Call::Map);
    // Copied before the render, so that the failing path can be checked for restoring the blend
    // state as the successful one does.
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE before = m_device->getRecordCache();
    const uint32_t* from = m_device->getCursor();
    EXPECT_FALSE(m_renderer->render(master, nullptr));
    const std::vector<RecordedCommand> commands = scldraw::readRecordedCommands(from, m_device->getCursor());
    EXPECT_EQ(scldraw::countCommands(commands, vxgl::DLCMD_DRAW_INDEXED), 0u);
    EXPECT_EQ(m_device->getRecordCache().blendEnable[0], before.blendEnable[0]);
    // The failed render does not return the master; whoever acquired it still has to.
    list->releaseDrawing();
    list->release();
}

struct CapturedLog final : vxgl::IDebugLogWriter {
    void write(int32_t, uint64_t, const char*, uint32_t, const char*, const char* message) override {
        lines.emplace_back(message);
    }
    std::vector<std::string> lines;
};

TEST_F(RendererFixture, MasksPastTheEightStencilBitsTestNothingAndLogNothing) {
    CapturedLog m_log;
    const uint32_t flags = vxgl::getLogFlags();
    // The warning level is switched on, because otherwise an empty log would prove nothing about
    // the renderer staying quiet.
    vxgl::setLogFlags(flags | 1u << vxgl::kLogLevelWarn1R);
    vxgl::setLogWriter(&m_log);
    // Ten masks against eight stencil bits: 0 to 7 have a bit, 8 and 9 have none.
    std::vector<CSpriteDrawInfo> masks(10, spriteOf(2));
    CSpriteDrawInfo sprite = spriteOf(0);
    sprite.maskUsed = 1;
    sprite.maskIndex = 9;
    std::vector<vxgl::scl::IDrawInfo*> infos;
    for (CSpriteDrawInfo& mask : masks)
        infos.push_back(&mask);
    infos.push_back(&sprite);
    CLayoutDisplayListMaster* master = recordMaster(infos);
    const std::vector<RecordedCommand> commands = renderAndRead(master);
    uint32_t lastTest = 0xFFFFFFFFu;
    int draws = 0;
    for (const RecordedCommand& command : commands) {
        if (command.number == vxgl::DLCMD_STENCIL_FUNC)
            lastTest = command.words[1];
        // The ten masks are drawn first, so the eleventh draw is the sprite. Stopping there keeps
        // later stencil commands out of lastTest.
        if (command.number == vxgl::DLCMD_DRAW_INDEXED && ++draws == 11)
            break;
    }
    // Mask 9 has no bit: the test compares with reference and masks 0.
    EXPECT_EQ(lastTest, 5u);
    // The writer is a local, so it is taken out before it goes out of scope.
    vxgl::setLogWriter(nullptr);
    vxgl::setLogFlags(flags);
    // The streamed message is evaluated only when the check fails, so front is not called on an
    // empty list.
    EXPECT_TRUE(m_log.lines.empty()) << m_log.lines.front();
}

} // namespace

namespace {

// A font set of no fonts whose unread header bytes hold the fill.
vxgl::CFontset* loadTinyFontset(uint8_t fill) {
    uint8_t bytes[32] = {'_', 'N', '1', 'G', '0', '0', '0', '0', 32};
    // Two sets loaded with different fills differ in these eight bytes, although neither has a
    // font.
    std::memset(bytes + 12, fill, 8);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes, 0, sizeof(bytes));
    return vxgl::CFontset::load(&stream, nullptr);
}

TEST_F(RendererFixture, TheFontRendererDrawsFromEachMapperTheRendererIsGiven) {
    vxgl::CFontset* fontset = loadTinyFontset(1);
    // Both mappers share the font set, so the writer's cache is the one thing that tells them
    // apart.
    vxgl::CFontsetCacheMapper* first = vxgl::CFontsetCacheMapper::create(fontset, 4, nullptr, 0);
    vxgl::CFontsetCacheMapper* second = vxgl::CFontsetCacheMapper::create(fontset, 4, nullptr, 0);
    vxgl::CFontsetWriter* writer = vxgl::CFontsetWriter::create(16, nullptr);
    vxgl::scl::prvt::CGlyphFontRenderer* fonts = vxgl::scl::prvt::createFontRenderer(m_device, writer, &m_allocator);
    m_renderer->setFontRenderer(fonts, first);
    EXPECT_EQ(writer->getDrawingCache(), first) << "bound when the font renderer is installed";

    // A font-system reset hands the renderer a new mapper; the writer draws from it from then on.
    vxgl::scl::prvt::S_RESET_FONTSYSTEM_JOB_CREATE_CTX context;
    context.fontset = fontset;
    context.mapper = second;
    vxgl::scl::prvt::IPerformReliablyJob* job = vxgl::scl::prvt::createResetFontSystemJob(&m_allocator, context);
    ASSERT_NE(job, nullptr);
    // The job is run directly and not through a queue, so the test has to destroy it itself. The
    // answer 0 says that it is finished.
    EXPECT_EQ(job->perform(m_renderer), 0);
    EXPECT_EQ(writer->getDrawingCache(), second);
    job->destroy();

    // The renderer lets go of the font renderer and of the mapper that the job installed before
    // their owners release them.
    m_renderer->setFontRenderer(nullptr, nullptr);
    m_renderer->setDefaultFontsetCacheMapper(nullptr);
    fonts->release();
    writer->release();
    first->release();
    second->release();
    fontset->release();
}

TEST_F(RendererFixture, ResetFontSystemJobSwitchesTheRendererAndEveryListsMapper) {
    vxgl::CFontset* oldSet = loadTinyFontset(1);
    vxgl::CFontset* newSet = loadTinyFontset(2);
    // This mapper belongs to the list. The job is expected to give it the new font set while the
    // mapper object itself stays the same.
    vxgl::CFontsetCacheMapper* listMapper = vxgl::CFontsetCacheMapper::create(oldSet, 4, nullptr, 0);
    vxgl::CFontsetCacheMapper* newMapper = vxgl::CFontsetCacheMapper::create(newSet, 4, nullptr, 0);
    CLayoutDisplayList* list = CLayoutDisplayList::create(&m_allocator);
    list->addRef();
    ASSERT_TRUE(list->initialize(m_device, 1, 4096, 2048, 8, 0, 4, nullptr, nullptr, listMapper));
    vxgl::scl::prvt::S_RESET_FONTSYSTEM_JOB_CREATE_CTX context;
    context.rendererIndex = 0;
    context.fontset = newSet;
    context.mapper = newMapper;
    context.displayLists[0] = list;
    context.displayLists[2] = m_list;  // after the first null: not reached
    vxgl::scl::prvt::IPerformReliablyJob* job = vxgl::scl::prvt::createResetFontSystemJob(&m_allocator, context);
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->getJobKind(), 1);
    EXPECT_EQ(job->perform(m_renderer), 0);
    EXPECT_EQ(listMapper->getFontset(), newSet);
    EXPECT_EQ(newSet->getRefCount(), 3);  // ours, the new mapper's, the list mapper's
    // The list's mapper gave up its reference to the old set when it took the new one.
    EXPECT_EQ(oldSet->getRefCount(), 1);  // ours alone
    job->destroy();
    list->release();
    m_renderer->setDefaultFontsetCacheMapper(nullptr);
    listMapper->release();
    newMapper->release();
    oldSet->release();
    newSet->release();
}

} // namespace

namespace {

TEST_F(RendererFixture, TextRunFailsWhenTheRenderStateCannotBeSaved) {
    m_renderer->setFontRenderer(&m_fonts, nullptr);
    // Unlike the other text tests, this one does not call beginFrame, which is what leaves the
    // context without a target set.
    alignas(16) unsigned char block[1024];
    vxgl::scl::prvt::CTextDrawInfo* text = vxgl::scl::prvt::CTextDrawInfo::build(block, 1, 1, 0);
    // No render-target set is pushed, so the context cannot save its render state.
    CLayoutDisplayListMaster* master = recordMaster({text});
    // Starts as true, so the false below must have come from the render.
    bool result = true;
    renderAndRead(master, &result);
    EXPECT_FALSE(result);
    EXPECT_TRUE(m_fonts.elementX.empty());
    // A failed text run must still return the renderer to idle, or later renders would be taken
    // for busy ones and draw nothing.
    EXPECT_EQ(m_renderer->getRenderState(), CLayoutRenderer::STATE_IDLE);
    EXPECT_FALSE(m_device->isRenderState2D());
}

} // namespace
