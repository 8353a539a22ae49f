// The scene coordinator's collecting and sorting: the item order against a reference over seeded
// collections with instanced models, the depth normalisation's edge cases, the entry modes, the
// back group in insertion order, instance batches, and the limits (items, draw records, keys,
// buckets) that drop and count instead of writing past the block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "vxgl/memory/FrameAllocator.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelInstanceContext.h"
#include "vxgl/model/SceneCoordinatorTemplate.h"

namespace {

struct FakePrimitive {
    int16_t key = 0;
    int32_t id = 0;
};

struct FakeModel {
    uint8_t column = 0;
    // Row 0 and row 1: the primitives, the first opaque[row] of them opaque.
    std::vector<const FakePrimitive*> primitives[2];
    uint32_t opaque[2] = {};
    vxgl::CModelInstanceContext* source = nullptr;
    uint8_t attributes[4] = {1, 1, 7, 9};
};

struct FakeDrawState {
    int32_t pass = -1;
};

struct DrawCall {
    uint32_t count;
    int32_t pass;
};
std::vector<DrawCall> g_drawCalls;

struct FakeTraits {
    using Model = FakeModel;
    using Primitive = FakePrimitive;
    using DrawState = FakeDrawState;
    static vxgl::S_SC_GROUP_LIST<FakePrimitive> groupList(const FakeModel& model, uint32_t row, uint32_t) {
        const std::vector<const FakePrimitive*>& list = model.primitives[row & 1];
        return {list.data(), model.opaque[row & 1], uint32_t(list.size()) - model.opaque[row & 1]};
    }
    static uint8_t groupColumn(const FakeModel& model) { return model.column; }
    static uint32_t groupWord(const FakeModel&) { return 0x1234; }
    static void attributeBytes(const FakeModel& model, uint8_t (&bytes)[4]) {
        std::copy(model.attributes, model.attributes + 4, bytes);
    }
    static void references(const FakeModel& model, const void* (&refs)[4]) {
        for (const void*& ref : refs)
            ref = &model;
    }
    static vxgl::CModelInstanceContext* instanceSource(const FakeModel& model) { return model.source; }
    static const Matrix4* worldMatrix(const FakeModel&) { return nullptr; }
    static int32_t materialKey(const FakePrimitive& primitive) { return primitive.key; }
    static void setPass(FakeDrawState& state, int32_t pass) { state.pass = pass; }
    template <typename Item>
    static void drawItems(vxgl::CScene*, uint32_t count, const Item*, FakeDrawState& state, bool) {
        g_drawCalls.push_back({count, state.pass});
    }
};

using Coordinator = vxgl::CSceneCoordinatorTemplate<FakeTraits>;
using Item = Coordinator::S_SC_ITEM;

class HeapAllocator final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        lastCategory = tag.category;
        ++live;
        return ::operator new(size_t(size));
    }
    void free(void* pointer) override {
        --live;
        ::operator delete(pointer);
    }
    int live = 0;
    int16_t lastCategory = -1;
};

// A bump allocator over a fixed buffer; answers null when full.
class BumpAllocator final : public vxgl::IFrameAllocator {
public:
    explicit BumpAllocator(size_t words) : m_words(words) {}
    void* allocateFrameBlock(size_t bytes) override {
        const size_t words = (bytes + 7) / 8;
        if (m_used + words > m_words.size())
            return nullptr;
        void* block = m_words.data() + m_used;
        m_used += words;
        return block;
    }

private:
    std::vector<uint64_t> m_words;
    size_t m_used = 0;
};

// An instance context without streams whose writer is open: the writer only counts the batch down.
struct InstanceSource {
    explicit InstanceSource(HeapAllocator& heap) {
        void* memory = heap.allocate(sizeof(vxgl::CModelInstanceContext), vxgl::S_ALLOC_TAG{});
        context = new (memory) vxgl::CModelInstanceContext(&heap, 64, 0, 0);
        context->addRef();
        context->setInstanceWriter(&vxgl::CModelInstanceContext::writeInstanceMatrix, false);
    }
    ~InstanceSource() {
        context->setInstanceWriter(nullptr, false);
        context->release();
    }
    vxgl::CModelInstanceContext* context;
};

std::vector<int32_t> ids(const Item* items, uint32_t count) {
    std::vector<int32_t> out;
    for (uint32_t i = 0; i < count; ++i)
        out.push_back(items[i].primitive->id);
    return out;
}

