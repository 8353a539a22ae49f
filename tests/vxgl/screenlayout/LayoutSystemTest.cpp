// The layout system: what creation publishes and makes, display lists and renderers, the render
// utility, the font system and its reset jobs, holding renderers, loading and failed creation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LayoutFileWriter.h"

#include "TextBoxTestSupport.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/Layout.h"
#include "screenlayout/LayoutRenderUtil.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutRenderSettings.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/ByteArrayInputStream.h"

using namespace vxgl::scl;

namespace {

// Gives each test a counting heap for the system it makes, with the library's allocator resources
// pointed at the same heap.
class LayoutSystemFixture : public scldraw::LayoutDeviceFixture {
protected:
    void TearDown() override {
        LayoutDeviceFixture::TearDown();
        // Counted after the base teardown, when the test has released its own objects. A reference
        // left over in any test shows up here as a live block.
        EXPECT_EQ(heap.usedBlocks(), 0) << "system memory left behind";
    }
    // Creates the system without a shader, so these tests need no shader file. The caller owns one
    // reference.
    CLayoutSystem* make(const S_LAYOUT_SYSTEM_CREATE_PARAM& param) {
        return CLayoutSystem::createWithoutShader(m_device, &heap, param);
    }

    // Declared before resources, which takes its address. Members are destroyed in reverse order,
    // so the heap outlives the scope that uses it.
    scltest::SystemTestAllocator heap;
    scltest::ScopedLayoutResources resources{&heap};
};

// Fails every allocation from the given one on.
class FailingAllocator final : public vxgl::IMemoryAllocator {
public:
    // Counts from 0: with failAt 2 the first two calls succeed and the third and later ones return
    // null.
    explicit FailingAllocator(int64_t failAt) : m_failAt(failAt) {}
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        // The count also rises on failing calls, so once the limit is reached no later request
        // succeeds, whichever of the three functions it uses.
        return m_calls++ >= m_failAt ? nullptr : m_inner.allocate(size, tag);
    }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        return m_calls++ >= m_failAt ? nullptr : m_inner.allocateAligned(size, alignment, tag);
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        return m_calls++ >= m_failAt ? nullptr : m_inner.reallocate(pointer, size, tag);
    }
    // Freeing is not counted and goes through after the limit too, so cleanup after a failure can
    // still return its blocks.
    void free(void* pointer) override { m_inner.free(pointer); }
    uint64_t getBlockSize(const void* pointer) override { return m_inner.getBlockSize(pointer); }
    uint64_t getLargestFreeSize() override { return m_inner.getLargestFreeSize(); }
    int64_t usedBlocks() const { return m_inner.usedBlocks(); }

private:
    scltest::SystemTestAllocator m_inner;
    int64_t m_failAt;
    int64_t m_calls = 0;
};

} // namespace

TEST_F(LayoutSystemFixture, InstancedVerticesSelectTheLongerVertex) {
    struct Case {
        uint8_t instanced;
        uint32_t stride, elements;
    };
    // The instanced vertex has one more element and 4 more bytes. Running both cases in turn also
    // shows that the stride follows the newest system and not the one before it.
    for (const Case& c : {Case{1, 44, 6}, Case{0, 40, 5}}) {
        S_LAYOUT_SYSTEM_CREATE_PARAM param;
        param.instancedVertex = c.instanced;
        CLayoutSystem* system = make(param);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(getLayoutVertexStride(), c.stride);
        EXPECT_EQ(getLayoutRenderSettings().instancedVertex, c.instanced);
        EXPECT_EQ(system->getVertexDeclaration()->getElementCount(), c.elements);
        EXPECT_EQ(getLayoutSystemLink().jobs, system->getJobQueueManager());
        system->release();
        // The link is read through a library function, not through the system, so it can still be
        // asked after the release.
        EXPECT_EQ(getLayoutSystemLink().jobs, nullptr) << "termination withdraws the published services";
    }
}

