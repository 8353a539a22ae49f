// The clean-up after an action.
#include "battle/flow/state/BtlStateAfterSkill.h"

#include <vector>

#include "battle/model/BtlBoss.h"
#include "battle/presentation/hud/BtlHud.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/camera/BtlCameraScripts.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

// Puts the battle back in order after an action. Entering resets the characters' transforms and
// the camera, hides the support part of the HUD, settles stage changes and poses, and lifts the
// scene's dimming; the first update then asks for the next state. The character manager, HUD and
// boss may each be absent, and their steps are then skipped, but the battle itself must exist.
constexpr int32_t kSupportPart = 4;
// The actor's side and the target's: their living members return to their poses.
constexpr int32_t kAfterSkillPoseSelection = 5;

} // namespace

void BtlStateAfterSkill::enter() {
    GameModeBattle* battle = getBattle();
    BtlCharaMgr* charas = battle->getCharaMgr();
    if (charas != nullptr) {
        std::vector<BtlChara*> everyone;
        charas->collectCharas(everyone, BtlCharaMgr::kSelectEveryone, 0);
        for (BtlChara* chara : everyone)
            chara->resetTransform();
    }
    battle->resetCameraFov();
    btlcamera::cameraRotationReset(viewOf(battle));
    btlcamera::cameraMoveKill(viewOf(battle));
    if (BtlHudMgr* hud = battle->getHudMgr())
        if (BtlHud* supportPart = hud->getPart(kSupportPart))
            supportPart->hide(0.0f);
    // The returned value is not used here; the call is made for its effect on the battle.
    battle->takeSpecialSkillFlag();
    if (charas != nullptr)
        charas->checkStageChange();
    // The parts' highlights follow whether they fell or revived during the skill.
    if (BtlBoss* boss = battle->getBoss())
        boss->refreshPartEmissives();
    if (charas != nullptr) {
        // The state reset covers the narrower selection, while the idle call after it goes to
        // everyone.
        charas->resetGroupState(kAfterSkillPoseSelection);
        charas->playGroupIdle(BtlCharaMgr::kSelectEveryone);
        charas->removeAllEffectCharas();
    }
    battle->undimScene();
    if (charas != nullptr) {
        charas->restoreSupportColours();
        charas->setPartner2(nullptr);
    }
}

// Nothing is waited for, so the elapsed time is ignored. The request also sets the battle's repeat
// flag through setTransition, which lets the change happen within the same frame.
bool BtlStateAfterSkill::update(float) {
    setTransition(BTL_TRANSITION_RESET, kBossPartState);
    return true;
}
