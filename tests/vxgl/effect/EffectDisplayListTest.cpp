// The effect display list: depth-bucket registration with its capacity rule, the back-to-front
// chain, opening and closing, the draw records built at the close, decal export, and the frame
// hand-over between a filling and a drawing thread.
#include "vxgl/effect/EffectDisplayList.h"

#include "../dx11/Dx11TestSupport.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/math/Matrix4.h"

#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace displaylisttest {

// A drawing payload as the test's drawer reads it: the primitive class, then a tag the drawer
// writes into every vertex.
struct Payload {
    int16_t primitiveClass = kTestClass;
    float tag = 0.0f;
    static constexpr int16_t kTestClass = 9;
};

// Writes one quad whose vertices carry the payload's tag in x.
void drawTaggedQuad(vxgl::CEffectRenderer& renderer, const void* drawable) {
    const auto* payload = static_cast<const Payload*>(drawable);
    if (!renderer.beginQuad())
        return;
    for (int i = 0; i < 4; ++i)
        renderer.emitVertex(vxgl::S_EFFECT_VERTEX{payload->tag, float(i), 0.0f, 1.0f, 0, 0, 0.0f, 0.0f});
    renderer.commitPrimitive();
}

vxgl::S_CAMERA viewOf(float nearPlane, float farPlane) {
    vxgl::S_CAMERA view{};
    view.view = Matrix4::identity();
    view.nearPlane = nearPlane;
    view.farPlane = farPlane;
    view.fov = 1.0f;
    view.aspect = 1.0f;
    return view;
}

class EffectDisplayListTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        vxgl::setEffectDrawableDrawer(Payload::kTestClass, &drawTaggedQuad);
    }
    void TearDown() override {
        vxgl::setEffectDrawableDrawer(Payload::kTestClass, nullptr);
        m_device->processReleaseQueue();
        m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }
    vxgl::CDX11EffectDisplayList* make(uint32_t buckets, uint32_t capacity, uint32_t frames = 2,
                                       const vxgl::S_EFFECT_DISPLAY_LIST_OPTIONS* options = nullptr) {
        return vxgl::CDX11EffectDisplayList::CreateEffectDisplayList(m_device, buckets, capacity, 4 * capacity,
                                                                     frames, &m_allocator, options);
    }
    // The drawables of the chain, farthest first.
    static std::vector<const void*> chainOf(const vxgl::CDX11EffectDisplayList& list) {
        std::vector<const void*> out;
        for (const vxgl::S_EFFECT_DISPLAY_ITEM* item = list.getChain(); item != nullptr; item = item->next)
            out.push_back(item->drawable);
        return out;
    }

    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
};

TEST(EffectDepthLog, FastLogarithmOfDepthKeys) {
    EXPECT_FLOAT_EQ(vxgl::effectDepthLog(0.5f), -1.0f);
    EXPECT_FLOAT_EQ(vxgl::effectDepthLog(1.0f), 0.0f);
    EXPECT_FLOAT_EQ(vxgl::effectDepthLog(0.75f), -0.5f);
    EXPECT_FLOAT_EQ(vxgl::effectDepthLog(0.0f), -128.0f);
    EXPECT_FLOAT_EQ(vxgl::effectDepthLog(-3.0f), -128.0f);
}

TEST_F(EffectDisplayListTest, CreationNeedsADeviceBucketsCapacityAndFrames) {
    EXPECT_EQ(vxgl::CDX11EffectDisplayList::CreateEffectDisplayList(nullptr, 64, 1, 4, 2, &m_allocator), nullptr);
    EXPECT_EQ(make(0, 1), nullptr);
    EXPECT_EQ(make(64, 0), nullptr);
    EXPECT_EQ(make(64, 1, 0), nullptr);
    m_allocator.refuseNext(1);
    EXPECT_EQ(make(64, 1), nullptr);
    vxgl::CDX11EffectDisplayList* list = make(64, 8, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getRefCount(), 1);
    EXPECT_EQ(list->getFrameCount(), 3u);
    ASSERT_NE(list->getVertexBuffer(), nullptr);
    EXPECT_EQ(list->getVertexBuffer()->getSize(), 32u * 32u);
    // The render-state block in storage order, as the frame hands it on: the first words of the
    // seven blend kinds, then their second words.
    const uint32_t* words = &list->blendTable()[0][0];
    EXPECT_EQ(std::vector<uint32_t>(words, words + 14),
              (std::vector<uint32_t>{0x554400, 0x114400, 0x111100, 0x114422, 0x111122, 0x1100, 0x1100, 0x551100,
                                     0x111100, 0x111100, 0x111122, 0x111122, 0x1100, 0x1100}));
    list->release();

    // A list released while the device still has its buffer on a stream takes it off first.
    list = make(64, 8);
    ASSERT_NE(list, nullptr);
    m_device->setVertexStream(1, list->getVertexBuffer(), 64, 0);
    list->release();
    EXPECT_EQ(m_device->getRecordCache().streams[1], nullptr);
}

