// The manager's time-scale channels.
#include "core/gamemode/TimeScaleController.h"

#include "ambrix/memory/Memory.h"
#include "core/gamemode/GameObjectHeap.h"

// Keeps one timed effect for each time-scale channel and turns event commands into changes of
// them. A set command acts at once, or is parked while a delay is running and applied when an
// update sees the delay end. Channel lookups give null for a bad index or a failed allocation, and
// the methods built on them then do nothing or report normal speed.
TimeScaleController::TimeScaleController() {
    for (TimeEffect*& effect : m_channels)
        effect = createGameObject<TimeEffect>();
}

TimeScaleController::~TimeScaleController() {
    for (int32_t i = kTimeScaleChannelCount - 1; i >= 0; --i)
        destroyGameObject(m_channels[i]);
}

bool TimeScaleController::isValid() const {
    for (TimeEffect* effect : m_channels)
        if (effect == nullptr)
            return false;
    return true;
}

TimeEffect* TimeScaleController::channel(int32_t index) const {
    return index >= 0 && index < kTimeScaleChannelCount ? m_channels[index] : nullptr;
}

void TimeScaleController::update(int32_t index, float dt) {
    if (m_delay > 0.0f) {
        m_delay -= dt;
        if (m_delay <= 0.0f) {
            m_delay = 0.0f;
            if (m_pending.channel >= 0) {
                PendingChange change = m_pending;
                // Emptied before the change is applied, so it is used once; -1 means nothing is
                // waiting.
                m_pending.channel = -1;
                setEffect(change.channel, change.from, change.to, change.seconds, change.curveKind, change.hold);
            }
        }
    }
    if (TimeEffect* effect = channel(index))
        effect->update(dt);
}

float TimeScaleController::getScale(int32_t index) const {
    TimeEffect* effect = channel(index);
    // A finished effect no longer counts: after a ramp from 1.0 to 0.5 ends, the scale is 1.0
    // again. Keeping 0.5 takes an effect with hold set and from at 0.5.
    return effect != nullptr && effect->isActive() ? effect->getValue() : 1.0f;
}

bool TimeScaleController::isActive(int32_t index) const {
    TimeEffect* effect = channel(index);
    return effect != nullptr && effect->isActive();
}

void TimeScaleController::setEffect(int32_t index, float from, float to, float seconds, int32_t curveKind,
                                    bool hold) {
    if (TimeEffect* effect = channel(index))
        effect->setData(from, to, seconds, curveKind, hold);
}

void TimeScaleController::stop(int32_t index) {
    if (TimeEffect* effect = channel(index))
        effect->stop();
}

bool TimeScaleController::acceptEventCommand(float dt, const EventCmdArgList& cmd) {
    switch (cmd.getCode()) {
    case kEventCmdSetTimeEffect: {
        PendingChange change;
        change.channel = cmd.getInt(1);
        change.from = float(cmd.getInt(2)) * kEventArgumentScale;
        change.to = float(cmd.getInt(3)) * kEventArgumentScale;
        change.seconds = float(cmd.getInt(4)) * kEventArgumentScale;
        change.curveKind = cmd.getInt(5);
        change.hold = cmd.getInt(6) != 0;
        // Only one change can wait, so a second one during the same delay replaces the first. The
        // delay command must therefore come before the set command it is meant for.
        if (m_delay > 0.0f)
            m_pending = change;
        else
            setEffect(change.channel, change.from, change.to, change.seconds, change.curveKind, change.hold);
        return true;
    }
    case kEventCmdSetTimeEffectDelay:
        m_delay = float(cmd.getInt(1)) * kEventArgumentScale;
        return true;
    default:
        return false;
    }
}
