// The brain of a visible field enemy. Its behaviour is written in scripts: each frame it runs one
// script chosen by its think state (0 the enemy record's in-sight or out-of-sight script, 1
// "ai_move", 2 "ai_break_out") and by whether the player is in its sight; the scripts move the
// enemy through the brain's queries (wait times, speeds, roaming and escape points, the sight and
// territory tests). The brain also picks the enemy's encounter row once, from its placement.
#pragma once

#include <cstdint>
#include <string>

#include "field/brain/FMBrainBase.h"

class FMICharacter;
struct FMEnemyPlacement;
struct FMEnemyRecord;

// The numbers of an enemy record the brain reads (metres, seconds and degrees, as stored).
struct FMEnemyDefinition {
    float scale = 1.0f;
    float walkSpeed = 0.0f;
    float chaseSpeed = 0.0f;
    float waitTime = 0.0f;
    float roamRadius = 0.0f;
    float territoryRadius = 0.0f;
    float sightDistance = 0.0f;
    float sightAngle = 0.0f;
    std::string sightScript;
    std::string roamScript;

    static FMEnemyDefinition fromRecord(const FMEnemyRecord& record);
};

class FMBrainEnemy final : public FMBrainBase {
public:
    static constexpr const char* kWaitScript = "ai_wait";
    static constexpr const char* kJoinScript = "ai_move";
    static constexpr const char* kBreakAwayScript = "ai_break_out";
    // A mover step longer than this (field units) in one frame is treated as broken.
    static constexpr float kLongestStep = 100.0f;
    // The line-of-sight test's collision mask.
    static constexpr uint64_t kSightMask = 3;
    static constexpr int32_t kRoamTries = 65;
    static constexpr float kFirstWaitSeconds = 2.5f;

    // With a definition (copied), its four scripts are loaded into the script cache at once.
    FMBrainEnemy(FMICharacter& owner, const FMEnemyDefinition* definition);

    bool update(float dt) override;
    void reset() override;
    // The definition's scale, at once.
    void applyData() override;

    void setThinkState(int32_t state) override { m_thinkState = state; }
    int32_t getThinkState() const override { return m_thinkState; }
    void setEncountData(const FMEnemyPlacement* placement) override;
    int32_t getEncountGroup() const override { return m_encountGroup; }
    bool hasPlacement() const { return m_placement != nullptr; }

    Vector3 getPositionToPlayerLeave(float distance) const override;
    Vector3 getRandomRangePosition() const override;
    float getWaitTime() const override;
    float getMoveSpeed() const override;
    Vector3 getOriginPosition() const override;
    Vector3 getOriginRotation() const override;
    bool isRangeIn(const Vector3& position) const override;
    bool isMaxRangeIn(const Vector3& position) const override;
    Vector3 getPositionToPlayerBehind() const override;
    Vector3 getPositionToPlayerEscape(float angle) const override;
    void bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t flag) override;

    // Whether target lies in the owner's sight: within distance (metres) on the ground plane,
    // within halfAngle (degrees) of its facing unless anyDirection, and not behind a wall. The
    // owner's own place is never in sight. The NPC brain notices the player with the same test.
    static bool isInSight(const FMICharacter& owner, const Vector3& ownPosition, float yaw, const Vector3& target,
                          float distance, float halfAngle, bool anyDirection);

    float getWaitTimer() const { return m_waitTimer; }
    // The script the last think step ran (empty when none).
    const std::string& getLastScript() const { return m_lastScript; }

private:
    void runScript(const std::string& name);
    Vector3 currentPlayerPosition() const;

    const FMEnemyDefinition* definition() const { return m_hasDefinition ? &m_definition : nullptr; }

    FMICharacter& m_owner;
    bool m_hasDefinition;
    FMEnemyDefinition m_definition;
    int32_t m_encountGroup = -1;
    const FMEnemyPlacement* m_placement = nullptr;
    float m_waitTimer = 0.0f;
    int32_t m_thinkState = -1;
    // The state of the brain's own random generator (its draws do not touch the shared one).
    mutable uint32_t m_randomState;
    std::string m_lastScript;
};
