// How the raising window's monster picture moves: it wanders about a rectangle of the screen, bobs,
// turns about before it walks the other way and grows smaller as it walks up (away). Five
// behaviours, chosen by the monster tag, differ in a few constants; the special one never walks
// but turns edge-on and reappears elsewhere. Everything counts frames: one update is one frame.
#pragma once

#include <cstdint>
#include <memory>

namespace vxgl::scl {
class CPaneBase;
}

namespace freespace {

// What the movement needs of the picture's pane; the window hands over its layout pane through
// LayoutGrowMovePane.
class GrowMovePane {
public:
    virtual ~GrowMovePane() = default;
    virtual void setPosition(float x, float y, float z) = 0;
    // The rotation about the vertical axis, in degrees.
    virtual float getRotationY() const = 0;
    virtual void setRotationY(float degrees) = 0;
    virtual void setScale(float s) = 0;
};

class LayoutGrowMovePane : public GrowMovePane {
public:
    explicit LayoutGrowMovePane(vxgl::scl::CPaneBase* pane) : m_pane(pane) {}
    void setPosition(float x, float y, float z) override;
    float getRotationY() const override;
    void setRotationY(float degrees) override;
    void setScale(float s) override;

private:
    vxgl::scl::CPaneBase* m_pane;
};

class FreeSpaceGrowWinMonsterMoveImpl {
public:
    // The area the picture walks in (pane position units of the layout).
    static constexpr int32_t kMinX = -350;
    static constexpr int32_t kMaxX = 350;
    static constexpr int32_t kMinY = 0;
    static constexpr int32_t kMaxY = 150;

    explicit FreeSpaceGrowWinMonsterMoveImpl(GrowMovePane* pane) : m_pane(pane) {}
    virtual ~FreeSpaceGrowWinMonsterMoveImpl() = default;
    FreeSpaceGrowWinMonsterMoveImpl(const FreeSpaceGrowWinMonsterMoveImpl&) = delete;
    FreeSpaceGrowWinMonsterMoveImpl& operator=(const FreeSpaceGrowWinMonsterMoveImpl&) = delete;

    // Sets the behaviour's constants and its first start.
    virtual void initialize() {}
    virtual void animate(float) {}
    virtual void update(float dt);
    virtual void step();

    void setMaxStep(int32_t horizontal, int32_t vertical) {
        m_maxStepX = horizontal;
        m_maxStepY = vertical;
    }

    float getX() const { return m_x; }
    float getY() const { return m_y; }
    float getVelocityX() const { return m_velocityX; }
    float getVelocityY() const { return m_velocityY; }
    int32_t getFrame() const { return m_frame; }
    int32_t getStartFrame() const { return m_startFrame; }
    int32_t getDuration() const { return m_duration; }
    int32_t getFacing() const { return m_facing; }
    bool isMoving() const { return m_moving; }
    bool isTurning() const { return m_turning; }
    int32_t getBobAmplitude() const { return m_bobAmplitude; }
    int32_t getTurnSpeed() const { return m_turnSpeed; }
    int32_t getMaxStepX() const { return m_maxStepX; }
    int32_t getMaxStepY() const { return m_maxStepY; }

    // Draws the next move: a step of at most the maximum in each direction, mirrored where it would
    // leave the area, spread over a random duration. Public so that a test can draw one move.
    void chooseMove();

protected:
    struct Constants {
        int32_t bobAmplitude, bobPeriod, turnSpeed, moveMin, moveMax, waitMin, waitMax;
    };
    void setConstants(const Constants& c);
    void moveStep();
    void turnStep();
    void applyBob();
    void updateScale();

    GrowMovePane* m_pane;
    int32_t m_maxStepX = (kMaxX - kMinX) / 4;
    int32_t m_maxStepY = (kMaxY - kMinY) / 4;
    int32_t m_bobAmplitude = 0, m_bobPeriod = 0, m_turnSpeed = 0;
    int32_t m_moveMin = 0, m_moveMax = 0, m_waitMin = 0, m_waitMax = 0;
    float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
    float m_velocityX = 0.0f, m_velocityY = 0.0f;
    int32_t m_duration = 0;
    int32_t m_startFrame = 0;
    int32_t m_frame = 0;
    // 0: the picture's own direction (0 degrees); 1: mirrored (180 degrees).
    int32_t m_facing = 0;
    bool m_moving = false;
    bool m_turning = false;
};

class FreeSpaceGrowWinMonsterMove_Fast : public FreeSpaceGrowWinMonsterMoveImpl {
public:
    using FreeSpaceGrowWinMonsterMoveImpl::FreeSpaceGrowWinMonsterMoveImpl;
    void initialize() override;
};
class FreeSpaceGrowWinMonsterMove_Normal : public FreeSpaceGrowWinMonsterMoveImpl {
public:
    using FreeSpaceGrowWinMonsterMoveImpl::FreeSpaceGrowWinMonsterMoveImpl;
    void initialize() override;
};
class FreeSpaceGrowWinMonsterMove_Slow : public FreeSpaceGrowWinMonsterMoveImpl {
public:
    using FreeSpaceGrowWinMonsterMoveImpl::FreeSpaceGrowWinMonsterMoveImpl;
    void initialize() override;
};
class FreeSpaceGrowWinMonsterMove_Stop : public FreeSpaceGrowWinMonsterMoveImpl {
public:
    using FreeSpaceGrowWinMonsterMoveImpl::FreeSpaceGrowWinMonsterMoveImpl;
    void initialize() override;
};

// Never walks: every 180 to 900 frames it turns edge-on, jumps to a random place of the area while
// unseen, and turns on to the other side.
class FreeSpaceGrowWinMonsterMove_Special : public FreeSpaceGrowWinMonsterMoveImpl {
public:
    using FreeSpaceGrowWinMonsterMoveImpl::FreeSpaceGrowWinMonsterMoveImpl;
    void initialize() override;
    void update(float dt) override;

    int32_t getPhase() const { return m_phase; }
    int32_t getNextJump() const { return m_nextJump; }
    float getTargetX() const { return m_targetX; }
    float getTargetY() const { return m_targetY; }

private:
    void chooseTarget();
    void turnToEdge();
    void turnFromEdge();
    void specialStep();

    float m_targetX = 0.0f, m_targetY = 0.0f;
    int32_t m_nextJump = 0;
    // -1 none, 0 turning to edge-on, 1 turning away from it.
    int32_t m_phase = -1;
    bool m_phase0Done = false, m_phase1Done = false;
};

// The window's holder: creates the behaviour of the monster and forwards animate and update.
class FreeSpaceGrowWinMonsterMove {
public:
    FreeSpaceGrowWinMonsterMove(GrowMovePane* pane, int32_t monsterTag) : m_pane(pane), m_tag(monsterTag) {}
    // A tag outside 0..9 gets no behaviour, and the picture stays where the layout put it.
    void createBehaviour();
    void animate(float dt);
    void update(float dt);
    FreeSpaceGrowWinMonsterMoveImpl* getBehaviour() const { return m_behaviour.get(); }

private:
    std::unique_ptr<FreeSpaceGrowWinMonsterMoveImpl> m_behaviour;
    GrowMovePane* m_pane;
    int32_t m_tag;
};

} // namespace freespace