TEST_F(EffectDisplayListTest, AFullListKeepsTheNearerDrawable) {
    // Capacity 1, 64 buckets, near 1, far 1000: key 0.5 maps to bucket 57, 0.25 to bucket 51.
    vxgl::CDX11EffectDisplayList* list = make(64, 1);
    ASSERT_NE(list, nullptr);
    const vxgl::S_CAMERA view = viewOf(1.0f, 1000.0f);
    Payload far, nearer;
    struct Case {
        float firstKey;
        const void* first;
        float secondKey;
        const void* second;
        int32_t secondKept;
    };
    for (const Case& c : {Case{0.5f, &far, 0.25f, &nearer, 1}, Case{0.25f, &nearer, 0.5f, &far, 0}}) {
        SCOPED_TRACE(c.firstKey);
        ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
        EXPECT_EQ(list->registerDrawable(c.first, c.firstKey), 1);
        EXPECT_EQ(list->getHighestBucket(), c.firstKey == 0.5f ? 57u : 51u);
        EXPECT_EQ(list->getRegister()->registerDrawable(c.second, c.secondKey), c.secondKept);
        EXPECT_EQ(list->getRefusals(), 1u) << "a replacement counts as well as a refusal";
        EXPECT_EQ(list->getHighestBucket(), 51u);
        ASSERT_TRUE(list->end(nullptr));
        EXPECT_EQ(chainOf(*list), std::vector<const void*>{&nearer});
    }
    list->release();
}

TEST_F(EffectDisplayListTest, KeysOutsideTheViewAreRefused) {
    vxgl::CDX11EffectDisplayList* list = make(64, 4);
    ASSERT_NE(list, nullptr);
    const vxgl::S_CAMERA view = viewOf(1.0f, 1000.0f);
    ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
    Payload p;
    for (float key : {0.0f, -0.5f, 1.0f, 2.0f, 0.0001f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(list->registerDrawable(&p, key), 0);
    }
    EXPECT_EQ(list->getItemsUsed(), 0u);
    EXPECT_EQ(list->getRefusals(), 0u) << "out-of-view keys are not capacity refusals";
    EXPECT_EQ(list->registerDrawable(&p, 0.99f), 1);
    list->end(nullptr);
    list->release();
}

TEST_F(EffectDisplayListTest, RegistrationKeepsTheNearestBucketsAndChainsFarToNear) {
    // Seeded random keys into a list smaller than the registrations: every dropped drawable lies
    // in a bucket at least as far as every kept one, the refusals are the surplus, and the chain
    // runs from the farthest bucket to the nearest, the last registered first within a bucket.
    constexpr uint32_t kBuckets = 32, kCapacity = 40, kCount = 200;
    vxgl::CDX11EffectDisplayList* list = make(kBuckets, kCapacity);
    ASSERT_NE(list, nullptr);
    const vxgl::S_CAMERA view = viewOf(1.0f, 1000.0f);
    std::mt19937 random(157);
    std::uniform_real_distribution<float> keys(0.002f, 0.999f);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
        std::vector<Payload> payloads(kCount);
        std::vector<uint32_t> bucketOf(kCount);
        for (uint32_t i = 0; i < kCount; ++i) {
            const float key = keys(random);
            const float c = vxgl::effectDepthLog(key) * list->getDepthScale() + 1.0f;
            bucketOf[i] = uint32_t(float(kBuckets) * c);
            list->registerDrawable(&payloads[i], key);
        }
        ASSERT_TRUE(list->end(nullptr));
        EXPECT_EQ(list->getRefusals(), kCount - kCapacity);
        const std::vector<const void*> chain = chainOf(*list);
        ASSERT_EQ(chain.size(), kCapacity);
        std::vector<bool> kept(kCount, false);
        uint32_t farthestKept = 0;
        size_t previousIndex = kCount;
        uint32_t previousBucket = kBuckets;
        for (const void* drawable : chain) {
            const size_t index = static_cast<const Payload*>(drawable) - payloads.data();
            kept[index] = true;
            farthestKept = std::max(farthestKept, bucketOf[index]);
            ASSERT_LE(bucketOf[index], previousBucket) << "far to near";
            if (bucketOf[index] == previousBucket) {
                EXPECT_LT(index, previousIndex) << "last registered first within a bucket";
            }
            previousBucket = bucketOf[index];
            previousIndex = index;
        }
        for (uint32_t i = 0; i < kCount; ++i) {
            if (!kept[i]) {
                EXPECT_GE(bucketOf[i], farthestKept) << i;
            }
        }
    }
    list->release();
}

