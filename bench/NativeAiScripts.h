// The C++ forms of the project's field AI scripts that benchmarks race the script host against:
// the same steps, written against the field character, the active enemy found the way the
// script's FMChara binding finds it.
#pragma once

#include <cmath>

#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMICharacter.h"
#include "field/mode/FMGlobal.h"
#include "script/ScriptGlobalFunctions.h"

namespace scriptbench {

constexpr float kDegPerRad = 57.29578f;

inline float distanceXZ(const Vector3& a, const Vector3& b) {
    const float dx = b.getX() - a.getX(), dz = b.getZ() - a.getZ();
    return std::sqrt(dx * dx + dz * dz);
}

// The first enemy marked as running its script.
inline FMICharacter* activeChara() {
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    for (size_t i = 0; i < core->getEnemyCount(); ++i)
        if (core->getEnemyAt(i)->isActiveScript())
            return core->getEnemyAt(i);
    return nullptr;
}

// "ai_wait": idle with the wait running, turn to the player in range, wander to a random point
// when the wait is over.
inline void aiWaitNative() {
    FMICharacter& chara = *activeChara();
    FMICharacter& player = *FMGlobal::getPlayer();
    FMBrainBase& brain = *chara.getBrain();
    const int32_t state = brain.getState();
    if (state == 0) {
        chara.setMotionNo(0, -1, 0.3f, 1.0f, true, false);
        brain.setTimer(brain.getWaitTime());
        brain.setState(1);
    } else if (state == 1 || state == 3) {
        if (brain.isRangeIn(player.getPosition())) {
            chara.moveRotationY(nspSQ::getDirY(chara.getPosition(), player.getPosition()) * kDegPerRad, 0.2f);
            chara.setEmotionIcon(1);
            chara.setMotionNo(0, -1, 0.1f, 1.5f, true, true);
            brain.setThinkState(1);
            brain.setState(2);
        } else if (state == 1 && brain.getTimer() <= 0.0f) {
            const Vector3 target = brain.getRandomRangePosition();
            chara.moveRotationY(nspSQ::getDirY(chara.getPosition(), target) * kDegPerRad, 0.3f);
            brain.setCustomPos(target);
            chara.movePosition(target, distanceXZ(chara.getPosition(), target) / brain.getMoveSpeed());
            chara.setMotionNo(11, -1, 0.3f, 1.0f, true, false);
            brain.setState(3);
        } else if (state == 3 && distanceXZ(chara.getPosition(), brain.getCustomPos()) < 1.0f) {
            chara.setMotionNo(0, -1, 0.3f, 1.0f, true, false);
            brain.setTimer(brain.getWaitTime());
            brain.setState(1);
        }
    }
}

} // namespace scriptbench