TEST_F(LayoutSystemFixture, CreateWithModeUsesTheDefaultsAndOnlyModeOneGivesScratch) {
    for (int32_t mode : {0, 1}) {
        CLayoutSystem* system = CLayoutSystem::createWithMode(m_device, nullptr, &heap, mode);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getLayoutMode(), mode);
        ASSERT_NE(system->getHeapAllocator(CLayoutSystem::kHeapMain), nullptr);
        // The main heap is asked for 1 MiB, but its total may come out smaller. The two bounds
        // accept a loss of less than 64 KiB.
        EXPECT_LE(system->getHeapAllocator(CLayoutSystem::kHeapMain)->getTotalSize(), 0x100000u);
        EXPECT_GT(system->getHeapAllocator(CLayoutSystem::kHeapMain)->getTotalSize(), 0xF0000u);
        EXPECT_EQ(system->getHeapAllocator(CLayoutSystem::kHeapFont), nullptr) << "made by setFontSystem";
        EXPECT_NE(system->getAuxAllocatorRes(), nullptr) << "200 KiB auxiliary heap";
        EXPECT_EQ(getLayoutDefaultMask().maskFlags, 1u);
        CLayoutDisplayList* list = system->createDisplayList(2, 4096, 4096, 8, 8192, 4, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        // Both modes ask for 8192 bytes of scratch, but a mode 0 system drops the request and its
        // master reports 0.
        EXPECT_EQ(list->getMaster(0)->getScratchCapacity(), mode == 1 ? 8192u : 0u);
        EXPECT_EQ(list->getRefCount(), 2) << "the caller's and the system's";
        system->removeDisplayList(list);
        EXPECT_EQ(system->getDisplayListCount(), 0u);
        // The list is no longer registered, so this second removal must not drop a reference. The
        // one left is the caller's, which the next line releases.
        system->removeDisplayList(list);
        list->release();
        system->release();
    }
}

TEST_F(LayoutSystemFixture, NewPanesTakeBitZeroOfTheDefaultMaskRecord) {
    // The value 3 shows the masking: bit 1 is dropped and the pane gets 1, the same as for the
    // value 1.
    for (uint32_t flags : {0u, 1u, 3u}) {
        S_LAYOUT_SYSTEM_CREATE_PARAM param;
        param.defaultMaskFlags = flags;
        CLayoutSystem* system = make(param);
        ASSERT_NE(system, nullptr);
        Matrix4 world, local;
        vxgl::scl::CNullPane pane(vxgl::scl::prvt::S_OBJECT_MEMORY_OWNER{}, "Null_m", &world, &local, true, nullptr);
        EXPECT_EQ(pane.getMaskWord(), flags & 1u) << "flags " << flags;
        EXPECT_EQ(pane.getMaskIndex(), -1);
        system->release();
    }
    // The record is library-wide: a system with the defaults puts it back for later tests.
    S_LAYOUT_SYSTEM_CREATE_PARAM standard;
    // Creation alone writes the record and release leaves it in place, so the system can go at
    // once.
    make(standard)->release();
}

TEST_F(LayoutSystemFixture, NoAuxiliaryHeapForSizeZero) {
    S_LAYOUT_SYSTEM_CREATE_PARAM param;
    param.auxHeapSize = 0;
    CLayoutSystem* system = make(param);
    ASSERT_NE(system, nullptr);
    // Size 0 leaves both the heap slot and the allocator resource null, so users of either have to
    // expect null.
    EXPECT_EQ(system->getHeapAllocator(CLayoutSystem::kHeapAux), nullptr);
    EXPECT_EQ(system->getAuxAllocatorRes(), nullptr);
    system->release();
}

TEST_F(LayoutSystemFixture, RenderUtilIsSharedWithAReferencePerCall) {
    CLayoutSystem* system = make(S_LAYOUT_SYSTEM_CREATE_PARAM{});
    CLayoutRenderUtil* first = system->getRenderUtil();
    CLayoutRenderUtil* second = system->getRenderUtil();
    EXPECT_EQ(first, second);
    // One reference is the system's own and two come from the calls above. Each caller gives its
    // own back, even though both hold the same object.
    EXPECT_EQ(first->getRefCount(), 3);
    first->release();
    second->release();
    system->release();
}

