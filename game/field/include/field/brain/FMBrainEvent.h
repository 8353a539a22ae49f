// The brain of a character an event drives: it only advances the position mover an event command
// or a script started. No timer runs, and its timed rotation and scale are left as they are.
#pragma once

#include <cstdint>

#include "field/brain/FMBrainBase.h"

class FMBrainEvent final : public FMBrainBase {
public:
    // subState: the old brain's sub-state, answered by getSubState.
    FMBrainEvent(FMICharacter* owner, int32_t subState) : FMBrainBase(owner), m_subState(subState) {}

    // Sets the position (dropping any mover), the rotation and the scale at once.
    void bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t unused = 0) override;
    // Steps a running mover and takes its position; the step is the move delta (zero when no mover
    // runs). True.
    bool update(float dt) override;
    int32_t getSubState() const override { return m_subState; }

private:
    int32_t m_subState;
};
