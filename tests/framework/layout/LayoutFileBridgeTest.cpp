// Layout files written from the framework's layout descriptions load into the layout the
// framework's catalogue builds from the same description: the same panes in the same order with
// their kinds, visibility and parents, the same groups and the same animation sections.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LayoutFromDescription.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "screenlayout/AnimationSectionInfo.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutFileLoader.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"
#include "vxgl/file/ByteArrayInputStream.h"

using vxgl::scl::CLayout;
using vxgl::scl::CPaneBase;

namespace {

// Serves blocks from the C heap and counts them.
class CountingAllocator final : public vxgl::IMemoryAllocator {
public:
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // the next 16: 20 becomes 35 and then 32, while 16 stays 16.
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override {
        ++m_blocks;
        return std::aligned_alloc(16, (size + 15) & ~uint64_t(15));
    }
    // Alignments up to 16 are already met by allocate, which also does the counting. A stricter
    // request is answered with null and leaves the count alone.
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        return alignment <= 16 ? allocate(size, tag) : nullptr;
    }
    // Freeing null is allowed and must not lower the count, or it would hide a block that was
    // never given back.
    void free(void* pointer) override {
        if (pointer != nullptr)
            --m_blocks;
        std::free(pointer);
    }
    // A fixed large figure, 2 to the power of 40, that does not follow the blocks in use.
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 40; }
    int64_t blocks() const { return m_blocks; }

private:
    int64_t m_blocks = 0;
};

// A description full of awkward cases, which the file writer and the catalogue have to resolve
// alike: the name Txt_msg occurs twice, a parent names no pane, Tag_out lists no panes and
// Tag_cursor lists the same pane twice.
ambrix::AXLayoutDescription dialogLike() {
    ambrix::AXLayoutDescription d;
    d.panes = {{"Root_d", 0, false}, {"Null_frame", 0, false}, {"Txt_msg", 2, false},
               {"Pic_cursor", 1, true}, {"Win_back", 3, false}, {"Txt_msg", 2, false}};
    d.parents = {{"Txt_msg", "Null_frame"}, {"Pic_cursor", "Null_frame"}, {"Win_back", "Null_nowhere"}};
    d.animationTags = {{"Tag_in", 0, 5, {"Null_frame", "Txt_msg"}},
                       {"Tag_out", 2, 9, {}},
                       {"Tag_cursor", 0, 3, {"Pic_cursor", "Pic_cursor"}}};
    return d;
}

// The plain counterpart: no parents and no animation tags, so the empty tables are written and
// loaded too.
ambrix::AXLayoutDescription helpLike() {
    ambrix::AXLayoutDescription d;
    d.panes = {{"Root_btn_help", 0, false}, {"Txt_btn_help", 2, false}};
    return d;
}

// A pane without a parent gives an empty string, so roots can be compared like the other panes and
// no null name is read.
std::string parentName(const CPaneBase* pane) {
    return pane->getParent() != nullptr ? pane->getParent()->getName() : "";
}

