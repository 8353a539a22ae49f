// The hair and cloth strands (skin strings) of one event character, simulated from the
// skin-string table's entry of the character's base: one chain per string definition, stepped
// every frame, and settled at once (two seconds of 1/60 steps by default) after a reset request
// or when the character turns by more than 60 degrees or jumps more than 100 units. Characters
// carry none today; the table rebuilds any that exist when it reloads.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "data/character/SkinStringChain.h"
#include "data/character/SkinStringController.h"
#include "vxgl/math/Vector.h"

class Chara;

class CharaSkinStringController : public SkinStringController {
public:
    static constexpr float kSettleStep = 1.0f / 60.0f;
    static constexpr float kResetDistance = 100.0f;
    // cos 60 degrees: a sharper turn between two frames settles the strings.
    static constexpr float kResetTurnCosine = 0.5f;
    static constexpr int32_t kMotionRangeCount = 8;
    // The dynamics-validity answer for string i of a base in a motion, from the dynamics-validity
    // table's swing numbers: 1 off, 2 on, 0 (no table, entry or number) decided by the animated
    // bones.
    static int32_t validityOf(int32_t base, int32_t motion, int32_t string);

    explicit CharaSkinStringController(Chara* owner);
    ~CharaSkinStringController() override;

    vxgl::CModelObject* getModelObject() override;
    void rebuildChains() override {
        release();
        setup();
    }

    void resetStrings() override {
        for (SkinStringChain& chain : m_strings)
            chain.resetPose();
    }

    // Builds one chain per string definition of the owner's base on its bind pose.
    void setup();
    void release() { m_strings.clear(); }
    void requestReset(float seconds) {
        m_resetPending = true;
        m_settleSeconds = seconds;
    }
    void update(float dt);
    // Hands value to every enabled chain.
    void applyToEnabled(int32_t value);
    void updateEnabledByMotion();
    // One of eight fixed motion ranges in seconds; false (and zeros) for another index.
    static bool getMotionRange(int32_t index, float& start, float& end);
    // How many 1/60 steps a reset settles for (120 for one second).
    static int32_t settleSteps(float seconds);

    // The owner's animated bones, read by updateEnabledByMotion.
    std::set<int32_t>& animatedBones() { return m_animatedBones; }
    const std::vector<SkinStringChain>& getStrings() const { return m_strings; }
    bool isResetPending() const { return m_resetPending; }

private:
    Vector3 ownerForward() const;

    Chara* m_owner;
    std::vector<SkinStringChain> m_strings;
    Vector3 m_previousPosition{0.0f, 0.0f, 0.0f};
    Vector3 m_previousForward{0.0f, 0.0f, 1.0f};
    bool m_resetPending = false;
    float m_settleSeconds = 1.0f;
    std::set<int32_t> m_animatedBones;
};
