// Layout display lists: hand-out of masters for one, two and three masters, view masks first,
// packet and texture-slot limits, batching, quad bytes, instance indices and alpha, the sort with
// its tolerance, and clearing masters that are still handed out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "LayoutDeviceTestSupport.h"
#include "vxgl/VxglProbe.h"
#include "LayoutDrawTestSupport.h"
#include "LayoutTestSupport.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/ViewMask.h"

using scldraw::BoundTexture;
using scldraw::FixedQuadResource;
using vxgl::scl::CLayoutDisplayList;
using vxgl::scl::CLayoutDisplayListMaster;
using vxgl::scl::prvt::CSpriteDrawInfo;

namespace {

// Swaps the process-wide layout render settings for the length of a scope. As a local of a test
// body it puts the old settings back before TearDown runs, even when an ASSERT leaves the test
// early, so one test's settings do not reach the next.
class ScopedRenderSettings {
public:
    explicit ScopedRenderSettings(uint8_t instanced, uint32_t flags = 0, int32_t bones = 64)
        : m_saved(vxgl::scl::getLayoutRenderSettings()) {
        // Starts from a fresh struct, not from the saved settings, so the fields not set below do
        // not carry over what was in force before.
        vxgl::scl::S_LAYOUT_RENDER_SETTINGS settings;
        settings.instancedVertex = instanced;
        settings.renderFlags = flags;
        settings.instancingBoneCount = bones;
        vxgl::scl::setLayoutRenderSettings(settings);
    }
    ~ScopedRenderSettings() { vxgl::scl::setLayoutRenderSettings(m_saved); }

private:
    vxgl::scl::S_LAYOUT_RENDER_SETTINGS m_saved;
};

// Builds a draw info by hand, without a pane. Kind 0 serves as an ordinary sprite here and kind 2
// as a view mask. With no texture the count is 0, so the sprite takes no texture slot.
CSpriteDrawInfo makeSprite(int32_t kind, vxgl::CDX11Texture* texture = nullptr, uint8_t alpha = 255) {
    CSpriteDrawInfo info;
    info.kind = uint8_t(kind);
    info.shaderParameters = 0;
    info.textureCount = texture != nullptr ? 1 : 0;
    info.textures[0].texture = texture;
    info.blendInfo.alpha = alpha;
    return info;
}

// Adds one display list, held by one reference in m_list, to the device fixture. Tests that need
// several lists release the old one themselves before making the next.
class DisplayListFixture : public scldraw::LayoutDeviceFixture {
protected:
    // The list goes before the base class releases the device and compares the live GPU objects
    // with the baseline. A list still held at that point would keep its streams alive and fail
    // that count.
    void TearDown() override {
        if (m_list != nullptr)
            m_list->release();
        m_list = nullptr;
        scldraw::LayoutDeviceFixture::TearDown();
    }
    // The index stream gets half the vertex bytes. With the default scratch of 0, packets keep the
    // caller's pointers, so draw infos must stay in place until the last check that uses them;
    // with scratch they are copied. The old m_list is overwritten without a release.
    CLayoutDisplayList* makeList(uint32_t masters, uint32_t packets = 64, uint32_t scratch = 0, int32_t slots = 8,
                                 uint32_t bytes = 64 * 1024) {
        m_list = CLayoutDisplayList::create(&m_allocator);
        m_list->addRef();
        // EXPECT, since an ASSERT returns without a value and cannot be used in a function that
        // returns a pointer.
        EXPECT_TRUE(m_list->initialize(m_device, masters, bytes, bytes / 2, packets, scratch, slots, nullptr, nullptr,
                                       nullptr));
        return m_list;
    }
    // Turns a master into its ring position so that hand-outs can be compared as numbers. Null
    // matches no entry and gives -1, which is how the tables below write a refused hand-out.
    int32_t indexOf(CLayoutDisplayListMaster* master) const {
        for (uint32_t i = 0; i < m_list->getMasterCount(); ++i)
            if (m_list->getMaster(i) == master)
                return int32_t(i);
        return -1;
    }
    CLayoutDisplayList* m_list = nullptr;
};

enum HandOutOp { RECORD, PUBLISH, DROP_RECORDING, DRAW, DRAW_NEWEST, END_DRAW };
// One call on the list and the answer wanted from it. The value in an END_DRAW step is a filler
// that is not checked.
struct HandOutStep {
    HandOutOp op;
    int32_t expected;  // master index answered, -1 null; for PUBLISH the recording slot after it
};

// Runs each table row as a script against a fresh list, so the state left by one step decides the
// answer of the next.
TEST_F(DisplayListFixture, HandOutFollowsTheRingForOneTwoAndThreeMasters) {
    struct Case {
        const char* name;
        uint32_t masters;
        std::vector<HandOutStep> steps;
    };
    // In the two-master row, master 0 is held for drawing while 1 is published, so the recording
    // slot stays at 1 instead of moving to 0. After END_DRAW, publishing 1 again moves it to 0,
    // and the next draw gets 1. In the one-master row, recording is refused while the same master
    // is being drawn, and also while it is already being recorded.
    const Case cases[] = {
        {"one master is always overwritten",
         1,
         {{RECORD, 0}, {PUBLISH, 0}, {DRAW, 0}, {RECORD, -1}, {END_DRAW, 0}, {RECORD, 0}, {RECORD, -1},
          {PUBLISH, 0}}},
        {"two masters draw the newest, and a held next master keeps the slot",
         2,
         {{RECORD, 0}, {PUBLISH, 1}, {DRAW, 0}, {DRAW, -1}, {RECORD, 1}, {PUBLISH, 1}, {END_DRAW, 0},
          {RECORD, 1}, {PUBLISH, 0}, {DRAW, 1}}},
        {"three masters walk forward from the last drawn",
         3,
         {{RECORD, 0}, {PUBLISH, 1}, {RECORD, 1}, {PUBLISH, 2}, {DRAW, 1}, {END_DRAW, 0}, {RECORD, 2},
          {PUBLISH, 0}, {DRAW, 2}, {END_DRAW, 0}, {DRAW, 2}, {END_DRAW, 0}, {DRAW_NEWEST, 2}, {END_DRAW, 0}}},
        {"an unpublished recording keeps the slot", 3, {{RECORD, 0}, {DROP_RECORDING, 0}, {RECORD, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // makeList overwrites m_list, so the previous case's list has to be dropped here or it
        // would leak. The last one is left to TearDown.
        if (m_list != nullptr)
            m_list->release();
        makeList(c.masters);
        int step = 0;
        for (const HandOutStep& s : c.steps) {
            // Together with the case name this puts the zero-based step number into the failure
            // message, as the checks below are shared by all steps.
            SCOPED_TRACE(step++);
            switch (s.op) {
            case RECORD:
                EXPECT_EQ(indexOf(m_list->acquireForRecording()), s.expected);
                break;
            case PUBLISH:
                // Publishing hands the recording in and may move the recording slot on; the check
                // reads the slot without acquiring it.
                m_list->releaseRecording(true);
                EXPECT_EQ(indexOf(m_list->getRecordingMaster()), s.expected);
                break;
            case DROP_RECORDING:
                // Passing false gives the master back unpublished, so the slot must not move and
                // the next RECORD answers the same master.
                m_list->releaseRecording(false);
                EXPECT_EQ(indexOf(m_list->getRecordingMaster()), s.expected);
                break;
            case DRAW:
                EXPECT_EQ(indexOf(m_list->acquireForDrawing(false)), s.expected);
                break;
            case DRAW_NEWEST:
                EXPECT_EQ(indexOf(m_list->acquireForDrawing(true)), s.expected);
                break;
            case END_DRAW:
                m_list->releaseDrawing();
                break;
            }
        }
    }
}

// Checks two rules for masks: they are moved in front of the sprites with both groups keeping
// their own order, and a recording takes 33 of them at most.
TEST_F(DisplayListFixture, ViewMasksComeFirstInRecordingOrderAndTheThirtyFourthIsRefused) {
    makeList(1, 64);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    // Both vectors get their full size up front. The packets point at the elements, so growing a
    // vector after recording would leave those pointers stale.
    std::vector<CSpriteDrawInfo> sprites(3, makeSprite(0));
    std::vector<CSpriteDrawInfo> masks(34, makeSprite(2));
    ASSERT_TRUE(master->addDrawInfo(nullptr, &sprites[0], false));
    ASSERT_TRUE(master->addDrawInfo(nullptr, &masks[0], false));
    ASSERT_TRUE(master->addDrawInfo(nullptr, &sprites[1], false));
    ASSERT_TRUE(master->addDrawInfo(nullptr, &masks[1], false));
    ASSERT_TRUE(master->addDrawInfo(nullptr, &masks[2], false));
    ASSERT_TRUE(master->addDrawInfo(nullptr, &sprites[2], false));
    master->endRecording();
    // The calls came as sprite, mask, sprite, mask, mask, sprite. Comparing addresses works
    // because this list has no scratch and therefore stores the callers' pointers.
    const vxgl::scl::IDrawInfo* expected[] = {&masks[0], &masks[1], &masks[2], &sprites[0], &sprites[1], &sprites[2]};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(master->getPacket(i).drawInfo, expected[i]) << i;

    // Begins again on the master that is still held. The six earlier packets are dropped, as the
    // later count of 34 shows.
    ASSERT_TRUE(master->beginRecording());
    for (int i = 0; i < 33; ++i)
        ASSERT_TRUE(master->addDrawInfo(nullptr, &masks[i], false)) << i;
    // The list has room for 64 packets, so this refusal comes from the mask limit alone. The
    // sprite after it is still accepted, giving 33 + 1 = 34 packets.
    EXPECT_FALSE(master->addDrawInfo(nullptr, &masks[33], false));
    EXPECT_TRUE(master->addDrawInfo(nullptr, &sprites[0], false));
    EXPECT_EQ(master->getPacketCount(), 34u);
    master->endRecording();
    m_list->releaseRecording(true);
}

// Uses three packets and two texture slots, so that each limit is hit separately. A refused draw
// info must leave the recording usable and take up neither a packet nor a slot.
TEST_F(DisplayListFixture, PacketAndTextureSlotLimitsRefuseWhileRecordingGoesOn) {
    makeList(1, 3, 0, 2);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    BoundTexture a, b, c;
    CSpriteDrawInfo first = makeSprite(0, a.texture), second = makeSprite(0, b.texture),
                    third = makeSprite(0, c.texture), again = makeSprite(0, a.texture);
    EXPECT_TRUE(master->addDrawInfo(nullptr, &first, false));
    EXPECT_TRUE(master->addDrawInfo(nullptr, &second, false));
    EXPECT_FALSE(master->addDrawInfo(nullptr, &third, false));  // no third slot
    EXPECT_TRUE(master->addDrawInfo(nullptr, &again, false));   // a known texture needs none
    EXPECT_FALSE(master->addDrawInfo(nullptr, &again, false));  // three packets: full
    // Slots are numbered in the order in which textures are first seen. The refused texture c must
    // not have been entered.
    EXPECT_EQ(master->findTexture(b.texture), 1);
    EXPECT_EQ(master->findTexture(c.texture), -1);
    // The slots are the device texture context's, holding the textures' records.
    vxgl::CDX11TexContext* context = master->getTextureContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->getCount(), 2);
    EXPECT_EQ(context->getEntry(0), &a.texture->getData());
    EXPECT_EQ(context->getEntry(1), &b.texture->getData());
    master->endRecording();
    EXPECT_EQ(master->getPacketCount(), 3u);
    m_list->releaseRecording(true);

    // The next recording starts from empty slots.
    master = m_list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    EXPECT_EQ(master->getRegisteredTextureCount(), 0);
    // The context pointer from the first recording can be used again because a list of one master
    // hands out the same master.
    EXPECT_EQ(context->getEntry(0), nullptr);
    // Texture c was refused before for want of a slot; now it is the first one seen and gets slot
    // 0.
    CSpriteDrawInfo fresh = makeSprite(0, c.texture);
    EXPECT_TRUE(master->addDrawInfo(nullptr, &fresh, false));
    EXPECT_EQ(master->findTexture(c.texture), 0);
    EXPECT_EQ(master->findTexture(a.texture), -1);
    master->endRecording();
    m_list->releaseRecording(true);
}

// With scratch memory the draw info is copied at recording time, so the caller may change or reuse
// it afterwards.
TEST_F(DisplayListFixture, CopiesGoToScratchAndScratchRunsOut) {
    // Room for exactly two copies, each rounded up to a multiple of 16: a record of 200 bytes
    // would take (200 + 15) / 16 * 16 = 208. Without the rounding the second copy might not fit.
    const uint32_t scratch = 2 * ((sizeof(CSpriteDrawInfo) + 15) / 16 * 16);
    makeList(1, 8, scratch);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    CSpriteDrawInfo sprite = makeSprite(0);
    sprite.matrix().at(3, 0) = 5.0f;
    ASSERT_TRUE(master->addDrawInfo(nullptr, &sprite, false));
    ASSERT_TRUE(master->addDrawInfo(nullptr, &sprite, false));
    // Two of eight packets are in use, so it is the scratch memory that has run out, not the
    // packets.
    EXPECT_FALSE(master->addDrawInfo(nullptr, &sprite, false));
    EXPECT_NE(master->getPacket(0).drawInfo, &sprite);
    // Changes the original after recording. The packet must still show 5, which proves that it
    // holds a copy and not a pointer to the caller's sprite.
    sprite.matrix().at(3, 0) = 9.0f;
    EXPECT_EQ(master->getPacket(1).drawInfo->getWorldMatrix()->at(3, 0), 5.0f);
    master->endRecording();
    // The next recording starts the arena again.
    ASSERT_TRUE(master->beginRecording());
    EXPECT_EQ(master->getScratchUsed(), 0u);
    EXPECT_TRUE(master->addDrawInfo(nullptr, &sprite, false));
    master->endRecording();
    m_list->releaseRecording(true);
}

// Neighbouring sprites are joined while their first texture and blend description agree, up to 64
// in a batch, the bone count that ScopedRenderSettings sets by default.
TEST_F(DisplayListFixture, BatchesJoinCompatibleSpritesUpToTheInstancingBoneCount) {
    ScopedRenderSettings instanced(1);
    makeList(1, 256);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    master->endRecording();
    // An empty recording still ends with one batch of zero packets, so code that walks the batches
    // must accept a count of 0.
    ASSERT_EQ(master->getBatchCount(), 1u);
    EXPECT_EQ(master->getBatch(0).first, 0);
    EXPECT_EQ(master->getBatch(0).count, 0);

    BoundTexture a, b;
    std::vector<CSpriteDrawInfo> sprites;
    for (int i = 0; i < 70; ++i)
        sprites.push_back(makeSprite(0, a.texture));
    sprites.push_back(makeSprite(0, b.texture));  // another first texture
    sprites.push_back(makeSprite(0, b.texture));
    sprites.push_back(makeSprite(0, b.texture));
    sprites.back().blendInfo.blendDescription = 7;  // another blend description
    ASSERT_TRUE(master->beginRecording());
    for (CSpriteDrawInfo& sprite : sprites)
        ASSERT_TRUE(master->addDrawInfo(nullptr, &sprite, false));
    master->endRecording();
    // The 70 sprites with texture a split at the bone count into 64 and 6. Packets 70 and 71 share
    // texture b. Packet 72 has the same texture but another blend description and stands alone.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 64}, {64, 6}, {70, 2}, {72, 1}};
    ASSERT_EQ(master->getBatchCount(), expected.size());
    for (uint32_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(master->getBatch(i).first, expected[i].first) << i;
        EXPECT_EQ(master->getBatch(i).count, expected[i].second) << i;
    }
    m_list->releaseRecording(true);
}

// Reads the written streams back from the GPU and checks position, coordinates, colour and index
// order for one quad without instancing.
TEST_F(DisplayListFixture, QuadBytesFollowTheAnchorAndTheGammaFlag) {
    struct Case {
        uint8_t anchor;
        uint32_t flags;
        float left, top;  // of a 10 x 4 quad
        uint32_t firstColour;
    };
    // The high digit of the anchor moves the quad left by half its width per step, and the low
    // digit raises its top by half its height. For 10 x 4, 0x11 gives left -5 and top 2, and 0x02
    // gives left 0 and top 4. Render flag 4 passes the colour through gamma correction.
    const Case cases[] = {
        {0x00, 0, 0.0f, 0.0f, 0xFF000010u},   {0x11, 0, -5.0f, 2.0f, 0xFF000010u},
        {0x22, 0, -10.0f, 4.0f, 0xFF000010u}, {0x02, 0, 0.0f, 4.0f, 0xFF000010u},
        {0x11, 4, -5.0f, 2.0f, vxgl::scl::gammaCorrectColor(0xFF000010u)},
    };
    for (const Case& c : cases) {
        // Joins anchor and flags into one number for the failure message: anchor 0x11 with flag 4
        // reads 17 * 10 + 4 = 174.
        SCOPED_TRACE(int(c.anchor) * 10 + int(c.flags));
        // Stays in force for the whole iteration, so recording and stream preparation see the same
        // settings.
        ScopedRenderSettings settings(0, c.flags);
        if (m_list != nullptr)
            m_list->release();
        makeList(1);
        CLayoutDisplayListMaster* master = m_list->acquireForRecording();
        FixedQuadResource quad;
        quad.anchor = c.anchor;
        CSpriteDrawInfo sprite = makeSprite(0);
        ASSERT_TRUE(master->beginRecording());
        ASSERT_TRUE(master->addDrawInfo(&quad, &sprite, false));
        master->endRecording();
        m_list->releaseRecording(true);
        ASSERT_TRUE(master->prepareStreams());
        // Six vertices of 40 bytes and six 16-bit indices: the quad is two separate triangles that
        // share no vertices.
        EXPECT_EQ(master->getVertexBytesUsed(), 240u);
        EXPECT_EQ(master->getIndexBytesUsed(), 12u);
        const std::vector<uint8_t>& bytes = vertexBytes(master->getVertexStream());
        // Vertices: top-left, bottom-left, bottom-right, top-left, bottom-right, top-right.
        const uint32_t corners[6] = {0, 2, 3, 0, 3, 1};
        // Bit 0 of a corner number means right and bit 1 means bottom. With anchor 0x11, vertex 2
        // is corner 3 and lies at (-5 + 10, 2 - 4) = (5, -2).
        for (uint32_t v = 0; v < 6; ++v) {
            const scldraw::LayoutVertexView vertex = scldraw::readLayoutVertex(bytes, 40, v);
            const uint32_t corner = corners[v];
            EXPECT_EQ(vertex.position[0], c.left + ((corner & 1) ? 10.0f : 0.0f)) << v;
            EXPECT_EQ(vertex.position[1], c.top - ((corner & 2) ? 4.0f : 0.0f)) << v;
            EXPECT_EQ(vertex.position[2], 0.0f);
            // The three coordinate sets lie one after another as u, v pairs: index 2 is the u of
            // set 1 and index 5 the v of set 2.
            EXPECT_EQ(vertex.coords[2], quad.coords[1][corner].u) << v;
            EXPECT_EQ(vertex.coords[5], quad.coords[2][corner].v) << v;
        }
        EXPECT_EQ(scldraw::readLayoutVertex(bytes, 40, 0).colour, c.firstColour);
        const std::vector<uint8_t> indices = indexBytes(master->getIndexStream());
        // The GPU buffer has the stream's full capacity, so it may be larger than the 12 bytes in
        // use.
        ASSERT_GE(indices.size(), 12u);
        uint16_t words[6];
        std::memcpy(words, indices.data(), sizeof(words));
        for (uint16_t k = 0; k < 6; ++k)
            EXPECT_EQ(words[k], k);
    }
}

// Sets up the list directly, because makeList ties the index size to the vertex size. Here the 24
// index bytes of two quads fit in 64, so the vertex stream is what overflows.
TEST_F(DisplayListFixture, FullStreamsFailThePreparation) {
    m_list = CLayoutDisplayList::create(&m_allocator);
    m_list->addRef();
    ASSERT_TRUE(m_list->initialize(m_device, 1, 300, 64, 8, 0, 4, nullptr, nullptr, nullptr));
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    FixedQuadResource quad;
    CSpriteDrawInfo sprite = makeSprite(0);
    ASSERT_TRUE(master->beginRecording());
    ASSERT_TRUE(master->addDrawInfo(&quad, &sprite, false));
    ASSERT_TRUE(master->addDrawInfo(&quad, &sprite, false));
    master->endRecording();
    EXPECT_FALSE(master->prepareStreams());  // 240 bytes fit once in 300, not twice
    // The resource was asked for both quads; the second write is the one that was turned down.
    EXPECT_EQ(quad.writes, 2);
    // The failing path must unlock the stream too, or it would stay locked after the failed
    // preparation.
    EXPECT_FALSE(master->getVertexStream()->isLocked());
    m_list->releaseRecording(true);
}

// With instancing on, a vertex grows from 40 to 44 bytes by a trailing float: the packet's index
// within its batch, not within the whole recording.
TEST_F(DisplayListFixture, InstancedVerticesCarryTheirPlaceInTheBatchAndTheBlendAlpha) {
    ScopedRenderSettings instanced(1);
    makeList(1);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    FixedQuadResource quad;
    std::vector<CSpriteDrawInfo> sprites = {makeSprite(0, nullptr, 255), makeSprite(0, nullptr, 128),
                                            makeSprite(2, nullptr, 255)};
    ASSERT_TRUE(master->beginRecording());
    for (CSpriteDrawInfo& sprite : sprites)
        ASSERT_TRUE(master->addDrawInfo(&quad, &sprite, false));
    master->endRecording();
    ASSERT_EQ(master->getBatchCount(), 2u);  // the mask alone, then both sprites
    ASSERT_TRUE(master->prepareStreams());
    const std::vector<uint8_t>& bytes = vertexBytes(master->getVertexStream());
    // Packet order: mask, sprite 255, sprite 128.
    EXPECT_EQ(scldraw::readLayoutVertex(bytes, 44, 0).instance, 0.0f);
    // Vertex 6 opens the second packet, which is the first of its batch, so the index starts again
    // at 0 after the mask's batch.
    EXPECT_EQ(scldraw::readLayoutVertex(bytes, 44, 6).instance, 0.0f);
    // Vertex 12 + 5 is the last vertex of the third packet, the second sprite in its batch, hence
    // instance 1.
    const scldraw::LayoutVertexView last = scldraw::readLayoutVertex(bytes, 44, 12 + 5);
    EXPECT_EQ(last.instance, 1.0f);
    // The vertex alpha 255 is scaled by the blend alpha 128: 255 * 128 / 255 = 128. A blend alpha
    // of 255 leaves it unchanged, as the next check shows.
    EXPECT_EQ(last.colour >> 24, 255u * 128u / 255u);
    EXPECT_EQ(scldraw::readLayoutVertex(bytes, 44, 6).colour >> 24, 0xFFu);
    m_list->releaseRecording(true);
}

// Depth is the z translation, at(3, 2). Depths that differ by no more than the tolerance count as
// equal and keep their recording order, in both directions.
TEST_F(DisplayListFixture, SortIsStableWithinTheTolerance) {
    struct Case {
        std::vector<float> depths;
        bool descending;
        std::vector<int> order;
    };
    // Entries in order are recording indices. Ascending, depths 3, 1, 2, 1 give 1, 3, 2, 0: the
    // two sprites of depth 1 come first, the earlier recorded one leading.
    const Case cases[] = {
        {{1.001f, 1.0f}, false, {0, 1}},  // within the tolerance: equal, order kept
        {{1.002f, 1.0f}, false, {1, 0}},
        {{3.0f, 1.0f, 2.0f, 1.0f}, false, {1, 3, 2, 0}},
        {{1.0f, 3.0f, 2.0f, 3.0f}, true, {1, 3, 2, 0}},
    };
    makeList(1);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    for (const Case& c : cases) {
        // Filled completely before recording begins, since the packets point into this vector and
        // a reallocation would move the sprites.
        std::vector<CSpriteDrawInfo> sprites;
        for (float z : c.depths) {
            sprites.push_back(makeSprite(0));
            sprites.back().matrix().at(3, 2) = z;
        }
        ASSERT_TRUE(master->beginRecording());
        for (CSpriteDrawInfo& sprite : sprites)
            ASSERT_TRUE(master->addDrawInfo(nullptr, &sprite, false));
        master->sortByDepth(c.descending);
        for (uint32_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(master->getPacket(i).drawInfo, &sprites[c.order[i]]) << i;
        master->endRecording();
    }
    // Distance keys: the nearest first.
    std::vector<CSpriteDrawInfo> sprites(2, makeSprite(0));
    // The distances from the origin are 8 and 3. The negative x must not count as nearer, so
    // sprite 1 has to come first.
    sprites[0].matrix().at(3, 0) = -8.0f;
    sprites[1].matrix().at(3, 1) = 3.0f;
    ASSERT_TRUE(master->beginRecording());
    for (CSpriteDrawInfo& sprite : sprites)
        ASSERT_TRUE(master->addDrawInfo(nullptr, &sprite, false));
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    master->sortByDistance(origin, false);
    EXPECT_EQ(master->getPacket(0).drawInfo, &sprites[1]);
    master->endRecording();
    // Not recording: nothing is sorted.
    master->sortByDistance(origin, true);
    // A descending sort would have put sprite 0, at distance 8, in front. The unchanged order
    // shows that the call outside a recording did nothing.
    EXPECT_EQ(master->getPacket(0).drawInfo, &sprites[1]);
    m_list->releaseRecording(true);
}

// The main thread clears the list while a second thread gives the held master back, which shows
// that clearing waits for it.
TEST_F(DisplayListFixture, ClearAllMastersWaitsForAHeldMaster) {
    makeList(2);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    CSpriteDrawInfo sprite = makeSprite(0);
    ASSERT_TRUE(master->beginRecording());
    ASSERT_TRUE(master->addDrawInfo(nullptr, &sprite, false));
    master->endRecording();
    std::atomic<bool> released{false};
    // The flag is set before the release. The other way round, clearAllMasters could return and
    // the check read false before this thread had set it.
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        released = true;
        m_list->releaseRecording(true);
    });
    m_list->clearAllMasters();
    EXPECT_TRUE(released.load());
    // The recording was published just before, and clearing empties it all the same.
    EXPECT_EQ(master->getPacketCount(), 0u);
    // The thread uses locals of this test by reference and must have ended before they go out of
    // scope.
    holder.join();
    // Publishing master 0 moved the recording slot to 1, and clearing leaves the slot where it is.
    EXPECT_EQ(m_list->acquireForRecording(), m_list->getMaster(1));
    m_list->releaseRecording(false);
}

} // namespace

namespace {

// Two resources over the same pane write different coordinates: one flips them vertically, the
// other applies the stage's scale and translation.
TEST_F(DisplayListFixture, PaneQuadsFlipAndTransformTheirStageCoordinates) {
    makeList(1);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    scldraw::DrawTestPane pane("Tex_q", vxgl::scl::CPaneBase::KIND_PICTURE, 1);
    pane.setSize(8, 6);
    vxgl::scl::S_TEXTURE_STAGE* stage = pane.stage(0);
    stage->transform.scaleU = 2.0f;
    stage->transform.translateV = 0.25f;
    vxgl::scl::prvt::CPaneGraphicsResource flipped(&pane);
    flipped.setFlipVertical(true);
    // The flag is true only while the second resource is built and false again before the quads
    // are written. The checks below therefore need the resource to take it over when it is
    // constructed; a later read would leave both quads untransformed.
    pane.animatesStages = true;
    vxgl::scl::prvt::CPaneGraphicsResource transformed(&pane);
    pane.animatesStages = false;
    CSpriteDrawInfo sprite = makeSprite(0);
    ASSERT_TRUE(master->beginRecording());
    ASSERT_TRUE(master->addDrawInfo(&flipped, &sprite, false));
    ASSERT_TRUE(master->addDrawInfo(&transformed, &sprite, false));
    master->endRecording();
    ASSERT_TRUE(master->prepareStreams());
    const std::vector<uint8_t>& bytes = vertexBytes(master->getVertexStream());
    // Flipped: vertex 0 is corner 0, which takes corner 2's coordinates (0, 1).
    scldraw::LayoutVertexView first = scldraw::readLayoutVertex(bytes, 40, 0);
    EXPECT_EQ(first.coords[0], 0.0f);
    EXPECT_EQ(first.coords[1], 1.0f);
    EXPECT_EQ(first.position[0], -4.0f);
    EXPECT_EQ(first.position[1], 3.0f);
    // Scaled by 2 in u about the centre 0.5, moved by 0.25 in v: corner 0 (0, 0) -> (-0.5, 0.25).
    scldraw::LayoutVertexView moved = scldraw::readLayoutVertex(bytes, 40, 6);
    EXPECT_FLOAT_EQ(moved.coords[0], -0.5f);
    EXPECT_FLOAT_EQ(moved.coords[1], 0.25f);
    // Vertex 6 + 5 is corner 1 with coordinates (1, 0) before the transform: (1 - 0.5) * 2 + 0.5 =
    // 1.5.
    scldraw::LayoutVertexView last = scldraw::readLayoutVertex(bytes, 40, 11);  // top-right
    EXPECT_FLOAT_EQ(last.coords[0], 1.5f);
    EXPECT_EQ(first.colour, pane.colours[0]);
    // Without four vertex colours nothing is written, and the preparation fails.
    pane.vertexColourCount = 2;
    // The packets still refer to the resources over this pane, so a second preparation of the same
    // recording sees the changed colour count.
    EXPECT_FALSE(master->prepareStreams());
    m_list->releaseRecording(true);
}

} // namespace

namespace {

// Records one resource twice, once live and once as a copy in scratch memory, and expects the same
// mapped coordinates from both.
TEST_F(DisplayListFixture, SubTexturesMappedAtDrawTimeAreMappedInLiveAndCopiedQuadsAlike) {
    makeList(1, 8, 4096);
    auto* sheet = new vxgl::scl::CTextureObject(nullptr);
    sheet->addRef();
    // The sub-texture covers u 0.5 to 1 and v 0.25 to 0.75 of the sheet. A quad corner (0, 0) must
    // become (0.5, 0.25), and (1, 1) must become (1, 0.75).
    auto* sub = scltest::makeSubTexture(0.5f, 0.25f, 1.0f, 0.75f, true, sheet);
    vxgl::scl::prvt::S_LAYOUT_TEXELEM element;
    element.kind = vxgl::scl::prvt::kTexElemSubTexture;
    element.source = sub;
    scldraw::DrawTestPane pane("Tex_s", vxgl::scl::CPaneBase::KIND_PICTURE, 1);
    pane.stage(0)->property->setTextureHandle(&element);
    vxgl::scl::prvt::CPaneGraphicsResource live(&pane);
    CSpriteDrawInfo sprite = makeSprite(0);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    ASSERT_TRUE(master->addDrawInfo(&live, &sprite, false));
    // The last argument asks for a copy of the graphics resource; the line before it records the
    // live one.
    ASSERT_TRUE(master->addDrawInfo(&live, &sprite, true));
    master->endRecording();
    ASSERT_TRUE(master->prepareStreams());
    const std::vector<uint8_t>& bytes = vertexBytes(master->getVertexStream());
    for (uint32_t quad = 0; quad < 2; ++quad) {
        SCOPED_TRACE(quad);
        // Vertex 2 is the bottom-right corner: (1, 1) on the sheet's rectangle.
        const scldraw::LayoutVertexView corner = scldraw::readLayoutVertex(bytes, 40, 6 * quad + 2);
        EXPECT_FLOAT_EQ(corner.coords[0], 1.0f);
        EXPECT_FLOAT_EQ(corner.coords[1], 0.75f);
        const scldraw::LayoutVertexView origin = scldraw::readLayoutVertex(bytes, 40, 6 * quad);
        EXPECT_FLOAT_EQ(origin.coords[0], 0.5f);
        EXPECT_FLOAT_EQ(origin.coords[1], 0.25f);
    }
    m_list->releaseRecording(true);
    sub->release();
    sheet->release();
}

} // namespace

namespace {

// Draws a mask after a sprite, once enabled and once disabled. The mask must end up in packet 0
// with its own state and quad.
TEST_F(DisplayListFixture, ViewMaskRecordsItselfFirstWithItsOwnQuadUnlessDisabled) {
    makeList(1, 8, 4096);
    vxgl::scl::CViewMask* mask = vxgl::scl::CViewMask::create(&m_allocator);
    ASSERT_NE(mask, nullptr);
    mask->addRef();
    Matrix4 parent = Matrix4::identity();
    parent.at(3, 0) = 10.0f;
    // The recorded world matrix combines parent and own position: 10 + 5 = 15 in x.
    mask->setParentMatrix(parent);
    mask->position.x = 5.0f;
    mask->setInverted(true);
    CSpriteDrawInfo sprite = makeSprite(0);
    FixedQuadResource quad;
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    ASSERT_TRUE(master->addDrawInfo(&quad, &sprite, false));
    ASSERT_TRUE(mask->draw(master));
    // Drawing a disabled mask is a success that records nothing, so the packet count stays at 2.
    mask->setEnabled(0);
    ASSERT_TRUE(mask->draw(master));
    master->endRecording();
    ASSERT_EQ(master->getPacketCount(), 2u);
    // The cast holds because packet 0 is the mask's own sprite draw info; the kind check right
    // after it confirms which packet this is.
    const auto* recorded = static_cast<const vxgl::scl::ISpriteDrawInfo*>(master->getPacket(0).drawInfo);
    EXPECT_EQ(recorded->getKind(), 2);
    EXPECT_TRUE(recorded->isMaskInverted());
    EXPECT_EQ(recorded->getWorldMatrix()->at(3, 0), 15.0f);
    vxgl::scl::S_DRAW_BLEND_INFO blend;
    recorded->getBlendInfo(&blend);
    EXPECT_EQ(blend.blendDescription, 0x554400u);
    ASSERT_TRUE(master->prepareStreams());
    // The mask's quad comes first: 100 x 100 about its centre.
    const scldraw::LayoutVertexView corner = scldraw::readLayoutVertex(vertexBytes(master->getVertexStream()), 40, 0);
    EXPECT_EQ(corner.position[0], -50.0f);
    EXPECT_EQ(corner.position[1], 50.0f);
    EXPECT_EQ(corner.colour, 0u) << "the quad leaves the colour target as it was";
    EXPECT_EQ(corner.coords[0], 0.0f);
    m_list->releaseRecording(true);
    mask->release();
}

// A recorded mask must keep its shape when the mask object changes before the streams are
// prepared.
TEST_F(DisplayListFixture, ViewMaskCopyKeepsTheSizeAndPivotItWasRecordedWith) {
    using Resource = vxgl::scl::prvt::CViewMaskGraphicsResource;
    makeList(1, 8, 4096);
    vxgl::scl::CViewMask* mask = vxgl::scl::CViewMask::create(&m_allocator);
    ASSERT_NE(mask, nullptr);
    mask->addRef();
    mask->size[0] = 300;
    mask->size[1] = 80;
    mask->pivot = 0x00;  // left, top
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    ASSERT_TRUE(master->beginRecording());
    ASSERT_TRUE(mask->draw(master));
    master->endRecording();
    mask->size[0] = 10;  // changes after recording do not reach the recorded copy
    mask->pivot = 0x11;
    ASSERT_EQ(master->getPacketCount(), 1u);
    const auto* copy = static_cast<const Resource*>(master->getPacket(0).resource);
    // The packet's resource has to be a separate object; the mask's own resource would follow the
    // later size and pivot changes.
    ASSERT_NE(copy, mask->getGraphicsResource());
    EXPECT_EQ(copy->getFlags(), Resource::kFlagOwnsRecord);
    const Resource::S_CORNER_RECORD* record = copy->getCornerRecord();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, Resource::kRecordKind);
    // Without coordinate sets there is nothing to rotate, so the rotation pointer stays null.
    EXPECT_EQ(record->setCount, 0u);
    EXPECT_EQ(record->size[0], 300);
    EXPECT_EQ(record->size[1], 80);
    EXPECT_EQ(record->rotations, nullptr);
    EXPECT_EQ(mask->getGraphicsResource()->getCopySize() % 16, 0u);
    ASSERT_TRUE(master->prepareStreams());
    const std::vector<uint8_t>& bytes = vertexBytes(master->getVertexStream());
    // Vertex 2 is the bottom-right corner of a quad hung from its top-left corner.
    const scldraw::LayoutVertexView bottomRight = scldraw::readLayoutVertex(bytes, 40, 2);
    // With pivot 0x00 the top-left corner is at the origin, so the bottom-right one lies at (300,
    // -80). The changed size 10 and pivot 0x11 would have given x = 5.
    EXPECT_EQ(bottomRight.position[0], 300.0f);
    EXPECT_EQ(bottomRight.position[1], -80.0f);
    m_list->releaseRecording(true);
    mask->release();
}

// Feeds hand-made corner records to the resource. An unsuitable record must fail the preparation,
// and a valid one is written with or without its rotations.
TEST_F(DisplayListFixture, ViewMaskCornerRecordsOfAnotherKindOrTooManySetsWriteNothingAndRotatedSetsTurn) {
    using Resource = vxgl::scl::prvt::CViewMaskGraphicsResource;
    makeList(1, 8, 4096);
    vxgl::scl::CViewMask* mask = vxgl::scl::CViewMask::create(&m_allocator);
    ASSERT_NE(mask, nullptr);
    mask->addRef();
    Resource::S_CORNER_SET sets[2] = {{{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}, {{{0, 0}, {2, 0}, {0, 2}, {2, 2}}}};
    // Each entry is an angle in degrees followed by a move in u and v, and belongs to the set with
    // the same index.
    const Resource::S_CORNER_SET_ROTATION rotations[2] = {{90.0f, {0.0f, 0.0f}}, {180.0f, {3.0f, -1.0f}}};
    Resource::S_CORNER_RECORD record{rotations, sets, {40, 20}, Resource::kRecordKind, 2, 0, 0x11,
                                     {0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u}};
    Resource resource(mask);
    CSpriteDrawInfo sprite = makeSprite(0);
    CLayoutDisplayListMaster* master = m_list->acquireForRecording();
    ASSERT_NE(master, nullptr);
    struct Case {
        uint8_t kind;
        uint8_t setCount;
        bool rotated;
        bool written;
    };
    // The first two cases are refused, for the kind and for the set count. The arrays hold two
    // sets, so a count of 13 has to be turned down before the sets are read.
    for (const Case& c : {Case{3, 2, true, false}, Case{Resource::kRecordKind, 13, false, false},
                          Case{Resource::kRecordKind, 2, false, true}, Case{Resource::kRecordKind, 2, true, true}}) {
        record.kind = c.kind;
        record.setCount = c.setCount;
        // The record is passed by address and its fields change from case to case, so kind and
        // count are set before this call.
        VxglProbe::useCornerRecord(resource, &record, c.rotated);
        master->clearContents();
        ASSERT_TRUE(master->beginRecording());
        ASSERT_TRUE(master->addDrawInfo(&resource, &sprite, false));
        master->endRecording();
        ASSERT_EQ(master->prepareStreams(), c.written) << int(c.kind) << " " << int(c.setCount);
        if (!c.written)
            continue;
        const std::vector<uint8_t>& bytes = vertexBytes(master->getVertexStream());
        const scldraw::LayoutVertexView topLeft = scldraw::readLayoutVertex(bytes, 40, 0);
        const scldraw::LayoutVertexView bottomRight = scldraw::readLayoutVertex(bytes, 40, 2);
        // A 40 x 20 quad with pivot 0x11 is centred, which puts its top-left corner at (-20, 10).
        EXPECT_EQ(topLeft.position[0], -20.0f);
        EXPECT_EQ(topLeft.position[1], 10.0f);
        EXPECT_EQ(topLeft.colour, 0x11111111u);
        // Colours go by corner number: vertex 2 is corner 3 and takes the fourth colour.
        EXPECT_EQ(bottomRight.colour, 0x44444444u);
        if (!c.rotated) {
            // Without rotation the second set arrives as given, with u running from 0 to 2.
            EXPECT_EQ(topLeft.coords[2], 0.0f);
            EXPECT_EQ(bottomRight.coords[2], 2.0f);
            continue;
        }
        // A quarter turn about (0.5, 0.5) takes the top-left corner to (1, 0); a half turn about
        // (1, 1) and a move by (3, -1) takes (0, 0) to (5, 1).
        EXPECT_NEAR(topLeft.coords[0], 1.0f, 1e-5f);
        EXPECT_NEAR(topLeft.coords[1], 0.0f, 1e-5f);
        EXPECT_NEAR(topLeft.coords[2], 5.0f, 1e-5f);
        EXPECT_NEAR(topLeft.coords[3], 1.0f, 1e-5f);
        // The opposite corner (2, 2) turns to (0, 0) and moves to (3, -1). The turn is about the
        // middle of the set's own corners, here (1, 1) and not (0.5, 0.5).
        EXPECT_NEAR(bottomRight.coords[2], 3.0f, 1e-5f);
        EXPECT_NEAR(bottomRight.coords[3], -1.0f, 1e-5f);
    }
    m_list->releaseRecording(true);
    mask->release();
}

} // namespace
