// The character model of events and battles: node 0's position, rotation and scale, a home
// position, visibility, material colour, the motion it plays and the character id it shows. This
// is the part the battle drives; the model, motion and material files behind it belong to the
// model code that grows under it. Operations are virtual so a model can observe what is asked.
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/math/Vector.h"

class Chara {
public:
    explicit Chara(int32_t charaId);
    virtual ~Chara() = default;
    Chara(const Chara&) = delete;
    Chara& operator=(const Chara&) = delete;

    int32_t getCharaId() const { return m_charaId; }
    void setBattleCharaId(int32_t charaId) { m_charaId = charaId; }

    // Advances the playing motion and the curves; called from worker threads, one model each.
    virtual void update(float dt);
    float getAnimatedTime() const { return m_animatedTime; }
    int32_t getUpdateCount() const { return m_updateCount.load(std::memory_order_relaxed); }

    virtual bool isLoaded() const { return true; }

    void setPosition(const Vector3& position) { m_position = position; }
    const Vector3& getPosition() const { return m_position; }
    void setRotation(const Vector3& rotation) { m_rotation = rotation; }
    const Vector3& getRotation() const { return m_rotation; }
    void setScale(const Vector3& scale) { m_scale = scale; }
    const Vector3& getScale() const { return m_scale; }
    void setHomePosition(const Vector3& position) { m_homePosition = position; }
    const Vector3& getHomePosition() const { return m_homePosition; }

    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    virtual void setColor(const Vector4& color) { m_color = color; }
    const Vector4& getColor() const { return m_color; }
    // Fades to the colour over the time; at once when seconds <= 0.
    virtual void fadeColor(const Vector4& color, float seconds, int32_t curve);
    bool isColorFading() const { return m_fadeLeft > 0.0f; }

    // Starts a motion and remembers it as the current one.
    virtual void changeMotion(int32_t motion, float blend);
    int32_t getMotion() const { return m_motion; }
    // Moves the current motion to a point of its length chosen at random.
    void randomizeMotionPhase();
    float getMotionTime() const { return m_motionTime; }
    void setMotionLength(float seconds) { m_motionLength = seconds; }

    void setRegistered(bool registered) { m_registered = registered; }
    bool isRegistered() const { return m_registered; }

private:
    int32_t m_charaId;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    Vector3 m_rotation{0.0f, 0.0f, 0.0f};
    Vector3 m_scale{1.0f, 1.0f, 1.0f};
    Vector3 m_homePosition{0.0f, 0.0f, 0.0f};
    bool m_visible = true;
    bool m_registered = false;
    Vector4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_fadeFrom{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_fadeTo{1.0f, 1.0f, 1.0f, 1.0f};
    float m_fadeTime = 0.0f;
    float m_fadeLeft = 0.0f;
    int32_t m_motion = -1;
    float m_motionTime = 0.0f;
    float m_motionLength = 1.0f;
    float m_animatedTime = 0.0f;
    std::atomic<int32_t> m_updateCount{0};
};

// Creates the model of a character id; the factory can be replaced (tests, the model code).
using CharaFactory = Chara* (*)(int32_t charaId);
void setCharaFactory(CharaFactory factory);
Chara* createChara(int32_t charaId);
// Destroys a model made by createChara and clears the pointer.
void destroyChara(Chara*& chara);
