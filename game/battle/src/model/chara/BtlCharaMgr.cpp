// The battle character manager.
#include "battle/model/chara/BtlCharaMgr.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "battle/data/BtlBossTable.h"
#include "battle/data/BtlPlacementGrid.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlTargetSelection.h"
#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaEffect.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/model/chara/BtlCharaParty.h"
#include "battle/model/chara/BtlCharaRemoteWeapon.h"
#include "battle/model/chara/BtlCharaSupport.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/battle/EnemyXml.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"
#include "vxgl/math/Random.h"
#include "vxgl/system/Log.h"

namespace {

ambrix::IJobManager* createDefaultJobManager() {
    return ambrix::createJobManager(2, 0, BtlCharaMgr::kWorkerStackSize, BtlCharaMgr::kWorkerPrefix);
}

// Both function pointers are file-wide and shared by every manager: the constructor calls the
// first and the destructor the second.
BtlCharaMgr::JobManagerFactory g_createJobManager = &createDefaultJobManager;
BtlCharaMgr::JobManagerDestroyer g_destroyJobManager = &ambrix::destroyJobManager;

// Enemy indexes that are built as enemy 26 (their boss parts are still looked up by their own).
int32_t constructedEnemy(int32_t enemyIndex) { return enemyIndex >= 27 && enemyIndex <= 30 ? 26 : enemyIndex; }

} // namespace

// Null restores the default for that half. The destroyer is looked up when a manager is destroyed,
// not when it is built, so changing the pair while a manager is alive hands its job manager to the
// new destroyer.
void BtlCharaMgr::setJobManagerFactory(JobManagerFactory create, JobManagerDestroyer destroy) {
    g_createJobManager = create != nullptr ? create : &createDefaultJobManager;
    g_destroyJobManager = destroy != nullptr ? destroy : &ambrix::destroyJobManager;
}

// Either early return leaves a manager that still lists, finds and removes characters. Without a
// job manager, update only flushes removals and no model is advanced from here.
BtlCharaMgr::BtlCharaMgr(BattleContext* battle) : m_battle(battle) {
    m_jobManager = g_createJobManager();
    if (m_jobManager == nullptr)
        return;
    ambrix::IJobSection* section = createGameObject<ambrix::JobSection>(kAnimateSection, 0u);
    if (section == nullptr)
        return;
    // The section comes from createGameObject and stays this class's to delete: the destructor
    // takes it back from the job manager and destroys it.
    m_jobManager->addSection(section);
    m_animateSection = m_jobManager->findSection(kAnimateSection);
    const int32_t workers = m_jobManager->getWorkerCount();
    // One job per worker, all running the same function. They divide the characters among
    // themselves through m_animateCursor, so the number of jobs need not match the number of
    // characters.
    for (int32_t i = 0; i < workers; ++i)
        addJob(m_animateSection, kAnimateJob, &BtlCharaMgr::animateJob);
}

// Teardown runs from the users to the used: jobs, then their section, then the job manager, and
// the characters last, because animateJob works on pointers held in m_charas.
BtlCharaMgr::~BtlCharaMgr() {
    unregisterJobs();
    if (m_jobManager != nullptr) {
        destroyGameObject(m_jobManager->removeSection(kAnimateSection));
        g_destroyJobManager(m_jobManager);
        m_jobManager = nullptr;
    }
    clearAll();
}

// Each fetch_add hands out an index once, so no two workers update the same model. With 5
// characters and 2 workers, indexes 0 to 4 are shared out in whatever order the workers ask, then
// one draws 5, the other 6, and both stop. Relaxed ordering is enough for unique indexes. The
// count is read once, so m_charas must not change while jobs run.
bool BtlCharaMgr::animateJob(const ambrix::Job::Arg& arg) {
    const uint32_t count = uint32_t(m_charas.size());
    for (;;) {
        const uint32_t i = uint32_t(m_animateCursor.fetch_add(1, std::memory_order_relaxed));
        if (i >= count)
            return false;
        m_charas[i]->updateModel(arg.deltaTime);
    }
}

// Removals come first because they erase from m_charas, which the jobs index without a lock.
bool BtlCharaMgr::update(float dt) {
    flushRemovals();
    // The last run left the cursor at or past the character count; without this reset each job
    // would stop at once and no model would move.
    m_animateCursor.store(0, std::memory_order_relaxed);
    if (m_jobManager != nullptr)
        m_jobManager->execute(dt);
    return true;
}

