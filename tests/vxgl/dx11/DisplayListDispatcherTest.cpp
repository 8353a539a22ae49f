// The dispatcher with its real thread: segments execute in order, command lists are finished at
// the segments that ask for them and executed at present, the ring and the buffer make the
// recorder wait rather than overwrite, fences and completion slots keep their bounds.
#include "RecorderTestSupport.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using dx11test::RecorderFixture;
using platform::gpu::Call;

// A dispatcher-side gate: a callback recorded into a segment blocks until the test opens it.
struct DispatcherGate {
    std::atomic<uint32_t> open{0};
    std::atomic<uint32_t> reached{0};
};

void waitAtDispatcherGate(const vxgl::S_CALLBACK_CONTEXT*, uint64_t argument) {
    auto* gate = reinterpret_cast<DispatcherGate*>(static_cast<uintptr_t>(argument));
    gate->reached.store(1);
    gate->reached.notify_all();
    while (gate->open.load() == 0)
        gate->open.wait(0);
}

void countOnDispatcher(const vxgl::S_CALLBACK_CONTEXT*, uint64_t argument) {
    reinterpret_cast<std::atomic<int>*>(static_cast<uintptr_t>(argument))->fetch_add(1);
}

// Opens the gate after a short while from another thread.
std::thread openGateLater(DispatcherGate& gate) {
    return std::thread([&gate] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.open.store(1);
        gate.open.notify_all();
    });
}

class DispatcherTest : public RecorderFixture {
protected:
    void startWith(const vxgl::S_CONTEXT_RESOURCE_CONFIG& resources) {
        ASSERT_TRUE(startRecorder(resources));
        bindDrawables();
    }

    void recordGate(DispatcherGate& gate) {
        m_recorder->recordCallback(&waitAtDispatcherGate, reinterpret_cast<uintptr_t>(&gate));
    }

    std::vector<uint32_t> executedVertexCounts() const {
        std::vector<uint32_t> counts;
        for (const platform::gpu::DrawRecord& draw : m_test->draws())
            counts.push_back(draw.counts[0]);
        return counts;
    }
};

TEST_F(DispatcherTest, HundredDrawsExecuteInRecordingOrderAcrossSegments) {
    startWith({});
    ASSERT_TRUE(m_recorder->beginFrame(vxgl::CLEAR_COLOR, 0xFF000000u));
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 100; ++i) {
        m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1 + i % 60);
        expected.push_back(1 + i % 60);
    }
    // Every draw counts while the frame records, and the frame end hands the count on.
    EXPECT_EQ(m_recorder->getFrameStats().batches, 100u);
    m_recorder->endFrame();
    EXPECT_EQ(m_recorder->getLastFrameStats().batches, 100u);
    EXPECT_EQ(m_recorder->getFrameStats().batches, 0u);
    // 100 draws at 32 per segment close three segments before the frame end closes the fourth.
    EXPECT_EQ(m_recorder->getLastFrameStats().segmentsClosed, 3u);
    m_recorder->finishFrame();
    EXPECT_EQ(executedVertexCounts(), expected);
    // Only the frame end finished a list: one list for the whole frame.
    EXPECT_EQ(m_test->countCalls(Call::ExecuteCommandList, m_gpuContext), 1);
    EXPECT_EQ(m_recorder->getExecutedListCount(), 1u);
}

TEST_F(DispatcherTest, EveryListOpensWithRestoreStateAndEmptyClosesDoNothing) {
    startWith({});
    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
    m_recorder->kickDisplayList(true);
    const uint32_t produced = m_recorder->getProducedCount();
    EXPECT_EQ(*m_recorder->getSegmentStart(), uint32_t(vxgl::DLCMD_RESTORE_STATE));
    EXPECT_EQ(m_recorder->getCursor(), m_recorder->getSegmentStart() + 1);
    // A segment holding only its restore marker closes neither with nor without a list.
    m_recorder->kickDisplayList(true);
    EXPECT_EQ(m_recorder->getProducedCount(), produced);
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 2);
    m_recorder->kickDisplayList(false);
    const uint32_t afterPlain = m_recorder->getProducedCount();
    m_recorder->kickDisplayList(false);
    EXPECT_EQ(m_recorder->getProducedCount(), afterPlain);
    m_recorder->finishFrame();
    EXPECT_EQ(executedVertexCounts(), (std::vector<uint32_t>{1, 2}));
    // Each list begun re-applied the state on the deferred context before its draws.
    EXPECT_EQ(m_test->countCalls(Call::ExecuteCommandList, m_gpuContext), 2);
}

