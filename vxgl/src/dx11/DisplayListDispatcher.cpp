// The recording context's dispatcher side: closing and posting segments, the dispatcher thread
// that replays them and finishes command lists, the execution of completion slots at present,
// display-list and GPU fences, and timestamps between command lists.
//
// Ordering: a ring entry is complete before the produced count is published (release) and the
// semaphore released; the dispatcher publishes a completion value and the count of finished
// segments with release stores; every waiter reads them with acquire loads and blocks on the
// atomic until it changes instead of spinning.
#include "vxgl/dx11/SynergisticGraphicsContext.h"

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vxgl {

namespace {

// Indexed by the configured priority word; entry 3 is the normal priority and the fallback for
// values out of range.
constexpr int kDispatcherPriorities[7] = {-15, -2, -1, 0, 1, 2, 15};
constexpr int32_t kDispatcherSemaphoreMaximum = 1024;

S_ALLOC_TAG dispatcherTag() { return {kGraphicsAllocCategory, 0, nullptr}; }

inline uint64_t dispatchHandle(const void* object) { return uint64_t(reinterpret_cast<uintptr_t>(object)); }

} // namespace

// Makes the context on which the dispatcher replays segments: on a deferred GPU context normally,
// on the immediate one in direct mode. Returns null on failure. The reference added here is the
// one that destroyReplay gives back.
CDX11GraphicsContext* CDX11SynergisticGraphicsContext::createReplayContext(const S_CONTEXT_CONFIG& config,
                                                                           const S_CONTEXT_RESOURCE_CONFIG& resources) {
    CDX11DeviceServices* services = m_recordServices;
    platform::gpu::DeviceContext* gpuContext = nullptr;
    if (resources.directMode != 0) {
        // Direct mode: the replay context drives the immediate context itself.
        services->getGpuDevice()->GetImmediateContext(&gpuContext);
    } else if (!platform::gpu::succeeded(services->getGpuDevice()->CreateDeferredContext(0, &gpuContext))) {
        return nullptr;
    }
    auto* replay = new (std::nothrow) CDX11GraphicsContext(gpuContext);
    if (replay == nullptr) {
        // No replay object exists yet to look after the GPU context, so its reference is returned
        // here. The later failure path releases the replay object alone.
        gpuContext->Release();
        return nullptr;
    }
    replay->addRef();
    if (!replay->initialize(config, m_recordAllocator, nullptr) ||
        !replay->createResources(resources, services, m_frameCount)) {
        replay->release();
        return nullptr;
    }
    replay->setDirectReplay(resources.directMode != 0);
    return replay;
}

// Sets up the command buffer, the ring, the completion slots, the fence queries, the dispatcher
// thread and the replay context, in that order. It returns false at the first failure and leaves
// what was already made in the members; releaseResources tests each pointer and so can clear up a
// partial setup.
bool CDX11SynergisticGraphicsContext::createResources(const S_CONTEXT_RESOURCE_CONFIG& config,
                                                      CDX11DeviceServices* services, uint32_t frameCount) {
    S_CONTEXT_RESOURCE_CONFIG own = config;
    // The recording side is created without 2D vertex capacity; the replay context gets the
    // configured value, since it is built from the unchanged config below.
    own.vertexCapacity2D = 0;
    if (!CDX11GraphicsContext::createResources(own, services, frameCount))
        return false;
    m_recorderConfig = config;
    m_recordServices = services;
    m_frameCount = frameCount == 0 ? 1 : frameCount;
    m_directMode = config.directMode != 0;
    m_eventMode = config.recorderFlag != 0 && !m_directMode;
    IMemoryAllocator* allocator = m_recordAllocator != nullptr ? m_recordAllocator : services->getAllocator();
    m_recordAllocator = allocator;
    const uint32_t* words = config.recorderWords;

    // Rounded down to whole 32-bit words: 1001 bytes become 1000.
    const uint64_t bufferBytes = words[WORD_BUFFER_BYTES] & ~3u;
    m_ringSize = words[WORD_RING_ENTRIES];
    m_slotCapacity = words[WORD_COMPLETION_SLOTS];
    // At least two slots are needed because one is held back for the end of the frame. The wrap
    // threshold must be below the buffer size, or closing a segment in a nearly empty buffer would
    // already count as a wrap.
    if (bufferBytes < 64 || m_ringSize == 0 || m_slotCapacity < 2 || words[WORD_DRAWS_PER_SEGMENT] == 0 ||
        words[WORD_WRAP_THRESHOLD] >= bufferBytes)
        return false;
    m_base = static_cast<uint32_t*>(allocator->allocate(bufferBytes, dispatcherTag()));
    m_ring = static_cast<S_RING_ENTRY*>(allocator->allocateZero(uint64_t(m_ringSize) * sizeof(S_RING_ENTRY),
                                                                 dispatcherTag()));
    void* slots = allocator->allocateZero(uint64_t(m_slotCapacity) * sizeof(S_COMPLETION_SLOT), dispatcherTag());
    if (slots != nullptr) {
        m_slots = static_cast<S_COMPLETION_SLOT*>(slots);
        // Zeroed memory is not yet an atomic object, so each slot is constructed in place;
        // releaseResources runs the matching destructors.
        for (uint32_t i = 0; i < m_slotCapacity; ++i)
            new (&m_slots[i]) S_COMPLETION_SLOT{0, {0}};
    }
    if (m_base == nullptr || m_ring == nullptr || m_slots == nullptr)
        return false;
    m_end = m_base + bufferBytes / 4;
    m_usedSlots = 0;

    m_fencesPerRow = words[WORD_FENCES_PER_ROW];
    if (m_fencesPerRow != 0) {
        const uint64_t queries = uint64_t(m_frameCount) * m_fencesPerRow;
        m_fenceQueries = static_cast<platform::gpu::Query**>(
            allocator->allocateZero(queries * sizeof(platform::gpu::Query*), dispatcherTag()));
        m_fenceUsed = static_cast<uint32_t*>(allocator->allocateZero(m_frameCount * 4ull, dispatcherTag()));
        // In direct mode each GPU fence also has a display-list fence, which tells whether the
        // replay has reached the query. Those tokens are stored in the same row and index order as
        // the queries.
        if (m_directMode)
            m_fenceTokens = static_cast<uint64_t*>(allocator->allocateZero(queries * 8, dispatcherTag()));
        if (m_fenceQueries == nullptr || m_fenceUsed == nullptr || (m_directMode && m_fenceTokens == nullptr))
            return false;
        platform::gpu::QueryDesc desc;
        desc.Query = platform::gpu::kQueryEvent;
        for (uint32_t row = 0; row < m_frameCount; ++row) {
            for (uint32_t index = 0; index < m_fencesPerRow; ++index) {
                platform::gpu::Query*& query = m_fenceQueries[row * m_fencesPerRow + index];
                if (!platform::gpu::succeeded(services->getGpuDevice()->CreateQuery(&desc, &query)))
                    return false;
                setDebugObjectNamef(query, "DLFence[%u][%u]", row, index);
            }
        }
    }

    m_semaphore = platform::CreateSemaphore(0, kDispatcherSemaphoreMaximum);
    if (m_semaphore == nullptr)
        return false;
    // Started suspended so that the priority is set before the thread runs. It gets `this` while
    // setup is still going on, which works because the semaphore starts at 0 and the loop sleeps
    // until the first segment is posted, by which time the replay context exists.
    m_thread = platform::BeginThreadEx(words[WORD_STACK_BYTES], &dispatcherEntry, this, true, nullptr);
    if (m_thread == nullptr)
        return false;
    const uint32_t priority = words[WORD_PRIORITY] < 7 ? words[WORD_PRIORITY] : 3;
    platform::SetThreadPriority(static_cast<platform::Handle>(m_thread), kDispatcherPriorities[priority]);
    platform::ResumeThread(static_cast<platform::Handle>(m_thread));

    S_CONTEXT_RESOURCE_CONFIG replayConfig = config;
    // Timestamps between lists are taken by the recording context through completion slots, so the
    // replay context gets no queries of its own.
    replayConfig.timestampQueries = 0;
    m_replay = createReplayContext(m_initConfig, replayConfig);
    if (m_replay == nullptr)
        return false;
    m_replay->setFrameTargets(m_frameColor, m_frameDepth);

    m_lastFrameBytes = m_peakFrameBytes = 0;
    resetDisplayList(0);
    return true;
}

// Releases the finished lists that were never executed. executeCommandLists sets a slot to 0 once
// it has released its list, so nothing is released twice. Queries and event texts in other kinds
// of slot are not owned by the slot and are just forgotten. The dispatcher must have finished, or
// it could still publish into a slot.
void CDX11SynergisticGraphicsContext::releaseSlotLists() {
    if (m_slots == nullptr)
        return;
    for (uint32_t i = 0; i < m_usedSlots; ++i) {
        S_COMPLETION_SLOT& slot = m_slots[i];
        const uint64_t value = slot.value.load(std::memory_order_acquire);
        if (slot.kind == COMPLETION_COMMAND_LIST && value != 0 && value != kNoCommandList)
            reinterpret_cast<platform::gpu::CommandList*>(static_cast<uintptr_t>(value))->Release();
        slot.value.store(0, std::memory_order_relaxed);
    }
}

void CDX11SynergisticGraphicsContext::destroyReplay() {
    if (m_replay != nullptr) {
        // The count is saved before the object goes, so getReplayFaultCount keeps faults from
        // replay contexts that no longer exist.
        m_releasedReplayFaults += m_replay->getDisplayListFaultCount();
        m_replay->release();
    }
    m_replay = nullptr;
}

uint64_t CDX11SynergisticGraphicsContext::getReplayFaultCount() const {
    const uint64_t replaying = m_replay != nullptr ? m_replay->getDisplayListFaultCount() : 0;
    return m_releasedReplayFaults + replaying + getDisplayListFaultCount();
}

// The order matters: the thread is joined first because queued entries point to the replay
// context, the slots and the command buffer. Lists still held by slots are released before the
// slots are freed. The members are reset at the end, so a second call finds nothing to free.
void CDX11SynergisticGraphicsContext::releaseResources() {
    if (m_thread != nullptr) {
        // One wake per queued entry is already counted; the extra one ends the loop after them.
        platform::ReleaseSemaphore(static_cast<platform::Handle>(m_semaphore), 1, nullptr);
        platform::WaitForSingleObject(static_cast<platform::Handle>(m_thread), platform::kInfinite);
        platform::CloseHandle(static_cast<platform::Handle>(m_thread));
        m_thread = nullptr;
    }
    if (m_semaphore != nullptr)
        platform::CloseHandle(static_cast<platform::Handle>(m_semaphore));
    m_semaphore = nullptr;
    destroyReplay();
    releaseSlotLists();
    IMemoryAllocator* allocator = m_recordAllocator;
    if (allocator != nullptr) {
        if (m_slots != nullptr) {
            for (uint32_t i = 0; i < m_slotCapacity; ++i)
                m_slots[i].~S_COMPLETION_SLOT();
            allocator->free(m_slots);
        }
        if (m_base != nullptr)
            allocator->free(m_base);
        if (m_ring != nullptr)
            allocator->free(m_ring);
    }
    m_slots = nullptr;
    m_base = m_end = m_cursor = m_segmentStart = m_lastRestore = nullptr;
    m_ring = nullptr;
    m_usedSlots = m_executedSlots = 0;
    m_countdown = -1;
    m_produced.store(0);
    m_consumed.store(0);
    m_finished.store(0);
    if (m_fenceQueries != nullptr) {
        for (uint64_t i = 0; i < uint64_t(m_frameCount) * m_fencesPerRow; ++i)
            if (m_fenceQueries[i] != nullptr)
                m_fenceQueries[i]->Release();
        allocator->free(m_fenceQueries);
    }
    if (m_fenceUsed != nullptr)
        allocator->free(m_fenceUsed);
    if (m_fenceTokens != nullptr)
        allocator->free(m_fenceTokens);
    m_fenceQueries = nullptr;
    m_fenceUsed = nullptr;
    m_fenceTokens = nullptr;
    m_fencesPerRow = 0;
    m_fenceRow = 0;
    std::memset(m_boundResources, 0, sizeof m_boundResources);
    m_eventTexts.clear();
    CDX11GraphicsContext::releaseResources();
}

// ---- the dispatcher thread ----

uint32_t CDX11SynergisticGraphicsContext::dispatcherEntry(void* argument) {
    platform::SetThreadName(0xFFFFFFFFu, "SynergisticDispatcherTask");
    static_cast<CDX11SynergisticGraphicsContext*>(argument)->dispatcherLoop();
    return 0;
}

void CDX11SynergisticGraphicsContext::dispatcherLoop() {
    for (;;) {
        platform::WaitForSingleObject(static_cast<platform::Handle>(m_semaphore), platform::kInfinite);
        const uint32_t consumed = m_consumed.load(std::memory_order_relaxed);
        // A wake with nothing queued is the stop signal from releaseResources. Each posted segment
        // brings its own wake, so entries queued before the stop are still run.
        if (consumed == m_produced.load(std::memory_order_acquire))
            return;
        // Copied out first, because advancing m_consumed lets the recorder overwrite this ring
        // cell. With 8 cells, a count of 9 reads cell 1.
        const S_RING_ENTRY entry = m_ring[consumed % m_ringSize];
        m_consumed.store(consumed + 1, std::memory_order_release);
        m_consumed.notify_all();
        executeSegment(entry);
        // m_consumed counts segments taken, m_finished segments fully replayed. Code that wants to
        // reuse the buffer or write to the replay context has to wait on this one.
        m_finished.fetch_add(1, std::memory_order_release);
        m_finished.notify_all();
    }
}

// Replays one segment and, if the entry has a completion, ends the command list there. The result
// of the walk is not used: even after a fault the completion is published, since
// executeCommandLists may be blocked on it.
void CDX11SynergisticGraphicsContext::executeSegment(const S_RING_ENTRY& entry) {
    executeDisplayList(*entry.replay, entry.start, entry.end);
    if (entry.completion == nullptr)
        return;
    // Puts batched 2D primitives into the list that is about to be finished instead of the next
    // one.
    entry.replay->flushPrimitives();
    // 0 means "not ready yet" to a waiter, so a different value is needed for "done, but no list".
    // It is published in direct mode and when FinishCommandList fails.
    uint64_t value = kNoCommandList;
    if (!m_directMode) {
        platform::gpu::CommandList* list = nullptr;
        // With 0 the deferred context does not keep its state across the call, which is why
        // closeSegment starts the next list with DLCMD_RESTORE_STATE.
        if (platform::gpu::succeeded(entry.replay->getGpuContext()->FinishCommandList(0, &list)) && list != nullptr)
            value = dispatchHandle(list);
    }
    entry.completion->store(value, std::memory_order_release);
    entry.completion->notify_all();
}

// ---- segments ----

int32_t CDX11SynergisticGraphicsContext::takeCompletionSlot(uint32_t kind, uint64_t value, bool frameEnd) {
    // The last slot is kept for the frame's end, which must always finish a list.
    const uint32_t limit = frameEnd ? m_slotCapacity : m_slotCapacity - 1;
    if (m_slots == nullptr || m_usedSlots >= limit)
        return -1;
    S_COMPLETION_SLOT& slot = m_slots[m_usedSlots];
    slot.kind = kind;
    slot.value.store(value, std::memory_order_relaxed);
    return int32_t(m_usedSlots++);
}

void CDX11SynergisticGraphicsContext::kickDisplayList(bool withList) { closeSegment(withList, false, false); }

// Posts the words recorded since the last close as one segment. withList also ends the GPU command
// list there, frameEnd may use the reserved slot, and forceWrap goes back to the start of the
// buffer even if there is room. It can block on a full ring, and on a wrap until the dispatcher
// has caught up.
void CDX11SynergisticGraphicsContext::closeSegment(bool withList, bool frameEnd, bool forceWrap) {
    if (m_base == nullptr)
        return;
    const uint32_t draws = m_recorderConfig.recorderWords[WORD_DRAWS_PER_SEGMENT];
    if (!forceWrap) {
        // Nothing new was recorded. Without a list there is nothing to post; with one, an empty
        // segment is still posted if earlier segments belong to the open list, because that list
        // has to be finished.
        if (m_cursor == m_segmentStart && (!withList || m_segmentStart == m_lastRestore)) {
            m_countdown = int32_t(draws);
            return;
        }
        // The open list holds nothing but its restore word, so finishing it would give an empty
        // list. The value is compared as well because after resetDisplayList m_lastRestore points
        // to the buffer start, where the word may be a real one-word command that must not be
        // dropped.
        if (withList && m_lastRestore != nullptr && m_cursor == m_lastRestore + 1 &&
            *m_lastRestore == DLCMD_RESTORE_STATE) {
            m_countdown = int32_t(draws);
            return;
        }
    }
    for (;;) {
        const uint32_t consumed = m_consumed.load(std::memory_order_acquire);
        // Unsigned subtraction keeps the fill level right after the counters overflow: 2 -
        // 0xFFFFFFFE is 4.
        if (m_produced.load(std::memory_order_relaxed) - consumed != m_ringSize)
            break;
        ++m_stats.fullRingWaits;
        m_consumed.wait(consumed, std::memory_order_acquire);
    }
    if (m_lastRestore == m_segmentStart)
        ++m_stats.commandListsBegun;

    const uint64_t threshold = m_recorderConfig.recorderWords[WORD_WRAP_THRESHOLD];
    // With a threshold of 4096 bytes, 1000 words left are 4000 bytes, so this close wraps.
    const bool wrap = forceWrap || uint64_t(m_end - m_cursor) * 4 < threshold;
    uint64_t wrapToken = 0;
    if (wrap) {
        // Recorded before the entry is posted so that the fence is the last command of this
        // segment.
        wrapToken = insertDisplayListFence();
        withList = true;
    }
    std::atomic<uint64_t>* completion = nullptr;
    if (withList) {
        const int32_t slot = takeCompletionSlot(COMPLETION_COMMAND_LIST, 0, frameEnd);
        if (slot >= 0)
            completion = &m_slots[slot].value;
        // If no slot was left the segment is still posted, but the list stays open and goes on
        // into the next segment, so no restore word is written for it.
        withList = slot >= 0;
    }
    const uint32_t produced = m_produced.load(std::memory_order_relaxed);
    m_ring[produced % m_ringSize] = {m_segmentStart, m_cursor, m_replay, completion};
    m_produced.store(produced + 1, std::memory_order_release);
    platform::ReleaseSemaphore(static_cast<platform::Handle>(m_semaphore), 1, nullptr);
    // Must precede the wait below: waitDisplayListFence closes the segment if the fence lies at or
    // after m_segmentStart, and would otherwise call back into this function.
    m_segmentStart = m_cursor;

    if (wrap) {
        // The old words may be overwritten only after the dispatcher has passed the fence. The
        // generation is raised after that, which makes all older fence tokens count as passed.
        waitDisplayListFence(wrapToken);
        ++m_stats.wraps;
        ++m_wrapsThisBuffer;
        ++m_generation;
        m_segmentStart = m_cursor = m_base;
        if (!withList)
            m_lastRestore = nullptr;
    }
    if (withList) {
        // A new list starts from default GPU state, so its first command has the replay context
        // apply its state again.
        m_lastRestore = m_segmentStart;
        *m_cursor++ = DLCMD_RESTORE_STATE;
    }
    ++m_stats.segmentsClosed;
    m_countdown = int32_t(draws);
}

// Copies the recorder's cached state straight into the replay context, without going through the
// list. This touches an object that the dispatcher uses, so it may be called only when all posted
// segments are finished, as resetDisplayList ensures.
void CDX11SynergisticGraphicsContext::pushCacheToReplay() {
    CDX11GraphicsContext* replay = m_replay;
    if (replay == nullptr)
        return;
    const S_RECORD_CACHE& c = m_cache;
    replay->setFillMode(c.fillMode);
    replay->setCullMode(c.cullMode);
    replay->setMultisampleEnable(c.multisample);
    replay->setAntialiasedLineEnable(c.antialiasedLine);
    for (uint32_t target = 0; target < 8; ++target) {
        // One bit per flag, lowest first: a mask of 5 passes true, false, true, false.
        const uint8_t mask = c.writeMask[target];
        replay->setColorWriteMask(target, (mask & 1) != 0, (mask & 2) != 0, (mask & 4) != 0, (mask & 8) != 0);
        replay->setBlendEnable(target, c.blendEnable[target]);
        replay->setBlendFuncAt(target, c.blendWords[target]);
    }
    replay->setAlphaToCoverageEnable(c.alphaToCoverage);
    replay->setDepthEnable(c.depthTest);
    replay->setDepthWriteEnable(c.depthWrite);
    replay->setDepthFunc(c.depthFunc);
    replay->setStencilEnable(c.stencil);
    replay->setStencilFunc(c.stencilFunc, c.stencilReference, c.stencilReadMask);
    replay->setStencilOps(c.stencilOps[0], c.stencilOps[1], c.stencilOps[2]);
    replay->setStencilWriteMask(c.stencilWriteMask);
    replay->setAlphaTestEnable(c.alphaTest);
    replay->setScissorEnable(c.scissorTest);
    replay->setDepthBiasEnable(c.depthBias);
    // The bias values as the recording context last wrote them (a context that never wrote them
    // leaves the replay context's own).
    if (c.depthBiasRecorded)
        replay->setDepthBias(c.depthBiasSlope, c.depthBiasValue);
    replay->setAlphaFunc(c.alphaFunc, c.alphaReference);
    replay->setPrimitivePixelShader(c.pixelKind2D, reinterpret_cast<CDX11HLPixelShader*>(
                                                       static_cast<uintptr_t>(c.pixelProgram2D)));
    replay->setClipPlaneMask(c.clipPlaneMask);
    for (uint32_t plane = 0; plane < 8; ++plane)
        replay->setClipPlane(plane, c.clipPlanes[plane]);
}

// Only the recording thread raises m_produced, so a relaxed read of its own count is enough; the
// acquire load of m_finished makes the dispatcher's work visible here.
void CDX11SynergisticGraphicsContext::waitDispatcherFinished() {
    for (;;) {
        const uint32_t finished = m_finished.load(std::memory_order_acquire);
        if (finished == m_produced.load(std::memory_order_relaxed))
            return;
        m_finished.wait(finished, std::memory_order_acquire);
    }
}

void CDX11SynergisticGraphicsContext::resetDisplayList(uint32_t index) {
    if (m_base == nullptr)
        return;
    // The replay context is about to be written from this thread: the dispatcher must be done.
    waitDispatcherFinished();
    m_bufferIndex = index;
    // The first list of a buffer has no restore word; its state comes from pushCacheToReplay
    // instead. Pointing m_lastRestore at the start still marks this as the beginning of a list for
    // closeSegment.
    m_segmentStart = m_cursor = m_lastRestore = m_base;
    m_countdown = int32_t(m_recorderConfig.recorderWords[WORD_DRAWS_PER_SEGMENT]);
    pushCacheToReplay();
    // The replay context is given no frame row: it is made with its timestamps off, so it holds
    // no timestamp sets, and the fence rows are this context's own (advanceFenceRow).
    releaseSlotLists();
    m_usedSlots = m_executedSlots = 0;
    m_eventTexts.clear();
    m_wrapsThisBuffer = 0;
    // Display-list fence tokens carry the first counter and GPU fence tokens the second, so tokens
    // from before the reset are recognised as old.
    ++m_generation;
    ++m_frameGeneration;
}

// Runs the completion slots from m_executedSlots up to but not including upTo, in order, on the
// immediate context. Slots run earlier are not repeated, so a fence can submit part of a frame and
// finishFrame the rest. An upTo beyond the used slots is cut back. waitTicks, if given, gets the
// time spent waiting for the dispatcher, in timer ticks.
void CDX11SynergisticGraphicsContext::executeCommandLists(uint32_t upTo, bool readTimers, uint64_t* waitTicks) {
    uint64_t waited = 0;
    if (upTo > m_usedSlots)
        upTo = m_usedSlots;
    if (m_executedSlots < upTo) {
        lock();
        // The GPU frame timer starts with the first slot of the frame; in direct mode the
        // BEGIN_FRAME executor starts the services' frame timer instead.
        if (m_executedSlots == 0 && !m_directMode)
            startGpuFrameTimer();
        platform::gpu::DeviceContext* immediate = getGpuContext();
        for (uint32_t i = m_executedSlots; i < upTo; ++i) {
            S_COMPLETION_SLOT& slot = m_slots[i];
            switch (slot.kind) {
            case COMPLETION_COMMAND_LIST: {
                uint64_t value = slot.value.load(std::memory_order_acquire);
                if (value == 0) {
                    const int64_t start = getTimerCount();
                    // The value is read again after each wake, as a wait may return without a
                    // change. It cannot stay 0 for ever, because closeSegment posts the segment in
                    // the same call that takes the slot.
                    while ((value = slot.value.load(std::memory_order_acquire)) == 0)
                        slot.value.wait(0, std::memory_order_acquire);
                    waited += uint64_t(getTimerCount() - start);
                }
                if (value != kNoCommandList) {
                    auto* list = reinterpret_cast<platform::gpu::CommandList*>(static_cast<uintptr_t>(value));
                    immediate->ExecuteCommandList(list, 0);
                    list->Release();
                    ++m_executedLists;
                }
                // Marks the reference as given back, so releaseSlotLists will not release the list
                // again.
                slot.value.store(0, std::memory_order_relaxed);
                break;
            }
            case COMPLETION_GPU_FENCE:
            case COMPLETION_TIMESTAMP: {
                auto* query = reinterpret_cast<platform::gpu::Query*>(
                    static_cast<uintptr_t>(slot.value.load(std::memory_order_relaxed)));
                if (query != nullptr)
                    immediate->End(query);
                break;
            }
            case COMPLETION_BEGIN_EVENT: {
                // The slot holds the address of a block with a 4-byte colour followed by the text.
                // The block has to stay in place until the slot is executed.
                const auto* kept = reinterpret_cast<const char*>(
                    static_cast<uintptr_t>(slot.value.load(std::memory_order_relaxed)));
                uint32_t color;
                std::memcpy(&color, kept, 4);
                CDX11GraphicsContext::beginEvent(color, kept + 4);
                break;
            }
            case COMPLETION_END_EVENT:
                CDX11GraphicsContext::endEvent();
                break;
            default:
                break;
            }
        }
        m_executedSlots = upTo;
        if (readTimers)
            readGpuTimers();
        unlock();
    } else if (readTimers) {
        lock();
        readGpuTimers();
        unlock();
    }
    if (waitTicks != nullptr)
        *waitTicks = waited;
}

// Ends the frame: posts the last segment with the reserved slot, executes all remaining slots,
// notes the size, and starts the buffer again. The size is taken before the reset because that
// clears the cursor and the wrap count.
void CDX11SynergisticGraphicsContext::finishFrame() {
    if (m_base == nullptr)
        return;
    closeSegment(true, true, false);
    uint64_t waited = 0;
    executeCommandLists(m_usedSlots, true, &waited);
    m_lastWaitTicks = waited;
    const uint64_t bufferBytes = uint64_t(m_end - m_base) * 4;
    // Each wrap counts as a full buffer. With 4096 bytes, one wrap and the cursor at word 10, the
    // frame used 40 + 4096 = 4136 bytes.
    m_lastFrameBytes = uint64_t(m_cursor - m_base) * 4 + bufferBytes * m_wrapsThisBuffer;
    if (m_lastFrameBytes > m_peakFrameBytes)
        m_peakFrameBytes = m_lastFrameBytes;
    resetDisplayList(0);
}

void CDX11SynergisticGraphicsContext::lock() {
    if (m_contextLock != nullptr)
        m_contextLock->enter();
}

void CDX11SynergisticGraphicsContext::unlock() {
    if (m_contextLock != nullptr)
        m_contextLock->leave();
}

bool CDX11SynergisticGraphicsContext::isDispatcherIdle() const {
    // Tells that every posted segment has been taken from the ring. The last one may still be
    // running; waitDispatcherFinished is the test for that.
    return m_consumed.load(std::memory_order_acquire) == m_produced.load(std::memory_order_acquire);
}

bool CDX11SynergisticGraphicsContext::isRingFull() const {
    return m_produced.load(std::memory_order_acquire) - m_consumed.load(std::memory_order_acquire) == m_ringSize;
}

// ---- display-list fences ----

uint64_t CDX11SynergisticGraphicsContext::insertDisplayListFence() {
    // Called by closeSegment for a wrap as well: the room for it is always kept (reserveWords).
    if (m_base == nullptr)
        return 0;
    m_cursor[0] = DLCMD_FENCE;
    m_cursor[1] = kFencePending;
    // The token names the word that the dispatcher will set, with the generation above it. At
    // cursor word 10 in generation 3 the index is 11 and the token 0x30000000B. The index is at
    // least 1, so a real token is never 0, the value for "no fence".
    const uint64_t index = uint64_t(m_cursor + 1 - m_base);
    m_cursor += 2;
    return m_generation << 32 | index;
}

bool CDX11SynergisticGraphicsContext::isDisplayListFencePassed(uint64_t token) const {
    // A token from an older generation counts as passed, because both a wrap and a reset wait for
    // the dispatcher before raising the generation.
    if (token == 0 || (token >> 32) != m_generation || m_base == nullptr)
        return true;
    const uint64_t index = token & 0xFFFFFFFFu;
    if (index >= uint64_t(m_end - m_base))
        return true;
    return std::atomic_ref<uint32_t>(m_base[index]).load(std::memory_order_acquire) != kFencePending;
}

bool CDX11SynergisticGraphicsContext::submitDisplayListFence(uint64_t token) {
    if (isDisplayListFencePassed(token))
        return true;
    // The fence is still in the open segment, which the dispatcher has not been given; without
    // this close a waiter would wait for ever.
    if (m_base + (token & 0xFFFFFFFFu) >= m_segmentStart)
        closeSegment(false, false, false);
    return false;
}

void CDX11SynergisticGraphicsContext::waitDisplayListFence(uint64_t token) {
    if (submitDisplayListFence(token))
        return;
    for (;;) {
        // Read before the fence is tested. If the dispatcher finishes a segment between the test
        // and the wait, the count no longer matches and the wait returns at once, so no wake is
        // lost.
        const uint32_t finished = m_finished.load(std::memory_order_acquire);
        if (isDisplayListFencePassed(token))
            return;
        m_finished.wait(finished, std::memory_order_acquire);
    }
}

// ---- GPU fences and timestamps ----

uint64_t CDX11SynergisticGraphicsContext::insertGpuFence() {
    if (m_fenceQueries == nullptr || m_base == nullptr)
        return 0;
    const uint32_t row = m_fenceRow;
    const uint32_t index = m_fenceUsed[row];
    if (index >= m_fencesPerRow)
        return 0;
    platform::gpu::Query* query = m_fenceQueries[row * m_fencesPerRow + index];
    uint32_t slot = 0;
    if (m_directMode) {
        // Three words for the command with its 64-bit handle and two for the display-list fence
        // behind it, reserved together.
        if (!reserveWords(5))
            return 0;
        writeWordAndValue(DLCMD_GPU_FENCE_END, dispatchHandle(query));
        m_fenceTokens[row * m_fencesPerRow + index] = insertDisplayListFence();
    } else {
        // The frame's last slot stays for its end; past that there is no room for a fence.
        if (m_usedSlots + 2 > m_slotCapacity)
            return 0;
        closeSegment(true, false, false);
        const int32_t taken = takeCompletionSlot(COMPLETION_GPU_FENCE, dispatchHandle(query), false);
        if (taken < 0)
            return 0;
        slot = uint32_t(taken);
    }
    ++m_fenceUsed[row];
    // Row in bits 0 to 7, query index in 8 to 15, slot in 16 to 30, bit 31 set, frame generation
    // above. Generation 5, slot 3, index 2, row 1 gives 0x580030201. Bit 31 keeps the token from
    // being 0.
    return m_frameGeneration << 32 | 1u << 31 | (slot & 0x7FFFu) << 16 | index << 8 | row;
}

platform::gpu::Query* CDX11SynergisticGraphicsContext::gpuFenceQuery(uint64_t token) const {
    const uint32_t row = token & 0xFF;
    const uint32_t index = token >> 8 & 0xFF;
    if (m_fenceQueries == nullptr || row >= m_frameCount || index >= m_fencesPerRow)
        return nullptr;
    return m_fenceQueries[row * m_fencesPerRow + index];
}

// True while the query has not been ended on the GPU context yet; asking for its result at that
// point would not tell about this use of it. Direct mode looks at the paired display-list fence,
// otherwise the slot must still be waiting for execution and hold this very query.
bool CDX11SynergisticGraphicsContext::gpuFencePending(uint64_t token) const {
    if (m_directMode)
        return !isDisplayListFencePassed(m_fenceTokens[(token & 0xFF) * m_fencesPerRow + (token >> 8 & 0xFF)]);
    const uint32_t slot = token >> 16 & 0x7FFF;
    return slot >= m_executedSlots && slot < m_usedSlots && m_slots[slot].kind == COMPLETION_GPU_FENCE &&
           m_slots[slot].value.load(std::memory_order_relaxed) == dispatchHandle(gpuFenceQuery(token));
}

bool CDX11SynergisticGraphicsContext::fenceQueryDone(platform::gpu::Query* query) {
    uint32_t data = 0;
    lock();
    const platform::gpu::Result result = getGpuContext()->GetData(query, &data, sizeof data, kQueryDoNotFlush);
    unlock();
    // Just the "not ready" result counts as unfinished. An error counts as done, so that
    // waitGpuFence cannot loop on a query that will never complete.
    return result != platform::gpu::kFalse;
}

bool CDX11SynergisticGraphicsContext::isGpuFenceSignaled(uint64_t token) {
    if (token == 0 || (token >> 32) != m_frameGeneration)
        return true;
    platform::gpu::Query* query = gpuFenceQuery(token);
    if (query == nullptr)
        return true;
    if (gpuFencePending(token))
        return false;
    return fenceQueryDone(query);
}

bool CDX11SynergisticGraphicsContext::submitGpuFence(uint64_t token) {
    if (isGpuFenceSignaled(token))
        return true;
    if (m_directMode) {
        const uint64_t kept = m_fenceTokens[(token & 0xFF) * m_fencesPerRow + (token >> 8 & 0xFF)];
        submitDisplayListFence(kept);
    } else if (gpuFencePending(token)) {
        // The slot number plus one, because the bound is exclusive: this runs everything up to and
        // including the fence.
        executeCommandLists((token >> 16 & 0x7FFF) + 1, false, nullptr);
    }
    // A poll that does not flush could wait for ever on work that never reaches the GPU.
    lock();
    getGpuContext()->Flush();
    unlock();
    return false;
}

void CDX11SynergisticGraphicsContext::waitGpuFence(uint64_t token) {
    if (submitGpuFence(token))
        return;
    platform::gpu::Query* query = gpuFenceQuery(token);
    // Goes round until the query is ended and then until the GPU reports it done. The generation
    // check ends the wait if the frame is reset meanwhile, since the token then no longer names
    // this query.
    while (query != nullptr && (token >> 32) == m_frameGeneration) {
        if (gpuFencePending(token)) {
            if (m_directMode)
                waitDisplayListFence(m_fenceTokens[(token & 0xFF) * m_fencesPerRow + (token >> 8 & 0xFF)]);
            else
                executeCommandLists((token >> 16 & 0x7FFF) + 1, false, nullptr);
            continue;
        }
        if (fenceQueryDone(query))
            return;
        // The GPU's progress cannot be waited on as an object; give the time slice away.
        platform::Sleep(1);
    }
}

void CDX11SynergisticGraphicsContext::advanceFenceRow() {
    if (m_fenceQueries == nullptr)
        return;
    // With 3 rows the order is 0, 1, 2, 0. The queries used the last time round in the row are
    // asked for their data once, with the answer ignored, before the row counts as empty.
    m_fenceRow = (m_fenceRow + 1) % m_frameCount;
    for (uint32_t index = 0; index < m_fenceUsed[m_fenceRow]; ++index) {
        uint32_t data = 0;
        getGpuContext()->GetData(m_fenceQueries[m_fenceRow * m_fencesPerRow + index], &data, sizeof data,
                                 kQueryDoNotFlush);
    }
    m_fenceUsed[m_fenceRow] = 0;
}

bool CDX11SynergisticGraphicsContext::recordTimestamp(uint32_t index) {
    if (m_base == nullptr)
        return false;
    if (m_directMode) {
        // One command word and a 64-bit handle. The room is reserved before a query is taken, so a
        // failure here uses up no query.
        if (!reserveWords(3))
            return false;
        platform::gpu::Query* query = takeTimestampQuery(index);
        if (query == nullptr)
            return false;
        writeWordAndValue(DLCMD_TIMESTAMP_END, dispatchHandle(query));
        return true;
    }
    if (m_usedSlots + 2 > m_slotCapacity)
        return false;
    platform::gpu::Query* query = takeTimestampQuery(index);
    if (query == nullptr)
        return false;
    // The list is closed first so that the query's slot comes after all work recorded up to now.
    closeSegment(true, false, false);
    return takeCompletionSlot(COMPLETION_TIMESTAMP, dispatchHandle(query), false) >= 0;
}

bool CDX11SynergisticGraphicsContext::markPass(const char* name) {
    if (!m_passTiming || getTimestampSetSize() == 0)
        return false;
    const uint32_t index = getNextPassMark();
    const uint32_t last = getTimestampSetSize() - 1;
    // The last index is kept for a mark without a name; with a set of 16, named marks may use 0 to
    // 14.
    if (index > last || (name != nullptr && index == last))
        return false;
    if (!recordTimestamp(index))
        return false;
    // Noted only once the timestamp is recorded, so a failed attempt leaves the mark unnoted.
    notePassMark(index, name);
    return true;
}

} // namespace vxgl
