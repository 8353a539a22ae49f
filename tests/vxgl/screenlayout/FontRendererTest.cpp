// The font renderer: which passes draw, inline shadow and edge switches, ignored command kinds,
// the eight edge offsets, the cache pre-pass stopping at a full cache and drawing into a texture.
#include "GlyphTestSupport.h"

#include "screenlayout/FontRenderer.h"
#include "vxgl/dx11/DisplayList.h"

namespace {

using glyphtest::GlyphCacheFixture;
using scldraw::countCommands;
using scldraw::readRecordedCommands;
using scldraw::RecordedCommand;
using vxgl::S_SCL_FONT_RENDER_CMD;
using vxgl::scl::prvt::CGlyphFontRenderer;
using vxgl::scl::prvt::S_FONT_RENDER_STYLE;

// One bit for each pass: the tests below use 1 for the shadow, 2 for the edge and 4 for the main
// draw, so 7 asks for all three. A requested pass still has to be enabled in the style before it
// draws, except the main one, which needs no switch.
constexpr uint32_t kAllPasses = 7;

// A command is five words, the kind first and its arguments after it. A glyph carries its UTF-16
// unit in word 1 and leaves the rest zero.
S_SCL_FONT_RENDER_CMD glyph(char16_t unit) { return S_SCL_FONT_RENDER_CMD{{vxgl::kFontCmdGlyph, unit, 0, 0, 0}}; }
S_SCL_FONT_RENDER_CMD command(uint32_t kind, uint32_t value = 0) {
    return S_SCL_FONT_RENDER_CMD{{kind, value, 0, 0, 0}};
}

// A recorded quad cut down to what the tests compare: the first corner in whole pixels and the
// four corner colours.
struct DrawnQuad {
    int32_t x, y;
    uint32_t colors[4];
};

// Each test gets a renderer, its writer and a glyph cache with four slots. A test first fills the
// cache through cache() and then records draws, because drawing looks up glyphs that the pre-pass
// has stored.
class FontRendererTest : public GlyphCacheFixture {
protected:
    // The base set-up has to run first, since the writer, the renderer and the cache are built on
    // the device and the allocator it provides.
    void SetUp() override {
        GlyphCacheFixture::SetUp();
        m_writer = vxgl::CFontsetWriter::create(64, nullptr);
        m_renderer = vxgl::scl::prvt::createFontRenderer(m_device, m_writer, &m_allocator);
        ASSERT_NE(m_renderer, nullptr);
        makeCache(256, 64, 4);
    }
    // Release runs in the reverse order of creation: the renderer holds a reference to the writer,
    // and both go before the base fixture takes down the device.
    void TearDown() override {
        m_renderer->release();
        m_writer->release();
        GlyphCacheFixture::TearDown();
    }
    // Runs one whole pre-pass. False means either that the pre-pass could not begin or that the
    // commands were not all taken; both cases leave no pre-pass open, because endCache runs even
    // after a failed cacheCommands.
    bool cache(const std::vector<S_SCL_FONT_RENDER_CMD>& commands, const S_FONT_RENDER_STYLE& style = {}) {
        if (!m_renderer->beginCache(m_cache))
            return false;
        const bool cached = m_renderer->cacheCommands(style, commands.data(), uint32_t(commands.size()));
        m_renderer->endCache();
        return cached;
    }
    // The quads a screen draw records, and every command word it records.
    std::vector<DrawnQuad> draw(uint32_t passes, const S_FONT_RENDER_STYLE& style,
                                const std::vector<S_SCL_FONT_RENDER_CMD>& commands,
                                std::vector<uint32_t>* words = nullptr) {
        // The cursor is taken before the draw, so that only the words this draw adds are read back
        // and earlier draws in the same list stay out of the result.
        const uint32_t* from = m_device->getCursor();
        EXPECT_TRUE(m_renderer->drawText(passes, m_cache, style, commands.data(), uint32_t(commands.size()), 200, 100,
                                         100, 100, 1.0f, 1.0f, 0, 1.0f));
        // The raw words are kept as well, for tests that compare two recordings exactly and not
        // just their quads.
        if (words != nullptr)
            words->assign(from, static_cast<const uint32_t*>(m_device->getCursor()));
        return quadsOf(readRecordedCommands(from, m_device->getCursor()));
    }
    // Picks the coloured quads out of a recording in draw order, so a test can tell the passes
    // apart by index. Other commands are skipped.
    static std::vector<DrawnQuad> quadsOf(const std::vector<RecordedCommand>& commands) {
        std::vector<DrawnQuad> quads;
        for (const RecordedCommand& recorded : commands) {
            if (recorded.number != vxgl::DLCMD_2D_QUAD_COLORS)
                continue;
            // The corner lies in words 1 and 2 as float bits, hence the copy instead of a numeric
            // conversion. The colours follow at words 17 to 20.
            float corner[2];
            std::memcpy(corner, recorded.words.data() + 1, sizeof corner);
            // The conversion drops any fraction, so the position checks work on whole pixels.
            DrawnQuad quad{int32_t(corner[0]), int32_t(corner[1]), {}};
            std::memcpy(quad.colors, recorded.words.data() + 17, sizeof quad.colors);
            quads.push_back(quad);
        }
        return quads;
    }