TEST_F(DispatcherTest, WrapWaitsForTheDispatcherAndCountsTheBufferOncePerWrap) {
    vxgl::S_CONTEXT_RESOURCE_CONFIG resources;
    resources.recorderWords[vxgl::CDX11SynergisticGraphicsContext::WORD_BUFFER_BYTES] = 64 * 1024;
    resources.recorderWords[vxgl::CDX11SynergisticGraphicsContext::WORD_WRAP_THRESHOLD] = 16 * 1024;
    startWith(resources);
    ASSERT_TRUE(m_recorder->beginFrame());
    std::vector<uint8_t> vertices(24 * 300, 0);
    uint64_t recorded = 0;
    for (int i = 0; i < 40; ++i) {
        const uint32_t* before = m_recorder->getCursor();
        m_recorder->drawInlineVertices(vxgl::PRIMITIVE_POINT_LIST, 300, vertices.data(), 24);
        if (m_recorder->getCursor() > before)
            recorded += uint64_t(m_recorder->getCursor() - before) * 4;
    }
    // The bytes so far count each wrapped buffer whole, as the frame's total does.
    const uint64_t soFar = m_recorder->getFrameBytesSoFar();
    const uint32_t wrapsSoFar = m_recorder->getFrameStats().wraps;
    EXPECT_GE(soFar, recorded);
    EXPECT_GE(soFar, uint64_t(wrapsSoFar) * 64 * 1024);
    EXPECT_LT(soFar, uint64_t(wrapsSoFar + 1) * 64 * 1024);
    m_recorder->endFrame();
    const uint32_t wraps = m_recorder->getLastFrameStats().wraps;
    EXPECT_GE(wraps, 4u);
    m_recorder->finishFrame();
    // A finished frame starts the next one's count afresh.
    EXPECT_EQ(m_recorder->getFrameBytesSoFar(), 0u);
    EXPECT_EQ(m_test->draws().size(), 40u);
    const uint64_t bytes = m_recorder->getLastFrameBytes();
    EXPECT_GE(bytes, uint64_t(wraps) * 64 * 1024);
    EXPECT_LT(bytes, uint64_t(wraps + 1) * 64 * 1024);
    EXPECT_GE(bytes, recorded);
    EXPECT_EQ(m_recorder->getPeakFrameBytes(), bytes);
}

TEST_F(DispatcherTest, FullRingMakesTheRecorderWait) {
    vxgl::S_CONTEXT_RESOURCE_CONFIG resources;
    resources.recorderWords[vxgl::CDX11SynergisticGraphicsContext::WORD_RING_ENTRIES] = 2;
    resources.recorderWords[vxgl::CDX11SynergisticGraphicsContext::WORD_DRAWS_PER_SEGMENT] = 1;
    startWith(resources);
    ASSERT_TRUE(m_recorder->beginFrame());
    DispatcherGate gate;
    recordGate(gate);
    std::thread opener = openGateLater(gate);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < 8; ++i) {
        m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, i + 1);
        expected.push_back(i + 1);
    }
    opener.join();
    m_recorder->endFrame();
    EXPECT_GE(m_recorder->getLastFrameStats().fullRingWaits, 1u);
    m_recorder->finishFrame();
    EXPECT_EQ(executedVertexCounts(), expected);
}

TEST_F(DispatcherTest, DisplayListFencesPassWhenExecutedOrFromAnOlderGeneration) {
    startWith({});
    EXPECT_TRUE(m_recorder->isDisplayListFencePassed(0));
    const uint64_t open = m_recorder->insertDisplayListFence();
    EXPECT_FALSE(m_recorder->isDisplayListFencePassed(open));
    m_recorder->waitDisplayListFence(open);
    EXPECT_TRUE(m_recorder->isDisplayListFencePassed(open));

    // Blocked dispatcher: the fence is posted but not passed until the frame is reset.
    DispatcherGate gate;
    recordGate(gate);
    const uint64_t blocked = m_recorder->insertDisplayListFence();
    EXPECT_FALSE(m_recorder->submitDisplayListFence(blocked));
    gate.reached.wait(0);
    EXPECT_FALSE(m_recorder->isDisplayListFencePassed(blocked));
    std::thread opener = openGateLater(gate);
    m_recorder->finishFrame();
    opener.join();
    // The buffer start holds other words now; the token's generation is gone.
    const uint64_t current = m_recorder->insertDisplayListFence();
    EXPECT_TRUE(m_recorder->isDisplayListFencePassed(blocked));
    EXPECT_FALSE(m_recorder->isDisplayListFencePassed(current));
    EXPECT_NE(current >> 32, blocked >> 32);
}

