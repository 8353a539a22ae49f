// The glyph writer: horizontal and vertical placement with wrapping, culling, the quad capacity,
// bounded formatting, and the recorded quads with their clipping, fades, anchors and scales.
#include "GlyphTestSupport.h"

#include <string>

#include "vxgl/dx11/DisplayList.h"

namespace {

using glyphtest::GlyphCacheFixture;
using vxgl::CFontsetWriter;
using vxgl::S_INT_CLIP_RECT;

// Far beyond the coordinates used in the tests, so that layout tests lose no glyph to culling,
// even at negative x.
constexpr S_INT_CLIP_RECT kWideClip{-100000, -100000, 100000, 100000};

// One recorded textured quad: corners, texture coordinates, colours and mode word.
struct RecordedQuad {
    // The members lie in the order of the recorded words, as drawn() copies them in one block.
    // Corners run top-left, top-right, bottom-left, bottom-right, in x, y pairs: corners[2] is the
    // right x and corners[5] the bottom y. Texture coordinates and colours follow the same order.
    float corners[8];
    float uv[8];
    uint32_t colors[4];
    uint32_t mode;
};

// Gives each test a writer with room for 64 quads and a 256 x 64 cache, and reads the quads back
// from the device's display list.
class GlyphWriterTest : public GlyphCacheFixture {
protected:
    void SetUp() override {
        GlyphCacheFixture::SetUp();
        m_writer = CFontsetWriter::create(64, nullptr);
        ASSERT_NE(m_writer, nullptr);
        // Needs the device, which the base SetUp has to provide first, to create the ring
        // textures.
        makeCache(256, 64);
    }
    void TearDown() override {
        // The writer goes first, since after end() it still holds a reference to its drawing
        // cache.
        m_writer->release();
        GlyphCacheFixture::TearDown();
    }
    // Returns the textured quads recorded from the given position up to the device's present
    // cursor. Take the cursor just before the draw call, or quads of earlier draws are returned
    // too.
    std::vector<RecordedQuad> drawn(const uint32_t* from) {
        std::vector<RecordedQuad> quads;
        for (const scldraw::RecordedCommand& command : scldraw::readRecordedCommands(from, m_device->getCursor())) {
            if (command.number != vxgl::DLCMD_2D_QUAD_COLORS)
                continue;
            RecordedQuad quad;
            // The quad's data starts after the command's first word and fills 21 words: 8 corners,
            // 8 texture coordinates, 4 colours and the mode.
            std::memcpy(&quad, command.words.data() + 1, sizeof quad);
            quads.push_back(quad);
        }
        return quads;
    }
    // Lays text out horizontally (baseline 24, extents 256 x 32) into the cache, adding glyphs.
    void write(const char16_t* text, S_INT_CLIP_RECT clip = kWideClip) {
        ASSERT_TRUE(m_writer->begin(m_cache, true));
        m_writer->setClip(clip, false);
        m_writer->writeText(text, -1);
        m_writer->end();
    }
    const vxgl::S_FONTSET_WRITER_QUAD& quad(uint32_t i) { return m_writer->getQuad(i); }