// Walks both layouts side by side. Each count is asserted before the loop that indexes by it, so a
// shorter layout is not read past its end. A failed assertion leaves only this helper, and the
// caller still releases both layouts.
void expectSameLayout(const CLayout* built, const CLayout* loaded) {
    ASSERT_EQ(loaded->getPaneCount(), built->getPaneCount());
    for (uint32_t i = 0; i < built->getPaneCount(); ++i) {
        const CPaneBase* a = built->getPane(i);
        const CPaneBase* b = loaded->getPane(i);
        SCOPED_TRACE(a->getName());
        EXPECT_STREQ(b->getName(), a->getName());
        EXPECT_EQ(b->getKind(), a->getKind());
        EXPECT_EQ(b->isVisible(), a->isVisible());
        EXPECT_EQ(parentName(b), parentName(a));
        ASSERT_EQ(b->getChildCount(), a->getChildCount());
        // Children are compared by their index within their own layout. The pointers always differ
        // between two layouts, and names could not tell the two Txt_msg panes apart.
        for (uint32_t c = 0; c < a->getChildCount(); ++c)
            EXPECT_EQ(loaded->findPaneIndex(b->getChild(c)), built->findPaneIndex(a->getChild(c)));
    }
    ASSERT_EQ(loaded->getPaneGroupCount(), built->getPaneGroupCount());
    for (uint32_t g = 0; g < built->getPaneGroupCount(); ++g) {
        const vxgl::scl::CPaneGroup* a = built->getPaneGroup(g);
        const vxgl::scl::CPaneGroup* b = loaded->getPaneGroup(g);
        EXPECT_STREQ(b->getName(), a->getName());
        ASSERT_EQ(b->getPaneCount(), a->getPaneCount()) << a->getName();
        for (uint32_t p = 0; p < a->getPaneCount(); ++p)
            EXPECT_EQ(loaded->findPaneIndex(b->getPane(p)), built->findPaneIndex(a->getPane(p)));
    }
    ASSERT_EQ(loaded->getAnimationSectionCount(), built->getAnimationSectionCount());
    for (uint32_t s = 0; s < built->getAnimationSectionCount(); ++s) {
        const vxgl::scl::CAnimationSectionInfo* a = built->getAnimationSection(s);
        const vxgl::scl::CAnimationSectionInfo* b = loaded->getAnimationSection(s);
        SCOPED_TRACE(a->getName());
        EXPECT_STREQ(b->getName(), a->getName());
        EXPECT_EQ(b->getStartFrame(), a->getStartFrame());
        EXPECT_EQ(b->getEndFrame(), a->getEndFrame());
        EXPECT_EQ(b->getOptionBits(), a->getOptionBits());
        EXPECT_EQ(b->getTargetBits(), a->getTargetBits());
        EXPECT_EQ(b->getSectionValue(), a->getSectionValue());
        ASSERT_EQ(b->getGroups().getCount(), a->getGroups().getCount());
        // Sections refer to groups by pointer, so the groups' indices are compared for the same
        // reason.
        for (uint32_t g = 0; g < a->getGroups().getCount(); ++g)
            EXPECT_EQ(b->getGroups()[g]->getIndex(), a->getGroups()[g]->getIndex());
    }
}

} // namespace

TEST(LayoutFileBridgeTest, AFileWrittenFromADescriptionLoadsIntoTheCataloguesLayout) {
    CountingAllocator heap;
    for (const ambrix::AXLayoutDescription& description : {dialogLike(), helpLike()}) {
        std::string error;
        // An empty result means that the description could not be written; the reason is then in
        // error and is shown with the failure.
        const std::vector<uint8_t> bytes = layoutfile::writeLayout(layoutfile::fromDescription(description), &error);
        ASSERT_FALSE(bytes.empty()) << error;
        CLayout* built = ambrix::AXLayoutSystem::buildLayout(description);
        ASSERT_NE(built, nullptr);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        CLayout* loaded = nullptr;
        {
            // The same heap serves as both allocators, so one counter covers the loader's work
            // memory and the layout. The inner scope ends the loader before the layout is
            // compared, which shows that the layout can be used without it.
            vxgl::scl::CVSCLFileLoader loader(nullptr, nullptr, &heap, &heap);
            ASSERT_TRUE(loader.open(&stream, nullptr, bytes.size()));
            loaded = loader.load(0, 0, 0, 0, 0, 0, 1);
            loader.reset();
        }
        ASSERT_NE(loaded, nullptr);
        expectSameLayout(built, loaded);
        loaded->release();
        built->release();
    }
    // The layouts were released within the loop and the loaders are gone, so a positive number
    // here is a block that was not given back and a negative one a block freed too often. The
    // built layouts are not counted, as buildLayout is not handed this heap.
    EXPECT_EQ(heap.blocks(), 0);
    ambrix::AXLayoutSystem::destroyInstance();
}
