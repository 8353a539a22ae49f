// Field actions in battle.
#include "battle/model/BtlFieldActMgr.h"

#include <algorithm>

#include "battle/model/BattleContext.h"
#include "battle/model/BtlBuiltInSkills.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "core/gamemode/GameObjectHeap.h"

namespace {

// The hit of a field action: request kind 3, one hit, every target once.
constexpr int32_t kFieldActionRequest = 3;
// Party characters and monsters.
constexpr int32_t kSelectPartyAndMonsters = 20;

// An action's data has two effect places and either may hold the status. Null data names none.
bool namesStatus(const BtlBuiltInSkill* data, int32_t status) {
    return data != nullptr && (data->effects[0].kind == status || data->effects[1].kind == status);
}

} // namespace

BtlFieldActMgr::BtlFieldActMgr(BattleContext* context, const BtlDamageRequests& damage)
    : m_context(context), m_setUpHit(damage.actionSetUp), m_hit(damage.hit) {}

BtlFieldActMgr::~BtlFieldActMgr() {
    // The statuses stay with the characters.
    destroyGameObject(m_partySlot);
    destroyGameObject(m_otherSlot);
}

// m_running is raised by startFieldAction() and lowered after the hit, so isRunning() can tell
// others that the hit is under way.
void BtlFieldActMgr::applyPending() {
    if (!hasPending())
        return;
    startFieldAction(m_pendingSide, m_pendingId);
    run();
    m_running = false;
    m_pendingId = -1;
}

// Goes over party and monsters alike, because the record keeps the kinds of status given and not
// who received them.
void BtlFieldActMgr::removeStatuses(const std::vector<int32_t>& statuses) {
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    if (charas == nullptr)
        return;
    std::vector<BtlChara*> everyone;
    charas->collectCharas(everyone, kSelectPartyAndMonsters, 0);
    for (int32_t kind : statuses)
        for (BtlChara* chara : everyone)
            chara->removeFieldActStatus(kind);
}

// Each side holds one action at a time: any nonzero side uses the party slot, 0 the other.
// Starting one ends the previous action of that side along with its statuses, and leaves the other
// side's record alone.
void BtlFieldActMgr::startFieldAction(int32_t side, int32_t actionId) {
    const BtlBuiltInSkill* data = getBuiltInSkill(actionId);
    BtlFieldActRecord*& slot = side != 0 ? m_partySlot : m_otherSlot;
    if (slot != nullptr) {
        // Has to come before the record is destroyed, as the list of statuses lives in it.
        removeStatuses(slot->statuses);
        // Keeps recordStatus() from writing into the destroyed record.
        if (m_current == slot)
            m_current = nullptr;
        destroyGameObject(slot);
        slot = nullptr;
    }
    m_hit.start(kFieldActionRequest, actionId, -1, -1, 1);
    m_hit.setTargets(0, 1);
    if (data != nullptr && data->minusOne != -1 && m_context != nullptr)
        btlskill::playMacro(m_context, data->minusOne, nullptr, true, false);
    if (m_setUpHit)
        m_setUpHit(m_hit);
    m_running = true;
    slot = createGameObject<BtlFieldActRecord>();
    if (slot != nullptr)
        slot->actionId = actionId;
    // Set before run(), so that statuses given by the hit are noted in the new record. If no
    // record could be created, recordStatus() ignores them.
    m_current = slot;
    if (namesStatus(data, kDrainRestartStatus))
        m_healCounter = 0;
}

void BtlFieldActMgr::run() { m_hit.hit(0, 0, 1.0f); }

void BtlFieldActMgr::recordStatus(int32_t kind) {
    if (m_current == nullptr)
        return;
    std::vector<int32_t>& statuses = m_current->statuses;
    // The same status may be reported for several targets; three reports of one kind leave one
    // entry.
    if (std::find(statuses.begin(), statuses.end(), kind) == statuses.end())
        statuses.push_back(kind);
}

// Counts healing while a field action with the drain status is recorded on either side. Otherwise
// the amount is dropped and the old count returned.
int32_t BtlFieldActMgr::addHealAmount(int32_t amount) {
    if (hasDrainStatus())
        m_healCounter += amount;
    return m_healCounter;
}

bool BtlFieldActMgr::hasDrainStatus() const {
    for (const BtlFieldActRecord* record : {m_partySlot, m_otherSlot})
        if (record != nullptr &&
            std::find(record->statuses.begin(), record->statuses.end(), kDrainStatus) != record->statuses.end())
            return true;
    return false;
}

// Wires the manager to code that knows just the callbacks. They capture the bare pointer, so the
// manager must outlive them; a null manager gives default notices.
BtlFieldActNotices BtlFieldActMgr::noticesTo(BtlFieldActMgr* fieldActs) {
    BtlFieldActNotices notices;
    if (fieldActs == nullptr)
        return notices;
    notices.running = [fieldActs] { return fieldActs->isRunning(); };
    notices.hitDealt = [fieldActs](int32_t a, int32_t b, float scale) {
        fieldActs->getHit().hit(a, b, scale);
    };
    notices.skillHitsDone = [fieldActs] {
        if (fieldActs->hasPending())
            fieldActs->applyPending();
    };
    notices.statusGiven = [fieldActs](int32_t kind) { fieldActs->recordStatus(kind); };
    notices.healed = [fieldActs](int32_t amount) { fieldActs->addHealAmount(amount); };
    notices.healCounter = [fieldActs] { return fieldActs->getHealCounter(); };
    notices.healCountTaken = [fieldActs] { fieldActs->resetHealCounter(); };
    // Runs at once instead of waiting as pending, and with side 0, so it replaces the action in
    // m_otherSlot.
    notices.actionDue = [fieldActs](int32_t actionId) {
        fieldActs->startFieldAction(0, actionId);
        fieldActs->run();
    };
    return notices;
}
