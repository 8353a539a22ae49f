// The voice lines of the costume screen's preview: a greeting when a character is shown, a line
// for a new costume, an idle line after 25 seconds without input, and one line each time the view
// is zoomed in closely after having been zoomed out. Lines play on voice channel 0 and never cut
// one another off.
#pragma once

#include <cstdint>

class CostumeVoiceTrigger {
public:
    static constexpr float kIdleSeconds = 25.0f;
    static constexpr int32_t kVoiceChannel = 0;

    // How the trigger reaches the voice player and the random generator (SoundUtil and the
    // runtime generator unless replaced, for tests).
    struct VoicePort {
        bool (*isChannelPlaying)(int32_t channel) = nullptr;
        int32_t (*playVoice)(int32_t id, int32_t channel) = nullptr;
        int (*pick)(int n) = nullptr;
    };
    static void setVoicePort(const VoicePort* port);

    // Thresholds in radians: below low the zoom line plays, at or above high it is armed again.
    CostumeVoiceTrigger(float lowThreshold, float highThreshold);

    // A line of kind 0..3 for the character: without force a line of this trigger that still
    // plays blocks; the channel must be idle. True when the line started.
    bool play(int32_t kind, bool force);
    void update(float dt);
    void zoom(float fieldOfView);
    // The next update restarts the idle timer.
    void restartIdleTimer() { m_resetPending = true; }

    void setCharacter(int32_t character) { m_character = character; }
    int32_t getCharacter() const { return m_character; }
    int32_t getLastKind() const { return m_lastKind; }
    float getIdleTimer() const { return m_idleTimer; }
    bool isZoomArmed() const { return m_zoomArmed; }

private:
    int32_t m_lastKind = -1;
    int32_t m_character = -1;
    float m_idleTimer = 0.0f;
    float m_lowThreshold;
    float m_highThreshold;
    bool m_zoomArmed = false;
    bool m_resetPending = false;
};