class SceneCoordinatorTemplateTest : public ::testing::Test {
protected:
    void TearDown() override {
        m_coordinator.release();
        EXPECT_EQ(m_heap.live, 0);
    }
    // A model whose primitives carry the given keys, the first `opaque` of them opaque.
    FakeModel& model(const std::vector<int16_t>& keys, uint32_t opaque, uint8_t row = 0) {
        m_models.push_back(std::make_unique<FakeModel>());
        FakeModel& m = *m_models.back();
        for (const int16_t key : keys) {
            m_primitives.push_back(std::make_unique<FakePrimitive>(FakePrimitive{key, int32_t(m_primitives.size())}));
            m.primitives[row].push_back(m_primitives.back().get());
        }
        m.opaque[row] = opaque;
        return m;
    }

    HeapAllocator m_heap;
    BumpAllocator m_frame{1 << 16};
    Coordinator m_coordinator;
    std::vector<std::unique_ptr<FakeModel>> m_models;
    std::vector<std::unique_ptr<FakePrimitive>> m_primitives;
};

// Seeded collections, some models instanced: front items ascending by key, then depth, then order
// of adding; back items ascending by key with each key's items in reverse processing order.
TEST_F(SceneCoordinatorTemplateTest, SortMatchesTheReferenceOrderingOverSeededCollections) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        std::mt19937 random(seed);
        m_models.clear();
        m_primitives.clear();
        const bool orderWithinBucket = (seed & 1) != 0;
        ASSERT_TRUE(m_coordinator.initialize(&m_heap, 512, 4096, 4096));
        std::vector<std::unique_ptr<InstanceSource>> sources;
        BumpAllocator frame(1 << 16);
        ASSERT_TRUE(m_coordinator.begin(&frame));

        struct Added {
            FakeModel* model;
            int32_t depth;
            size_t order;
        };
        std::vector<Added> added;
        for (int i = 0; i < 60; ++i) {
            std::vector<int16_t> keys(1 + random() % 4);
            for (int16_t& key : keys)
                key = int16_t(random() % 6);
            FakeModel& m = model(keys, uint32_t(random() % (keys.size() + 1)));
            // Integer depths 0 .. 99 land in distinct buckets of 512, in depth order.
            const int32_t depth = int32_t(random() % 100);
            added.push_back({&m, depth, added.size()});
            if (i % 10 == 0) {
                // An instanced model added three times: only its last entry closes the batch.
                sources.push_back(std::make_unique<InstanceSource>(m_heap));
                m.source = sources.back()->context;
                for (int copy = 1; copy < 3; ++copy)
                    added.push_back({&m, depth, added.size()});
            }
        }
        for (const Added& a : added)
            ASSERT_TRUE(m_coordinator.addByDepth(a.model, float(a.depth), Coordinator::MODE_SPLIT, 0, 0, 0, nullptr));
        m_coordinator.sort(nullptr, false, orderWithinBucket, false);

        std::vector<Added> processing = added;
        std::stable_sort(processing.begin(), processing.end(),
                         [](const Added& a, const Added& b) { return a.depth < b.depth; });
        std::vector<std::pair<int16_t, int32_t>> front;
        std::map<int16_t, std::vector<int32_t>> backByKey;
        std::map<const FakeModel*, int> seen;
        for (const Added& a : processing) {
            const FakeModel& m = *a.model;
            const uint32_t total = uint32_t(m.primitives[0].size());
            for (uint32_t p = 0; p < m.opaque[0]; ++p)
                front.push_back({m.primitives[0][p]->key, m.primitives[0][p]->id});
            for (uint32_t p = total; p > m.opaque[0]; --p)
                backByKey[m.primitives[0][p - 1]->key].push_back(m.primitives[0][p - 1]->id);
        }
        std::stable_sort(front.begin(), front.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<int32_t> expectedFront, expectedBack;
        for (const auto& [key, id] : front)
            expectedFront.push_back(id);
        for (const auto& [key, list] : backByKey)
            expectedBack.insert(expectedBack.end(), list.rbegin(), list.rend());

        ASSERT_EQ(m_coordinator.frontDrawCount(), expectedFront.size()) << "seed " << seed;
        ASSERT_EQ(m_coordinator.backDrawCount(), expectedBack.size()) << "seed " << seed;
        EXPECT_EQ(ids(m_coordinator.frontItems(), m_coordinator.frontDrawCount()), expectedFront) << "seed " << seed;
        EXPECT_EQ(ids(m_coordinator.backItems(), m_coordinator.backDrawCount()), expectedBack) << "seed " << seed;

        // Instanced models: their first two entries leave null records, the third closes a batch of 3.
        std::map<const FakeModel*, int> recordsOf;
        for (uint32_t i = 0; i < m_coordinator.frontDrawCount(); ++i) {
            const Item& item = m_coordinator.frontItems()[i];
            const FakeModel* owner = nullptr;
            for (const auto& m : m_models)
                if (std::find(m->primitives[0].begin(), m->primitives[0].end(), item.primitive) != m->primitives[0].end())
                    owner = m.get();
            if (owner->source == nullptr) {
                EXPECT_NE(item.record, nullptr);
                continue;
            }
            if (item.record != nullptr) {
                EXPECT_EQ(item.record->instanceCount, 3);
                EXPECT_EQ(item.record->drawCount, 3);
                EXPECT_EQ(item.record->colour, nullptr);
            }
            recordsOf[owner] += item.record != nullptr ? 1 : 0;
        }
        for (const auto& [owner, records] : recordsOf)
            EXPECT_EQ(size_t(records), owner->opaque[0]) << "one closed batch per instanced model";
        for (const auto& source : sources)
            EXPECT_EQ(source->context->getBatchList(), nullptr) << "the tally leaves its source once its entries ran";
        EXPECT_EQ(m_coordinator.getCollectState(), -1);
        m_coordinator.release();
    }
}

