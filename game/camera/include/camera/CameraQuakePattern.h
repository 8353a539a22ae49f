// A shake played from the pattern table: six envelopes give the lower and upper bounds of x, y
// and z over the pattern's duration (key frames count sixtieths of it); every frame eye and target
// move together by a random offset between each pair of bounds, in steps of one field unit per
// 0.01 of envelope value. A pattern plays once for its duration, or keeps running while any of
// its channels loops.
#pragma once

#include <cstdint>

#include "camera/CameraQuakeBase.h"
#include "camera/CameraQuakeData.h"
#include "camera/Envelope.h"

class CameraQuakePattern : public CameraQuakeBase {
public:
    // Six empty envelopes; not active.
    CameraQuakePattern();
    ~CameraQuakePattern() override;

    // Loads the pattern's entry into the envelopes and plays it for duration seconds. An id
    // without an entry leaves the pattern idle. With a duration of 0 or less the pattern stays
    // active, its envelopes frozen at their first keys, until stopped.
    void start(int32_t patternId, float duration);
    void update(float dt) override;
    void fillShakeBlock(CameraShakeBlock& block) override;
    void stop() override;

    float getDuration() const { return m_duration; }
    float getTime() const { return m_time; }
    bool isLooping() const { return m_loop; }
    const Envelope* getChannel(int i) const { return m_channels[i]; }

    // 100 field units per envelope unit.
    static constexpr float kOffsetScale = 100.0f;

private:
    float channelValue(int i) const;
    float between(int lower, int upper) const;

    Envelope* m_channels[kCameraQuakeChannels] = {};
    float m_duration = 0.0f;
    float m_time = 0.0f;
    bool m_loop = false;
};