    CFontsetWriter* m_writer = nullptr;
};

TEST_F(GlyphWriterTest, HorizontalGlyphsWrapPastTheExtent) {
    ASSERT_TRUE(m_writer->begin(m_cache, true));
    m_writer->setClip(kWideClip, false);
    // Horizontal scale 2 doubles the advance of 'a' to 20, its offset to 2 and its width to 16;
    // the vertical measures stay.
    m_writer->setScale(2.0f, 1.0f);
    m_writer->setPen(236, 0);
    m_writer->writeText(u"a", -1); // 236 + 20 = 256 stays on the line
    EXPECT_EQ(m_writer->getPenX(), 256);
    // 240 + 20 = 260 passes the extent of 256, whereas an advance that ends exactly on 256 still
    // fits.
    m_writer->setPen(240, 0);
    m_writer->writeText(u"a", -1);
    m_writer->end();
    ASSERT_EQ(m_writer->getQuadCount(), 2u);
    EXPECT_EQ(quad(0).x0, 2 + 236);
    EXPECT_EQ(quad(0).y0, 0 - 10 + 24);
    // The second moves to the next line before it is placed: offset 1 x 2, top 10, baseline 24.
    EXPECT_EQ(quad(1).x0, 2);
    EXPECT_EQ(quad(1).y0, 32 - 10 + 24);
    EXPECT_EQ(quad(1).x1 - quad(1).x0, 16) << "width 8 scaled by 2";
    EXPECT_EQ(quad(1).y1 - quad(1).y0, 12);
    EXPECT_EQ(m_writer->getPenX(), 20);
    EXPECT_EQ(m_writer->getPenY(), 32);
}

TEST_F(GlyphWriterTest, VerticalLineFeedsAndWrapsMoveOneColumnLeft) {
    ASSERT_TRUE(m_writer->begin(m_cache, true));
    m_writer->setClip(kWideClip, false);
    // Vertical layout with origin (5, 7), baseline 24, columns 40 wide and a height of 30. The pen
    // moves down by the vertical advance, 14 for 'a', and columns go to the left.
    m_writer->setLayout(1, 5, 7, 24, 40, 30);
    m_writer->writeText(u"a\na", -1);
    ASSERT_EQ(m_writer->getQuadCount(), 2u);
    // Vertical offsets 2, 3; the baseline is subtracted from x.
    EXPECT_EQ(quad(0).x0, 2 - 24 + 0 + 5);
    EXPECT_EQ(quad(0).y0, 3 + 7 + 0);
    EXPECT_EQ(quad(1).x0, 2 - 24 - 40 + 5) << "the line feed moved a column left";
    EXPECT_EQ(quad(1).y0, 3 + 7 + 0) << "and back to the top";
    EXPECT_EQ(m_writer->getPenY(), 14);
    // The first of these is quad 2 at pen y 14. The second would reach 42, so it becomes quad 3 at
    // the top of the third column, with pen x -80.
    m_writer->writeText(u"aa", -1); // 14 + 14 = 28 fits, the next passes 30
    EXPECT_EQ(quad(3).x0, 2 - 24 - 80 + 5);
    EXPECT_EQ(quad(3).y0, 3 + 7);
    // Returns the column width it moved by, so the pen goes from -80 to -120.
    EXPECT_EQ(m_writer->newLine(), 40);
    EXPECT_EQ(m_writer->getPenX(), -120);
    m_writer->end();
}

TEST_F(GlyphWriterTest, CulledGlyphsAreNotCountedAndClippedOnesCorrectTheirTextureCoordinates) {
    // Pens 79 and 95: the first glyph spans 80..88, left of the clip; the second 96..104 overhangs it.
    ASSERT_TRUE(m_writer->begin(m_cache, true));
    m_writer->setClip(S_INT_CLIP_RECT{100, 0, 300, 100}, false);
    m_writer->setPen(79, 0);
    m_writer->writeText(u"a", 1);
    m_writer->setPen(95, 0);
    m_writer->writeText(u"a", 1);
    m_writer->end();
    ASSERT_EQ(m_writer->getQuadCount(), 1u) << "the glyph left of the clip is not counted";
    // The quad is stored at its full size although the clip starts at 100; cutting is left to
    // drawing.
    EXPECT_EQ(quad(0).x0, 96);

    const vxgl::S_FONTSET_CACHE_SLOT* slot = quad(0).slot;
    // Drawing uses the clip set at that time, not the one the text was written with, so a stored
    // quad can be drawn again under another clip. Here the bottom edge rises to 20 and cuts the
    // glyph as well.
    m_writer->setClip(S_INT_CLIP_RECT{100, 0, 300, 20}, true);
    const uint32_t* from = m_device->getCursor();
    m_writer->drawRaw(m_device, 0, 1);
    const std::vector<RecordedQuad> quads = drawn(from);
    ASSERT_EQ(quads.size(), 1u);
    // Cut by 4 of 8 on the left, and by 6 of 12 at the bottom (14..26 against 20).
    EXPECT_EQ(quads[0].corners[0], 100.0f);
    EXPECT_EQ(quads[0].corners[2], 104.0f);
    EXPECT_EQ(quads[0].corners[5], 20.0f);
    const float uSpan = slot->uRight - slot->uLeft, vSpan = slot->vBottom - slot->vTop;
    // Half of the width is cut, so u starts halfway through the slot. Moving the corner alone
    // would squeeze the whole glyph into the part that is left.
    EXPECT_FLOAT_EQ(quads[0].uv[0], slot->uLeft + 0.5f * uSpan);
    EXPECT_FLOAT_EQ(quads[0].uv[2], slot->uRight);
    EXPECT_FLOAT_EQ(quads[0].uv[5], slot->vBottom - 6.0f / 12.0f * vSpan);

    // Entirely outside: nothing recorded.
    m_writer->setClip(S_INT_CLIP_RECT{200, 0, 300, 20}, true);
    // Takes the cursor again, so that the quad of the first draw is not read a second time.
    from = m_device->getCursor();
    m_writer->drawRaw(m_device, 0, 1);
    EXPECT_TRUE(drawn(from).empty());
}

TEST_F(GlyphWriterTest, FadesScaleCornerAlphaTowardsTheClipEdges) {
    // 'p' (3 wide, offset 0) at pens 100 and 102: corners at 100, 103, 102 and 105.
    ASSERT_TRUE(m_writer->begin(m_cache, true));
    m_writer->setClip(kWideClip, false);
    // Four different colours show which corner each recorded colour belongs to and that fading
    // changes only the alpha byte.
    m_writer->setColors(0xFF0000FFu, 0xFF00FF00u, 0x80FF0000u, 0xFFFFFFFFu);
    m_writer->setMode(0x1234);
    m_writer->setPen(100, 0);
    m_writer->writeText(u"p", 1);
    m_writer->setPen(102, 0);
    m_writer->writeText(u"p", 1);
    m_writer->end();
    m_writer->setClip(S_INT_CLIP_RECT{100, -100, 300, 100}, false);
    // Only the left edge fades, over 10 units from the clip's left at 100. A corner's alpha is
    // multiplied by (x - 100) / 10, so x 103 gives 0.3, and widths of 0 leave the other edges
    // unfaded.
    m_writer->setFades(10, 0, 0, 0);
    const uint32_t* from = m_device->getCursor();
    m_writer->drawRaw(m_device, 0, 2);
    const std::vector<RecordedQuad> quads = drawn(from);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].colors[0], 0x000000FFu) << "a corner on the clip edge gets no alpha";
    EXPECT_EQ(quads[0].colors[1] >> 24, uint32_t(255 * 0.3f));
    EXPECT_EQ(quads[0].colors[2] >> 24, 0u);
    // 255 x 0.5 = 127.5 is cut to 127, or 0x7F.
    EXPECT_EQ(quads[1].colors[1], 0x7F00FF00u) << "x 105: half alpha, colour kept";
    EXPECT_EQ(quads[1].colors[3] >> 24, 127u);
    // The bottom-left corner at x 102 starts from alpha 128, not 255: 128 x 0.2 = 25.6, cut to 25.
    EXPECT_EQ(quads[1].colors[2] >> 24, uint32_t(128 * 0.2f));
    EXPECT_EQ(quads[1].mode, 0x1234u);
}

