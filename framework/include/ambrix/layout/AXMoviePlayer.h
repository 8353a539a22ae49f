// The framework's full-screen movie player over the engine's video player: it opens a movie file
// through a one-entry in-memory stream-set description, keeps the status record the engine player
// fills, draws the newest movie frame as a rectangle over the whole screen tinted by a colour, and
// pauses, resumes, stops and sets the volume. Its sound plays on the output of sound device 0.
// Where the engine player cannot be made (no graphics device, no Movie heap) every operation does
// nothing and the state stays 0. Movies decode only where the platform's media backend is built.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vxgl {
class CDX11SynergisticGraphicsContext;
class CDX11VideoPlayer;
class IVideoSoundDevice;
} // namespace vxgl

namespace ambrix {

class AXMoviePlayer {
public:
    static constexpr uint32_t kDefaultColor = 0xFFFFFFFFu;
    static constexpr size_t kDescriptionBytes = 32;
    // Engine player states (the status record's state).
    enum State : int32_t {
        kStateNone = 0,
        kStateStarting = 1,
        kStatePlaying = 2,
        kStatePausing = 3,
        kStatePaused = 4,
        kStateStopping = 5,
        kStateStopped = 6,
    };

    // What the engine player reports, and the tint the frame is drawn in (red in bits 0-7 to
    // alpha in bits 24-31).
    struct Status {
        uint64_t reserved = 0;
        int32_t state = kStateNone;
        int64_t position = 0;
        uint32_t color = kDefaultColor;
    };

    // The stream-set description open hands the engine: magic "SV1G", version "0000", total size
    // 32, entry table at 24, one entry starting at 0.
    static std::array<uint8_t, kDescriptionBytes> makeDescription();

    // Makes the engine player on the graphics device and the Movie heap; sound goes to sound
    // device 0's output, or to the connection given.
    explicit AXMoviePlayer(vxgl::IVideoSoundDevice* sound = nullptr);
    ~AXMoviePlayer();
    AXMoviePlayer(const AXMoviePlayer&) = delete;
    AXMoviePlayer& operator=(const AXMoviePlayer&) = delete;

    // Resolves the alias path (unresolved paths are used as given), opens the movie (its audio
    // with withAudio) and plays it from its start to its end. A movie still open is closed first.
    // False when nothing could be opened or started.
    bool open(const char* path, bool withAudio);
    // Queries the status once a frame; a failed query is logged and leaves the last status.
    void animate();
    // Draws the newest frame over the configured screen size in the tint colour on the context
    // (null: the graphics device); false without a frame to draw.
    bool render(vxgl::CDX11SynergisticGraphicsContext* context = nullptr);
    // Stops and closes the movie; the player can open another one.
    void stop();
    // Pauses only a playing movie; resumes only a paused one.
    void pause();
    void resume();
    void setColor(uint32_t rgba) { m_status.color = rgba; }
    uint32_t getColor() const { return m_status.color; }
    // Clamped to 0..1 by the engine, which sets 2000 x log10(volume) hundredths of a decibel
    // (-10000 at 0.00001 and below).
    void setVolume(float volume);
    // The state as last queried.
    int32_t getState() const { return m_status.state; }
    const Status& getStatus() const { return m_status; }
    // States 1 to 4.
    bool isPlaying() const;

    vxgl::CDX11VideoPlayer* getEnginePlayer() const { return m_player; }
    const std::string& getOpenedPath() const { return m_path; }
    uint32_t getDrawCount() const { return m_draws; }

private:
    // Waits while the engine player is in a transition; false (logged) when it does not settle.
    bool settle(const char* operation);
    void query();

    vxgl::CDX11VideoPlayer* m_player = nullptr;
    Status m_status;
    std::string m_path;
    uint32_t m_draws = 0;
};

// What the run prints of the movies played: the last movie opened, the frames drawn and its last
// state. The path is held in place: the summary is read after the game's heaps are gone.
struct MovieRunSummary {
    bool recorded = false;
    char path[256] = {}; // cut to fit
    uint32_t framesDrawn = 0;
    int32_t lastState = 0;
};
const MovieRunSummary& getMovieRunSummary();

} // namespace ambrix
