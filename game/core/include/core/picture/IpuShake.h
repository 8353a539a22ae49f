// The screen shake of the picture queue: a random two-dimensional jitter of a given amplitude
// that runs for a given time or without end. The owner steps it once per frame and then draws
// one offset for x and one for y.
#pragma once

class IpuShake {
public:
    // A time of -1 or less shakes until the shake is set again; 0 means no shake.
    void set(float amplitude, float seconds) {
        m_amplitude = amplitude;
        m_seconds = seconds;
    }
    bool isActive() const { return m_seconds != 0.0f; }
    bool isEndless() const { return m_seconds <= -1.0f; }
    // Counts the time down; an endless or stopped shake is left alone. A time between -1 and 0
    // is active but not endless, so it stops here.
    void update(float dt);
    // A uniform random offset in hundredths within +-amplitude; 0 without a shake.
    float getOffset() const;

    float getAmplitude() const { return m_amplitude; }
    float getSecondsLeft() const { return m_seconds; }

private:
    float m_amplitude = 0.0f;
    float m_seconds = 0.0f;
};
