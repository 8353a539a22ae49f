// Texture stage properties: change events for handles and ids, texture patterns, the minimal
// property of text boxes, and where stage records come from and go back to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LayoutTestSupport.h"
#include "screenlayout/TextureStage.h"

using vxgl::scl::CTextureStageMinConfigProperty;
using vxgl::scl::CTextureStageProperty;
using vxgl::scl::S_TEXTURE_STAGE_EVENT;
using vxgl::scl::prvt::S_LAYOUT_TEXELEM;

namespace {

// Stands in for the pane that owns a property. Each event is copied into an Entry while the
// handler runs, because the event only points at its old and new values and the test looks at them
// later.
struct StageEventLog {
    struct Entry {
        std::string name;
        const void* receiver;
        uint32_t stage;
        int32_t part;
        const void* oldValue;
        const void* newValue;
        int32_t oldIndex;
        int32_t newIndex;
    };
    std::vector<Entry> entries;

    // The handler gets no context besides the receiver, so the log is found by casting that
    // pointer back. This holds only while the property's owner is the address of a StageEventLog,
    // as SetUp arranges.
    static void handler(void* receiver, const char* name, const S_TEXTURE_STAGE_EVENT& event) {
        auto* log = static_cast<StageEventLog*>(receiver);
        Entry entry{name, receiver, event.stage, event.part, nullptr, nullptr, 0, 0};
        // The event does not say what type its values have; the name decides. "TextureHandle"
        // points at element pointers, and every other name is read as 32-bit indices, so an event
        // with a third value type needs its own branch here.
        if (std::strcmp(name, "TextureHandle") == 0) {
            entry.oldValue = *static_cast<S_LAYOUT_TEXELEM* const*>(event.oldValue);
            entry.newValue = *static_cast<S_LAYOUT_TEXELEM* const*>(event.newValue);
        } else {
            entry.oldIndex = *static_cast<const int32_t*>(event.oldValue);
            entry.newIndex = *static_cast<const int32_t*>(event.newValue);
        }
        log->entries.push_back(entry);
    }
};

struct StagePropertyFixture : ::testing::Test {
    void SetUp() override {
        // The log is not a pane. The cast works because the property hands the owner on to the
        // handler as an address and does nothing else with it in these tests.
        property.owner = reinterpret_cast<vxgl::scl::CPaneBase*>(&log);
        property.handler = StageEventLog::handler;
        property.stage = 2;
        property.part = 5;
        first.index = 3;
        // Stored in 16 bits, -2 is 0xFFFE. It reads back as 65534 when widened without sign and as
        // -2 when widened with it, so this element tells the two readings apart.
        second.index = int16_t(-2);
    }
    StageEventLog log;
    CTextureStageProperty property;
    S_LAYOUT_TEXELEM first;
    S_LAYOUT_TEXELEM second;
};

TEST_F(StagePropertyFixture, BindingTheBoundElementAgainStillNotifies) {
    property.setTextureHandle(&first);
    property.setTextureHandle(&first);
    // Two calls give two events: the setter does not compare the new element with the bound one,
    // so a receiver can see an event whose old and new values are equal.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].name, "TextureHandle");
    EXPECT_EQ(log.entries[0].oldValue, nullptr);
    EXPECT_EQ(log.entries[0].newValue, &first);
    EXPECT_EQ(log.entries[1].oldValue, &first);
    EXPECT_EQ(log.entries[1].newValue, &first);
    EXPECT_EQ(log.entries[1].stage, 2u);
    EXPECT_EQ(log.entries[1].part, 5);
    EXPECT_EQ(property.getTextureHandle(), &first);
}

TEST_F(StagePropertyFixture, ByIdUnbindsAndNotifiesIndices) {
    property.setTextureHandleByID(7);  // nothing bound: old index -1
    property.setTextureHandle(&second);
    property.setTextureHandleByID(-1);
    // Entry 1 is the "TextureHandle" event from binding second, which leaves its index fields at
    // 0. The index checks therefore look at entries 0 and 2.
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].name, "TextureHandleByID");
    EXPECT_EQ(log.entries[0].oldIndex, -1);
    EXPECT_EQ(log.entries[0].newIndex, 7);
    // The bound element's index reads as an unsigned 16-bit value.
    EXPECT_EQ(log.entries[2].oldIndex, 0xFFFE);
    EXPECT_EQ(log.entries[2].newIndex, -1);
    EXPECT_EQ(property.getTextureHandle(), nullptr);
}

TEST_F(StagePropertyFixture, ChangesWithoutOwnerOrHandlerOnlyChangeTheProperty) {
    // Each half of the pair is taken away in turn: first an owner without a handler, then a
    // handler without an owner. The element bound in the first step makes the final null
    // meaningful, since the second step has to unbind it without notifying.
    property.handler = nullptr;
    property.setTextureHandle(&first);
    property.owner = nullptr;
    property.handler = StageEventLog::handler;
    property.setTextureHandleByID(1);
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(property.getTextureHandle(), nullptr);
}