TEST_F(DispatcherTest, NinthGpuFenceOfAFrameAnswersZero) {
    startWith({});
    ASSERT_TRUE(m_recorder->beginFrame());
    for (int i = 0; i < 8; ++i) {
        m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
        EXPECT_NE(m_recorder->insertGpuFence(), 0u) << i;
    }
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
    EXPECT_EQ(m_recorder->insertGpuFence(), 0u);
    EXPECT_TRUE(m_recorder->isGpuFenceSignaled(0));
    m_recorder->finishFrame();
}

TEST_F(DispatcherTest, WaitGpuFenceExecutesThePendingListsItself) {
    startWith({});
    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 5);
    const uint64_t token = m_recorder->insertGpuFence();
    ASSERT_NE(token, 0u);
    EXPECT_FALSE(m_recorder->isGpuFenceSignaled(token));
    EXPECT_EQ(m_recorder->getExecutedSlots(), 0u);
    std::atomic<bool> done{false};
    std::thread gpu([this, &done] {
        while (!done.load()) {
            m_test->completeGpuWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    m_recorder->waitGpuFence(token);
    done.store(true);
    gpu.join();
    // The draw's list and the fence ran without a present.
    EXPECT_EQ(m_recorder->getExecutedSlots(), 2u);
    EXPECT_EQ(executedVertexCounts(), (std::vector<uint32_t>{5}));
    EXPECT_TRUE(m_recorder->isGpuFenceSignaled(token));
    m_recorder->finishFrame();
    // A token of the previous frame counts as signalled.
    EXPECT_TRUE(m_recorder->isGpuFenceSignaled(token));
}

TEST_F(DispatcherTest, ReleaseExecutesQueuedSegmentsFirst) {
    startWith({});
    DispatcherGate gate;
    recordGate(gate);
    m_recorder->kickDisplayList(false);
    std::atomic<int> executed{0};
    for (int i = 0; i < 5; ++i) {
        m_recorder->recordCallback(&countOnDispatcher, reinterpret_cast<uintptr_t>(&executed));
        m_recorder->kickDisplayList(false);
    }
    gate.reached.wait(0);
    EXPECT_EQ(executed.load(), 0);
    std::thread opener = openGateLater(gate);
    m_recorder->releaseResources();
    opener.join();
    EXPECT_EQ(executed.load(), 5);
}

TEST_F(DispatcherTest, CompletionSlotsKeepTheLastForTheFrameEnd) {
    vxgl::S_CONTEXT_RESOURCE_CONFIG resources;
    resources.recorderWords[vxgl::CDX11SynergisticGraphicsContext::WORD_COMPLETION_SLOTS] = 4;
    startWith(resources);
    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
    EXPECT_NE(m_recorder->insertGpuFence(), 0u);
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 2);
    // A list and a fence would leave nothing for the frame end.
    EXPECT_EQ(m_recorder->insertGpuFence(), 0u);
    EXPECT_FALSE(m_recorder->recordTimestamp(0));
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 3);
    m_recorder->kickDisplayList(true);
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 4);
    m_recorder->endFrame();
    EXPECT_LE(m_recorder->getUsedSlots(), 4u);
    m_recorder->finishFrame();
    EXPECT_EQ(executedVertexCounts(), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST_F(DispatcherTest, TimestampIssuedOncePerFrameBetweenLists) {
    startWith({});
    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
    EXPECT_TRUE(m_recorder->recordTimestamp(0));
    EXPECT_FALSE(m_recorder->recordTimestamp(0));
    EXPECT_EQ(m_test->countCalls(Call::End, m_gpuContext), 0);
    m_recorder->finishFrame();
    EXPECT_EQ(m_test->countCalls(Call::End, m_gpuContext), 1);
}

TEST_F(DispatcherTest, EventModeBeginsEventsBetweenListsWithTheTextKept) {
    vxgl::S_CONTEXT_RESOURCE_CONFIG resources;
    resources.recorderFlag = 1;
    startWith(resources);
    ASSERT_TRUE(m_recorder->beginFrame());
    ASSERT_TRUE(m_recorder->setEventMarkersEnabled(true));
    const uint32_t produced = m_recorder->getProducedCount();
    m_recorder->beginEventf("pass %d", 7);
    EXPECT_GT(m_recorder->getProducedCount(), produced);
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
    m_recorder->endEvent();
    m_recorder->finishFrame();
    const std::vector<std::u16string> names = m_test->eventNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], u"pass 7");
    EXPECT_EQ(executedVertexCounts(), (std::vector<uint32_t>{1}));
}

} // namespace