    vxgl::CFontsetWriter* m_writer = nullptr;
    CGlyphFontRenderer* m_renderer = nullptr;
};

TEST_F(FontRendererTest, OnlyEnabledAndRequestedPassesDraw) {
    const std::vector<S_SCL_FONT_RENDER_CMD> text = {glyph(u'a'), glyph(u'p')};
    ASSERT_TRUE(cache(text));
    S_FONT_RENDER_STYLE style;
    // A width is set while the edge is still off, which shows that the switch decides whether the
    // outline draws and not the width.
    style.edgeWidth = 2;
    EXPECT_EQ(draw(kAllPasses, style, text).size(), 2u) << "shadow and edge off: the main pass only";
    style.shadow = style.edge = true;
    // Two glyphs, each drawn once for the shadow, eight times for the edge and once for the main
    // pass, give 20 quads.
    EXPECT_EQ(draw(kAllPasses, style, text).size(), 2u * (1 + 8 + 1));
    EXPECT_EQ(draw(1, style, text).size(), 2u) << "the shadow pass alone";
    style.edgeMode = 1;
    // Shadow and main remain, so two glyphs give 4 quads where edge mode 0 gave 20.
    EXPECT_EQ(draw(kAllPasses, style, text).size(), 2u * 2) << "another edge mode draws no outline";
    EXPECT_FALSE(m_renderer->drawText(kAllPasses, nullptr, style, text.data(), 2, 1, 1, 0, 0, 1, 1, 0, 1))
        << "no cache";
}

TEST_F(FontRendererTest, AnInlineShadowSwitchHidesLaterGlyphsInTheShadowPassOnly) {
    // The middle glyph stands between a switch-off and a switch-on, so it alone should lose its
    // shadow.
    const std::vector<S_SCL_FONT_RENDER_CMD> text = {glyph(u'a'), command(vxgl::kFontCmdShadowEnable, 0), glyph(u'a'),
                                                    command(vxgl::kFontCmdShadowEnable, 1), glyph(u'a')};
    ASSERT_TRUE(cache(text));
    S_FONT_RENDER_STYLE style;
    style.shadow = true;
    style.shadowOffsetX = 2.0f;
    style.shadowOffsetY = 3.0f;
    style.spacing = 1;
    const std::vector<DrawnQuad> quads = draw(kAllPasses, style, text);
    // Quads 0 to 2 are the shadow pass and 3 to 5 the main pass. The hidden glyph still records a
    // quad, with its colours at zero, so the count stays at 6 and index i pairs with 3 + i.
    ASSERT_EQ(quads.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(quads[i].x, quads[3 + i].x + 2) << "the shadow keeps the glyph's place, moved by the offset";
        EXPECT_EQ(quads[i].y, quads[3 + i].y + 3);
        EXPECT_EQ(quads[3 + i].colors[0], 0xFFFFFFFFu) << "the main pass is unaffected";
    }
    EXPECT_EQ(quads[1].x - quads[0].x, 11) << "advance 10 and the spacing";
    EXPECT_EQ(quads[0].colors[2], 0xFF000000u);
    // The four colours are joined with OR, so the result is 0 only if every corner is fully zero,
    // alpha included.
    EXPECT_EQ(quads[1].colors[0] | quads[1].colors[1] | quads[1].colors[2] | quads[1].colors[3], 0u);
    EXPECT_EQ(quads[2].colors[3], 0xFF000000u) << "switched on again";
}

TEST_F(FontRendererTest, LineFeedsAndUnknownKindsChangeNothing) {
    const std::vector<S_SCL_FONT_RENDER_CMD> plain = {glyph(u'a'), command(vxgl::kFontCmdAdvance, 5), glyph(u'p')};
    // The same three commands as in the plain list, with the kinds 1, 19 and 0xFFFF placed before,
    // between and after them. Some carry a value, which must not leak into the pen or the colour.
    const std::vector<S_SCL_FONT_RENDER_CMD> noisy = {command(1, 3),  glyph(u'a'), command(19, 1),
                                                     command(vxgl::kFontCmdAdvance, 5), command(0xFFFF, 8),
                                                     glyph(u'p'), command(1)};
    ASSERT_TRUE(cache(plain));
    S_FONT_RENDER_STYLE style;
    style.shadow = true;
    std::vector<uint32_t> plainWords, noisyWords;
    draw(kAllPasses, style, plain); // binds the cache texture once
    draw(kAllPasses, style, plain, &plainWords);
    draw(kAllPasses, style, noisy, &noisyWords);
    // Two empty recordings would also compare equal, so the plain one is first shown to hold
    // something.
    EXPECT_FALSE(plainWords.empty());
    EXPECT_EQ(noisyWords, plainWords);
}

// Follows the pen through one list. The first glyph draws at x 0 in the set colour, the first pop
// moves the pen to 40 for the second glyph, and the second pop finds the stack empty, so the third
// glyph lands at 40 + 10 = 50.
TEST_F(FontRendererTest, ColourPenAndPositionStackCommands) {
    const float pushedX = 40.0f;
    uint32_t pushedBits;
    // Command words are integers, so a coordinate travels as the bits of its float. A plain cast
    // would store the number 40 instead.
    std::memcpy(&pushedBits, &pushedX, 4);
    const std::vector<S_SCL_FONT_RENDER_CMD> text = {
        command(vxgl::kFontCmdColor, 0x80112233u), glyph(u'a'),
        S_SCL_FONT_RENDER_CMD{{vxgl::kFontCmdPushPosition, pushedBits, 0, 0x100, 0}}, // x 40, keep y
        command(vxgl::kFontCmdResetColor), command(vxgl::kFontCmdPopPosition), glyph(u'a'),
        command(vxgl::kFontCmdPopPosition), glyph(u'a')};
    ASSERT_TRUE(cache(text));
    S_FONT_RENDER_STYLE style;
    // Pass 4 alone gives one quad per glyph, in command order.
    const std::vector<DrawnQuad> quads = draw(4, style, text);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].colors[1], 0x80112233u);
    EXPECT_EQ(quads[1].colors[1], 0xFFFFFFFFu);
    EXPECT_EQ(quads[1].x - quads[0].x, 40) << "popped to the pushed x";
    EXPECT_EQ(quads[2].x - quads[1].x, 10) << "popping an empty stack keeps the pen";
}

