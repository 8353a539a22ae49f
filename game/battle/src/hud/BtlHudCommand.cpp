// The command menu's slots.
#include "battle/hud/BtlHudCommand.h"

#include "battle/BtlBoss.h"
#include "battle/BtlPartyList.h"
#include "battle/GameModeBattle.h"
#include "battle/chara/BtlChara.h"
#include "battle/hud/BtlHudSkill.h"

// Works out which commands the acting character can use and where the cursor starts. refresh fills
// the slots, with -1 for a disabled one, and returns how many are usable; selectFirstEnabled then
// sets the cursor.
int32_t BtlHudCommand::refresh(const BtlChara* chara) {
    for (int32_t& slot : m_slots)
        slot = -1;
    if (chara == nullptr)
        return 0;
    BtlChara* actor = const_cast<BtlChara*>(chara);
    BtlHudSkill list;
    // Skill lists 0 and 1 match slots 0 and 1, and an empty list leaves its slot at -1.
    for (int32_t slot = 0; slot < 2; ++slot)
        if (list.fillList(actor, slot) > 0)
            m_slots[slot] = kCommandSkill;
    m_slots[2] = kCommandGuard;
    const BtlPartyList* plan = m_battle != nullptr ? m_battle->getPartyList() : nullptr;
    if (plan != nullptr && plan->canAddActions(1))
        m_slots[3] = kCommandOverDrive;
    const BtlBoss* boss = m_battle != nullptr ? m_battle->getBoss() : nullptr;
    if (boss == nullptr || !boss->isBossBattle())
        m_slots[4] = kCommandEscape;
    int32_t enabled = 0;
    for (int32_t slot : m_slots)
        enabled += slot != -1 ? 1 : 0;
    return enabled;
}

// With no enabled slot the cursor stays where it was.
void BtlHudCommand::selectFirstEnabled() {
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (isSlotEnabled(slot)) {
            m_cursor = slot;
            return;
        }
    }
}
