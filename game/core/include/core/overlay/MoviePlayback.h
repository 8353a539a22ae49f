// One movie being played by the movie mode: the framework's player and the playing movie's id.
#pragma once

#include <cstdint>
#include <memory>

#include "ambrix/layout/AXMoviePlayer.h"

class MoviePlayback {
public:
    MoviePlayback();
    ~MoviePlayback();

    // Marks the movie seen in the play-through's system section, opens it in the language's file
    // (the plain name when the localised file is missing) and sets its volume from the movie
    // volume option (percent). Ids outside 0..27 are refused: nothing is marked or opened and
    // false is answered.
    bool open(int32_t movieId, int32_t language, int32_t volumeOption);
    void animate() { m_pPlayer->animate(); }
    bool isPlaying() const { return m_pPlayer->isPlaying(); }
    void stop() { m_pPlayer->stop(); }
    bool render() { return m_pPlayer->render(); }
    // Pauses a playing movie; resumes a paused one.
    void pause();
    void resume();

    int32_t getMovieId() const { return m_movieId; }
    ambrix::AXMoviePlayer& getPlayer() { return *m_pPlayer; }

private:
    std::unique_ptr<ambrix::AXMoviePlayer> m_pPlayer;
    int32_t m_movieId = -1;
};
