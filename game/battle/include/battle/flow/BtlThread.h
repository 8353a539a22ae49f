// Background threads a battle can run: a worker named "GameModeBattle" that runs one shared job
// each time it is woken (the job set by the scene notification is the HUD update), and the
// "SupportCharaSyncThread" that loads the models of queued support characters one by one. The
// battle itself updates its HUD and creates support characters on the game thread; this holder is
// for a mode that wants that work off it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

#include "ambrix/core/IAXSceneManagerListener.h"
#include "vxgl/system/SpinLock.h"

namespace vxgl {
class CDX11SimpleThread;
}

class BtlChara;
class GameModeBattle;

class BtlThread : public ambrix::IAXSceneManagerListener {
public:
    using Job = void (*)(BtlThread& holder);

    // Time and waiting as the waits see them; tests put in a clock of their own so that the 20 s
    // limits pass at once.
    class Clock {
    public:
        virtual ~Clock() = default;
        virtual uint64_t nowMilliseconds() = 0;
        virtual void sleepMilliseconds(uint32_t milliseconds) = 0;
    };

    // The steps that load one queued character's model (on the sync thread).
    class ModelLoader {
    public:
        virtual ~ModelLoader() = default;
        // Creates the hidden model and lets the character manager set the support model up.
        virtual void create(BtlChara& chara);
        virtual bool isLoaded(BtlChara& chara);
        // The character's own set-up once its model has loaded.
        virtual void finish(BtlChara& chara);
    };

    static constexpr int32_t kWorkerCount = 1;
    static constexpr uint32_t kStackSize = 0x20000;
    static constexpr int32_t kWorkerPriority = 1;
    static constexpr int32_t kSyncPriority = 2;
    static constexpr uint64_t kWaitLimitMilliseconds = 20000;
    static constexpr uint32_t kSyncIdleSleepMilliseconds = 20;
    static constexpr int32_t kChecksPerYield = 20;

    // clock and loader null: the engine timer and the battle's own model steps. Both must outlive
    // the holder.
    explicit BtlThread(GameModeBattle* battle, Clock* clock = nullptr, ModelLoader* loader = nullptr);
    ~BtlThread() override;
    BtlThread(const BtlThread&) = delete;
    BtlThread& operator=(const BtlThread&) = delete;

    // The scene notification: the workers run the HUD update.
    void onSceneNotify() override;
    // Starts job on every worker.
    void runJob(Job job);
    // Returns once every worker has finished the job started last.
    void waitJob();
    // Queues chara's model for the sync thread; nothing once the holder is stopping.
    void queueModel(BtlChara* chara);
    // True once the queue is empty and the sync thread idle; false after 20 s.
    bool waitSync();
    // True once chara's model is ready (a null chara at once); false after 20 s.
    bool waitModelReady(BtlChara* chara);

    void setTimeStep(float dt) { m_dt = dt; }
    GameModeBattle* getBattle() const { return m_battle; }
    int32_t getWorkerCount() const { return int32_t(m_workers.size()); }
    bool hasSyncThread() const { return m_syncThread != nullptr; }
    int32_t getDone() const { return m_done.load(); }
    int32_t getExpected() const { return m_expected; }

private:
    static uint32_t workerMain(vxgl::CDX11SimpleThread* thread, void* argument);
    static uint32_t syncMain(vxgl::CDX11SimpleThread* thread, void* argument);
    static void hudJob(BtlThread& holder);
    static void noJob(BtlThread&) {}
    bool stopping() const { return m_stop.load() != 0; }

    GameModeBattle* m_battle;
    Clock* m_clock;
    ModelLoader* m_loader;
    std::vector<vxgl::CDX11SimpleThread*> m_workers;
    std::atomic<int32_t> m_done{0};
    int32_t m_expected = 0;
    std::atomic<int32_t> m_stop{0};
    std::atomic<Job> m_job{&BtlThread::noJob};
    vxgl::CDX11SimpleThread* m_syncThread = nullptr;
    std::deque<BtlChara*> m_syncQueue;
    std::atomic<bool> m_syncIdle{false};
    SpinLock m_lock{-1, 0};
    float m_dt = 0.0f;
};