void BtlCharaMgr::destroyChara(BtlChara* chara) {
    destroyGameObject(chara);
}

// Deletes everything without the steps of removeChara: the turn notice is not sent and the target
// selection is not told to forget anyone.
void BtlCharaMgr::clearAll() {
    // Links first: no part keeps the model of a body deleted before it, and no creator hands a
    // child deleted before it to the removal queue.
    std::vector<BtlChara*> charas;
    // Swapping empties the member list before the first deletion, so contains and the find methods
    // already answer "not here" for characters about to go.
    charas.swap(m_charas);
    for (BtlChara* chara : charas) {
        if (chara->getBody() != nullptr)
            chara->linkTo(nullptr);
        chara->detachFromCreator();
    }
    for (BtlChara* chara : charas)
        destroyChara(chara);
    // Cleared after the deletions, so that anything queued while they ran is dropped too and no
    // dangling pointer waits for the next update.
    m_pendingRemovals.clear();
    m_actor = m_target = m_partner1 = m_partner2 = nullptr;
    m_turnChara = m_lastPartyTurnChara = m_chosenTarget = m_supportChara = nullptr;
    std::fill(std::begin(m_eventCharas), std::end(m_eventCharas), nullptr);
}

// True for an empty list. setupModel stands on the left of && on purpose: the other way round, the
// first character that is not ready would keep the ones after it from being set up in this call.
bool BtlCharaMgr::allReady() {
    bool ready = true;
    for (BtlChara* chara : m_charas)
        ready = chara->setupModel() && ready;
    return ready;
}

// On success the list owns the character; on false it still belongs to the caller. There is no
// check for duplicates, so a character must be passed in only once.
bool BtlCharaMgr::addChara(BtlChara* chara) {
    if (chara == nullptr || isFull())
        return false;
    m_charas.push_back(chara);
    // The character is already listed when its number is sought, so a number from the valid range
    // that it holds beforehand counts as taken.
    chara->setBattleId(allocateBattleId());
    return true;
}

bool BtlCharaMgr::addCharaToScene(BtlChara* chara) {
    return addChara(chara);
}

// Takes over ownership either way: a character the list refuses is destroyed here, so after a null
// result the caller has nothing to clean up.
template <class T>
T* BtlCharaMgr::adopt(T* chara, bool toScene) {
    if (chara == nullptr)
        return nullptr;
    if (!(toScene ? addCharaToScene(chara) : addChara(chara))) {
        destroyGameObject(chara);
        return nullptr;
    }
    return chara;
}

// The battle id is given after construction, in addChara, so a constructor run from here cannot
// rely on it. A failed allocation passes through adopt as null.
template <class T, class... Args>
T* BtlCharaMgr::spawn(bool toScene, Args&&... args) {
    // Refused before construction: a character the list cannot take would be neither animated nor
    // deleted.
    if (isFull())
        return nullptr;
    return adopt(createGameObject<T>(std::forward<Args>(args)...), toScene);
}

// Returns the new character's battle id, or -1 if the position is out of range or the character
// could not be made.
int32_t BtlCharaMgr::createPartyChara(int32_t partyIndex, int32_t position) {
    // Only formation positions 0 .. 2 exist.
    if (position < 0 || position > 2)
        return -1;
    BtlCharaParty* chara = spawn<BtlCharaParty>(true, m_battle, partyIndex);
    if (chara == nullptr)
        return -1;
    // Stored before placeOnFormation, which is not told the position by argument.
    chara->setPartyPosition(position);
    chara->placeOnFormation();
    int32_t step = 0;
    // A motion of -1 means there is none to play; the model then keeps what it has.
    if (const int32_t idle = chara->getBattleMotion(0, step); idle != -1)
        chara->changeModelMotion(idle, 0.0f);
    if (Chara* model = chara->getModel())
        model->m_motion.setBlinkStopped(true);
    return chara->getBattleId();
}