// Faults the replay meets are counted, not only printed: a frame with 17 viewports (the rest
// ignored) and an undefined command (which ends its segment) counts two once presented; the draw
// before them still runs, and a clean frame after them adds nothing.
TEST_F(DispatcherTest, AResetHandsTheReplayContextTheRecordedDepthBias) {
    startWith({});
    vxgl::CDX11GraphicsContext* replay = m_recorder->getReplayContext();
    ASSERT_TRUE(m_recorder->beginFrame());
    EXPECT_EQ(replay->getSlopeBias(), 0.0f) << "nothing recorded yet: the replay context keeps its own";
    m_recorder->setDepthBiasEnable(true);
    m_recorder->setDepthBias(2.0f, 0.5f);
    m_recorder->finishFrame();
    // The replay context drifts (another user set it); the reset at the next frame's end puts it
    // back to what the recording context believes in.
    replay->setDepthBias(0.0f, 0.0f);
    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->finishFrame();
    EXPECT_EQ(replay->getSlopeBias(), 0.5f);
    EXPECT_EQ(replay->getDepthBias(), 2.0f);
}

// Multisampling and the clip planes are not recorded: the recording context believes in the
// defaults, and a reset puts a replay context that drifted from them back.
TEST_F(DispatcherTest, AResetHandsTheReplayContextMultisamplingAndTheClipPlanes) {
    startWith({});
    vxgl::CDX11GraphicsContext* replay = m_recorder->getReplayContext();
    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->finishFrame();
    const float plane[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    replay->setMultisampleEnable(true);
    replay->setClipPlaneMask(0xF000);
    replay->setClipPlane(3, plane);
    replay->setClipPlane(7, plane);
    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->finishFrame();
    EXPECT_FALSE(replay->isMultisampleEnabled());
    EXPECT_EQ(replay->getClipPlaneMask(), 0u);
    for (uint32_t index : {3u, 7u})
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(replay->getClipPlane(index)[i], 0.0f) << "plane " << index;
}

TEST_F(DispatcherTest, ReplayFaultsAreCountedOnceTheFrameIsExecuted) {
    startWith({});
    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->drawPrimitive(vxgl::PRIMITIVE_POINT_LIST, 0, 1);
    constexpr uint32_t kViewports = 17;
    ASSERT_TRUE(m_recorder->reserveWords(1 + 6 * kViewports));
    m_recorder->writeWord(uint32_t(vxgl::DLCMD_SET_VIEWPORTS) | kViewports << 16);
    for (uint32_t i = 0; i < kViewports; ++i)
        for (uint32_t word : {64u, 32u, 0u, 0u, 0u, 0x3F800000u})
            m_recorder->writeWord(word);
    ASSERT_TRUE(m_recorder->reserveWords(1));
    m_recorder->writeWord(uint32_t(vxgl::DLCMD_COUNT));
    m_recorder->finishFrame();
    EXPECT_EQ(m_recorder->getReplayFaultCount(), 2u);
    EXPECT_EQ(m_recorder->getReplayContext()->getDisplayListFaultCount(), 2u);
    EXPECT_EQ(executedVertexCounts(), (std::vector<uint32_t>{1}));

    ASSERT_TRUE(m_recorder->beginFrame());
    m_recorder->finishFrame();
    EXPECT_EQ(m_recorder->getReplayFaultCount(), 2u) << "a clean frame";
}