TEST_F(EffectDisplayListTest, OpeningAndClosing) {
    vxgl::CDX11EffectDisplayList* list = make(64, 4);
    ASSERT_NE(list, nullptr);
    const vxgl::S_CAMERA view = viewOf(1.0f, 1000.0f);
    // Views without a depth range cannot map keys.
    for (const vxgl::S_CAMERA& bad : {viewOf(0.0f, 10.0f), viewOf(-1.0f, 10.0f), viewOf(10.0f, 10.0f)})
        EXPECT_FALSE(list->begin(1, &bad, nullptr, nullptr));
    EXPECT_FALSE(list->begin(1, nullptr, nullptr, nullptr));

    ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
    const uint32_t frame = list->getCurrentFrameIndex();
    Payload p;
    list->registerDrawable(&p, 0.5f);
    EXPECT_FALSE(list->begin(1, &view, nullptr, nullptr)) << "nested";
    EXPECT_EQ(list->getCurrentFrameIndex(), frame);
    EXPECT_EQ(list->getItemsUsed(), 1u) << "the open frame is untouched";
    EXPECT_EQ(list->currentFrame().state.load(), vxgl::EFFECT_FRAME_WRITING);

    EXPECT_TRUE(list->end(nullptr));
    EXPECT_EQ(chainOf(*list).size(), 1u);
    EXPECT_EQ(list->currentFrame().state.load(), vxgl::EFFECT_FRAME_READY);
    EXPECT_FALSE(list->end(nullptr)) << "a second close chains nothing";
    EXPECT_FALSE(list->isOpen());
    ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr)) << "and leaves the list closed, not open for ever";
    EXPECT_NE(list->getCurrentFrameIndex(), frame) << "the next frame";
    EXPECT_EQ(list->getItemsUsed(), 0u);

    // The frame hands its own parameter block on: a copy of the one given, or, without one, the
    // block it holds with its fog kind cleared (a null block would make the shaders refuse it).
    list->end(nullptr);
    vxgl::S_FOG_RECORD fog{};
    fog.kind = 3;
    fog.start = 7.0f;
    for (uint32_t i = 0; i < list->getFrameCount(); ++i) {
        ASSERT_TRUE(list->begin(1, &view, &fog, nullptr));
        EXPECT_EQ(list->currentFrame().display.parameters, &list->currentFrame().parameters);
        EXPECT_EQ(list->currentFrame().parameters.kind, 3);
        list->end(nullptr);
    }
    ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
    ASSERT_EQ(list->currentFrame().display.parameters, &list->currentFrame().parameters);
    EXPECT_EQ(list->currentFrame().parameters.kind, 0);
    EXPECT_EQ(list->currentFrame().parameters.start, 7.0f) << "only the kind is cleared";

    // Mode 2 takes two closes.
    list->end(nullptr);
    ASSERT_TRUE(list->begin(2, &view, nullptr, nullptr));
    EXPECT_FALSE(list->end(nullptr));
    EXPECT_TRUE(list->end(nullptr));
    list->release();
}

TEST_F(EffectDisplayListTest, CloseBuildsDrawRecordsFarToNearWithTheObjectsTextures) {
    vxgl::CDX11EffectDisplayList* list = make(64, 8);
    ASSERT_NE(list, nullptr);
    const vxgl::S_CAMERA view = viewOf(1.0f, 1000.0f);
    vxgl::CEffectRenderer renderer;
    const vxgl::S_EFFECT_TEXTURE_LIST textures{};
    Payload nearP, farP, unknown;
    nearP.tag = 1.0f;
    farP.tag = 2.0f;
    unknown.primitiveClass = 10; // no drawer: skipped
    ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
    list->setRegisteringTextures(&textures);
    list->registerDrawable(&nearP, 0.1f);
    list->registerDrawable(&unknown, 0.5f);
    list->registerDrawable(&farP, 0.9f);
    ASSERT_TRUE(list->end(&renderer));
    const vxgl::S_EFFECT_LIST_FRAME& frame = list->currentFrame();
    EXPECT_EQ(frame.verticesWritten, 8u);
    ASSERT_EQ(frame.display.frontCount, 2u);
    EXPECT_EQ(frame.display.backCount, 0u);
    EXPECT_EQ(frame.staging[0].x, 2.0f) << "the farther quad first";
    EXPECT_EQ(frame.staging[4].x, 1.0f);
    EXPECT_EQ(frame.records.records[1].start, 4u);
    EXPECT_EQ(frame.records.records[0].material, uint64_t(reinterpret_cast<uintptr_t>(&textures)));
    EXPECT_EQ(list->getPeakVertices(), 8u);
    EXPECT_EQ(list->getPeakRegistrations(), 3u);
    list->release();
}

