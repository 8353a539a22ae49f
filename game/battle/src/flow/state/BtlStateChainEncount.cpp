// The chain encounter's next wave.
#include "battle/flow/state/BtlStateChainEncount.h"

#include <vector>

#include "battle/model/BtlRunStats.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BtlTimeline.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/data/BtlEncountSource.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "vxgl/math/Random.h"

// Replaces the monster side with the next wave of a chain and plays its entry. enter() takes the
// wave's key from battle variable 6, clears the old monsters from the timeline and the character
// manager, then turns the picked record into a placement list and that list into characters. The
// record also supplies the key of the wave after it, so the chain goes on until a key is negative.
// update() holds until the entry event is over and then asks for the next turn.
void BtlStateChainEncount::enter() {
    GameModeBattle* battle = getBattle();
    const int32_t key = battle->getBattleVar(6);
    if (battle->checkResult() != 0 || key < 0) {
        setTransition(BTL_TRANSITION_RESET, kDeadBossState);
        return;
    }
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlTimeline* timeline = battle->getTimeline();
    if (timeline != nullptr)
        timeline->removeActionEntries(BTL_SIDE_MONSTER);
    if (charas != nullptr) {
        // Done before the monsters are removed, so the turn slot does not go on naming one of
        // them.
        if (charas->getTurnChara() != nullptr && charas->getTurnChara()->getSide() == BTL_SIDE_MONSTER)
            charas->setTurnChara(nullptr);
        charas->removeAllMonsters();
        std::vector<BtlChara*> party;
        charas->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
        for (BtlChara* member : party) {
            member->getActionQueue().clear();
            member->setModelColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        }
    }

    const auto* row = btlencount::getRecord(btlencount::pickRecord(key));
    // Variable 38 keeps the key of this wave while variable 6 takes the follow-on key from column
    // 14. Without a record it becomes -1, which ends the chain at the next end check.
    battle->setBattleVar(38, key);
    battle->setBattleVar(6, row != nullptr ? (*row)[14] : -1);
    // The wave's placement list, filled as the set-up record fills its monsters.
    BtlSetupData wave;
    if (row != nullptr) {
        // n caps the whole wave, while each group has its own count in columns 6, 8 and 10. With n
        // = 4 and counts 3, 2 and 2 the groups give 3, 1 and 0 monsters.
        int32_t n = randRange((*row)[3], (*row)[4]);
        for (int32_t group = 0; group < 3; ++group) {
            const int32_t monster = (*row)[5 + 2 * group];
            // An empty group uses up nothing of n, so the later groups can still fill the wave.
            if (monster == -1)
                continue;
            for (int32_t count = (*row)[6 + 2 * group]; count > 0 && n > 0; --count, --n)
                wave.addMonster(monster);
        }
        wave.placeMonsters();
    }
    int32_t i = 0;
    int32_t placed = 0;
    for (const BtlSetupData::MonsterEntry& entry : wave.getMonsters()) {
        // Worked out before the skips below, so a skipped entry still uses its step: the third
        // entry waits 2 * kWaitStep + 1 even if the second was not created.
        const float wait = float(i++) * kWaitStep + 1.0f;
        if (entry.position.getY() < 0.0f || charas == nullptr)
            continue;
        BtlChara* monster = charas->createMonster(entry.enemyIndex);
        if (monster == nullptr)
            continue;
        monster->setModelHomePosition(entry.position);
        monster->setModelPosition(entry.position);
        if (timeline != nullptr)
            timeline->addChara(monster, wait);
        // The first monster created takes the target slot if it is empty; later ones leave it
        // alone.
        if (charas->getTarget() == nullptr)
            charas->setTarget(monster);
        ++placed;
        btlskill::playMacro(contextOf(battle), kChainRunMacro, monster, false, false);
    }
    // Counts the monsters really created, not the entries of the list.
    BtlRunStats::countChainWave(placed);
    btlskill::playMacro(contextOf(battle), kChainInMacro, nullptr, false, false);
    setWaitingEvent(true);
}

bool BtlStateChainEncount::update(float) {
    if (!isWaitingEvent())
        setTransition(BTL_TRANSITION_RESET, kNextTurnState);
    return true;
}
