// The reaction components the reaction stream builds by its descriptor's values, phase by phase:
// the player's gestures, the gimmick's own reactions, the item hand-over, the effect waits and the
// after-steps.
#pragma once

#include <cstdint>
#include <memory>

#include "field/item/FMGimmickReactComponentBase.h"

class Contrast;

// ---- the player ----

// Stops the player, plays a gesture with sound effect 310 and, three times in ten, a voice; done
// after the gesture's time.
class FMGimmickReactCmpPlayerNormalCollect : public FMGimmickReactComponentBase {
public:
    static constexpr int32_t kMotion = 160;
    static constexpr float kSeconds = 0.45f;
    void start() override;
    bool update(float dt) override;

protected:
    void startGesture(int32_t motion);
    float m_timer = 0.0f;
    virtual float seconds() const { return kSeconds; }
};

class FMGimmickReactCmpPlayerTalkMatterCollect final : public FMGimmickReactCmpPlayerNormalCollect {
public:
    static constexpr int32_t kMotion = 110;
    static constexpr float kSeconds = 1.45f;
    void start() override;

protected:
    float seconds() const override { return kSeconds; }
};

// Stops the player at its wait motion with one of two voices; done once the player's model has
// played more than 0.72 s of its current motion.
class FMGimmickReactCmpPlayerTreasureCollect final : public FMGimmickReactComponentBase {
public:
    static constexpr float kSeconds = 0.72f;
    void start() override;
    bool update(float dt) override;
};

// Puts the player under an event brain at its wait motion; done when the motion has ended.
class FMGimmickReactCmpPlayerItemUse final : public FMGimmickReactComponentBase {
public:
    void start() override;
    bool update(float dt) override;
};

// ---- the gimmick ----

class FMGimmickReactCmpGimmickWandAction final : public FMGimmickReactComponentBase {
public:
    void start() override;
};

// Disables the box and opens its character (motion 0).
class FMGimmickReactCmpGimmickTreasureBox final : public FMGimmickReactComponentBase {
public:
    void start() override;
};

// An effect the item use plays on the gimmick: the gimmick's kind is asked once halfway, and the
// phase ends with the effect. Nothing sets the effect, so the phase ends at once.
class FMGimmickReactCmpGimmickItemUse final : public FMGimmickReactComponentBase {
public:
    void start() override;
    bool update(float dt) override;

private:
    bool m_notified = false;
};

// ---- the hand-over ----

// Requests the get-item state with the stream's items; done at once (the state runs in front).
class FMGimmickReactCmpGetItemCollect final : public FMGimmickReactComponentBase {
public:
    void start() override;
};

// ---- the effect wait ----

// Effect 1294 at the gimmick object's effect node with sound effect 377; the object goes; done
// when the player's gesture has ended.
class FMGimmickReactCmpWaitTimeNormalCollect : public FMGimmickReactComponentBase {
public:
    static constexpr int32_t kEffect = 1294;
    static constexpr int32_t kSound = 377;
    void start() override;
    bool update(float dt) override;

    // The effect the phase played, -1 none.
    int32_t getPlayedEffect() const { return m_playedEffect; }

protected:
    void playAtObject(int32_t effect);
    int32_t m_playedEffect = -1;
};

// Effect 1296 with sound effect 377; done at once.
class FMGimmickReactCmpWaitTimeMissionCollect final : public FMGimmickReactCmpWaitTimeNormalCollect {
public:
    static constexpr int32_t kEffect = 1296;
    void start() override;
    bool update(float) override { return true; }
};

// A tracked effect at the gimmick; no effect is named, so the phase ends at once.
class FMGimmickReactCmpWaitTimeEffect final : public FMGimmickReactComponentBase {
public:
    bool update(float) override { return true; }
};

// ---- after ----

// Counts the collect, finds the follow-up event (by collect key, else by item) and lets the
// gimmick go: types 0 and 36 disappear, others are disabled.
class FMGimmickReactCmpAfterCollect : public FMGimmickReactComponentBase {
public:
    void start() override;
    bool update(float dt) override;
};

// The talk topic moves on and the gimmick disappears.
class FMGimmickReactCmpAfterTalkMatter final : public FMGimmickReactCmpAfterCollect {
public:
    void start() override;
};

// The follow-up event by item; the box's character goes.
class FMGimmickReactCmpAfterTreasure final : public FMGimmickReactComponentBase {
public:
    void start() override;
    bool update(float dt) override;
};

// Darkens the screen, moves the player to the gimmick's place and turns it, then lightens again.
class FMGimmickReactCmpAfterTeleportDim final : public FMGimmickReactComponentBase {
public:
    static constexpr float kFadeSeconds = 0.5f;
    FMGimmickReactCmpAfterTeleportDim();
    ~FMGimmickReactCmpAfterTeleportDim() override;
    void cleanup() override;
    bool draw() override;
    void start() override;
    bool update(float dt) override;

private:
    float m_timer = 0.0f;
    std::unique_ptr<Contrast> m_overlay;
};

// Starts the event of the gimmick's second parameter (none for -1).
class FMGimmickReactCmpAfterEvent final : public FMGimmickReactComponentBase {
public:
    void start() override;
};

// The first event in the event table that an item (condition kind 6) or a collect key
// (condition kind 4) starts, registered with the event manager; -1 when none.
int32_t findGimmickFollowUpEvent(int32_t conditionKind, int32_t key);
