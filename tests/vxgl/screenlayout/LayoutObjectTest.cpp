// The layout object: memory in one block or growable, exact-name lookups, texture registration
// from pending to resolved, the pane update with its stable depth sort, resource counts, and the
// lifetime of a layout kept alive by a pane held elsewhere.
#include <gtest/gtest.h>

#include <string>

#include "LayoutTestSupport.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "screenlayout/TextBoxPane.h"

using vxgl::scl::CLayout;
using vxgl::scl::CPaneBase;

namespace {

// A pane that counts the sprite-coordinate refreshes it is asked for.
class SubTextureCountingPane final : public CPaneBase {
public:
    // m_world and m_local are constructed after the base class. Their addresses can be handed over
    // at this point, but the matrices themselves must not be relied on until this constructor has
    // finished.
    SubTextureCountingPane(vxgl::IMemoryAllocator* heap, const char* name)
        : CPaneBase(makeOwner(heap), name, KIND_NULL, &m_world, &m_local, true, 1, nullptr) {}
    void applySubTextureCoords() override { ++refreshes; }
    int refreshes = 0;

private:
    // Static because it runs while the base's arguments are evaluated, before the pane exists.
    // Setting the allocator alone makes the record describe a block from the heap, with no arena
    // behind it.
    static vxgl::scl::prvt::S_OBJECT_MEMORY_OWNER makeOwner(vxgl::IMemoryAllocator* heap) {
        vxgl::scl::prvt::S_OBJECT_MEMORY_OWNER owner;
        owner.allocator = heap;
        return owner;
    }
    Matrix4 m_world;
    Matrix4 m_local;
};

// Builds the pane in memory from the given heap, which must be the heap named in the owner record,
// as the pane is freed through that record. The caller receives one reference and has to release
// it.
SubTextureCountingPane* makeCountingPane(vxgl::IMemoryAllocator* heap, const char* name) {
    void* memory = heap->allocateAlignedZero(sizeof(SubTextureCountingPane), 16, {});
    auto* pane = new (memory) SubTextureCountingPane(heap, name);
    pane->addRef();
    return pane;
}

// The order of the members matters: scope is destroyed before heap, so the layout resources go
// back to an allocator that still exists.
struct LayoutObjectFixture : ::testing::Test {
    scltest::TestHeap heap{8u << 20};
    scltest::ScopedLayoutResources scope{heap.get()};
};

vxgl::scl::S_FLOAT_VECTOR4 depthVector(float z) {
    vxgl::scl::S_FLOAT_VECTOR4 v;
    v.z = z;
    return v;
}

} // namespace