TEST(TextureStagePatternTest, PatternBindsByIndexAndIgnoresValuesOutsideTheList) {
    scltest::SystemTestAllocator heap;
    vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(&heap, &heap);
    {
        // The property lives in an inner block so that its element list goes back before the
        // resource is released; the count of used blocks at the end covers both.
        CTextureStageProperty property;
        property.setAllocator(resource);
        property.reserveElements(4);
        S_LAYOUT_TEXELEM elements[3];
        for (S_LAYOUT_TEXELEM& element : elements)
            property.addElement(&element);
        ASSERT_EQ(property.getElementCount(), 3u);
        // The value is truncated, not rounded: 1.9 gives index 1, where rounding would give 2.
        property.applyPattern(1.9);
        EXPECT_EQ(property.getTextureHandle(), &elements[1]);
        property.applyPattern(3.0);
        property.applyPattern(-0.5);  // truncates to 0
        EXPECT_EQ(property.getTextureHandle(), &elements[0]);
        // -1.0 truncates to -1, which is outside the list, so the binding made by -0.5 stays. The
        // boundary for negative values therefore lies at -1, not at 0.
        property.applyPattern(-1.0);
        EXPECT_EQ(property.getTextureHandle(), &elements[0]);
        EXPECT_EQ(property.getElement(3), nullptr);
    }
    vxgl::scl::prvt::sclReleaseRes(resource);
    EXPECT_EQ(heap.usedBlocks(), 0);
}

TEST(TextureStageMinimalTest, MinimalPropertyAnswersItsBlendModesAndIgnoresTextures) {
    CTextureStageMinConfigProperty property;
    S_LAYOUT_TEXELEM element;
    property.setTextureHandle(&element);
    property.addElement(&element);
    vxgl::scl::S_TEXTURE_ENTRY entry;
    // A non-null value goes in first, so the null read afterwards shows that getStageSettings
    // writes the field and does not just leave it alone.
    entry.texture = reinterpret_cast<vxgl::CDX11Texture*>(&element);
    property.getStageSettings(&entry);
    EXPECT_EQ(entry.texture, nullptr);
    EXPECT_EQ(entry.settings.colourBlendMode, 4);
    EXPECT_EQ(entry.settings.alphaBlendMode, 0);
    EXPECT_EQ(property.getTextureHandle(), nullptr);
    EXPECT_EQ(property.getElementCount(), 0u);
    EXPECT_EQ(property.getElementList(), nullptr);
}

TEST(TextureStageRecordTest, RecordsStartAtUnitCornersAndGoBackToTheirAllocator) {
    scltest::SystemTestAllocator heap;
    vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(&heap, &heap);
    // Counted after the resource exists, so its own memory is part of the baseline and only what
    // the record takes and returns can move the number.
    const int64_t before = heap.usedBlocks();
    vxgl::scl::S_TEXTURE_STAGE* record = vxgl::scl::allocateTextureStage(nullptr, resource);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 16, 0u);
    // The record remembers the plain allocator that its memory goes back to, while its property
    // below keeps the resource wrapped around that allocator.
    EXPECT_EQ(record->recordAllocator, &heap);
    // Bit 0 of the corner number is u and bit 1 is v: corner 2 is (0, 1) and corner 3 is (1, 1).
    const float expected[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(record->corners[corner].u, expected[corner][0]);
        EXPECT_EQ(record->corners[corner].v, expected[corner][1]);
    }
    EXPECT_EQ(record->transform.scaleU, 1.0f);
    EXPECT_EQ(record->transform.unread[1], 1.0f);
    EXPECT_EQ(record->property->getAllocator(), resource);
    vxgl::scl::releaseTextureStage(record);
    EXPECT_EQ(heap.usedBlocks(), before);

    // A record inside a pane's own block is not freed on its own.
    alignas(16) unsigned char block[sizeof(vxgl::scl::S_TEXTURE_STAGE)];
    // The storage is a local array, so releasing this record may end its use but must not hand the
    // block to an allocator. The array carries the same 16-byte alignment that allocated records
    // have.
    vxgl::scl::S_TEXTURE_STAGE* fixed = vxgl::scl::constructTextureStage(block, nullptr, resource);
    vxgl::scl::releaseTextureStage(fixed);
    EXPECT_EQ(heap.usedBlocks(), before);
    vxgl::scl::prvt::sclReleaseRes(resource);
}

TEST(TextureStageRecordTest, NoResourceWithRoomAnswersNull) {
    scltest::ScopedLayoutResources none(nullptr);
    scltest::SystemTestAllocator owner;
    vxgl::IMemoryAllocator empty;  // no free block anywhere
    // The resource itself is made from owner, while requests through it go to empty. That way
    // creating the resource succeeds and only the record's allocation fails.
    vxgl::scl::prvt::CMemoryAllocatorRes* resource = vxgl::scl::prvt::sclCreateAllocatorRes(&owner, &empty);
    EXPECT_EQ(vxgl::scl::allocateTextureStage(nullptr, resource), nullptr);
    vxgl::scl::prvt::sclReleaseRes(resource);
    EXPECT_EQ(owner.usedBlocks(), 0);
}

} // namespace