// The sideFull callback is optional and is asked before anything is built, so a refusal leaves
// nothing to undo. Enemy 28, for example, is constructed as 26, while its parts are searched under
// 28.
BtlChara* BtlCharaMgr::createMonster(int32_t enemyIndex) {
    if (m_battle != nullptr && m_battle->getTurnNotices().sideFull &&
        m_battle->getTurnNotices().sideFull(BTL_SIDE_MONSTER))
        return nullptr;
    BtlCharaMonster* monster = spawn<BtlCharaMonster>(true, m_battle, constructedEnemy(enemyIndex), false);
    if (monster == nullptr)
        return nullptr;
    // Placement numbers are drawn from the whole character list, not just the monsters, so no two
    // listed characters share one given out here.
    monster->setPlacementNo(allocatePlacementNo());
    if (Chara* model = monster->getModel()) {
        int32_t step = 0;
        if (const int32_t idle = monster->getBattleMotion(0, step); idle != -1)
            model->playMotion(idle, -1, 0.0f, false);
        // A random start frame keeps several monsters with the same idle motion from moving in
        // step.
        model->m_motion.randomizeStartFrame();
    }
    // The parts are looked up by the index asked for, not the one built.
    spawnBossParts(enemyIndex, monster, true);
    return monster;
}

// Unlike createMonster, this does not ask sideFull, does not remap the index and does not look for
// further parts, so building a part cannot recurse.
BtlChara* BtlCharaMgr::createBossPart(int32_t enemyIndex) {
    // A part has no model of its own: it is listed, not added to the scene.
    BtlCharaMonster* part = spawn<BtlCharaMonster>(false, m_battle, enemyIndex, true);
    if (part == nullptr)
        return nullptr;
    part->setPlacementNo(allocatePlacementNo());
    return part;
}

// Uses the first record whose monster matches; an enemy without one simply has no parts. With
// noTimeline set, as createMonster passes it, parts join without the partJoined notice.
void BtlCharaMgr::spawnBossParts(int32_t enemyIndex, BtlChara* body, bool noTimeline) {
    const EnemyXml* enemies = EnemyXml::getInstance();
    if (enemies == nullptr || body == nullptr)
        return;
    const EnemyPartsRecord* record = nullptr;
    for (const EnemyPartsRecord& entry : enemies->getPartsList())
        if (entry.monster == enemyIndex) {
            record = &entry;
            break;
        }
    if (record == nullptr)
        return;
    // Sent once a record is found, even if none of its parts belongs to the current chain count.
    if (m_battle != nullptr && m_battle->getBossFacts().partsChosen)
        m_battle->getBossFacts().partsChosen(record);
    body->setPartData(Vector4(record->mainPos.getX(), record->mainPos.getY(), record->mainPos.getZ(), 0.0f));
    const int32_t chain = m_battle != nullptr ? m_battle->getChainCount() : 0;
    // partMonster, appear and partPos are parallel lists, and -1 in partMonster ends them early.
    // The chain count must equal appear exactly: with appear 0, 1, 1 and a chain count of 1, the
    // second and third parts are made and the first is skipped. A part that cannot be created does
    // not stop the ones after it.
    for (size_t i = 0; i < record->partMonster.size(); ++i) {
        const int32_t partIndex = record->partMonster[i];
        if (partIndex == -1)
            break;
        // A part joins from the boss phase it appears in.
        if (record->appear[i] != chain)
            continue;
        BtlChara* part = createBossPart(partIndex);
        if (part == nullptr)
            continue;
        const Vector3& p = record->partPos[i];
        part->setPartData(Vector4(p.getX(), p.getY(), p.getZ(), 0.0f));
        // Sets up the link between body and part that removeChara undoes when either of them goes.
        body->attachPart(part);
        if (!noTimeline && m_battle != nullptr && m_battle->getTurnNotices().partJoined)
            m_battle->getTurnNotices().partJoined(part);
        if (m_battle != nullptr)
            m_battle->setBattleVar(42, 1);
    }
}

// The place is sought before the monster exists, so the newcomer does not block cells itself, and
// a full grid costs no construction. Returns -1 if there is no place or no monster.
int32_t BtlCharaMgr::summonMonster(int32_t enemyIndex) {
    Vector3 point(0.0f, 0.0f, 0.0f);
    if (!findFreePlace(enemyIndex, m_charas, point))
        return -1;
    BtlChara* monster = createMonster(enemyIndex);
    if (monster == nullptr)
        return -1;
    monster->setModelHomePosition(point);
    return monster->getBattleId();
}

