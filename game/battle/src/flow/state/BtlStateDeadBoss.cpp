// The close of a decided battle.
#include "battle/flow/state/BtlStateDeadBoss.h"

#include "battle/model/BtlBoss.h"
#include "battle/presentation/camera/BtlCameraScripts.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "camera/effect/PostEffectManager.h"

namespace {

constexpr int32_t kCloseFadeEffect = 3;
constexpr float kCloseFadeSeconds = 0.1f;
constexpr int32_t kCloseFadeList = 2;

} // namespace

// Only a result of 0 without a mob 13c body gets the closing shot; other cases go straight to the
// end wait. The state stays active only if the boss's dead macro started, and update() then leaves
// once its event is over.
void BtlStateDeadBoss::enter() {
    GameModeBattle* battle = getBattle();
    BtlBoss* boss = battle->getBoss();
    if (battle->checkResult() == 0 && (boss == nullptr || !boss->isMob13cBody())) {
        // A short cross fade over the UI into the closing shot.
        if (PostEffectManager* postEffects = battle->getPostEffectManager())
            postEffects->createPostEffect(kCloseFadeEffect, 0, kCloseFadeSeconds, kCloseFadeList, nullptr, nullptr);
        // The fade is requested before the camera changes. Both happen even without a boss, in
        // which case nothing is waited for and the transition below follows at once.
        btlcamera::cameraPreset(viewOf(battle), kClosePreset);
        if (boss != nullptr && boss->playDeadMacro()) {
            if (BtlChara* actor = battle->getCharaMgr() != nullptr ? battle->getCharaMgr()->getActor() : nullptr)
                actor->resetPose(false);
            setWaitingEvent(true);
            return;
        }
    }
    setTransition(BTL_TRANSITION_RESET, kEndWaitState);
}

bool BtlStateDeadBoss::update(float) {
    if (!isWaitingEvent())
        setTransition(BTL_TRANSITION_RESET, kEndWaitState);
    return true;
}
