// The battle camera.
#include "battle/presentation/camera/BtlCamera.h"

#include <vector>

#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "event/chara/CharaRegistry.h"

// Connects the battle camera with the characters on the stage. Choosing a controller type hands
// this camera to the battle controllers, and the query methods turn characters into plain framing
// data. All of the queries go through frame, so a framed character has the same fields whichever
// way it was found.
void BtlCamera::setControllerType(int32_t kind) {
    Camera::setControllerType(kind);
    // The controller is fetched after the base call, which is given the new type first.
    CameraC* controller = getController();
    if (controller == nullptr)
        return;
    if (kind == CAMERA_C_PRESET || kind == CAMERA_C_BATTLE_PLAYER2) {
        if (auto* preset = dynamic_cast<CameraCPreset*>(controller))
            preset->setBattleCharacters(this, reinterpret_cast<intptr_t>(m_stage));
    } else if (kind == CAMERA_C_BATTLE_PLAYER) {
        if (auto* player = dynamic_cast<CameraCBattlePlayer*>(controller))
            player->setBattleCharacters(this);
    }
}

void BtlCamera::frame(const BtlChara& chara, CameraFramedChara& out) {
    out.position = chara.getModelPosition();
    out.focusOffset = chara.getFocusOffset();
    out.yaw = chara.getModelRotation().getY();
    // The character record's camera height and radius ("CamH", "CamR").
    out.cameraHeight = getCharaCamH(chara.getCharaId());
    out.cameraRadius = getCharaCamR(chara.getCharaId());
    out.side = chara.getSide();
}

bool BtlCamera::getCurrentChara(CameraFramedChara& out) {
    const BtlChara* actor = m_charaMgr != nullptr ? m_charaMgr->getActor() : nullptr;
    // On false, out is left untouched, so the caller must check the result before reading it.
    if (actor == nullptr)
        return false;
    frame(*actor, out);
    return true;
}

bool BtlCamera::getActiveChara(CameraFramedChara& out) {
    const BtlChara* target = m_charaMgr != nullptr ? m_charaMgr->getTarget() : nullptr;
    if (target == nullptr)
        return false;
    frame(*target, out);
    return true;
}

void BtlCamera::selectCharas(int32_t selector, std::vector<CameraFramedChara>& out) {
    if (m_charaMgr == nullptr)
        return;
    std::vector<BtlChara*> group;
    // Escaped characters are left out. Results are appended, so what out already held stays in it.
    m_charaMgr->collectCharas(group, selector, BTL_STATE_NOT_ESCAPED);
    for (const BtlChara* chara : group) {
        CameraFramedChara framed;
        frame(*chara, framed);
        out.push_back(framed);
    }
}