TEST_F(FontRendererTest, TheEightEdgeDrawsSurroundTheMainDraw) {
    // The glyph starts 20 into the box, so no edge draw is cut by the box.
    const float inset = 20.0f;
    uint32_t insetBits;
    std::memcpy(&insetBits, &inset, 4);
    // The flags 0x101 set both coordinates, whereas 0x100 in the position stack test sets x and
    // keeps y.
    const std::vector<S_SCL_FONT_RENDER_CMD> text = {
        S_SCL_FONT_RENDER_CMD{{vxgl::kFontCmdSetPosition, insetBits, insetBits, 0x101, 0}}, glyph(u'a')};
    ASSERT_TRUE(cache(text));
    S_FONT_RENDER_STYLE style;
    style.edge = true;
    style.edgeWidth = 2;
    style.edgeColor = 0xFF00FF00u;
    // The main draw serves as the reference. Comparing the edge draws with it cancels the box
    // position and the glyph's own placement, leaving the pure offset.
    const std::vector<DrawnQuad> main = draw(4, style, text);
    const std::vector<DrawnQuad> edges = draw(2, style, text);
    ASSERT_EQ(main.size(), 1u);
    ASSERT_EQ(edges.size(), 8u);
    // The straight offsets come first, then the diagonals. With width 2 a diagonal moves by 2 *
    // 0.7171 = 1.43, which rounds to 1.
    const int32_t expected[8][2] = {{-2, 0}, {2, 0}, {0, -2}, {0, 2}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(edges[i].x - main[0].x, expected[i][0]) << i;
        EXPECT_EQ(edges[i].y - main[0].y, expected[i][1]) << i;
        EXPECT_EQ(edges[i].colors[0], 0xFF00FF00u);
    }
    // The diagonal factor is 0.7171: with width 12 the diagonals move by nearest(8.61) = 9 (0.7071
    // would give 8).
    style.edgeWidth = 12;
    const std::vector<DrawnQuad> wide = draw(2, style, text);
    ASSERT_EQ(wide.size(), 8u);
    // Entry 6 is the diagonal {1, -1}, so its x offset is the positive one.
    EXPECT_EQ(wide[6].x - main[0].x, 9);
    // A fractional width is rounded after scaling, never truncated first: 1.5 moves the straight
    // draws by nearest(1.5) = 2 and the diagonals by nearest(1.076) = 1.
    style.edgeWidth = 1.5f;
    const std::vector<DrawnQuad> half = draw(2, style, text);
    ASSERT_EQ(half.size(), 8u);
    // Both directions are checked because a half is the delicate case: adding 0.5 and rounding
    // down would turn -1.5 into -1 and make the outline lopsided.
    EXPECT_EQ(half[0].x - main[0].x, -2);
    EXPECT_EQ(half[1].x - main[0].x, 2);
    EXPECT_EQ(half[6].x - main[0].x, 1);
    // The style the pane library hands over keeps the fraction too.
    vxgl::scl::S_TEXT_STYLE text15;
    text15.edgeWidth = 2.5f;
    EXPECT_EQ(vxgl::scl::prvt::fontRenderStyleOf(text15).edgeWidth, 2.5f);
}

