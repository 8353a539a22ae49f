// The battle's last state.
#include "battle/flow/state/BtlStateAfterBattle.h"

#include "battle/model/BtlBoss.h"
#include "battle/model/BtlRunStats.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/flow/setup/BtlReturn.h"
#include "battle/flow/setup/BtlSpoils.h"
#include "battle/model/BtlTreasure.h"
#include "data/sound/BgmRequest.h"

namespace {

// Closes the battle on entry: the result is settled, the battle finished, the spoils and outcome
// recorded, and then the music is sorted out. A boss track normally carries on in the field's
// channel, while other battles may stop theirs and bring back the active channel's music. Saved
// track ids above this one are not resumed.
constexpr int32_t kLastBgmId = 69;

} // namespace

void BtlStateAfterBattle::enter() {
    GameModeBattle* battle = getBattle();
    const BtlReturn* record = battle->getReturnRecord();
    // Without a return record the outcome is the battle's own, read before finishing takes the
    // characters away.
    const int32_t result = record != nullptr ? record->getResult() : battle->checkResult();
    battle->finish();
    // Measured after finish, so whatever finishing adds to the save data is counted.
    BtlSpoils::end();
    BtlRunStats::noteOutcome(result,
                             battle->getTreasure() != nullptr ? int32_t(battle->getTreasure()->getItems().size()) : 0);
    const int32_t slot = GameModeBattle::kBattleBgmSlot;
    const BtlBoss* boss = battle->getBoss();
    if (boss != nullptr && boss->isBossBattle()) {
        // Result 2 fades the boss music over one second and passes nothing on; without a record
        // the music is handed over whatever the result.
        if (record != nullptr && record->getResult() == 2) {
            SoundUtil::fadeOutBgm(1.0f, slot);
            return;
        }
        // The boss music goes on in the field's slot from where it is.
        const float time = SoundUtil::getBgmPosition(slot);
        // Read, like the position, before the slot is stopped, because the request below needs
        // both.
        const int32_t id = SoundUtil::getCurrentBgm(slot);
        SoundUtil::stopBgm(slot);
        BgmRequest request;
        request.id = id;
        request.channel = SoundUtil::kFieldBgmChannel;
        request.startSeconds = time;
        request.play();
        return;
    }
    if (battle->getBattleVar(7) != 0 || record == nullptr || record->getResult() == 2)
        return;
    SoundUtil::stopBgm(slot);
    const int32_t saved = battle->getSavedBgm();
    // A saved id of -1 or 70 resumes nothing, though the battle track has already been stopped.
    if (saved >= 0 && saved <= kLastBgmId) {
        SoundUtil::pauseBgm(false, SoundUtil::kActiveBgmChannel);
        SoundUtil::fadeInBgm(3.0f, SoundUtil::kActiveBgmChannel);
    }
}
