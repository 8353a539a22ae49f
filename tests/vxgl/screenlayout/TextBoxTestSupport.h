// Support for the text box and layout system tests: a font set in which every unit is 10 wide
// and 20 high, and a fixture with a layout system on a graphics device, its font system set, one
// display list and a layout to put panes in.
#pragma once

#include <cstring>
#include <vector>

#include "FontsetTestSupport.h"
#include "LayoutDeviceTestSupport.h"
#include "LayoutTestSupport.h"
#include "screenlayout/Fontset.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutSystem.h"
#include "screenlayout/LayoutSystemLink.h"
#include "screenlayout/TextBoxPane.h"

namespace scltext {

class TextBoxFixture : public scldraw::LayoutDeviceFixture {
protected:
    void SetUp() override {
        LayoutDeviceFixture::SetUp();
        vxgl::scl::S_LAYOUT_SYSTEM_CREATE_PARAM param;
        param.layoutMode = 1;
        system = vxgl::scl::CLayoutSystem::createWithoutShader(m_device, &heap, param);
        ASSERT_NE(system, nullptr);
        const std::vector<uint8_t> bytes = makeUniformFontset();
        fontset = vxgl::CFontset::create(bytes.data(), bytes.size());
        mapper = vxgl::CFontsetCacheMapper::create(fontset, 64, nullptr, 1);
        writer = vxgl::CFontsetWriter::create(16, nullptr);
        system->setFontSystem(fontset, mapper, writer);
        list = system->createDisplayList(2, 64 * 1024, 32 * 1024, 64, 64 * 1024, 16, nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        layout = scltest::makeTestLayout(&heap, true, 8);
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override {
        if (list != nullptr)
            list->clearAllMasters();
        if (layout != nullptr)
            layout->release();
        if (list != nullptr)
            list->release();
        if (system != nullptr)
            system->release();
        for (vxgl::CResource* resource : {static_cast<vxgl::CResource*>(writer),
                                          static_cast<vxgl::CResource*>(mapper),
                                          static_cast<vxgl::CResource*>(fontset)})
            if (resource != nullptr)
                resource->release();
        LayoutDeviceFixture::TearDown();
        EXPECT_EQ(heap.usedBlocks(), 0) << "layout memory left behind";
    }

    vxgl::scl::CTextBoxPane* textBox(const char* name, int16_t w, int16_t h) {
        return vxgl::scl::CTextBoxPane::asTextBoxPane(
            layout->createPane(name, vxgl::scl::CPaneBase::KIND_TEXT_BOX, w, h, 0, 0));
    }
    vxgl::scl::prvt::CPerformReliablyJobQueueManager* jobs() { return system->getJobQueueManager(); }
    // The kinds of the pending jobs in queue order, with draw-text jobs as 10 + their primary flag.
    std::vector<int32_t> pendingJobs() {
        std::vector<int32_t> kinds;
        vxgl::scl::prvt::JobQueue* queue = jobs()->lockPendingJobs();
        for (uint32_t i = 0; i < queue->getCount(); ++i) {
            vxgl::scl::prvt::IPerformReliablyJob* job = *queue->at(i);
            kinds.push_back(job->getJobKind() == vxgl::scl::prvt::kJobDrawText
                                ? 10 + static_cast<vxgl::scl::prvt::CPerformReliablyDrawTextJob*>(job)->getPrimary()
                                : job->getJobKind());
        }
        jobs()->unlockPendingJobs();
        return kinds;
    }
    // Records the panes of the layout into a fresh master; answers its packet count.
    uint32_t recordFrame() {
        vxgl::scl::CLayoutDisplayListMaster* master = list->acquireForRecording();
        EXPECT_NE(master, nullptr);
        if (master == nullptr)
            return 0;
        EXPECT_TRUE(master->beginRecording());
        master->recordLayout(layout);
        const uint32_t packets = master->getPacketCount();
        master->endRecording();
        // Not published, so the jobs the panes posted stay pending where a test can see them.
        list->releaseRecording(false);
        return packets;
    }

    scltest::SystemTestAllocator heap;
    scltest::ScopedLayoutResources resources{&heap};
    vxgl::scl::CLayoutSystem* system = nullptr;
    vxgl::CFontset* fontset = nullptr;
    vxgl::CFontsetCacheMapper* mapper = nullptr;
    vxgl::CFontsetWriter* writer = nullptr;
    vxgl::scl::CLayoutDisplayList* list = nullptr;
    vxgl::scl::CLayout* layout = nullptr;
};

} // namespace scltext