TEST_F(FontRendererTest, ThePrePassStopsAtTheFirstCommandAfterTheCacheFilled) {
    // The fixture's four-slot cache is replaced by one with two slots, so that two different
    // glyphs are enough to fill it.
    m_cache->release();
    m_cache = nullptr;
    makeCache(256, 64, 2);
    // The repeated 'a' reuses its slot, so the cache fills only at 'p'. That is the last command,
    // and nothing follows to be refused.
    EXPECT_TRUE(cache({glyph(u'a'), glyph(u'a'), glyph(u'p')}));
    // Here 'p' fills the cache at the second command, and the third one stops the pre-pass before
    // its glyph is looked up.
    EXPECT_FALSE(cache({glyph(u'a'), glyph(u'p'), glyph(u'a')})) << "even a cached glyph after the cache filled";
    EXPECT_FALSE(cache({glyph(u'a'), glyph(u'p'), command(vxgl::kFontCmdAdvance, 3)}))
        << "full before a command that is not a glyph";
    // The same unit in font 0 and in font 1 counts as two glyphs, which fills both slots. The font
    // reset that follows is then one command too many.
    EXPECT_FALSE(cache({glyph(u'a'), command(vxgl::kFontCmdFont, 1), glyph(u'a'), command(vxgl::kFontCmdResetFont)}))
        << "font 1 takes a slot of its own";
    S_FONT_RENDER_STYLE style;
    style.fontIndex = 1;
    // A font reset goes back to the font of the style, here 1, and not to font 0. Both glyphs
    // therefore share one slot, and the count of 1 also shows that nothing from the earlier
    // pre-passes is still counted.
    EXPECT_TRUE(cache({glyph(u'a'), command(vxgl::kFontCmdResetFont), glyph(u'a')}, style));
    EXPECT_EQ(m_cache->getCount(), 1u) << "the style's font throughout";

    ASSERT_TRUE(m_renderer->beginCache(m_cache));
    EXPECT_FALSE(m_renderer->beginCache(m_cache)) << "a pre-pass is open";
    m_renderer->endCache();
    // The update is opened on the cache directly, behind the renderer's back, so the renderer's
    // own attempt to begin one fails. That failure must leave the renderer closed, or the next
    // beginCache would be refused as well.
    ASSERT_TRUE(m_cache->beginUpdate());
    EXPECT_FALSE(m_renderer->beginCache(m_cache)) << "the update cannot begin";
    EXPECT_FALSE(m_renderer->cacheCommands(style, nullptr, 0)) << "and no pre-pass was left open";
    m_cache->endUpdate();
    ASSERT_TRUE(m_renderer->beginCache(m_cache)) << "the next frame can cache again";
    m_renderer->endCache();
}