TEST_F(GlyphWriterTest, ScalesMoveGlyphsApartFromTheAnchorWithoutResizingThem) {
    ASSERT_TRUE(m_writer->begin(m_cache, true));
    m_writer->setClip(kWideClip, false);
    m_writer->setPen(10, 0);
    m_writer->writeText(u"p", 1);
    m_writer->setPen(20, 4);
    m_writer->writeText(u"p", 1);
    m_writer->end();
    // Box 10..23 x 22..28: anchor 5 keeps the top-left, then moves by (100, 50).
    const uint32_t* from = m_device->getCursor();
    // Only distances from the anchor are scaled. The second quad's x is 10 + (20 - 10) x 2 + 100 =
    // 130 and its y is 22 + (26 - 22) x 2 + 50 = 80.
    m_writer->draw(m_device, 0, 2, 100, 50, 2.0f, 2.0f, CFontsetWriter::kAnchorTopLeft);
    std::vector<RecordedQuad> quads = drawn(from);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].corners[0], 110.0f);
    EXPECT_EQ(quads[0].corners[1], 72.0f);
    EXPECT_EQ(quads[1].corners[0], 130.0f) << "10 apart becomes 20";
    EXPECT_EQ(quads[1].corners[1], 80.0f) << "4 apart becomes 8";
    EXPECT_EQ(quads[1].corners[2] - quads[1].corners[0], 3.0f) << "the glyph keeps its width";
    EXPECT_EQ(quads[1].corners[5] - quads[1].corners[1], 2.0f);

    // Centred at scale 1 from quad 1 on: the glyph stays where it was laid out.
    from = m_device->getCursor();
    m_writer->drawCentered(m_device, 1, 5, 0, 0);
    quads = drawn(from);
    ASSERT_EQ(quads.size(), 1u) << "the count is clamped to the quads after start";
    EXPECT_EQ(quads[0].corners[0], 20.0f);
}

TEST_F(GlyphWriterTest, ABoxWithoutHeightPlacesItsQuadsUnscaledOnThatAxis) {
    ASSERT_TRUE(m_writer->begin(m_cache, true));
    m_writer->setClip(kWideClip, false);
    m_writer->setPen(10, 0);
    // 'Z' is not mapped and takes glyph 0, which has no size, so both quads lie at y 24 and the
    // box is 20 wide and 0 high. Such glyphs still count as quads and are recorded.
    m_writer->writeText(u"Z", 1); // the blank glyph: no extent
    m_writer->setPen(30, 0);
    m_writer->writeText(u"Z", 1);
    m_writer->end();
    ASSERT_EQ(m_writer->getQuadCount(), 2u);
    const uint32_t* from = m_device->getCursor();
    m_writer->draw(m_device, 0, 2, 0, 0, 3.0f, 3.0f, CFontsetWriter::kAnchorTopLeft);
    const std::vector<RecordedQuad> quads = drawn(from);
    ASSERT_EQ(quads.size(), 2u);
    // 10 + (30 - 10) x 3 = 70. On y, a position taken as a share of the box's height would be 0 /
    // 0, and a NaN would fail the comparisons below.
    EXPECT_EQ(quads[1].corners[0], 70.0f) << "x still scales";
    EXPECT_EQ(quads[0].corners[1], 24.0f);
    EXPECT_EQ(quads[1].corners[1], 24.0f);
}

