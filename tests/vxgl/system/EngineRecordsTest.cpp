// Records the graphics library builds before start: the deferred-call binders and the effect
// collision binders, the G-buffer options table, the zeroed accessory and effect records and the
// cloth objects' default limits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "EngineSystemSupport.h"
#include "FreshProcess.h"
#include "vxgl/cloth/ClothSettings.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/posteffect/GBufferAccOptions.h"
#include "vxgl/accessory/HeightFogAccessory.h"

namespace {

struct Pair {
    int id;
};
struct Table {
    int base;
};

class Handler {
public:
    uint64_t onPair(Pair* pair, Table* table) { return uint64_t(pair->id + table->base); }
};

// A caller fills a binder in steps: bind the object and member, copy each argument's bytes into
// its slot, then invoke. The slots are raw memory, so the sizes copied must match the argument
// types.
TEST(LazyFunctionoidTest, SlotsAreFilledThenTheBoundMemberIsCalled) {
    // The base type has no arguments to offer: its slots have a null address and size 0, and
    // invoke answers 0.
    gp::LazyFunctionoid<uint64_t> bare;
    EXPECT_EQ(bare.invoke(), 0u);
    EXPECT_EQ(bare.argumentSlot(0).address, nullptr);
    EXPECT_EQ(bare.argumentSlot(0).size, 0u);

    Handler handler;
    gp::LazyConcreteFunctionoid<uint64_t (Handler::*)(Pair*, Table*)> binder;
    EXPECT_EQ(binder.invoke(), 0u) << "an unbound binder calls nothing";
    binder.bind(&handler, &Handler::onPair);
    Pair pair{7};
    Table table{100};
    for (uint32_t i = 0; i < 2; ++i)
        ASSERT_EQ(binder.argumentSlot(i).size, 8u) << i;
    // A slot holds the pointer itself, not the object behind it, so the bytes are copied from a
    // pointer variable. Copying from &pair would put the id into the slot as if it were an
    // address. Both objects must still exist when invoke runs.
    void* pairPointer = &pair;
    void* tablePointer = &table;
    std::memcpy(binder.argumentSlot(0).address, &pairPointer, 8);
    std::memcpy(binder.argumentSlot(1).address, &tablePointer, 8);
    EXPECT_EQ(binder.argumentSlot(2).address, nullptr);
    // The member reads both objects through the copied pointers: 7 + 100 = 107.
    EXPECT_EQ(binder.invoke(), 107u);
}

// The records as the process starts: earlier tests bind and fill them.
TEST(EffectCollisionBindersTest, UnboundBeforeStartWithASlotPerArgument) {
    nerith_test::expectInAFreshProcess([] {
        vxgl::EffectPairBinder& pair = vxgl::effectPairBinder();
        vxgl::EffectQueryBinder& query = vxgl::effectQueryBinder();
        EXPECT_EQ(pair.getObject(), nullptr);
        EXPECT_EQ(query.getObject(), nullptr);
        EXPECT_EQ(pair.invoke(), 0u);
        EXPECT_EQ(query.invoke(), 0u);
        // The last slot with an address shows the number of arguments: two for the pair binder,
        // three for the query binder. The slots exist before anything is bound.
        EXPECT_NE(pair.argumentSlot(1).address, nullptr);
        EXPECT_EQ(pair.argumentSlot(2).address, nullptr);
        EXPECT_NE(query.argumentSlot(2).address, nullptr);
        EXPECT_EQ(query.argumentSlot(3).address, nullptr);
    });
}

TEST(StaticRecordsTest, AccessoryAndEffectRecordsStartZeroed) {
    nerith_test::expectInAFreshProcess([] {
        // The height fog description before any pass: no fog type, nothing enabled, zero colours,
        // ranges and waves, unit speeds, no phase stamp.
        const vxgl::S_HEIGHT_FOG_STATE& fog = vxgl::CHeightFogAccessory::getState();
        for (uint32_t i = 0; i < vxgl::S_HEIGHT_FOG_STATE::kLayers; ++i) {
            EXPECT_EQ(fog.fogType[i], -1) << "height fog " << i;
            EXPECT_FALSE(fog.enabled[i]) << "height fog " << i;
            EXPECT_EQ(fog.speed[i], 1.0f) << "height fog " << i;
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(fog.color[i][c], 0.0f);
                EXPECT_EQ(fog.range[i][c], 0.0f);
            }
            for (const vxgl::S_HEIGHT_FOG_WAVE& wave : fog.waves[i])
                EXPECT_EQ(wave.value0 + wave.value1 + wave.value3 + wave.frequencyA + wave.frequencyB, 0.0f);
        }
        for (float stamp : fog.timeStamp)
            EXPECT_EQ(stamp, 0.0f);
        const vxgl::S_EFFECT_PATTERN_RECORD* patterns = vxgl::effectPatternRecords();
        for (int i = 0; i < vxgl::kEffectPatternRecordCount; ++i)
            for (uint64_t word : patterns[i].words)
                EXPECT_EQ(word, 0u) << "effect record " << i;
        vxgl::CGBufferAccOptions& options = vxgl::gbufferAccOptions();
        EXPECT_EQ(options.getRefCount(), 0);
        EXPECT_EQ(options.getCapacity(), 0);
        // With capacity 0 an insert has no entry to hand out and answers null, so reserve has to
        // come first.
        EXPECT_EQ(options.insert(5), nullptr) << "nothing reserved yet";
    });
}