TEST_F(FontRendererTest, DrawingIntoATextureClearsOneTargetAndDrawsEveryPassUnmoved) {
    const std::vector<S_SCL_FONT_RENDER_CMD> text = {glyph(u'a')};
    ASSERT_TRUE(cache(text));
    vxgl::CDX11Texture* target = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    ASSERT_NE(target, nullptr);
    m_textures.push_back(target);
    S_FONT_RENDER_STYLE style;
    // Offsets and an edge width are set on purpose: only with values other than zero does the
    // check for unmoved quads further down mean anything.
    style.shadow = style.edge = true;
    style.shadowOffsetX = style.shadowOffsetY = 4.0f;
    style.edgeWidth = 2;
    ASSERT_TRUE(m_device->beginFrame());
    // The stack depth is compared after the draw, because a target left on the stack would receive
    // whatever is drawn next.
    const uint32_t depth = m_device->getStackDepth();
    const uint32_t* from = m_device->getCursor();
    EXPECT_TRUE(m_renderer->drawTextToTexture(kAllPasses, m_cache, target, true, style, text.data(), 1));
    const std::vector<RecordedCommand> commands = readRecordedCommands(from, m_device->getCursor());
    EXPECT_EQ(m_device->getStackDepth(), depth) << "the target was popped";
    m_device->endFrame();
    m_device->finishFrame(); // the recorded work runs while the target is alive

    // Gives the place of the first command with this number, or the size of the list if there is
    // none.
    const auto indexOf = [&commands](uint32_t number) {
        for (size_t i = 0; i < commands.size(); ++i)
            if (commands[i].number == number)
                return i;
        return commands.size();
    };
    const size_t pushTargets = indexOf(vxgl::DLCMD_PUSH_RENDER_TARGETS), pushState = indexOf(vxgl::DLCMD_PUSH_RENDER_STATE);
    const size_t firstQuad = indexOf(vxgl::DLCMD_2D_QUAD_COLORS), program = indexOf(vxgl::DLCMD_2D_PIXEL_SHADER);
    const size_t popState = indexOf(vxgl::DLCMD_POP_RENDER_STATE), popTargets = indexOf(vxgl::DLCMD_POP_RENDER_TARGETS);
    // This makes sure the last command of the chain exists. Each of the others must then lie
    // before it, so one that is missing, with the list size as its index, fails its own
    // comparison.
    ASSERT_LT(popTargets, commands.size());
    EXPECT_LT(pushTargets, pushState);
    EXPECT_LT(pushState, program);
    EXPECT_LT(program, firstQuad);
    EXPECT_LT(firstQuad, popState);
    EXPECT_LT(popState, popTargets);
    // Word 1 of the push holds the number of colour targets in its low byte and the clear bits in
    // bits 16 to 23.
    EXPECT_EQ(commands[pushTargets].words[1] & 0xFFu, 1u) << "one colour target";
    EXPECT_EQ((commands[pushTargets].words[1] >> 16) & 0xFFu, 15u) << "cleared";
    EXPECT_EQ(commands[program].words[0] >> 16, 3u) << "the texture program kind";
    EXPECT_EQ(countCommands(commands, vxgl::DLCMD_PUSH_RENDER_TARGETS), 1u);
    const std::vector<DrawnQuad> quads = quadsOf(commands);
    // On a screen the edge takes eight draws; into a texture it takes one, so one glyph gives
    // three quads: 0 shadow, 1 edge, 2 main.
    ASSERT_EQ(quads.size(), 3u) << "shadow, edge and main once each";
    for (const DrawnQuad& quad : quads) {
        EXPECT_EQ(quad.x, quads[2].x) << "no offsets";
        EXPECT_EQ(quad.y, quads[2].y);
    }
    EXPECT_EQ(quads[0].colors[0], 0xFF000000u);
    EXPECT_EQ(quads[2].colors[0], 0xFFFFFFFFu);

    ASSERT_TRUE(m_device->beginFrame());
    from = m_device->getCursor();
    // A second draw into the same target without the clear flag, with the main pass alone.
    EXPECT_TRUE(m_renderer->drawTextToTexture(4, m_cache, target, false, style, text.data(), 1));
    const std::vector<RecordedCommand> over = readRecordedCommands(from, m_device->getCursor());
    m_device->endFrame();
    m_device->finishFrame();
    // Exactly one push is required first; without it the loop below could pass without checking
    // anything.
    ASSERT_EQ(countCommands(over, vxgl::DLCMD_PUSH_RENDER_TARGETS), 1u);
    for (const RecordedCommand& recorded : over) {
        if (recorded.number == vxgl::DLCMD_PUSH_RENDER_TARGETS) {
            EXPECT_EQ((recorded.words[1] >> 16) & 0xFFu, 0u) << "drawn over the contents";
        }
    }
}