TEST_F(GlyphWriterTest, TheWriterStopsAtItsCapacityAndCutsFormattedOutput) {
    CFontsetWriter* small = CFontsetWriter::create(3, nullptr);
    ASSERT_TRUE(small->begin(m_cache, true));
    small->setClip(kWideClip, false);
    small->writeText(u"aaaaa", -1);
    EXPECT_EQ(small->getQuadCount(), 3u);
    // Three advances of 10: the glyph that found no room did not move the pen.
    EXPECT_EQ(small->getPenX(), 30) << "writing stopped at the fourth glyph";
    small->end();
    small->release();

    CFontsetWriter* large = CFontsetWriter::create(2000, nullptr);
    ASSERT_TRUE(large->begin(m_cache, true));
    large->setClip(kWideClip, false);
    // The huge extent prevents wrapping, and 1500 advances of 10 stay inside the wide clip. With
    // 2000 quads free, only the formatting buffer can cut the output.
    large->setLayout(0, 0, 0, 24, 0x7FFFFFFF, 32);
    const std::string many(1500, 'a');
    large->printf("%s", many.c_str());
    // One byte of the buffer goes to the terminating zero, so the output is one character shorter
    // than kPrintfBytes.
    EXPECT_EQ(large->getQuadCount(), uint32_t(CFontsetWriter::kPrintfBytes - 1));
    large->writeTextMB("aa", 1);
    EXPECT_EQ(large->getQuadCount(), uint32_t(CFontsetWriter::kPrintfBytes)) << "a character count limits";
    large->end();
    large->release();
}

TEST_F(GlyphWriterTest, AWriterOverTheCallersBufferWritesThereAndLetsGoOfItsCacheWhenDestroyed) {
    // Declared outside the inner scope, so the buffer outlives the writer that fills it.
    vxgl::S_FONTSET_WRITER_QUAD quads[2] = {};
    const int32_t cacheReferences = m_cache->getRefCount();
    {
        // A writer on the stack starts with no references and is ended by its destructor, not by
        // release(). The inner scope makes that happen before the cache's count is compared again.
        CFontsetWriter writer(quads, 2);
        EXPECT_EQ(writer.getRefCount(), 0);
        EXPECT_EQ(writer.getCapacity(), 2u);
        ASSERT_TRUE(writer.begin(m_cache, true));
        writer.setClip(kWideClip, false);
        writer.writeText(u"aaa", -1);
        EXPECT_EQ(writer.getQuadCount(), 2u) << "the caller's buffer is the capacity";
        EXPECT_EQ(&writer.getQuad(1), &quads[1]);
        EXPECT_NE(quads[1].slot, nullptr);
        writer.end();
        EXPECT_EQ(m_cache->getRefCount(), cacheReferences + 1) << "held as the drawing cache";
    }
    EXPECT_EQ(m_cache->getRefCount(), cacheReferences);
    // Without a buffer the capacity is 0, whatever count is passed.
    CFontsetWriter empty(nullptr, 8);
    EXPECT_EQ(empty.getCapacity(), 0u);
}

TEST_F(GlyphWriterTest, BeginAndEndHandTheCacheOverOnlyOnce) {
    m_writer->end(); // nothing attached: nothing happens
    EXPECT_EQ(m_writer->getDrawingCache(), nullptr);
    ASSERT_TRUE(m_writer->begin(m_cache, true));
    EXPECT_FALSE(m_writer->begin(m_cache, false)) << "a cache is attached";
    EXPECT_TRUE(m_cache->isMapped());
    m_writer->end();
    EXPECT_FALSE(m_cache->isMapped()) << "the writer ended the update it began";
    EXPECT_EQ(m_writer->getDrawingCache(), m_cache);
    // The test opens the update itself, so the writer can only join it by passing false.
    ASSERT_TRUE(m_cache->beginUpdate());
    EXPECT_FALSE(m_writer->begin(m_cache, true)) << "the update cannot begin twice";
    // Succeeds right after the refused begin, which shows that the refusal left no cache attached.
    ASSERT_TRUE(m_writer->begin(m_cache, false));
    m_writer->writeText(u"a", -1);
    EXPECT_EQ(m_writer->getQuadCount(), 0u) << "looked up only, and not cached in this update";
    m_writer->end();
    EXPECT_TRUE(m_cache->isMapped()) << "an update the writer did not begin stays open";
    // Whoever began the update has to end it, here the test.
    m_cache->endUpdate();
}

} // namespace