TEST_F(LayoutSystemFixture, RenderersGetFontRenderersOnceTheFontSystemIsSet) {
    CLayoutSystem* system = make(S_LAYOUT_SYSTEM_CREATE_PARAM{});
    // Made before there is a font system, to show that setFontSystem also reaches renderers
    // already in the list, while later ones get their font renderer at creation.
    CLayoutRenderer* early = system->createRenderer(1, nullptr);
    ASSERT_NE(early, nullptr);
    EXPECT_FALSE(early->hasFontRenderer());
    EXPECT_EQ(early->getRendererNumber(), 0);
    const std::vector<uint8_t> bytes = scltext::makeUniformFontset();
    vxgl::CFontset* fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
    vxgl::CFontsetWriter* writer = vxgl::CFontsetWriter::create(4, nullptr);
    system->setFontSystem(fontset, nullptr, writer);
    EXPECT_TRUE(early->hasFontRenderer());
    CLayoutRenderer* late = system->createRenderer(1, nullptr);
    EXPECT_TRUE(late->hasFontRenderer());
    // Numbers follow the order of creation, starting at 0.
    EXPECT_EQ(late->getRendererNumber(), 1);
    EXPECT_EQ(system->getTextConverter()->getFontset(), fontset);
    // Suspending holds every idle renderer; resuming gives them back.
    system->suspendRenderers();
    EXPECT_EQ(early->getRenderState(), CLayoutRenderer::STATE_HELD);
    EXPECT_EQ(late->getRenderState(), CLayoutRenderer::STATE_HELD);
    system->resumeRenderers();
    EXPECT_EQ(late->getRenderState(), CLayoutRenderer::STATE_IDLE);
    // Removal takes the renderer out of the system's list only. The caller's reference keeps it
    // alive, so it can be passed again below and is released at the end.
    system->removeRenderer(early);
    EXPECT_EQ(system->getRendererListCount(), 1u);
    system->removeRenderer(early);
    EXPECT_EQ(system->getRendererListCount(), 1u) << "a renderer not in the list changes nothing";
    early->release();
    late->release();
    system->release();
    writer->release();
    fontset->release();
}

TEST_F(LayoutSystemFixture, ResetFontSystemSendsEachRendererTheFontUsingLists) {
    CLayoutSystem* system = make(S_LAYOUT_SYSTEM_CREATE_PARAM{});
    const std::vector<uint8_t> bytes = scltext::makeUniformFontset();
    vxgl::CFontset* fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
    vxgl::CFontset* next = vxgl::CFontset::create(bytes.data(), bytes.size());
    vxgl::CFontsetCacheMapper* mapper = vxgl::CFontsetCacheMapper::create(fontset, 16, nullptr, 1);
    // The call is refused until setFontSystem has run, even with a valid fontset and mapper.
    EXPECT_FALSE(system->resetFontSystem(next, mapper)) << "no font system yet";
    system->setFontSystem(fontset, mapper, nullptr);
    // 33 lists, every other one without a glyph cache: only 31 travel, then the array's null end.
    std::vector<CLayoutDisplayList*> lists;
    // This makes 35 lists, of which numbers 1 and 3 have no mapper, leaving 33 that use fonts.
    // Slots 0 and 1 of the job take lists 0 and 2, and from slot 2 on slot k takes list k + 2.
    // Slot 30 therefore holds list 32, and lists 33 and 34 no longer fit.
    for (int i = 0; i < 33 + 2; ++i)
        lists.push_back(system->createDisplayList(1, 256, 256, 2, 0, 1, nullptr, i == 1 || i == 3 ? nullptr : mapper));
    CLayoutRenderer* renderer = system->createRenderer(1, nullptr);
    ASSERT_TRUE(system->resetFontSystem(next, mapper));
    // The system and its text converter switch to the new fontset within the call, while the
    // renderer is told through a queued job.
    EXPECT_EQ(system->getFontset(), next);
    EXPECT_EQ(system->getTextConverter()->getFontset(), next);
    prvt::JobQueue* pending = system->getJobQueueManager()->lockPendingJobs();
    // One renderer means one job. The check is fatal because the next line reads entry 0 and casts
    // it without a type test.
    ASSERT_EQ(pending->getCount(), 1u);
    auto* job = static_cast<prvt::CPerformReliablyResetFontSystemJob*>(*pending->at(0));
    // The lock covers only the look into the queue. The job is read after it, so nothing may run
    // or remove the job before the checks below are done.
    system->getJobQueueManager()->unlockPendingJobs();
    EXPECT_EQ(job->getRendererIndex(), 0);
    EXPECT_EQ(job->getFontset(), next);
    EXPECT_EQ(job->getDisplayList(0), lists[0]);
    EXPECT_EQ(job->getDisplayList(1), lists[2]) << "lists without a glyph cache are left out";
    EXPECT_EQ(job->getDisplayList(2), lists[4]);
    EXPECT_EQ(job->getDisplayList(30), lists[32]);
    EXPECT_EQ(job->getDisplayList(31), nullptr);
    for (CLayoutDisplayList* list : lists)
        list->release();
    renderer->release();
    system->release();
    mapper->release();
    next->release();
    fontset->release();
}