TEST_F(SceneCoordinatorTemplateTest, DepthNormalisationEdgeCases) {
    constexpr uint32_t kBuckets = 16;
    const struct {
        const char* name;
        std::vector<float> depths;
        std::vector<uint32_t> expectedLengths; // by bucket, the rest 0
        uint32_t clamped;
    } cases[] = {
        {"equal depths all land in bucket 0", {7.0f, 7.0f, 7.0f}, {3}, 0},
        {"equal zero depths too", {0.0f, 0.0f}, {2}, 0},
        // The largest depth stays the smallest normal float; the normalised depths stay below 1.
        {"all negative", {-4.0f, -2.0f, -1.0f}, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1}, 0},
        // A range within the tolerance around zero divides by the largest: x reaches 2, clamped.
        {"straddling zero within the tolerance", {-1e-6f, 1e-6f}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 1},
        {"spread", {0.0f, 15.0f, 7.5f}, {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(m_coordinator.initialize(&m_heap, kBuckets, 64, 64));
        BumpAllocator frame(4096);
        ASSERT_TRUE(m_coordinator.begin(&frame));
        for (const float depth : c.depths)
            ASSERT_TRUE(m_coordinator.addByDepth(&model({1}, 1), depth, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr));
        uint32_t lengths[kBuckets];
        m_coordinator.sort(lengths, false, false, false);
        std::vector<uint32_t> expected = c.expectedLengths;
        expected.resize(kBuckets, 0);
        EXPECT_EQ(std::vector<uint32_t>(lengths, lengths + kBuckets), expected) << c.name;
        EXPECT_EQ(m_coordinator.getDrops().clampedBuckets, c.clamped) << c.name;
        EXPECT_EQ(m_coordinator.frontDrawCount(), c.depths.size()) << c.name;
    }
}

TEST_F(SceneCoordinatorTemplateTest, ModesSendPrimitivesToTheirGroups) {
    ASSERT_TRUE(m_coordinator.initialize(&m_heap, 8, 64, 64));
    // Keys 1 (opaque) and 2 (translucent) in each model.
    FakeModel& split = model({1, 2}, 1);
    FakeModel& back = model({1, 2}, 1);
    FakeModel& front = model({1, 2}, 1);
    FakeModel& none = model({1, 2}, 1);
    ASSERT_TRUE(m_coordinator.begin(&m_frame));
    EXPECT_FALSE(m_coordinator.begin(&m_frame)) << "begin twice without sort";
    m_coordinator.addByBucket(&split, 0, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr);
    m_coordinator.addByBucket(&back, 1, Coordinator::MODE_BACK, 0, 0, 0, nullptr);
    m_coordinator.addByBucket(&front, 2, Coordinator::MODE_FRONT, 0, 0, 0, nullptr);
    m_coordinator.addByBucket(&none, 3, 7, 0, 0, 0, nullptr);
    m_coordinator.sort(nullptr, false, false, false);
    const int32_t s1 = split.primitives[0][0]->id, s2 = split.primitives[0][1]->id;
    const int32_t b1 = back.primitives[0][0]->id, b2 = back.primitives[0][1]->id;
    const int32_t f1 = front.primitives[0][0]->id, f2 = front.primitives[0][1]->id;
    EXPECT_EQ(ids(m_coordinator.frontItems(), m_coordinator.frontDrawCount()), (std::vector<int32_t>{s1, f1, f2}));
    // Back: key 1 (the mode-1 model's opaque primitive), then key 2 in reverse processing order.
    EXPECT_EQ(ids(m_coordinator.backItems(), m_coordinator.backDrawCount()), (std::vector<int32_t>{b1, b2, s2}));

    // In insertion order the first back item processed ends last, whatever its key.
    ASSERT_TRUE(m_coordinator.begin(&m_frame));
    m_coordinator.addByBucket(&split, 0, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr);
    m_coordinator.addByBucket(&back, 1, Coordinator::MODE_BACK, 0, 0, 0, nullptr);
    m_coordinator.sort(nullptr, true, false, false);
    EXPECT_EQ(ids(m_coordinator.backItems(), m_coordinator.backDrawCount()), (std::vector<int32_t>{b1, b2, s2}));
    ASSERT_TRUE(m_coordinator.begin(&m_frame));
    m_coordinator.addByBucket(&back, 0, Coordinator::MODE_BACK, 0, 0, 0, nullptr);
    m_coordinator.addByBucket(&split, 1, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr);
    m_coordinator.sort(nullptr, true, false, false);
    EXPECT_EQ(ids(m_coordinator.backItems(), m_coordinator.backDrawCount()), (std::vector<int32_t>{s2, b1, b2}));
    EXPECT_EQ(m_coordinator.getDrawRecordsUsed(), 2u);
}

TEST_F(SceneCoordinatorTemplateTest, EmptyCollectionsDrawNothingAndSortWithoutBeginDoesNothing) {
    ASSERT_TRUE(m_coordinator.initialize(&m_heap, 8, 16, 16));
    EXPECT_EQ(m_heap.lastCategory, Coordinator::kAllocCategory);
    FakeModel& m = model({1}, 1);
    EXPECT_FALSE(m_coordinator.addByDepth(&m, 1.0f, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr)) << "not collecting";
    m_coordinator.sort(nullptr, false, false, false);
    ASSERT_TRUE(m_coordinator.begin(&m_frame));
    m_coordinator.sort(nullptr, false, false, false);
    EXPECT_EQ(m_coordinator.frontDrawCount(), 0u);
    EXPECT_EQ(m_coordinator.backDrawCount(), 0u);
    g_drawCalls.clear();
    m_coordinator.coordinate(nullptr);
    EXPECT_TRUE(g_drawCalls.empty());

    Coordinator tooFew;
    EXPECT_FALSE(tooFew.initialize(&m_heap, 1, 16, 16)) << "one bucket has no step";
    EXPECT_FALSE(tooFew.begin(&m_frame)) << "an uninitialised coordinator collects nothing";
}

TEST_F(SceneCoordinatorTemplateTest, LimitsDropAndCountInsteadOfOverflowing) {
    // Items for 4 primitives, 2 draw records, 4 buckets.
    ASSERT_TRUE(m_coordinator.initialize(&m_heap, 4, 4, 2));
    ASSERT_TRUE(m_coordinator.begin(&m_frame));
    EXPECT_TRUE(m_coordinator.addByBucket(&model({1, 1}, 2), 0, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr));
    EXPECT_FALSE(m_coordinator.addByBucket(&model({1, 1, 1}, 3), 1, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr))
        << "three more primitives do not fit in the two items left";
    // Keys past 255 (and below 0 with the bias) are dropped one by one; the entry stays.
    EXPECT_TRUE(m_coordinator.addByBucket(&model({250, 3}, 2), 99, Coordinator::MODE_SPLIT, 0, 0, 10, nullptr));
    EXPECT_TRUE(m_coordinator.addByBucket(&model({0}, 1), 2, Coordinator::MODE_SPLIT, 0, 0, -1, nullptr));
    EXPECT_TRUE(m_coordinator.addByBucket(&model({5}, 1), 2, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr));
    uint32_t lengths[4];
    m_coordinator.sort(lengths, false, false, false);
    EXPECT_EQ(std::vector<uint32_t>(lengths, lengths + 4), (std::vector<uint32_t>{1, 0, 2, 1}))
        << "bucket 99 clamped to the last";
    const Coordinator::S_SC_DROPS& drops = m_coordinator.getDrops();
    EXPECT_EQ(drops.entries, 1u);
    EXPECT_EQ(drops.primitives, 2u);
    EXPECT_EQ(drops.clampedBuckets, 1u);
    EXPECT_EQ(drops.drawRecords, 2u) << "four entries emitted, two records";
    ASSERT_EQ(m_coordinator.frontDrawCount(), 4u);
    int withRecord = 0;
    for (uint32_t i = 0; i < 4; ++i)
        withRecord += m_coordinator.frontItems()[i].record != nullptr ? 1 : 0;
    EXPECT_EQ(withRecord, 3) << "the first two entries processed: bucket 0's two primitives and key 5";

    // A frame allocator that is full drops the entry.
    BumpAllocator full(0);
    ASSERT_TRUE(m_coordinator.begin(&full));
    EXPECT_FALSE(m_coordinator.addByDepth(&model({1}, 1), 1.0f, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr));
    m_coordinator.sort(nullptr, false, false, false);
    EXPECT_EQ(m_coordinator.frontDrawCount(), 0u);
}

TEST_F(SceneCoordinatorTemplateTest, SplitInstancesGivesEachEntryItsOwnDrawnInstance) {
    ASSERT_TRUE(m_coordinator.initialize(&m_heap, 4, 64, 64));
    InstanceSource source(m_heap);
    vxgl::CModelInstanceContext& instances = *source.context;
    FakeModel& m = model({1}, 0); // one translucent primitive
    m.source = &instances;
    ASSERT_TRUE(m_coordinator.begin(&m_frame));
    for (uint32_t bucket = 0; bucket < 3; ++bucket)
        ASSERT_TRUE(m_coordinator.addByBucket(&m, bucket, Coordinator::MODE_SPLIT, 0, 0, 0, nullptr));
    m_coordinator.sort(nullptr, false, false, true);
    ASSERT_EQ(m_coordinator.backDrawCount(), 3u);
    // Back items in reverse processing order: the closing entry (bucket 2) first.
    const struct {
        int16_t instanceCount, drawCount, firstDrawn;
    } expected[] = {{3, 1, 2}, {0, 1, 1}, {0, 1, 0}};
    for (uint32_t i = 0; i < 3; ++i) {
        const Coordinator::S_SC_DRAW_RECORD* record = m_coordinator.backItems()[i].record;
        ASSERT_NE(record, nullptr) << i;
        EXPECT_EQ(record->instanceCount, expected[i].instanceCount) << i;
        EXPECT_EQ(record->drawCount, expected[i].drawCount) << i;
        EXPECT_EQ(record->firstDrawnInstance, expected[i].firstDrawn) << i;
        EXPECT_EQ(record->modelBytes[0], 6) << "first two attribute bytes both 1";
        EXPECT_EQ(record->groupWord, 0x1234u);
    }
    EXPECT_EQ(instances.getWriteCursor(), 3) << "the batch's range advanced the context's cursor";
}

} // namespace

