// The music and the environment sound of the field map: which BGM a map plays (from its area
// record by weather, with story exceptions and the music list taking over on school maps), the
// same BGM never restarted, the looping environment sound of the sky's weather with its one-second
// fades, and what events do to both. The world owns one and hands it what it knows of the player
// (in a dungeon or not, the current map, the read-and-reset re-select flags).
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/system/SpinLock.h"

class FMSkyManager;

class FMFieldMusic {
public:
    // While the first has run and the second has not, the field plays BGM kStoryBgm.
    static constexpr int32_t kStoryMusicStart = 136;  // EVENT_CE11_080
    static constexpr int32_t kStoryMusicEnd = 149;    // EVENT_CE11_210
    static constexpr int32_t kStoryBgm = 67;
    // The music list may take over once both have run and until the third has.
    static constexpr int32_t kMusicListOpenA = 36;    // EVENT_CE03_120
    static constexpr int32_t kMusicListOpenB = 1098;  // EVENT_XF03_050
    static constexpr int32_t kMusicListClosed = 1097; // EVENT_XF03_040
    // After kMusicListClosed, maps above this number play no music.
    static constexpr int32_t kLastMapWithMusicAfterClose = 60;
    static constexpr float kMusicListFadeOut = 1.5f;
    static constexpr float kMusicListFadeIn = 3.0f;
    static constexpr float kAmbientFadeSeconds = 1.0f;
    // The environment loop's channel.
    static constexpr int32_t kAmbientChannel = 2;

    explicit FMFieldMusic(FMSkyManager& sky) : m_sky(sky) {}

    // Maps that never play music.
    static bool isSilentMap(int32_t map);
    // The events during which the field music is left alone (80 numbers).
    static bool isMusicKeepingEvent(int32_t event);

    // Chooses the music request for the map (-1 none).
    void selectMusic(bool allowMusicList, int32_t map, bool inDungeon);
    // Applies the request and clears it.
    void updateBgm(bool inDungeon);
    // ambientReselect: the world's read-and-reset byte. It is read (and set back) only once the
    // music list's silence no longer applies, so a byte a command cleared survives that case.
    void selectAmbient(bool inDungeon, bool& ambientReselect);
    void playAmbient(int32_t id, float volume);
    void stopAmbient();
    // A map change: a fade under way is forgotten (its timer too), so the next map's sound is
    // chosen afresh rather than by the fade's end.
    void clearFadeFlags();
    // The fade job's step (any thread): answers true when the fade has just ended and the
    // environment sound is to be selected again (on the game thread).
    bool animateFadeEnvSE(float dt);

    // runningEvent: the numbered event running (-1 none).
    void prepareForEvent(int32_t runningEvent, int32_t map, bool inDungeon);
    void restoreAfterEvent(int32_t map, bool inDungeon, bool& ambientReselect);
    // The world goes: the environment sound stops, the field music fades out over 3 s.
    void shutDown();

    int32_t getMusicRequest() const { return m_musicRequest; }
    bool isMusicListHolding() const { return m_musicListFlag != 0; }
    bool isMusicListResumePending() const { return m_musicListResume != 0; }
    int32_t getPlayingAmbient() const { return m_ambient; }
    bool isAmbientFadingOut() const { return m_fadingOut.load() != 0; }
    bool isAmbientFadeInPending() const { return m_fadeInPending != 0; }

private:
    bool musicListMayPlay(bool inDungeon) const;

    FMSkyManager& m_sky;
    int32_t m_musicRequest = -1;
    uint8_t m_musicListFlag = 0;
    uint8_t m_musicListResume = 0;
    int32_t m_ambient = -1;
    std::atomic<uint8_t> m_fadingOut{0};
    uint8_t m_fadeInPending = 0;
    // Set while the environment stream may be faded out rather than stopped.
    uint8_t m_ambientCanFade = 0;
    float m_fadeTimer = 0.0f;
    SpinLock m_ambientLock{1000, 0};
};
