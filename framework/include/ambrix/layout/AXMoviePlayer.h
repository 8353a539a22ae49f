// The framework's movie player: opens a movie by alias path, plays it with or without sound,
// reports whether it is still running and draws it full screen. Decoding is the platform's movie
// service; without one (as on this machine) open fails and the player never reports playing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Movie.h"

namespace ambrix {

class AXMoviePlayer {
public:
    static constexpr uint32_t kDefaultTint = 0xFFFFFFFFu;

    AXMoviePlayer();
    ~AXMoviePlayer();
    AXMoviePlayer(const AXMoviePlayer&) = delete;
    AXMoviePlayer& operator=(const AXMoviePlayer&) = delete;

    // Resolves the alias path, opens the movie and starts it. False (nothing loaded) when the path
    // does not resolve or the movie cannot be played.
    bool open(const char* path, bool withSound);
    void setVolume(float volume);
    // Polls the status; a failed query is logged and leaves the last status.
    void animate();
    // Status 1 to 4: a movie is loaded and running or paused.
    bool isPlaying() const;
    int32_t getStatus() const { return m_status; }
    void stop();
    void pause();
    void resume();
    // One full-screen quad with the movie picture in the tint colour; false when nothing is loaded.
    bool draw();

    void setTint(uint32_t argb) { m_tint = argb; }
    uint32_t getTint() const { return m_tint; }
    float getVolume() const { return m_volume; }
    const std::string& getOpenedPath() const { return m_path; }
    uint32_t getDrawCount() const { return m_draws; }

private:
    std::unique_ptr<platform::IMoviePlayback> m_playback;
    int32_t m_status = platform::kMovieStatusNone;
    float m_volume = 1.0f;
    uint32_t m_tint = kDefaultTint;
    std::string m_path;
    uint32_t m_draws = 0;
};

} // namespace ambrix
