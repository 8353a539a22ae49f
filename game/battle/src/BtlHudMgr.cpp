// The battle HUD manager.
#include "battle/BtlHudMgr.h"

#include "battle/BtlDamageMgr.h"
#include "battle/BtlHud.h"
#include "battle/GameModeBattle.h"
#include "battle/hud/BtlHudChain.h"
#include "battle/hud/BtlHudCommand.h"
#include "battle/hud/BtlHudDamage.h"
#include "battle/hud/BtlHudSkill.h"
#include "core/GameObjectHeap.h"

namespace {

// Creates, updates and destroys the HUD parts, kept in one array where a null slot means no part.
// setupParts fills four slots and lends the damage part to the damage manager; the destructor
// takes that pointer back before it destroys the parts. Each update drives the parts present and
// ends those that ask for it, while openPart and closePart act on a single slot.
constexpr int32_t kCommandPart = 5;
constexpr int32_t kDamagePart = 7;
constexpr int32_t kSkillPart = 8;
constexpr int32_t kChainPart = 10;

} // namespace

BtlHudMgr::~BtlHudMgr() {
    // The pointer is cleared only if it still refers to this manager's part, so the damage manager
    // keeps no dangling pointer and a part set from elsewhere is left alone.
    if (m_battle != nullptr && m_battle->getDamageMgr() != nullptr &&
        m_battle->getDamageMgr()->getHudDamage() == m_parts[kDamagePart])
        m_battle->getDamageMgr()->setHudDamage(nullptr);
    for (BtlHud*& part : m_parts) {
        if (part != nullptr)
            destroyGameObject(part);
        part = nullptr;
    }
}

// A repeated call keeps the parts that exist, since only null slots are filled, and hands the
// damage part over again.
void BtlHudMgr::setupParts() {
    // The menus the command states read; the other parts are not built yet.
    if (m_parts[kCommandPart] == nullptr)
        m_parts[kCommandPart] = createGameObject<BtlHudCommand>(m_battle);
    if (m_parts[kSkillPart] == nullptr)
        m_parts[kSkillPart] = createGameObject<BtlHudSkill>();
    if (m_parts[kDamagePart] == nullptr)
        m_parts[kDamagePart] = createGameObject<BtlHudDamage>(m_battle);
    if (m_parts[kChainPart] == nullptr)
        m_parts[kChainPart] = createGameObject<BtlHudChain>(m_battle);
    // The damage manager shows its numbers and messages through the damage part.
    if (m_battle != nullptr && m_battle->getDamageMgr() != nullptr)
        m_battle->getDamageMgr()->setHudDamage(static_cast<BtlHudDamage*>(m_parts[kDamagePart]));
    m_partsSetUp = true;
}

// Only drops the set-up mark and counts the call; the parts stay in their slots.
void BtlHudMgr::releaseParts() {
    m_partsSetUp = false;
    ++m_releaseCount;
}

void BtlHudMgr::update(float dt) {
    ++m_updateCount;
    for (BtlHud* part : m_parts) {
        if (part == nullptr)
            continue;
        part->update(dt);
        // Asked after the part's update, so a request raised during this tick is served in the
        // same tick.
        if (part->isRequested())
            part->terminate(this);
    }
}

BtlHudChain* BtlHudMgr::getChain() const { return static_cast<BtlHudChain*>(m_parts[kChainPart]); }

void BtlHudMgr::setBasicHidden(bool hidden) { m_basicHidden = hidden; }

BtlHud* BtlHudMgr::openPart(int32_t n) {
    BtlHud* part = getPart(n);
    if (part != nullptr)
        part->open(this);
    return part;
}

void BtlHudMgr::closePart(int32_t n) {
    if (BtlHud* part = getPart(n))
        part->close(this);
}
