// The time-scale channels of a game-mode manager: three timed effects (0 every mode, 1 battle
// characters, 2 battle camera) that event commands start, now or after a delay.
#pragma once

#include <cstdint>

#include "core/gamemode/TimeEffect.h"
#include "event/EventCmdArgList.h"

inline constexpr int32_t kTimeScaleChannelCount = 3;
// Channel numbers the manager steps; 3 (effects) and 4 (post effects) name no timed channel.
inline constexpr int32_t kTimeScaleChannelAll = 0;
inline constexpr int32_t kTimeScaleChannelEffect = 3;
inline constexpr int32_t kTimeScaleChannelPostEffect = 4;
inline constexpr uint32_t kEventCmdSetTimeEffect = 0x7500000B;
inline constexpr uint32_t kEventCmdWaitTimeEffect = 0x7500000C;
inline constexpr uint32_t kEventCmdSetTimeEffectDelay = 0x75000040;
// Event arguments given as numbers are in hundredths.
inline constexpr float kEventArgumentScale = 0.01f;

class TimeScaleController {
public:
    TimeScaleController();
    ~TimeScaleController();
    TimeScaleController(const TimeScaleController&) = delete;
    TimeScaleController& operator=(const TimeScaleController&) = delete;

    // False when a channel could not be allocated.
    bool isValid() const;
    // Counts the delay down (applying a pending change when it runs out), then steps the channel.
    void update(int32_t channel, float dt);
    // The channel's value while it runs, else 1.0 (also for channels that have no effect).
    float getScale(int32_t channel) const;
    // The channel's active flag; false for a channel that has no effect, so a wait on it ends.
    bool isActive(int32_t channel) const;
    void setEffect(int32_t channel, float from, float to, float seconds, int32_t curveKind, bool hold);
    void stop(int32_t channel);
    // Takes the set-effect and set-delay commands.
    bool acceptEventCommand(float dt, const EventCmdArgList& cmd);

    float getDelay() const { return m_delay; }

private:
    struct PendingChange {
        int32_t channel = -1;
        float from = 1.0f;
        float to = 1.0f;
        float seconds = 1.0f;
        int32_t curveKind = 0;
        bool hold = false;
    };
    TimeEffect* channel(int32_t index) const;

    TimeEffect* m_channels[kTimeScaleChannelCount] = {nullptr, nullptr, nullptr};
    float m_delay = 0.0f;
    PendingChange m_pending;
};