// A frame stack hands out 4-byte blocks; records that need 8 or 16 bytes of alignment are moved up
// inside a block taken that much larger, and never past its end.
TEST(FrameAllocatorTest, AlignedBlocksComeFromWordBlocksMovedUpInside) {
    class WordAllocator final : public vxgl::IFrameAllocator {
    public:
        void* allocateFrameBlock(size_t bytes) override {
            const size_t words = (bytes + 3) / 4 + 1; // a header word after each block, as the frame stack
            if (m_used + words > std::size(m_words))
                return nullptr;
            void* block = m_words + m_used;
            lastBlock = static_cast<uint8_t*>(block);
            lastBytes = bytes;
            m_used += words;
            return block;
        }
        uint8_t* lastBlock = nullptr;
        size_t lastBytes = 0;

    private:
        alignas(16) uint32_t m_words[64] = {};
        size_t m_used = 1; // the stack's first word
    } frame;
    for (const size_t alignment : {size_t(4), size_t(8), size_t(16), size_t(8), size_t(16)}) {
        auto* block = static_cast<uint8_t*>(frame.allocateAlignedFrameBlock(12, alignment));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignment, 0u) << alignment;
        EXPECT_GE(block, frame.lastBlock);
        EXPECT_LE(block + 12, frame.lastBlock + frame.lastBytes) << alignment;
    }
    EXPECT_EQ(frame.allocateAlignedFrameBlock(200, 16), nullptr) << "a full stack answers null";
}