// The given point becomes both the current and the home position, and motion 0 starts at once.
// Returns the battle id or -1.
int32_t BtlCharaMgr::createEffectChara(int32_t charaId, const Vector3& position) {
    BtlCharaEffect* chara = spawn<BtlCharaEffect>(true, m_battle, charaId);
    if (chara == nullptr)
        return -1;
    chara->setModelPosition(position);
    chara->setModelHomePosition(position);
    chara->changeModelMotion(0, 0.0f);
    return chara->getBattleId();
}

// Works like createEffectChara but passes ownerHit on to the weapon's constructor and starts no
// motion. The unnamed last argument has no effect.
int32_t BtlCharaMgr::createRemoteWeapon(int32_t charaId, const Vector3& position, BtlHitRecord& ownerHit, int32_t) {
    BtlCharaRemoteWeapon* chara = spawn<BtlCharaRemoteWeapon>(true, m_battle, charaId, ownerHit);
    if (chara == nullptr)
        return -1;
    chara->setModelPosition(position);
    chara->setModelHomePosition(position);
    return chara->getBattleId();
}

// Works on the bare character and needs no battle id, which lets createSupportChara call it before
// the character is listed.
void BtlCharaMgr::setupSupportModel(BtlChara* chara) {
    const Vector3 origin(0.0f, 0.0f, 0.0f);
    chara->setModelNo(getCharaBaseIndex(chara->getCharaId()));
    chara->setModelPosition(origin);
    chara->setModelHomePosition(origin);
    // The body keeps its eyes open through the support attack.
    if (Chara* model = chara->getModel())
        model->m_motion.setBlinkStopped(true);
}

// The duplicate check covers the whole list, so a character of any side with this id blocks the
// call. A result of -1 can therefore also mean that the body is already there.
int32_t BtlCharaMgr::createSupportChara(int32_t charaId, const Vector3&, bool) {
    // One body per support member; the position is not used: the body waits at the origin.
    if (isFull() || findByCharaId(charaId) != nullptr)
        return -1;
    // Built directly instead of through spawn, because the model has to be prepared between
    // construction and listing. That is why the isFull test is repeated above.
    BtlCharaSupport* chara = createGameObject<BtlCharaSupport>(m_battle, charaId);
    if (chara == nullptr)
        return -1;
    // Its model is set up, and transparent, before it joins the scene.
    setupSupportModel(chara);
    chara->setModelColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    if (adopt(chara, true) == nullptr)
        return -1;
    // Counted only once the list has accepted the body, so refused calls do not show in the
    // statistics.
    BtlRunStats::countSupportCalled();
    return chara->getBattleId();
}

// Calls a body for each charged member with a valid id. Results are ignored: a member whose body
// is already listed is turned down by createSupportChara.
void BtlCharaMgr::callReadySupports(BtlChara* chara) {
    if (chara == nullptr || chara->getSide() != BTL_SIDE_PARTY)
        return;
    // The walks go over a copy of the member list.
    const std::vector<BtlSupportChara*> supports = chara->getSupports();
    for (const BtlSupportChara* support : supports)
        if (support->isCharged() && support->getCharaId() != -1)
            createSupportChara(support->getCharaId(), Vector3(0.0f, 0.0f, 0.0f), true);
}

// Stops at the first member that qualifies, even if its body cannot be created; later members are
// not tried instead.
void BtlCharaMgr::callFirstAvailableSupport(BtlChara* chara) {
    if (chara == nullptr || chara->getSide() != BTL_SIDE_PARTY)
        return;
    const std::vector<BtlSupportChara*> supports = chara->getSupports();
    for (const BtlSupportChara* support : supports)
        if (support->willReturnNextTurn() && support->getCharaId() != -1) {
            createSupportChara(support->getCharaId(), Vector3(0.0f, 0.0f, 0.0f), true);
            return;
        }
}

// The first charged member wins outright. Otherwise the active member with the least charge still
// to gain is taken: with limits of 100 and charges of 40 and 75, 60 and 25 remain, so the second
// is chosen. On a tie the earlier one stays, as the comparison is strict.
int32_t BtlCharaMgr::callBestSupport(BtlChara* chara) {
    if (chara == nullptr || chara->getSide() != BTL_SIDE_PARTY)
        return -1;
    if (m_battle == nullptr || !m_battle->getEtherFacts().hasSupport())
        return -1;
    const std::vector<BtlSupportChara*> supports = chara->getSupports();
    const BtlSupportChara* chosen = nullptr;
    // Two to the power of 31, a starting value above any charge gap expected here, so the first
    // active member replaces it.
    float best = 2147483648.0f;
    for (const BtlSupportChara* support : supports) {
        if (support->isCharged()) {
            chosen = support;
            break;
        }
        const float remaining = support->getChargeLimit() - support->getCharge();
        if (support->isActive() && remaining < best) {
            chosen = support;
            best = remaining;
        }
    }
    // Having nobody to choose clears the current support. The other -1 results leave
    // m_supportChara as it was, including the one for a body that already exists.
    if (chosen == nullptr) {
        m_supportChara = nullptr;
        return -1;
    }
    if (chosen->getCharaId() == -1)
        return -1;
    const int32_t id = createSupportChara(chosen->getCharaId(), Vector3(0.0f, 0.0f, 0.0f), true);
    if (id >= 0)
        m_supportChara = findByBattleId(id);
    return id;
}

