// The goal manager: conditions by goal id, watchers by event kind, dispatch and the full check.
#include "save/achievement/AchievementManager.h"

#include <new>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "save/achievement/AchievementBase.h"
#include "save/achievement/AchievementServices.h"
#include "save/sections/UserDataAchievement.h"

namespace {

// Stands in for a goal whose work condition has no class (38, 39, unknown values) so that every
// goal id still has its condition and the ids of later goals do not shift. It takes no event and
// never progresses.
class AchievementNoCondition final : public AchievementBase {
    bool onEvent(const AchievementEvent&) override { return false; }
};

constexpr int32_t kMonsterCount = 146;

AchievementManager* g_instance = nullptr;
// The heap the manager was made in; null when it came from operator new (no framework heaps).
vxgl::IMemoryAllocator* g_managerHeap = nullptr;

} // namespace

AchievementManager* AchievementManager::getInstance() {
    if (g_instance != nullptr)
        return g_instance;
    // An object of the User heap, as the game's other long-lived managers.
    g_managerHeap = getHeapByKind(ambrix::HEAP_KIND_USER);
    if (g_managerHeap == nullptr)
        g_instance = new (std::nothrow) AchievementManagerImpl();
    else
        g_instance = createObject<AchievementManagerImpl>(
            g_managerHeap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT, __LINE__, __FILE__});
    return g_instance;
}

AchievementManager* AchievementManager::findInstance() {
    return g_instance;
}

void AchievementManager::release() {
    AchievementManager* manager = g_instance;
    g_instance = nullptr;
    if (AchievementUpdater::getSink() == manager)
        AchievementUpdater::setSink(nullptr);
    if (manager == nullptr)
        return;
    if (g_managerHeap == nullptr)
        delete manager;
    else
        destroyObject(static_cast<AchievementManagerImpl*>(manager), g_managerHeap);
    g_managerHeap = nullptr;
}

void AchievementManager::notifyMonsterKilled(int32_t monsterId) {
    const AchievementServices& services = achievementServices();
    int32_t race = -1;
    if (monsterId >= 0 && monsterId < kMonsterCount && services.monsterRace != nullptr)
        race = services.monsterRace(monsterId);
    send(ACHIEVEMENT_EVENT_MONSTER_KILLED, monsterId, race);
}

void AchievementManager::notifyNpcTalk(int32_t talkerId, int32_t messageId) {
    send(ACHIEVEMENT_EVENT_NPC_TALK, talkerId, messageId);
    if (messageId >= 0 && messageId < kNpcMessageCount)
        UserDataAchievement::setMessageShown(messageId);
}

AchievementManagerImpl::AchievementManagerImpl() {
    reset();
}

AchievementManagerImpl::~AchievementManagerImpl() {
    m_watchers.clear();
    destroyConditions();
}

void AchievementManagerImpl::reset() {
    destroyConditions();
    m_watchers.clear();
    m_conditions.reserve(kAchievementCount);
    for (int32_t id = 0; id < kAchievementCount; ++id)
        addCondition(id);
}

void AchievementManagerImpl::addCondition(int32_t id) {
    const AchievementXml* table = AchievementXml::getInstance();
    const AchievementRecord& definition =
        table != nullptr ? table->getRecord(id) : getEmptyAchievementRecord();
    AchievementBase* condition = createCondition(definition.m_workCond);
    const bool watches = condition != nullptr;
    if (condition == nullptr)
        condition = new AchievementNoCondition();
    condition->setId(id);
    condition->setManager(this);
    m_conditions.push_back(condition);
    if (watches)
        m_watchers[getWorkCondEventKind(definition.m_workCond)].push_back(condition);
}

void AchievementManagerImpl::destroyConditions() {
    for (AchievementBase* condition : m_conditions)
        delete condition;
    m_conditions.clear();
}

bool AchievementManagerImpl::dispatch(const AchievementEvent& event) {
    if (!m_isEnabled)
        return false;
    const auto watchers = m_watchers.find(event.m_kind);
    if (watchers == m_watchers.end())
        return false;
    bool taken = false;
    for (AchievementBase* condition : watchers->second)
        if (condition->handleEvent(event))
            taken = true;
    const AchievementServices& services = achievementServices();
    if (taken && services.updateMissions != nullptr)
        services.updateMissions();
    return taken;
}

void AchievementManagerImpl::checkAll() {
    if (!m_isEnabled)
        return;
    for (AchievementBase* condition : m_conditions)
        condition->updateProgress();
}

AchievementBase* AchievementManagerImpl::getCondition(int32_t id) {
    if (id < 0 || id >= static_cast<int32_t>(m_conditions.size()))
        return nullptr;
    return m_conditions[static_cast<size_t>(id)];
}
