// A spring follower: each update (one per frame; the step does not scale with the frame time) the
// velocity is pulled towards the target by the stiffness and damped, and the current value moves
// by it, landing on the target once a step would reach it.
#pragma once

#include <concepts>

#include "camera/InterpolatorMath.h"
#include "vxgl/math/Vector.h"

// T is float (a value holder only) or Vector3.
template <class T> class SpringData {
public:
    SpringData() = default;
    virtual ~SpringData() = default;
    SpringData(const SpringData&) = default;
    SpringData& operator=(const SpringData&) = default;

    void init(const T& v) {
        target = v;
        current = v;
    }
    void setTarget(const T& v) requires std::same_as<T, Vector3> { target = v; }
    void update(float dt) requires std::same_as<T, Vector3> {
        const T diff = target - current;
        const float d = interpolatorLength(diff);
        if (d == 0.0f)
            return;
        velocity = (velocity + diff * stiffness) * damping;
        if (interpolatorLength(velocity) >= d)
            current = target;
        else
            current = current + velocity;
    }

    T target = T(0.0f);
    T current = T(0.0f);
    T velocity = T(0.0f);
    float stiffness = 0.05f;
    float damping = 0.8f;
};