// Acts on the body callBestSupport stored and does nothing without one. A body is created
// transparent at the origin, so visibility, alpha and position all have to be set here.
void BtlCharaMgr::showSupportChara() {
    if (m_supportChara == nullptr)
        return;
    BtlRunStats::countSupportAttack();
    m_supportChara->setModelVisible(true);
    m_supportChara->setModelColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    m_supportChara->setModelPosition(Vector3(0.0f, 0.0f, 1200.0f));
    // Pi radians about the Y axis, a half turn.
    m_supportChara->setModelRotation(Vector3(0.0f, 3.1415927f, 0.0f));
    int32_t step = 0;
    m_supportChara->changeModelMotion(m_supportChara->getBattleMotion(0, step), 0.0f);
}

// The body stays in the list and m_supportChara keeps pointing to it, so showSupportChara can
// bring it back without creating it again.
void BtlCharaMgr::hideSupportChara() {
    if (m_supportChara == nullptr)
        return;
    m_supportChara->setModelVisible(false);
    m_supportChara->setModelColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
}

// The colour set is white with alpha 0, the same as at creation, so support bodies become
// transparent. The current support is not exempt.
void BtlCharaMgr::restoreSupportColours() {
    for (BtlChara* chara : m_charas)
        if (chara->getSide() == BTL_SIDE_SUPPORT && chara->isModelReady())
            chara->setModelColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
}

BtlSupportChara* BtlCharaMgr::findSupportMember(int32_t supportId) const {
    for (const BtlChara* chara : m_charas)
        if (BtlSupportChara* support = chara->findSupport(supportId))
            return support;
    return nullptr;
}

// The cases fall through, so clearing a role also clears those below it. BTL_ID_TARGET empties the
// target and both partners but leaves the actor; BTL_ID_ACTOR empties all four. Event slots are
// cleared singly, and other ids do nothing.
void BtlCharaMgr::clearRoleSlot(int32_t specialId) {
    switch (specialId) {
    case BTL_ID_ACTOR:
        m_actor = nullptr;
        [[fallthrough]];
    case BTL_ID_TARGET:
        m_target = nullptr;
        [[fallthrough]];
    case BTL_ID_PARTNER1:
        m_partner1 = nullptr;
        [[fallthrough]];
    case BTL_ID_PARTNER2:
        m_partner2 = nullptr;
        break;
    default:
        if (specialId >= BTL_ID_EVENT_FIRST && specialId <= BTL_ID_EVENT_LAST)
            m_eventCharas[specialId - BTL_ID_EVENT_FIRST] = nullptr;
        break;
    }
}

// Expects a non-null character. If it is the actor, the first call has already emptied the other
// three roles, and the tests for them no longer match.
void BtlCharaMgr::clearPointersTo(const BtlChara* chara) {
    // A character may hold several roles and slots at once; every one naming it goes.
    if (m_actor == chara)
        clearRoleSlot(BTL_ID_ACTOR);
    if (m_target == chara)
        clearRoleSlot(BTL_ID_TARGET);
    if (m_partner1 == chara)
        clearRoleSlot(BTL_ID_PARTNER1);
    if (m_partner2 == chara)
        clearRoleSlot(BTL_ID_PARTNER2);
    for (BtlChara*& slot : m_eventCharas)
        if (slot == chara)
            slot = nullptr;
    if (m_turnChara == chara)
        m_turnChara = nullptr;
    if (m_lastPartyTurnChara == chara)
        m_lastPartyTurnChara = nullptr;
    if (m_chosenTarget == chara)
        m_chosenTarget = nullptr;
    if (m_supportChara == chara)
        m_supportChara = nullptr;
}