TEST_F(LayoutSystemFixture, LoadingAStreamThatIsNotALayoutAnswersNull) {
    CLayoutSystem* system = make(S_LAYOUT_SYSTEM_CREATE_PARAM{});
    const uint8_t bytes[16] = {1, 2, 3};
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes, 0, sizeof(bytes));
    // The level is taken before the load and compared afterwards, instead of expecting 0, because
    // the heap may already hold other blocks.
    const uint64_t loadUsed = system->getHeapAllocator(CLayoutSystem::kHeapLoad)->getUsedSize();
    EXPECT_EQ(system->loadLayout(&stream), nullptr);
    EXPECT_EQ(system->getHeapAllocator(CLayoutSystem::kHeapLoad)->getUsedSize(), loadUsed)
        << "the loader left nothing in its heap";
    system->release();
}

TEST_F(LayoutSystemFixture, TheThreeLoadsSizeTheirContainersAsAsked) {
    S_LAYOUT_SYSTEM_CREATE_PARAM param;
    param.layoutMode = 1;
    CLayoutSystem* system = make(param);
    layoutfile::Layout description;
    for (const char* name : {"Root", "Null_a", "Null_b"}) {
        layoutfile::Pane pane;
        pane.name = name;
        // Evaluated before the push, so the first pane finds the list empty and becomes the root
        // with parent -1. The two others get parent 0, the root.
        pane.parent = description.panes.empty() ? -1 : 0;
        description.panes.push_back(pane);
    }
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(description, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    // The plain load gives containers that can grow, unlike the relative load below.
    CLayout* plain = system->loadLayout(&stream, bytes.size());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPaneCount(), 3u);
    // The mode reaches the panes through the system: the file's description does not set it.
    EXPECT_TRUE(plain->getPane(1)->testFlag(vxgl::scl::CPaneBase::kFlagLayoutMode)) << "a mode-1 system's panes";
    EXPECT_NE(plain->getFlags() & CLayout::kFlagGrowableContainers, 0u);
    plain->release();
    // Two more panes than the file's in fixed containers: exactly two fit.
    stream.setBuffer(bytes.data(), 0, bytes.size());
    // A load consumes the stream, so the buffer is set again before each one. The 2 is the number
    // of panes to leave room for beyond the file's own.
    CLayout* relative = system->loadLayoutRelative(&stream, nullptr, 0, 2, 0, 0, 0, nullptr, bytes.size());
    ASSERT_NE(relative, nullptr);
    EXPECT_EQ(relative->getFlags() & CLayout::kFlagGrowableContainers, 0u);
    EXPECT_NE(relative->createPane("Extra_0", 0, 0, 0, 0), nullptr);
    EXPECT_NE(relative->createPane("Extra_1", 0, 0, 0, 0), nullptr);
    // Three panes from the file and two extra make five. The sixth finds the fixed container full,
    // and createPane answers null instead of growing it.
    EXPECT_EQ(relative->createPane("Extra_2", 0, 0, 0, 0), nullptr);
    relative->release();
    stream.setBuffer(bytes.data(), 0, bytes.size());
    CLayout* at = system->loadLayoutAt(&stream, 0, 10, 0, 0, nullptr, bytes.size());
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(at->getPaneCount(), 3u);
    at->release();
    system->release();
}

