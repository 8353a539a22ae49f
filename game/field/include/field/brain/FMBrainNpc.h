// The brain of a townsperson placed from the map's NPC data: it takes its standing, entry and exit
// points from its marker, notices the player passing within its range and on screen with a speech
// balloon (pages at least 3 s apart), runs its script every frame, and walks routes on the field's
// path network to the goal the script sets.
#pragma once

#include <cstdint>

#include "field/brain/FMBrainBase.h"

class FMICharacter;
class TrackingBase;
struct FMDataNpcOutput;
struct FMDataNpcPeople;

class FMBrainNpc final : public FMBrainBase {
public:
    // The notice test's half angle (degrees) and the shortest time a balloon page stays.
    static constexpr float kNoticeHalfAngle = 80.0f;
    static constexpr float kShortestPage = 3.0f;
    // Seconds before a route is asked for again: after a success, and after a failure.
    static constexpr float kRouteWait = 0.3f;
    static constexpr float kRouteRetry = 0.5f;

    // Whether the character's head (joint 4) is on screen; the character core's screen test by
    // default.
    using ScreenTest = bool (*)(const FMICharacter& character);
    static void setScreenTest(ScreenTest test);

    explicit FMBrainNpc(FMICharacter& owner);
    ~FMBrainNpc() override;

    bool update(float dt) override;
    void bind(const Vector3& position, const Vector3& rotation, const Vector3& scale, int32_t flag) override;
    // Hands the route tracker back to the field world's tracker set.
    void release() override;

    void setThinkState(int32_t state) override { m_thinkState = state; }
    int32_t getThinkState() const override { return m_thinkState; }
    float getMoveSpeed() const override { return m_moveSpeed; }
    int32_t getMoveMotionIndex() const override { return m_moveMotionIndex; }
    int32_t getMoveMotionNo() const override { return m_moveMotionNo; }
    bool isPathFinished() const override;
    Vector3 getOriginPosition() const override { return m_originPos; }
    Vector3 getOriginRotation() const override { return m_originRot; }
    Vector3 getInPosition() const override { return m_inPos; }
    Vector3 getInRotation() const override { return m_inRot; }
    Vector3 getOutPosition() const override { return m_outPos; }
    Vector3 getOutRotation() const override { return m_outRot; }
    void setIsNeedMove(bool flag) override { m_needMove = flag; }
    void setObjectivePointInPath(const Vector3& position) override;
    bool isArrivedDestination() const override { return !m_needMove; }
    bool isNeedMove() const override { return m_needMove; }
    bool isAlwaysMove() const override { return m_alwaysMove; }
    TrackingBase* getPathTracker() const override { return m_tracker; }

    // Ends the talk: the balloon goes and the head turns back.
    void stopChatter() override;
    // Before a talk: the chatter stops, and the balloon timer starts again from 0 afterwards.
    void stopChatterForTalk() {
        stopChatter();
        m_talking = false;
        m_balloonTime = 0.0f;
    }
    float getBalloonTime() const { return m_balloonTime; }
    bool isTalking() const { return m_talking; }
    bool isRouteActive() const { return m_routeActive; }
    const Vector3& getObjective() const { return m_objective; }

private:
    void noticeStep(float dt);
    void startTalk(bool anyDirection);
    // Turns the model's head toward the player's face (its feet without a model).
    void lookAtPlayer();
    void scriptAndRouteStep(float dt);

    FMICharacter& m_owner;
    const FMDataNpcOutput* m_output = nullptr;
    const FMDataNpcPeople* m_people = nullptr;
    TrackingBase* m_tracker = nullptr;
    bool m_talking = false;
    bool m_routeActive = false;
    bool m_needMove = false;
    bool m_alwaysMove = false;
    float m_balloonTime = 0.0f;
    float m_moveSpeed = 0.0f;
    int32_t m_moveMotionIndex = -1;
    int32_t m_moveMotionNo = -1;
    Vector3 m_originPos{0.0f}, m_originRot{0.0f}, m_inPos{0.0f}, m_inRot{0.0f}, m_outPos{0.0f}, m_outRot{0.0f};
    Vector3 m_objective{0.0f};
    int32_t m_thinkState = THINK_STATE_NORMAL;
};
