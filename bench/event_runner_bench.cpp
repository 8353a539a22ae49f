// One event of 200 commands that finish at once, run through the event manager and the game-mode
// manager: the event hands each command out, it is offered to three layers of four event-driven
// modes (one of which takes it), queued and run in the modes' update pass. The peer is a bare loop
// that cuts the same words into commands and makes one virtual call per command.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "core/gamemode/EventExecGameModeBase.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/EventData.h"
#include "vxgl/system/System.h"

namespace {

constexpr int kCommands = 200;
constexpr uint32_t kTakenCode = 0x73000001u;
constexpr uint64_t kEngineBlockBytes = 4 << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 4 << 20, 8 << 20, 1 << 19, 1 << 19};

// Each command takes two words, the code and then its index, so 200 commands give 400 words, and
// ECT_END closes the list as word 401.
std::vector<uint32_t> eventWords() {
    std::vector<uint32_t> words;
    for (int i = 0; i < kCommands; ++i) {
        words.push_back(kTakenCode);
        words.push_back(uint32_t(i));
    }
    words.push_back(ECT_END);
    return words;
}

// A mode that either takes the benchmark's command or declines it, as fixed at construction.
// Decliners still cost one isMyCommand call whenever a command is offered to them.
class BenchMode final : public EventExecGameModeBase {
public:
    BenchMode(GameModeManager* manager, bool taker)
        : EventExecGameModeBase(manager, GAME_MODE_TYPE_MENU), m_taker(taker) {}
    bool isMyCommand(const EventCmdArgList& cmd) override { return m_taker && cmd.getCode() == kTakenCode; }
    bool execCommand(const EventCmdArgList& cmd) override {
        // The same read and add as SumSink::take, so the work inside the command is equal on both
        // sides and the difference lies in the delivery.
        m_sum += cmd.getWord(1);
        return true;
    }
    uint64_t m_sum = 0;

private:
    bool m_taker;
};

struct Heaps {
    Heaps() {
        block = std::malloc(kEngineBlockBytes);
        system = vxgl::createSystem(block, kEngineBlockBytes, nullptr);
        // The short circuit matters: the framework heaps are created only once the engine system
        // exists, and ok stays false if either step fails, which leaves the heap memory
        // unallocated.
        ok = system != nullptr && ambrix::createFrameworkHeaps();
        if (ok)
            ambrix::allocateHeapMemory(kHeapSizes);
    }
    // Teardown runs in the reverse order of the constructor. The system was created inside block,
    // so block is freed last. If only the framework heaps failed, the system is still released.
    ~Heaps() {
        if (ok) {
            ambrix::freeHeapMemory();
            setDefaultHeap(nullptr, nullptr, 0);
            ambrix::destroyFrameworkHeaps();
        }
        if (system != nullptr)
            system->release();
        std::free(block);
    }
    void* block = nullptr;
    vxgl::CDX11System* system = nullptr;
    bool ok = false;
};

void BM_EventRunnerThreeLayers(benchmark::State& state) {
    Heaps heaps;
    if (!heaps.ok) {
        state.SkipWithError("no heaps");
        return;
    }
    {
        GameModeManager manager;
        // Only the fourth mode of layer 0 is a taker; the other modes decline.
        for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer)
            for (int i = 0; i < 4; ++i)
                manager.attachMode(layer, createGameObject<BenchMode>(&manager, layer == 0 && i == 3));
        EventManager* events = manager.getEventManager();
        const std::vector<uint32_t> words = eventWords();
        for (auto _ : state) {
            // The event is built and given its page inside the timed loop, so that cost is part of
            // the result. The page must be set and selected before the event is started.
            Event* event = createGameObject<Event>(EventStartRecord{}, events);
            event->setPageSequence(kEventMainPage, words);
            event->selectPage(kEventMainPage);
            events->startLoadedEvent(event, EVENT_QUEUE_BACK);
            manager.update(1.0f / 60.0f);
            // The per-command figure holds only if one update runs the whole event; a command
            // still waiting would spread the work over later frames.
            if (events->isEventRunning())
                state.SkipWithError("the event did not finish in its frame");
        }
        state.SetItemsProcessed(state.iterations() * kCommands);
    }
}
BENCHMARK(BM_EventRunnerThreeLayers);

class Sink {
public:
    virtual ~Sink() = default;
    virtual void take(const EventCmdArgList& cmd) = 0;
};

class SumSink final : public Sink {
public:
    void take(const EventCmdArgList& cmd) override { sum += cmd.getWord(1); }
    uint64_t sum = 0;
};

void BM_PeerBareCutLoop(benchmark::State& state) {
    const std::vector<uint32_t> words = eventWords();
    SumSink sink;
    Sink* target = &sink;
    // Hides the object's concrete type from the optimiser, so take stays a real virtual call
    // instead of being inlined.
    benchmark::DoNotOptimize(target);
    for (auto _ : state) {
        size_t p = 0;
        // The loop stops at ECT_END or at the end of the words, and p moves on by whatever
        // position cutEventCommand returns.
        while (p < words.size() && words[p] != ECT_END) {
            EventCmdArgList cmd;
            p = cutEventCommand(words, p, cmd);
            target->take(cmd);
        }
        benchmark::DoNotOptimize(sink.sum);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_PeerBareCutLoop);

} // namespace

BENCHMARK_MAIN();
