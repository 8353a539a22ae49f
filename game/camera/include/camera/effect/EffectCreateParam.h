// The records effects are started with: the plain record (life time, emitter parameter, colour,
// group, base rotation, pre-roll) and the transform record the motion-effect timeline fills
// (placement, colour, follow mode and group).
#pragma once

#include <cstdint>

#include "vxgl/math/Quaternion.h"
#include "vxgl/math/Vector.h"

struct EffectCreateParam {
    // 0 or more: the effect ends its emission once it has run that long; below 0 it runs until it
    // ends by itself.
    float lifeTime = -1.0f;
    // Handed to every emitter when not 0.
    float effectParam = 0.0f;
    // r, g, b apply only when one of them is above 0 (each when 0 or more); a when above 0.
    Vector4 colour{0.0f, 0.0f, 0.0f, 0.0f};
    // -1: the manager's first group.
    int32_t group = -1;
    // Euler angles in radians (x, y, z).
    Vector4 baseRotation{0.0f, 0.0f, 0.0f, 0.0f};
    // Seconds the effect is advanced at once when it starts.
    float preRoll = 0.0f;
};

struct EffectTransformParam {
    Vector3 position{0.0f, 0.0f, 0.0f};
    // All zero gives the identity rotation.
    Quaternion rotation{0.0f, 0.0f, 0.0f, 0.0f};
    // Taken as it is (callers fill it).
    Vector3 scale{0.0f, 0.0f, 0.0f};
    Vector4 colour{0.0f, 0.0f, 0.0f, 0.0f};
    // Words of the record's owner, not read by the manager.
    int32_t ownerWord0 = -1;
    int32_t ownerWord1 = -1;
    // Given to the effect when not 0 (only by createEffectWithTransform).
    int32_t followMode = -1;
    int32_t ownerWord3 = -1;
    // -1: the manager's first group.
    int32_t group = -1;
};