// A record marked with the trail class whose callback slot holds no trail callback: empty, or a
// sprite's colour word and sizes as a file may store them under that class.
TEST_F(EffectDisplayListTest, ATrailDrawableWithoutATrailCallbackDrawsNothing) {
    const uint32_t spriteWords[2] = {0xFF8040C0u, 0x41C00000u};
    for (const bool spriteData : {false, true}) {
        SCOPED_TRACE(spriteData);
        vxgl::CDX11EffectDisplayList* list = make(64, 8);
        ASSERT_NE(list, nullptr);
        const vxgl::S_CAMERA view = viewOf(1.0f, 1000.0f);
        vxgl::CEffectRenderer renderer;
        alignas(8) uint8_t instance[96] = {};
        uint8_t* drawable = instance + vxgl::kTrailDrawRecord;
        std::memcpy(drawable, &vxgl::kEffectTrailClass, sizeof vxgl::kEffectTrailClass);
        if (spriteData)
            std::memcpy(drawable + vxgl::kTrailDrawCallback, spriteWords, sizeof spriteWords);
        Payload quad;
        quad.tag = 1.0f;
        ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
        list->registerDrawable(drawable, 0.5f);
        list->registerDrawable(&quad, 0.1f);
        ASSERT_TRUE(list->end(&renderer));
        EXPECT_EQ(list->currentFrame().verticesWritten, 4u) << "only the quad";
        EXPECT_EQ(list->currentFrame().display.frontCount, 1u);
        list->release();
    }
}

// A decal record as a kind-12 element submits it.
std::vector<uint8_t> decalRecord(uint16_t mask, float left, uint16_t word) {
    std::vector<uint8_t> record(vxgl::kEffectDecalRecordBytes, 0);
    auto put = [&](uint32_t offset, const void* data, size_t bytes) { std::memcpy(record.data() + offset, data, bytes); };
    put(vxgl::kDecalMaskOffset, &mask, 2);
    const uint16_t texture[4] = {1, 2, 3, 4};
    put(vxgl::kDecalTextureOffset, texture, sizeof(texture));
    const float colour[4] = {0.5f, 0.25f, 1.0f, 1.0f};
    put(vxgl::kDecalColourOffset, colour, sizeof(colour));
    const float size[3] = {2.0f, 4.0f, 8.0f};
    put(vxgl::kDecalSizeOffset, size, sizeof(size));
    put(vxgl::kDecalWordOffset, &word, 2);
    const float rect[4] = {left, 0.5f, left + 1.0f, 0.75f};
    put(vxgl::kDecalRectOffset, rect, sizeof(rect));
    // Axes: x, y, z; position (10, 20, 30).
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
    put(vxgl::kDecalMatrixOffset, matrix, sizeof(matrix));
    const float values[3] = {7, 8, 9};
    put(vxgl::kDecalValuesOffset, values, sizeof(values));
    return record;
}

struct DecalSink {
    std::vector<int32_t> boxes;
    std::vector<vxgl::S_EFFECT_DECAL_ENTRY> entries = std::vector<vxgl::S_EFFECT_DECAL_ENTRY>(8);
    uint16_t words[8] = {};
};

