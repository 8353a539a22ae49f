// The character's action: lookup, start with or without its motion, and the effects it leaves.
#include "event/chara/CharaActionTimeline.h"

#include "data/character/WrenActionList.h"
#include "event/chara/CharaActionOwner.h"
#include "event/chara/CharaEffectSlot.h"
#include "ambrix/model/MotionEntry.h"

// A null action is allowed: it ends the effects and leaves the action number at -1. With noMotion,
// the motion, its range, its loop flag and m_startFrame all stay as they were. m_models points
// into action->models, so the action must outlive its use here.
void CharaActionTimeline::start(const WrenAction* action, float startTime, float endTime, float blendTime,
                                bool loop, bool noMotion) {
    m_action = action;
    m_currentActNo = action != nullptr ? action->ActNo : -1;
    m_effects.start(action, startTime, endTime);
    m_models.clear();
    if (action != nullptr)
        for (const WrenActionModel& model : action->models)
            m_models.push_back(&model);
    if (action == nullptr || noMotion)
        return;
    m_owner->playActionMotion(action->BMotNo, blendTime);
    m_owner->setActionMotionRange(startTime, endTime);
    m_owner->setActionMotionLoop(loop);
    // Read last, after the motion and its range have been set, so that it holds the frame the new
    // motion really stands at.
    m_startFrame = m_owner->getActionMotion().frame;
}

// The asked number is kept even when no such action exists, whereas m_currentActNo becomes -1
// then.
void CharaActionTimeline::startByActNo(int32_t actNo) {
    m_askedActNo = actNo;
    const WrenAction* action = actNo >= 0 ? findAction(m_owner->actionBaseId(), actNo) : nullptr;
    // Negative times mean that no range is given. The effect track then begins at time 0 and
    // stores -1 as its end, so a later start of the same action at 0 or above counts as playing on
    // and keeps the effects.
    if (action != nullptr)
        start(action, -1.0f, -1.0f, 0.0f, false, true);
    else
        stop();
}

void CharaActionTimeline::stop() {
    m_action = nullptr;
    m_currentActNo = -1;
    m_startFrame = 0.0f;
    m_effects.stop();
    m_models.clear();
}

void CharaActionTimeline::update() {
    const ambrix::MotionState& motion = m_owner->getActionMotion();
    updateModels(motion.frame, motion.start);
    m_effects.update();
}

void CharaActionTimeline::updateModels(float now, float rangeStart) {
    for (const WrenActionModel* model : m_models) {
        if (model->charaId == -1)
            continue;
        CharaActionOwner* target = m_effects.findCarrier(model->charaId);
        if (target == nullptr)
            continue;
        const bool visible = target->isActionShown();
        bool changed = false;
        bool show = visible;
        for (const WrenActionKey& key : model->keys) {
            const float s = float(key.first) / CharaActionEffectTrack::kFramesPerSecond;
            const float e = float(key.second) / CharaActionEffectTrack::kFramesPerSecond;
            if (!visible && key.first >= 0) {
                // A show time before the start of the range does not count: in a range starting at
                // 1.5, a key at 1.0 leaves the target hidden.
                if (rangeStart <= s && s <= now && (key.second < 0 || now < e)) {
                    show = true;
                    changed = true;
                }
            } else if (visible && key.second >= 0) {
                if (rangeStart <= e && e <= now && e > s) {
                    show = false;
                    changed = true;
                }
            }
        }
        // Hiding is always let through, but a target is not shown while its owner is hidden.
        if (changed && (!show || m_owner->isActionShown()))
            target->showForAction(show);
    }
}

void CharaActionTimeline::killEffectsIn(const std::vector<int32_t>& handles) {
    // The track goes first, so that its instances forget the handles before the rest of the list
    // is removed directly.
    m_effects.killEffectsIn(handles);
    // A handle no instance holds is an effect another character's action put on this one's
    // nodes (a carried weapon's); it cannot outlive the effect node it plays on.
    CharaEffectHost* manager = m_owner->getActionEffectManager();
    if (manager == nullptr)
        return;
    for (int32_t handle : handles)
        if (handle != -1 && manager->isEffectAlive(handle))
            manager->removeEffect(handle);
}

bool CharaActionTimeline::isMotionEnd() const {
    return m_owner->isActionMotionAtEnd();
}
