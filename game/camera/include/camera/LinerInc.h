// A follower that moves its current value towards its target at a constant speed (units per
// second) along the straight line and lands exactly on the target.
#pragma once

#include "camera/InterpolatorMath.h"
#include "vxgl/math/Vector.h"

// T is float or Vector3.
template <class T> class LinerInc {
public:
    LinerInc() = default;
    virtual ~LinerInc() = default;
    LinerInc(const LinerInc&) = default;
    LinerInc& operator=(const LinerInc&) = default;

    void init(const T& v) {
        target = v;
        current = v;
    }
    void setTarget(const T& v) { target = v; }
    void setSpeed(float s) { speed = s; }
    // The speed that arrives after t seconds of updates. A duration of 0 or less has no such speed:
    // the current value snaps to the target instead and the speed is kept.
    void setDuration(float t) {
        if (!(t > 0.0f)) {
            current = target;
            return;
        }
        speed = interpolatorLength(target - current) / t;
    }
    void update(float dt) {
        const T diff = target - current;
        const float d = interpolatorLength(diff);
        const float step = speed * dt;
        if (step >= d)
            current = target;
        else
            current = current + diff * (step / d);
    }

    T target = T(0.0f);
    T current = T(0.0f);
    float speed = 0.1f;
};