TEST_F(EffectDisplayListTest, DecalsExportByTargetClass) {
    vxgl::S_EFFECT_DISPLAY_LIST_OPTIONS options;
    options.decalCapacity = 3;
    vxgl::CDX11EffectDisplayList* list = make(64, 4, 2, &options);
    ASSERT_NE(list, nullptr);
    const vxgl::S_CAMERA view = viewOf(1.0f, 1000.0f);
    ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
    // Masks 1, 2 and 3 at indices 0, 1 and 2; a fourth record finds the list full.
    EXPECT_EQ(list->registerDecal(decalRecord(1, 0.75f, 11).data()), 1);
    EXPECT_EQ(list->registerDecal(decalRecord(2, 2.5f, 12).data()), 1);
    EXPECT_EQ(list->registerDecal(decalRecord(3, 0.75f, 13).data()), 1);
    EXPECT_EQ(list->registerDecal(decalRecord(3, 0.75f, 14).data()), 0);
    list->end(nullptr);

    DecalSink sink;
    vxgl::S_EFFECT_DECAL_TARGET target;
    target.boxRows = &sink;
    target.entries = &sink;
    target.words = sink.words;
    target.base = 4;
    target.targetClass = 1;
    target.writeBox = [](void* rows, int32_t, int32_t index, const float*, const float* size, const Matrix4&) {
        static_cast<DecalSink*>(rows)->boxes.push_back(index);
        EXPECT_EQ(size[3], 0.0f);
    };
    target.writeEntry = [](void* entries, int32_t index, const vxgl::S_EFFECT_DECAL_ENTRY& entry) {
        static_cast<DecalSink*>(entries)->entries[index] = entry;
    };
    EXPECT_EQ(list->exportDecals(target), 2u);
    EXPECT_EQ(sink.boxes, (std::vector<int32_t>{5, 6}));
    EXPECT_EQ(sink.words[4], 0) << "index base stays unwritten";
    EXPECT_EQ(sink.words[5], 12);
    EXPECT_EQ(sink.words[6], 13);
    // Left 2.5 raises the texture words by 2; left 0.75 leaves them.
    EXPECT_EQ(sink.entries[5].texture[0], 3.0f);
    EXPECT_EQ(sink.entries[5].texture[3], 6.0f);
    EXPECT_EQ(sink.entries[6].texture[0], 1.0f);
    EXPECT_EQ(sink.entries[5].rect[0], 1.0f);
    EXPECT_EQ(sink.entries[5].rect[1], 0.25f);
    EXPECT_EQ(sink.entries[5].rect[2], 2.5f);
    EXPECT_EQ(sink.entries[5].values[2], 9.0f);
    // The matrix maps the box's corner (position + half extents) to (0.5, 0.5, 0.5).
    const float corner[4] = {11.0f, 22.0f, 34.0f, 1.0f};
    for (int j = 0; j < 3; ++j) {
        float mapped = 0.0f;
        for (int k = 0; k < 4; ++k)
            mapped += corner[k] * sink.entries[6].matrix[k * 4 + j];
        EXPECT_NEAR(mapped, 0.5f, 1e-5f) << j;
    }
    EXPECT_EQ(list->currentFrame().state.load(), vxgl::EFFECT_FRAME_READY);

    target.targetClass = 0;
    target.negate = true;
    sink.boxes.clear();
    EXPECT_EQ(list->exportDecals(target), 2u);
    EXPECT_EQ(sink.boxes, (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(sink.entries[4].texture[1], -2.0f);
    list->release();
}

TEST_F(EffectDisplayListTest, FramesAreHandedOverBetweenThreads) {
    // One thread fills frames whose quads all carry the frame's number; the other takes each
    // current frame for drawing and finds it whole: every vertex of the same frame, as many as
    // the close wrote. The filler goes on past its 300 frames until the drawer has taken a few,
    // however the two threads are scheduled.
    constexpr uint32_t kDrawables = 16;
    constexpr int kFrames = 300;
    constexpr int kInspectedAtLeast = 10;
    constexpr int kFramesAtMost = 10000000;
    vxgl::CDX11EffectDisplayList* list = make(16, kDrawables, 2);
    ASSERT_NE(list, nullptr);
    std::atomic<bool> done{false};
    std::atomic<int> inspected{0};
    std::thread filler([&] {
        vxgl::CEffectRenderer renderer;
        const vxgl::S_CAMERA view = viewOf(1.0f, 1000.0f);
        std::vector<Payload> payloads(kDrawables);
        for (int f = 1; f <= kFrames || (inspected.load() < kInspectedAtLeast && f <= kFramesAtMost); ++f) {
            if (!list->begin(1, &view, nullptr, nullptr))
                break;
            for (uint32_t i = 0; i < kDrawables; ++i) {
                payloads[i].tag = float(f);
                list->registerDrawable(&payloads[i], 0.05f + 0.05f * float(i));
            }
            list->end(&renderer);
        }
        done = true;
    });
    bool whole = true;
    while (!done.load()) {
        vxgl::S_EFFECT_LIST_FRAME& frame = list->beginFrameDraw();
        if (frame.verticesWritten != 0) {
            whole = whole && frame.verticesWritten == 4 * kDrawables;
            for (uint32_t v = 1; v < frame.verticesWritten; ++v)
                whole = whole && frame.staging[v].x == frame.staging[0].x;
            ++inspected;
        }
        list->endFrameDraw(frame);
    }
    filler.join();
    EXPECT_TRUE(whole);
    EXPECT_GE(inspected.load(), kInspectedAtLeast);
    list->release();
}

} // namespace displaylisttest