TEST_F(LayoutObjectFixture, FixedMemoryRefusesWhatDoesNotFitAndGrowableMemoryGrows) {
    // The pane list has room for two: Root_f and Null_f fill it, and Null_g is turned away.
    CLayout* fixed = scltest::makeTestLayout(heap.get(), false, 2, 1, 1);
    ASSERT_NE(fixed->createPane("Root_f", CPaneBase::KIND_NULL, 0, 0, 2), nullptr);
    CPaneBase* second = fixed->createPane("Null_f", CPaneBase::KIND_NULL, 0, 0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(fixed->createPane("Null_g", CPaneBase::KIND_NULL, 0, 0, 0), nullptr);
    EXPECT_EQ(fixed->createPane("Null_h", 9, 0, 0, 0), nullptr) << "unknown kind";
    SubTextureCountingPane* extra = makeCountingPane(heap.get(), "Null_extra");
    EXPECT_FALSE(fixed->addPane(extra)) << "a full pane list refuses the pane";
    // A refused pane must be left untouched. A list node or layout pointer kept here would dangle
    // or be undone twice when the test releases its own reference.
    EXPECT_EQ(extra->getListNode(), nullptr);
    EXPECT_EQ(extra->getLayout(), nullptr);
    extra->release();
    EXPECT_EQ(fixed->getPane(1), second);
    EXPECT_EQ(fixed->getPane(2), nullptr);
    fixed->release();

    // Growable memory takes the counts as a starting size, so twenty panes go into a list set up
    // for one.
    CLayout* growable = scltest::makeTestLayout(heap.get(), true, 1, 1, 1);
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(growable->createPane(("Null_" + std::to_string(i)).c_str(), CPaneBase::KIND_NULL, 0, 0, 0), nullptr);
    EXPECT_EQ(growable->getPaneCount(), 20u);
    growable->release();
}

TEST_F(LayoutObjectFixture, LookupsMatchWholeNamesOnly) {
    CLayout* layout = scltest::makeTestLayout(heap.get(), false, 4, 2, 2);
    CPaneBase* pane = layout->createPane("Txt_name", CPaneBase::KIND_TEXT_BOX, 0, 0, 0);
    // A second pane of the same name is accepted; names are not required to be unique, and a
    // lookup simply stops at the first.
    layout->createPane("Txt_name", CPaneBase::KIND_NULL, 0, 0, 0);
    EXPECT_EQ(layout->findPane("Txt_name"), pane) << "the first match in list order";
    // One name is a character shorter than the stored one and the next a character longer, so a
    // comparison over the shorter length would wrongly match both.
    EXPECT_EQ(layout->findPane("Txt_nam"), nullptr);
    EXPECT_EQ(layout->findPane("Txt_name2"), nullptr);
    // The casts check the pane's kind: a text box comes back as itself from the first and as null
    // from the second.
    EXPECT_EQ(vxgl::scl::asTextBoxPane(pane), pane);
    EXPECT_EQ(vxgl::scl::asNullPane(pane), nullptr);
    ASSERT_NE(layout->addAnimationSection("Tag_a_in", 0), nullptr);
    EXPECT_EQ(layout->findAnimationSection("Tag_a"), nullptr);
    EXPECT_NE(layout->findAnimationSection("Tag_a_in"), nullptr);
    layout->release();
}

TEST_F(LayoutObjectFixture, TexturesGoFromPendingToResolvedAndRefreshPanesOnce) {
    CLayout* layout = scltest::makeTestLayout(heap.get(), false, 4, 1, 1, 3);
    SubTextureCountingPane* pane = makeCountingPane(heap.get(), "Null_tex");
    ASSERT_TRUE(layout->addPane(pane));
    // The layout now holds the pane, so the plain pointer stays usable for reading the counter
    // until the layout is released.
    pane->release();
    vxgl::scl::S_TEXTURE_HANDLE handle;
    auto* sheet = new vxgl::scl::CTextureObject(nullptr);
    sheet->addRef();
    // Registering a new name with an empty source makes it pending, which is how both names enter
    // the list before their textures are known.
    const vxgl::scl::prvt::S_TEXTURE_SOURCE empty;
    ASSERT_NE(layout->registerTexture("tex_a", empty, nullptr, false), nullptr);
    ASSERT_NE(layout->registerTexture("tex_b", empty, nullptr, false), nullptr);
    EXPECT_EQ(layout->getPendingTextureCount(), 2u);
    vxgl::scl::CLayout::S_PENDING_TEXTURE pending;
    layout->getFirstPendingTexture(&pending);
    EXPECT_STREQ(pending.name, "tex_a");

    // One of the two pending names is resolved here. tex_b is still waiting, so the panes are not
    // refreshed yet.
    EXPECT_NE(layout->registerTextureObject("tex_a", sheet, false), nullptr);
    // One reference is the test's and one the layout's.
    EXPECT_EQ(sheet->getRefCount(), 2);
    EXPECT_EQ(pane->refreshes, 0);
    EXPECT_EQ(layout->registerTextureHandle("tex_a", &handle, false), nullptr) << "no replace";
    // The refused call must not have changed the entry: it still holds the object and not the
    // handle.
    EXPECT_EQ(layout->findTexture("tex_a")->kind, vxgl::scl::prvt::kTexElemObject);
    EXPECT_NE(layout->registerTextureHandle("tex_b", &handle, false), nullptr);
    EXPECT_EQ(pane->refreshes, 1) << "the last pending name refreshes every pane once";
    EXPECT_TRUE(layout->areTexturesResolved());
    // Even with replacing allowed, an empty source cannot turn a resolved texture back into a
    // pending one.
    EXPECT_EQ(layout->registerTexture("tex_b", empty, nullptr, true), nullptr) << "empty source for a known name";

    vxgl::scl::S_TEXTURE_HANDLE* resolved = nullptr;
    // An entry registered as an object resolves to the handle inside that object, so no separate
    // handle needs to be kept alive for it.
    ASSERT_TRUE(layout->resolveTextureHandle(layout->findTexture("tex_a"), &resolved, false));
    EXPECT_EQ(resolved, sheet->getHandle());
    EXPECT_EQ(layout->findTextureBySource(layout->findTexture("tex_b"), nullptr), layout->findTexture("tex_b"));

    const std::string longest(63, 'n');
    EXPECT_NE(layout->registerTextureHandle(longest.c_str(), &handle, false), nullptr);
    const std::string tooLong(64, 'n');
    EXPECT_EQ(layout->registerTextureHandle(tooLong.c_str(), &handle, false), nullptr)
        << "names of 64 characters and more are refused";
    // tex_a, tex_b and the name of 63 characters; the refused calls added no entry.
    EXPECT_EQ(layout->getTextureCount(), 3u);

    vxgl::scl::CLayout::S_RESOURCE_COUNTS counts;
    layout->getResourceCounts(&counts);
    EXPECT_EQ(counts.textures, 3u);
    layout->release();
    EXPECT_EQ(sheet->getRefCount(), 1) << "the layout's texture reference went with it";
    sheet->release();
}

TEST_F(LayoutObjectFixture, DepthSortIsDescendingAndStable) {
    CLayout* layout = scltest::makeTestLayout(heap.get(), false, 4, 1, 1);
    // The flag is added to those already set, as setFlags replaces the whole value.
    layout->setFlags(layout->getFlags() | CLayout::kFlagSortPanesByDepth);
    CPaneBase* near = layout->createPane("Null_near", CPaneBase::KIND_NULL, 0, 0, 0);
    CPaneBase* farA = layout->createPane("Null_far_a", CPaneBase::KIND_NULL, 0, 0, 0);
    CPaneBase* farB = layout->createPane("Null_far_b", CPaneBase::KIND_NULL, 0, 0, 0);
    near->setPosition(depthVector(5.0f));
    farA->setPosition(depthVector(-3.0f));
    // A smaller z is farther away, so farB lies 0.0005 behind farA and an exact sort would put it
    // first. The tolerance treats the two keys as equal, and the stable sort then keeps farA in
    // front.
    farB->setPosition(depthVector(-3.0005f));
    layout->updatePanes(nullptr);
    EXPECT_EQ(layout->getPane(0), farA);
    EXPECT_EQ(layout->getPane(1), farB) << "keys within the tolerance keep their order";
    EXPECT_EQ(layout->getPane(2), near);
    layout->release();
}

TEST(LayoutObjectLifetime, AHeldPaneKeepsItsLayoutAliveUntilItIsReleased) {
    // Every block comes from the system allocator, so a sanitizer build sees any late access.
    scltest::SystemTestAllocator system;
    scltest::ScopedLayoutResources scope(&system);
    const int64_t before = system.usedBlocks();
    CLayout* layout = scltest::makeTestLayout(&system, false, 4, 1, 1, 4, 4096);
    CPaneBase* root = layout->createPane("Root_l", CPaneBase::KIND_NULL, 0, 0, 2);
    CPaneBase* child = layout->createPane("Txt_l", CPaneBase::KIND_TEXT_BOX, 0, 0, 0);
    // The child is referred to from three places, the pane list, its parent and a group, and
    // letting go of the layout has to undo all of them while the child lives on.
    CPaneBase::attachTo(root, child, false);
    vxgl::scl::CPaneGroup* group = layout->createPaneGroup("G_l", 2);
    group->addPane(child);
    child->setText(u"kept", 4);
    // This extra reference is what separates the two stages below: the layout's contents are
    // dropped first, and the layout object and its memory later.
    child->addRef();
    layout->release();
    // The layout's contents are gone, the layout itself waits for the held pane.
    EXPECT_EQ(child->getLayout(), layout);
    // getLayout still answers the old pointer, so code that holds a pane has to ask hasLiveLayout
    // before it uses the layout's contents.
    EXPECT_FALSE(child->hasLiveLayout());
    // The text still reads back, so the memory behind it is kept for as long as the pane.
    EXPECT_EQ(std::u16string(child->getText()), u"kept");
    EXPECT_GT(system.usedBlocks(), before);
    child->release();
    EXPECT_EQ(system.usedBlocks(), before) << "the last pane took the layout and its block with it";
}

TEST_F(LayoutObjectFixture, ClonedPanesFollowTheirSourceInTheListWithItsPlacement) {
    CLayout* layout = scltest::makeTestLayout(heap.get(), false, 3, 1, 1);
    // Size, depth, visibility and text are set to values that differ from a fresh pane's, so that
    // the checks on the clone can tell a copy from a default.
    CPaneBase* first = layout->createPane("Txt_src", CPaneBase::KIND_TEXT_BOX, 40, 20, 0, 2);
    CPaneBase* last = layout->createPane("Null_last", CPaneBase::KIND_NULL, 0, 0, 0);
    first->setPosition(depthVector(4.0f));
    first->setVisible(false);
    first->setText(u"copy me", 7);
    CPaneBase* clone = layout->clonePane("Txt_copy", first);
    ASSERT_NE(clone, nullptr);
    // The clone is inserted right behind its source, which moves Null_last from index 1 to 2;
    // appending it would change the drawing order.
    EXPECT_EQ(layout->getPane(1), clone);
    EXPECT_EQ(layout->getPane(2), last);
    EXPECT_STREQ(clone->getName(), "Txt_copy");
    EXPECT_EQ(clone->getSize()[0], 40);
    EXPECT_FLOAT_EQ(clone->getPosition().z, 4.0f);
    EXPECT_FALSE(clone->isVisible());
    EXPECT_EQ(std::u16string(clone->getText()), u"copy me");
    // Two panes and one clone use up the three places, so cloning obeys the same limit as
    // creating.
    EXPECT_EQ(layout->clonePane("Txt_more", first), nullptr) << "the pane list is full";
    layout->release();
}
