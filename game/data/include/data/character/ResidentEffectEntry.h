// One effect a character model carries: the effect to play, its frame range, its placement on the
// model, object or weapon, colour and fade timing. The resident effect groups and the action
// list's effect entries share it.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/math/Vector.h"

struct ResidentEffectEntry {
    int32_t effectNo = 0;
    int32_t effectHashId = 0;
    int32_t startFrame = 0;  // frames of 1/60 s
    int32_t endFrame = 0;
    Vector3 translation{0.0f, 0.0f, 0.0f};
    Vector4 quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 scale{0.0f, 0.0f, 0.0f};
    bool isAttachWeapon = false;
    std::string resourceModelName;
    int32_t chara = -1;  // CHARA_ value of "CHARA_" + the model name
    std::string parentObjectName;
    int32_t continuousActionNo = 0;
    int32_t continuousEffectHashId = 0;
    Vector4 sourceColor{0.0f, 0.0f, 0.0f, 1.0f};
    int32_t warmupFrameNum = 0;
    int32_t fadeoutFrameNum = 0;
    int32_t onGroundType = 0;
    int32_t cameraEffect = 0;
    bool activity = false;
    // Only the action list sets these.
    bool blFlag = false;
    bool shFlag = false;
};