// Deletes the character even if it was never listed, so callers holding a possibly stale pointer
// must test contains first. It leaves the list and the role pointers before anyone is notified, so
// a lookup made from a notice no longer finds it.
void BtlCharaMgr::removeChara(BtlChara* chara) {
    if (chara == nullptr)
        return;
    auto it = std::find(m_charas.begin(), m_charas.end(), chara);
    if (it != m_charas.end())
        m_charas.erase(it);
    // Without this, a character removed directly while queued would leave a dangling pointer in
    // the queue.
    m_pendingRemovals.erase(std::remove(m_pendingRemovals.begin(), m_pendingRemovals.end(), chara),
                            m_pendingRemovals.end());
    chara->detachFromCreator();
    clearPointersTo(chara);
    if (m_battle != nullptr) {
        // Sent while the object still exists, so the receiver can read it but must not keep the
        // pointer.
        if (const BtlTurnNotices& turns = m_battle->getTurnNotices(); turns.left)
            turns.left(chara);
        if (BtlTargetSelection* select = m_battle->getTargetSelection())
            select->forget(chara);
    }
    // A removed part leaves its body; a removed body's parts keep living without its model.
    if (BtlChara* body = chara->getBody())
        body->detachPart(chara);
    for (BtlChara* part : chara->getParts())
        part->linkTo(nullptr);
    destroyChara(chara);
}

// A special id takes precedence over a character id. If the role is empty, the number is tried as
// a character id instead. False means nothing matched.
bool BtlCharaMgr::removeById(int32_t id) {
    BtlChara* chara = resolveSpecialId(id);
    if (chara == nullptr)
        chara = findByCharaId(id);
    if (chara == nullptr)
        return false;
    removeChara(chara);
    return true;
}

// Puts the deletion off until the next update, so code still working with the character can
// finish. Null and repeated requests are ignored.
void BtlCharaMgr::queueRemoval(BtlChara* chara) {
    if (chara != nullptr && !isQueuedForRemoval(chara))
        m_pendingRemovals.push_back(chara);
}

bool BtlCharaMgr::isQueuedForRemoval(const BtlChara* chara) const {
    return std::find(m_pendingRemovals.begin(), m_pendingRemovals.end(), chara) != m_pendingRemovals.end();
}

// Takes one entry at a time and tests the queue afresh, because removeChara edits the same vector
// and would invalidate an iterator held across the call.
void BtlCharaMgr::flushRemovals() {
    while (!m_pendingRemovals.empty()) {
        BtlChara* chara = m_pendingRemovals.front();
        m_pendingRemovals.erase(m_pendingRemovals.begin());
        // A character removed meanwhile (or never added) is not deleted twice.
        if (contains(chara))
            removeChara(chara);
    }
}

// The monsters are gathered first because removeChara erases from m_charas, which must not happen
// during a walk over it. The contains test then skips any that went along with an earlier one; it
// compares pointers without following them.
void BtlCharaMgr::removeAllMonsters() {
    std::vector<BtlChara*> monsters;
    for (BtlChara* chara : m_charas)
        if (chara->getSide() == BTL_SIDE_MONSTER)
            monsters.push_back(chara);
    for (BtlChara* chara : monsters)
        if (contains(chara))
            removeChara(chara);
}

// Gathers first and removes afterwards, as removeAllMonsters does. A null keep spares nobody.
void BtlCharaMgr::removeSide(int32_t side, const BtlChara* keep) {
    std::vector<BtlChara*> doomed;
    for (BtlChara* chara : m_charas)
        if (chara->getSide() == side && chara != keep)
            doomed.push_back(chara);
    for (BtlChara* chara : doomed)
        if (contains(chara))
            removeChara(chara);
}

void BtlCharaMgr::removeAllSupportCharas() { removeSide(BTL_SIDE_SUPPORT, nullptr); }

// With no current support, keep is null and all support bodies go.
void BtlCharaMgr::removeSupportsExceptCurrent() { removeSide(BTL_SIDE_SUPPORT, m_supportChara); }

void BtlCharaMgr::removeAllEffectCharas() {
    std::vector<BtlChara*> effects;
    for (BtlChara* chara : m_charas)
        if (chara->getSide() == BTL_SIDE_EFFECT)
            effects.push_back(chara);
    for (BtlChara* chara : effects)
        if (contains(chara))
            removeChara(chara);
    // Empties each event slot, including those that point to characters of other sides; those
    // characters stay alive and listed.
    std::fill(std::begin(m_eventCharas), std::end(m_eventCharas), nullptr);
}

