// The battle's worker and support-model threads.
#include "battle/flow/BtlThread.h"

#include <chrono>
#include <thread>

#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "event/chara/Chara.h"
#include "vxgl/system/SimpleThread.h"
#include "vxgl/system/System.h"

namespace {

// Moves battle work off the calling thread. Worker threads run the posted job once per wake, and
// waitJob compares their completions with the number runJob woke. A separate sync thread takes
// characters from a locked queue and creates, awaits and finishes their models, while waitSync
// watches that queue and an idle flag. Time and model loading go through replaceable objects, with
// the defaults defined here.
class SteadyBattleClock final : public BtlThread::Clock {
public:
    uint64_t nowMilliseconds() override {
        // The steady clock never runs backwards, so the unsigned elapsed times in waitSync and
        // waitModelReady do not wrap when the system time is changed.
        return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
    }
    void sleepMilliseconds(uint32_t milliseconds) override {
        if (milliseconds == 0)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};

SteadyBattleClock g_steadyBattleClock;
BtlThread::ModelLoader g_battleModelLoader;

} // namespace

void BtlThread::ModelLoader::create(BtlChara& chara) {
    chara.createModel(chara.getCharaId(), -1, true);
    BattleContext* battle = chara.getBattle();
    if (BtlCharaMgr* charas = battle != nullptr ? battle->getCharaMgr() : nullptr)
        charas->setupSupportModel(&chara);
}

// A character without a model counts as loaded; otherwise syncMain would keep waiting for it until
// the stop.
bool BtlThread::ModelLoader::isLoaded(BtlChara& chara) {
    Chara* model = chara.getModel();
    return model == nullptr || model->isLoaded();
}

void BtlThread::ModelLoader::finish(BtlChara& chara) { chara.setupModel(); }

// The thread object keeps plain pointers to the clock and loader, so ones passed in must outlive
// it.
BtlThread::BtlThread(GameModeBattle* battle, Clock* clock, ModelLoader* loader)
    : m_battle(battle), m_clock(clock != nullptr ? clock : &g_steadyBattleClock),
      m_loader(loader != nullptr ? loader : &g_battleModelLoader) {
    vxgl::CDX11System* system = vxgl::getSystem();
    if (system == nullptr)
        return;
    // A worker that cannot be created is left out, so the pool may be smaller than kWorkerCount;
    // runJob counts the workers it really wakes.
    for (int32_t i = 0; i < kWorkerCount; ++i)
        if (vxgl::CDX11SimpleThread* worker =
                system->createThread(&BtlThread::workerMain, this, kStackSize, kWorkerPriority, "GameModeBattle"))
            m_workers.push_back(worker);
    m_syncThread = system->createThread(&BtlThread::syncMain, this, kStackSize, kSyncPriority, "SupportCharaSyncThread");
    if (m_syncThread != nullptr)
        m_syncThread->wake();
}

BtlThread::~BtlThread() {
    // The flag goes up before the wake, so a worker leaving waitHandle finds it at its loop test.
    // Joining comes before destroyThread, as the thread still uses this object until then.
    m_stop.store(1);
    vxgl::CDX11System* system = vxgl::getSystem();
    for (vxgl::CDX11SimpleThread* worker : m_workers) {
        worker->wake();
        worker->join();
        if (system != nullptr)
            system->destroyThread(worker);
    }
    m_workers.clear();
    if (m_syncThread != nullptr) {
        m_syncThread->wake();
        m_syncThread->join();
        if (system != nullptr)
            system->destroyThread(m_syncThread);
        m_syncThread = nullptr;
    }
}

void BtlThread::onSceneNotify() { runJob(&BtlThread::hudJob); }

void BtlThread::hudJob(BtlThread& holder) {
    if (BtlHudMgr* hud = holder.m_battle != nullptr ? holder.m_battle->getHudMgr() : nullptr)
        hud->update(holder.m_dt);
}

void BtlThread::runJob(Job job) {
    m_done.store(0);
    m_expected = 0;
    m_stop.store(0);
    // The job is stored before the first wake, so a woken worker picks up the new one. A null job
    // becomes noJob because workerMain calls the pointer untested.
    m_job.store(job != nullptr ? job : &BtlThread::noJob);
    for (vxgl::CDX11SimpleThread* worker : m_workers) {
        worker->wake();
        ++m_expected;
    }
}

void BtlThread::waitJob() {
    int32_t checks = 0;
    while (m_done.load() < m_expected)
        if (++checks % kChecksPerYield == 0)
            m_clock->sleepMilliseconds(0);
}

// The queue holds the bare pointer, so the character must live until the sync thread is done with
// it. Once stopping, the request is dropped.
void BtlThread::queueModel(BtlChara* chara) {
    SpinLockGuard guard(&m_lock);
    if (!stopping())
        m_syncQueue.push_back(chara);
}

bool BtlThread::waitSync() {
    const uint64_t start = m_clock->nowMilliseconds();
    for (;;) {
        bool empty = false;
        {
            SpinLockGuard guard(&m_lock);
            empty = m_syncQueue.empty();
        }
        // An empty queue is not enough, as the last character may still be loading. syncMain
        // clears the idle flag before it pops, so a queue emptied by that pop still shows a busy
        // thread here.
        if (empty && m_syncIdle.load())
            return true;
        if (m_clock->nowMilliseconds() - start >= kWaitLimitMilliseconds)
            return false;
        m_clock->sleepMilliseconds(1);
    }
}

bool BtlThread::waitModelReady(BtlChara* chara) {
    if (chara == nullptr)
        return true;
    const uint64_t start = m_clock->nowMilliseconds();
    while (!chara->isModelReady()) {
        if (m_clock->nowMilliseconds() - start >= kWaitLimitMilliseconds)
            return false;
        m_clock->sleepMilliseconds(1);
    }
    return true;
}

uint32_t BtlThread::workerMain(vxgl::CDX11SimpleThread* thread, void* argument) {
    auto* holder = static_cast<BtlThread*>(argument);
    while (!holder->stopping()) {
        holder->m_job.load()(*holder);
        holder->m_done.fetch_add(1);
        thread->waitHandle();
    }
    return 0;
}

uint32_t BtlThread::syncMain(vxgl::CDX11SimpleThread*, void* argument) {
    auto* holder = static_cast<BtlThread*>(argument);
    while (!holder->stopping()) {
        holder->m_syncIdle.store(false);
        BtlChara* chara = nullptr;
        {
            SpinLockGuard guard(&holder->m_lock);
            if (!holder->m_syncQueue.empty()) {
                chara = holder->m_syncQueue.front();
                holder->m_syncQueue.pop_front();
            }
        }
        if (chara == nullptr) {
            holder->m_syncIdle.store(true);
            holder->m_clock->sleepMilliseconds(kSyncIdleSleepMilliseconds);
            continue;
        }
        holder->m_loader->create(*chara);
        // A model that never loads must not keep the holder from stopping.
        while (!holder->m_loader->isLoaded(*chara) && !holder->stopping())
            holder->m_clock->sleepMilliseconds(1);
        // A stop during loading leaves the model unfinished.
        if (!holder->stopping())
            holder->m_loader->finish(*chara);
    }
    holder->m_syncIdle.store(true);
    SpinLockGuard guard(&holder->m_lock);
    holder->m_syncQueue.clear();
    return 0;
}
