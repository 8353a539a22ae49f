// The reactions before the action.
#include "battle/flow/state/BtlStateReactionSkillBefore.h"

#include "battle/presentation/camera/BtlCameraScripts.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

// The action id of reactions queued for before the action.
constexpr int32_t kBeforeActionId = 1;

} // namespace

// A reaction that starts keeps the state here until its event ends. With no event pending the flag
// is false, and the next update goes straight on.
void BtlStateReactionSkillBefore::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (charas != nullptr && charas->runQueuedAction(kBeforeActionId))
        setWaitingEvent(battle->isEventEndPending());
    else
        setTransition(BTL_TRANSITION_RESET, kExecState);
}

bool BtlStateReactionSkillBefore::update(float) {
    if (isWaitingEvent())
        return true;
    GameModeBattle* battle = getBattle();
    // Reached once the wait is over: the dimming and camera changes are undone before the action
    // itself is executed.
    battle->undimScene();
    battle->resetCameraFov();
    btlcamera::cameraRotationReset(viewOf(battle));
    btlcamera::cameraMoveKill(viewOf(battle));
    BtlCharaMgr* charas = battle->getCharaMgr();
    BtlChara* actor = charas != nullptr ? charas->getActor() : nullptr;
    BtlChara* target = charas != nullptr ? charas->getTarget() : nullptr;
    // The actor's model is put at the target's model position before the action starts; with
    // either one absent, positions stay as they are.
    if (actor != nullptr && target != nullptr)
        actor->setModelPosition(target->getModelPosition());
    setTransition(BTL_TRANSITION_RESET, kExecState);
    return true;
}
