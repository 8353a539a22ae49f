// The jump state of a jump gimmick: the player turns to the target, crouches, flies along a
// ballistic arc that reaches the target after the given time and lands. The arc is walked by the
// player brain's move vector, one frame's displacement at a time, with the ground following and
// the jump's collision groups switched off for the flight.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"
#include "vxgl/math/Vector.h"

class FMICharacter;

class FMStateGimmickJump final : public FMIState {
public:
    static constexpr int32_t kStateId = 29;
    static constexpr float kDefaultGravity = 980.0f;
    static constexpr float kDefaultDuration = 1.0f;
    // The flight motion gives way to the fall this far into the flight.
    static constexpr float kFallShare = 0.43f;
    // Collision groups the flying player does not collide with.
    static constexpr uint64_t kFlightMaskBits = 0x78;
    enum Motion : int32_t { MOTION_START = 230, MOTION_FLIGHT = 231, MOTION_FALL = 232, MOTION_LAND = 234 };

    // A gravity or a duration of 0 or less keeps the default.
    FMStateGimmickJump(const Vector3& target, float gravity, float duration);
    ~FMStateGimmickJump() override;

    void initialize() override;
    // Releases the enemies and gives the player its brain back; the destructor runs it too.
    void finalize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getSubMode() const { return m_runner->currentMode(); }
    const Vector3& getVelocity() const { return m_velocity; }
    float getGravity() const { return m_gravity; }
    float getDuration() const { return m_duration; }
    bool isFlying() const { return m_flying; }

private:
    void beforeStep(float dt);
    void enterTurn();
    int32_t updateTurn(float dt);
    void enterCrouch();
    int32_t updateCrouch(float dt);
    void enterFlight();
    int32_t updateFlight(float dt);
    void enterLanded();
    int32_t updateLanded(float dt);
    void drawWorld();
    void setMoveDelta(const Vector3& move);
    void setFlightMask(bool on);

    std::unique_ptr<UtilMode<FMStateGimmickJump>> m_runner;
    FMICharacter* m_player = nullptr;
    Vector3 m_target;
    Vector3 m_velocity{0.0f, 0.0f, 0.0f};
    Vector3 m_offset{0.0f, 0.0f, 0.0f};
    float m_launchTime = 0.0f;
    float m_flightTime = 0.0f;
    float m_duration = kDefaultDuration;
    float m_gravity = kDefaultGravity;
    bool m_flying = false;
    bool m_finalized = false;
};