TEST_F(LayoutSystemFixture, EveryFailedAllocationOfCreateAnswersNullAndLeaksNothing) {
    int64_t failAt = 0;
    // Each round lets one more allocation through. If creation made 12 calls, rounds 0 to 11 would
    // return null and round 12 would succeed, so the loop ends with failAt equal to the number of
    // calls creation needs.
    for (; failAt < 200; ++failAt) {
        // A new allocator in each round starts the call count at 0 again and keeps the block count
        // to that round alone.
        FailingAllocator failing(failAt);
        CLayoutSystem* system = CLayoutSystem::createWithoutShader(m_device, &failing, S_LAYOUT_SYSTEM_CREATE_PARAM{});
        if (system != nullptr) {
            system->release();
            EXPECT_EQ(failing.usedBlocks(), 0);
            break;
        }
        EXPECT_EQ(failing.usedBlocks(), 0) << "failing allocation " << failAt;
        // A creation that fails late may already have published its services, so the link must be
        // withdrawn on this path as well.
        EXPECT_EQ(getLayoutSystemLink().jobs, nullptr);
    }
    // Guards the test itself: if creation hardly used the given allocator, the loop would end at
    // once and prove little.
    EXPECT_GT(failAt, 5) << "creation makes several allocations";
    // Reaching 200 would mean that no round succeeded and the loop ran out instead of breaking.
    EXPECT_LT(failAt, 200);
}

TEST(LayoutSystemTable, AnimationTargetKinds) {
    // The kinds do not simply rise with the target: 51 to 53 are kind 5 and 54 is kind 6, but 55
    // and 56 go back to kind 4. A comparison of ranges has to allow for that.
    const int32_t expected[57] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3,
                                  3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
                                  4, 5, 5, 5, 6, 4, 4};
    for (int32_t target = 0; target < 57; ++target)
        EXPECT_EQ(getAnimationTargetKind(target), expected[target]) << target;
    // The first number past the table answers -1, so callers can tell an unknown target from kind
    // 0.
    EXPECT_EQ(getAnimationTargetKind(57), -1);
}

// A loaded layout holds a reference on the system that made it, so the system outlives its owner's
// release while the layout lives (panes made later still reach its text converter), and goes with
// the layout's contents.
TEST_F(LayoutSystemFixture, ALoadedLayoutHoldsItsSystemUntilItsContentsGo) {
    S_LAYOUT_SYSTEM_CREATE_PARAM param;
    param.layoutMode = 1;
    CLayoutSystem* system = make(param);
    ASSERT_NE(system, nullptr);
    layoutfile::Layout description;
    layoutfile::Pane root;
    root.name = "Root";
    description.panes.push_back(root);
    std::string error;
    const std::vector<uint8_t> bytes = layoutfile::writeLayout(description, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    CLayout* layout = system->loadLayout(&stream, bytes.size());
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(system->getRefCount(), 2) << "the owner's and the layout's";
    EXPECT_EQ(layout->getLayoutSystem(), system);
    EXPECT_EQ(layout->getCreateContext(), m_device) << "the loader's device";
    EXPECT_EQ(layout->getLayoutMode(), 1) << "the system's mode";
    CLayout* copy = system->cloneLayout(layout);
    ASSERT_NE(copy, nullptr);
    // The copy takes a reference of its own on the system and does not share the original
    // layout's, so releasing the copy brings the count back to 2.
    EXPECT_EQ(system->getRefCount(), 3);
    copy->release();
    EXPECT_EQ(system->getRefCount(), 2);
    // Gives up the owner's reference. From here the pointer is valid only as long as the layout
    // lives.
    system->release();
    ASSERT_EQ(layout->getLayoutSystem(), system) << "alive on the layout's reference";
    EXPECT_EQ(system->getRefCount(), 1);
    // Creating a pane now shows that the layout can still use its system: the new pane gets the
    // layout mode flag although the owner has let go.
    CPaneBase* extra = layout->createPane("Extra", 0, 4, 4, 0);
    ASSERT_NE(extra, nullptr);
    EXPECT_TRUE(extra->testFlag(CPaneBase::kFlagLayoutMode));
    // The last reference to the layout takes the system with it, so neither may be used
    // afterwards. The block count in TearDown confirms that both are gone.
    layout->release();
}