// Negative numbers are refused because -1 stands for "no character" in the results of the create
// methods and of toBattleId.
BtlChara* BtlCharaMgr::findByBattleId(int32_t battleId) const {
    if (battleId < 0)
        return nullptr;
    for (BtlChara* chara : m_charas)
        if (chara->getBattleId() == battleId)
            return chara;
    return nullptr;
}

// Character ids need not be unique in the list; the one added first is returned.
BtlChara* BtlCharaMgr::findByCharaId(int32_t charaId) const {
    for (BtlChara* chara : m_charas)
        if (chara->getCharaId() == charaId)
            return chara;
    return nullptr;
}

BtlChara* BtlCharaMgr::findPartyByPosition(int32_t position) const {
    for (BtlChara* chara : m_charas)
        if (chara->getSide() == BTL_SIDE_PARTY && chara->getPartyPosition() == position)
            return chara;
    return nullptr;
}

bool BtlCharaMgr::contains(const BtlChara* chara) const {
    return chara != nullptr && std::find(m_charas.begin(), m_charas.end(), chara) != m_charas.end();
}

// Turns a role, event or actor-child id into a character. Ordinary character ids yield null, which
// is why toBattleId and removeById follow up with findByCharaId.
BtlChara* BtlCharaMgr::resolveSpecialId(int32_t id) const {
    if (id < BTL_ID_ACTOR)
        return nullptr;
    BtlChara* found = nullptr;
    switch (id) {
    case BTL_ID_ACTOR:
        found = m_actor;
        break;
    case BTL_ID_TARGET:
        found = m_target;
        break;
    case BTL_ID_PARTNER1:
        found = m_partner1;
        break;
    case BTL_ID_PARTNER2:
        found = m_partner2;
        break;
    default:
        break;
    }
    if (found == nullptr && id >= BTL_ID_EVENT_FIRST && id <= BTL_ID_EVENT_LAST) {
        // The event table base shifts the window of slots the ids refer to: with a base of 3,
        // BTL_ID_EVENT_FIRST + 1 reads slot 4. A slot beyond the table gives null through
        // getEventChara.
        const int32_t base =
            m_battle != nullptr ? m_battle->getEventTableBase() : 0;
        found = getEventChara(base + id - BTL_ID_EVENT_FIRST);
    }
    if (found == nullptr && id == BTL_ID_ACTOR_CHILD && m_actor != nullptr)
        found = m_actor->getChild(0);
    // Only listed characters are returned; registerEventChara, for one, accepts a pointer without
    // checking that.
    return contains(found) ? found : nullptr;
}

// The order of the tests sets the priority: a character that is both actor and target is reported
// as the actor. One without a role is reported by its character id, and null gives -1.
int32_t BtlCharaMgr::getSpecialId(const BtlChara* chara) const {
    if (chara == nullptr)
        return -1;
    if (chara == m_actor)
        return BTL_ID_ACTOR;
    if (chara == m_target)
        return BTL_ID_TARGET;
    if (chara == m_partner1)
        return BTL_ID_PARTNER1;
    if (chara == m_partner2)
        return BTL_ID_PARTNER2;
    for (int32_t i = 0; i < kEventSlotCount; ++i)
        if (m_eventCharas[i] == chara)
            return BTL_ID_EVENT_FIRST + i;
    if (m_actor != nullptr && m_actor->getChild(0) == chara)
        return BTL_ID_ACTOR_CHILD;
    return chara->getCharaId();
}

int32_t BtlCharaMgr::toBattleId(int32_t id) const {
    BtlChara* chara = resolveSpecialId(id);
    if (chara == nullptr)
        chara = findByCharaId(id);
    return chara != nullptr ? chara->getBattleId() : -1;
}

// An id that resolves to nobody comes back unchanged, so plain character ids pass straight
// through, whereas toBattleId answers -1 when it finds no one.
int32_t BtlCharaMgr::toCharaId(int32_t id) const {
    const BtlChara* chara = resolveSpecialId(id);
    return chara != nullptr ? chara->getCharaId() : id;
}