TEST_F(FontRendererTest, AResetRendererLetsGoOfItsWriterAndCacheAndDrawsNothing) {
    // The count is taken while the renderer holds its reference, so after the reset it must be
    // exactly one lower.
    const int32_t held = m_writer->getRefCount();
    // The pre-pass is left open on purpose. It holds a reference to the cache, which the reset has
    // to give back.
    ASSERT_TRUE(m_renderer->beginCache(m_cache));
    const int32_t cacheHeld = m_cache->getRefCount();
    m_renderer->reset();
    EXPECT_FALSE(m_renderer->hasWriter());
    EXPECT_EQ(m_writer->getRefCount(), held - 1);
    EXPECT_EQ(m_cache->getRefCount(), cacheHeld - 1) << "the open pre-pass is ended";
    // Without a writer the renderer refuses both the pre-pass and the draw, even though the cache
    // passed in is still valid.
    EXPECT_FALSE(m_renderer->beginCache(m_cache));
    const std::vector<S_SCL_FONT_RENDER_CMD> text{glyph(u'a')};
    EXPECT_FALSE(m_renderer->drawText(kAllPasses, m_cache, S_FONT_RENDER_STYLE{}, text.data(), 1, 200, 100, 0, 0,
                                      1.0f, 1.0f, 0, 1.0f));
}

} // namespace