TEST(ClothSettingsTest, DefaultLimitsAreTheSquaresTheyStandFor) {
    const vxgl::ClothLimits& limits = vxgl::kClothDefaultLimits;
    const double pi = 3.14159265358979;
    EXPECT_EQ(limits.teleportLinearSq, float(360000.0 * 360000.0));
    // 360000 squared is 129600000000, which a float cannot hold. Floats of this size are 8192
    // apart, and the value lies halfway between two of them; rounding to even gives 129599995904.
    EXPECT_EQ(limits.teleportLinearSq, 129599995904.0f);
    // The product is formed in double and rounded to float once; squaring an already rounded float
    // could end on a neighbouring value.
    EXPECT_EQ(limits.teleportAngularSq, float((1800.0 * pi) * (1800.0 * pi)));
    EXPECT_EQ(limits.inertiaLinearSq, float(7200.0 * 7200.0));
    // The square is about 15791.4, where neighbouring floats are about 0.00098 apart.
    EXPECT_NEAR(limits.inertiaAngularSq, (40.0 * pi) * (40.0 * pi), 2e-3); // within two float steps
    EXPECT_EQ(limits.stepDistance, 3.5530581f);
}

class GBufferOptionsTest : public ::testing::Test {
protected:
    // Entries come from the heap member, so the table is emptied while that heap still exists,
    // whatever state a test leaves behind.
    void TearDown() override { options.clear(); }
    enginetest::TestHeap heap;
    vxgl::CGBufferAccOptions options;
};

TEST_F(GBufferOptionsTest, ThreeReservedEntriesTakeThreeTypesAndTheFirstRegistrationWins) {
    ASSERT_TRUE(options.reserve(3, &heap));
    EXPECT_EQ(heap.lastCategory(), 6);
    EXPECT_FALSE(options.reserve(3, &heap)) << "entries exist already";
    vxgl::S_GBUFFER_OPTION* first = options.insert(11);
    ASSERT_NE(first, nullptr);
    first->mrtCount = 2;
    // A duplicate answers null, just as a full table does. A caller that needs the existing entry
    // has to use find, which still shows the mrtCount of 2 set above.
    EXPECT_EQ(options.insert(11), nullptr) << "a type registered twice keeps its first entry";
    EXPECT_EQ(options.find(11)->mrtCount, 2);
    EXPECT_NE(options.insert(12), nullptr);
    EXPECT_NE(options.insert(13), nullptr);
    EXPECT_EQ(options.insert(14), nullptr) << "a fourth type finds no free entry";
    EXPECT_EQ(options.entryAt(2)->shaderType, 13);
    EXPECT_EQ(options.entryAt(3), nullptr);
    // Clearing also gives up the reservation, which is why reserve succeeds again below after
    // being refused while entries existed.
    options.clear();
    EXPECT_EQ(options.getCount(), 0);
    EXPECT_EQ(options.find(11), nullptr);
    EXPECT_TRUE(options.reserve(1, &heap));
}

TEST_F(GBufferOptionsTest, TypeZeroStaysFreeAndIsTakenOverWithoutReadingPastTheEntries) {
    ASSERT_TRUE(options.reserve(2, &heap));
    EXPECT_NE(options.insert(0), nullptr);
    // An entry with type 0 looks the same as a free one, so the search for type 5 stops at entry 0
    // and overwrites it.
    EXPECT_EQ(options.insert(5), options.entryAt(0)) << "the next type takes the type-0 entry over";
    EXPECT_NE(options.insert(6), nullptr);
    // Three entries handed out over two slots: lookups stay within the storage.
    EXPECT_EQ(options.getCount(), 3);
    // Index 2 is below the count of 3 but past the two reserved slots, so the count cannot serve
    // as the bound for access. The same applies to the search in find.
    EXPECT_EQ(options.entryAt(2), nullptr);
    EXPECT_EQ(options.find(7), nullptr);
    EXPECT_EQ(options.insert(7), nullptr);
    EXPECT_FALSE(options.reserve(-1, nullptr));
}

} // namespace