namespace {

// Marks the numbers in use and returns the first gap: with 0, 1 and 3 taken the answer is 2.
// Values outside 0 to kMaxCharas - 1 are ignored, which also protects the array index. Returns -1
// when no number is free.
template <class Number>
int32_t lowestFree(const std::vector<BtlChara*>& charas, Number number) {
    bool taken[BtlCharaMgr::kMaxCharas] = {};
    for (const BtlChara* chara : charas) {
        const int32_t n = number(chara);
        if (n >= 0 && n < BtlCharaMgr::kMaxCharas)
            taken[n] = true;
    }
    for (int32_t i = 0; i < BtlCharaMgr::kMaxCharas; ++i)
        if (!taken[i])
            return i;
    return -1;
}

} // namespace

// Numbers of removed characters are given out again, so a stored battle id may later name a
// different character.
int32_t BtlCharaMgr::allocateBattleId() const {
    return lowestFree(m_charas, [](const BtlChara* c) { return c->getBattleId(); });
}

int32_t BtlCharaMgr::allocatePlacementNo() const {
    return lowestFree(m_charas, [](const BtlChara* c) { return c->getPlacementNo(); });
}

// Replaces whatever the slot held; null empties it, and a slot out of range is ignored. The slot
// does not own the character.
void BtlCharaMgr::registerEventChara(BtlChara* chara, int32_t slot) {
    if (slot >= 0 && slot < kEventSlotCount)
        m_eventCharas[slot] = chara;
}

BtlChara* BtlCharaMgr::getEventChara(int32_t slot) const {
    return slot >= 0 && slot < kEventSlotCount ? m_eventCharas[slot] : nullptr;
}

// Applies to every listed character whatever its side, so support bodies hidden by
// hideSupportChara are made visible as well, though their alpha is not touched.
void BtlCharaMgr::showAllForResult() {
    for (BtlChara* chara : m_charas) {
        chara->setModelVisible(true);
        chara->storeParams();
    }
}

void BtlCharaMgr::setupBattleStart() {
    // Characters 1, 2 and 146 carry a partner: the first model attached to theirs, which stands
    // in its idle motion from the start.
    static constexpr int32_t kPartnerCharas[] = {1, 2, 146};
    publishPartyMaxima();
    for (BtlChara* chara : m_charas) {
        // The weapons the character carries now are made again for the battle's renderer; a
        // character mirrored by its partner shows through the partner.
        chara->rebuildModelAttachments();
        chara->showModel();
        // Fetched after the attachments are rebuilt, since a partner pointer taken earlier could
        // refer to an attachment that has been replaced.
        Chara* model = chara->getModel();
        Chara* partner = model != nullptr ? model->getWeaponChara() : nullptr;
        if (partner == nullptr ||
            std::find(std::begin(kPartnerCharas), std::end(kPartnerCharas), chara->getCharaId()) == std::end(kPartnerCharas))
            continue;
        int32_t step = 0;
        // The partner plays the motion number of the character it is attached to, not one of its
        // own. A negative number leaves it as it is.
        const int32_t idle = chara->getBattleMotion(0, step);
        if (idle >= 0)
            partner->playMotion(idle, -1, 0.0f, false);
    }
}

// Rebuilds the occupied cells from the given characters on each call, so no grid has to be kept up
// to date. Dead and escaped monsters free their cells at once, even while still listed. False
// means the grid found no place for the enemy's footprint.
bool BtlCharaMgr::findFreePlace(int32_t enemyIndex, const std::vector<BtlChara*>& charas, Vector3& out) {
    BtlPlacementGrid grid;
    for (const BtlChara* chara : charas) {
        if (chara->getSide() != BTL_SIDE_MONSTER || !chara->getFlag(BTL_FLAG_ALIVE) || chara->getFlag(BTL_FLAG_ESCAPED))
            continue;
        int32_t col = 0;
        int32_t row = 0;
        // The home position counts, not the current one, so a monster that has moved away during
        // an action keeps its cell.
        BtlPlacementGrid::positionToCell(chara->getModelHomePosition(), col, row);
        // The enemy number itself: a monster's getIndex answers it shifted past the party's.
        const auto* monster = dynamic_cast<const BtlCharaMonster*>(chara);
        grid.occupy(BtlPlacementGrid::footprintOfEnemy(monster != nullptr ? monster->getEnemyIndex() : -1), col, row);
    }
    return grid.pick(BtlPlacementGrid::footprintOfEnemy(enemyIndex), out);
}