// An inline object (a pad-button icon) is drawn while the pass lays its commands out. Into a
// texture it must draw under the pass's own program with blending on, not under what an earlier
// draw (here blending off and another 2D program) left behind.
bool g_blendAtObject = false;
// Called by the renderer in the middle of a pass. It notes the blend state in force at that moment
// and then records an 8 x 8 rectangle, which the test finds again as the only DLCMD_2D_RECT it
// looks for.
void drawMarkerObject(vxgl::CDX11SynergisticGraphicsContext* context, const void*, float x, float y,
                      const vxgl::S_INT_CLIP_RECT&, const vxgl::scl::prvt::S_INLINE_OBJECT_PARAMS&) {
    g_blendAtObject = context->getRecordCache().blendEnable[0];
    const float destination[4] = {x, y, x + 8.0f, y + 8.0f};
    static constexpr float kSource[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    context->fillRect(destination, kSource, 0xFFFFFFFFu, 0.0f);
}

TEST_F(FontRendererTest, AnInlineObjectDrawnIntoATextureUsesThePassStateNotLeftoverState) {
    const std::vector<S_SCL_FONT_RENDER_CMD> text = {glyph(u'a')};
    ASSERT_TRUE(cache(text));
    vxgl::CDX11Texture* target = m_device->createRenderTarget(64, 32, 1, 1, 0, 0);
    ASSERT_NE(target, nullptr);
    m_textures.push_back(target);
    // A command word has 32 bits, so the address of the draw function is split over two: the low
    // half in word 1, the high half in word 2.
    const uint64_t drawer = reinterpret_cast<uint64_t>(&drawMarkerObject);
    const std::vector<S_SCL_FONT_RENDER_CMD> withIcon = {
        glyph(u'a'),
        S_SCL_FONT_RENDER_CMD{{vxgl::kFontCmdObject, uint32_t(drawer), uint32_t(drawer >> 32), 8u | 8u << 16, 0}},
        glyph(u'a')};
    ASSERT_TRUE(m_device->beginFrame());
    // State that an earlier draw could leave behind. Both settings differ from what the texture
    // pass needs, so the test fails if the pass sets its state only after the object has drawn.
    m_device->setBlendEnable(0, false);
    m_device->setShaderProgram(4, nullptr);
    const uint32_t* from = m_device->getCursor();
    // Cleared before the draw, so that a true afterwards can only come from this call.
    g_blendAtObject = false;
    EXPECT_TRUE(m_renderer->drawTextToTexture(4, m_cache, target, true, S_FONT_RENDER_STYLE{}, withIcon.data(),
                                              uint32_t(withIcon.size())));
    const std::vector<RecordedCommand> commands = readRecordedCommands(from, m_device->getCursor());
    m_device->endFrame();
    m_device->finishFrame();

    EXPECT_TRUE(g_blendAtObject) << "the object blends into the cleared texture";
    int32_t kindAtObject = -1;
    bool objectDrawn = false;
    // Keeps the program chosen most recently and stops at the object's rectangle. A program
    // selected after the object therefore does not count, and -1 would mean that none was chosen
    // before it.
    for (const RecordedCommand& recorded : commands) {
        if (recorded.number == vxgl::DLCMD_2D_PIXEL_SHADER)
            kindAtObject = int32_t(recorded.words[0] >> 16);
        if (recorded.number == vxgl::DLCMD_2D_RECT) {
            objectDrawn = true;
            break;
        }
    }
    ASSERT_TRUE(objectDrawn);
    EXPECT_EQ(kindAtObject, 3) << "the texture program, chosen before the object draws";
    EXPECT_EQ(quadsOf(commands).size(), 2u) << "both glyphs still drawn";
}
