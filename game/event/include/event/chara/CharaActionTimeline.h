// The action a character plays: an action of the action list names a motion, started on the
// character with its range and loop; playing a motion that has an action of the same number
// starts that action with the motion left alone. Effects the actions started on the character
// are removed through it when the character is released. Each frame the action's effect keys fire
// and end against the motion time and its model keys show and hide the attached characters.
#pragma once

#include <cstdint>
#include <vector>

#include "event/chara/CharaActionEffectTrack.h"

struct WrenAction;
struct WrenActionModel;
class CharaActionOwner;

class CharaActionTimeline {
public:
    explicit CharaActionTimeline(CharaActionOwner* owner) : m_owner(owner), m_effects(owner) {}

    // The action group of a base (the base row's action base when it names one) and its first
    // action of the number; null when none.
    static const WrenAction* findAction(int32_t baseId, int32_t actNo) {
        return CharaActionEffectTrack::findAction(baseId, actNo);
    }

    // Starts the action (none: only the number is cleared); with an action and without noMotion
    // its motion plays with the blend, over start..end seconds (-1: the whole motion), looping or
    // not.
    void start(const WrenAction* action, float startTime, float endTime, float blendTime, bool loop,
               bool noMotion);
    // The action of that number with the motion left alone; stop when there is none.
    void startByActNo(int32_t actNo);
    void stop();
    // The effects only.
    void stopEffects() { m_effects.stop(); }
    // The model keys, then the effect keys, against the owner's motion time (once a frame).
    void update();
    // Following effects after animation.
    void follow() { m_effects.follow(); }
    // The model keys' step with given times.
    void updateModels(float now, float rangeStart);
    CharaActionEffectTrack& getEffectTrack() { return m_effects; }
    // Removes the effects of the handles at once (nothing without an effect manager).
    void killEffectsIn(const std::vector<int32_t>& handles);
    bool isMotionEnd() const;

    int32_t getCurrentActNo() const { return m_currentActNo; }
    const WrenAction* getAction() const { return m_action; }
    // The number the last startByActNo asked for, -1 none.
    int32_t getAskedActNo() const { return m_askedActNo; }
    float getStartFrame() const { return m_startFrame; }

private:
    CharaActionOwner* m_owner;
    CharaActionEffectTrack m_effects;
    std::vector<const WrenActionModel*> m_models;
    const WrenAction* m_action = nullptr;
    int32_t m_currentActNo = -1;
    int32_t m_askedActNo = -1;
    float m_startFrame = 0.0f;
};
