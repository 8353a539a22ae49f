// Opening a movie by id with its path and volume.
#include "core/overlay/MoviePlayback.h"

#include <string>

#include "core/overlay/MovieTable.h"
#include "save/systemdata/UserDataSystem.h"

// Opens a movie by its table id on a player it owns, taking the path and volume from the movie
// table, and passes pause and resume on to that player.
MoviePlayback::MoviePlayback() : m_pPlayer(std::make_unique<ambrix::AXMoviePlayer>()) {}

MoviePlayback::~MoviePlayback() = default;

bool MoviePlayback::open(int32_t movieId, int32_t language, int32_t volumeOption) {
    const MovieTableEntry* entry = findMovieEntry(movieId);
    if (entry == nullptr)
        return false;
    m_movieId = movieId;
    // Recorded before the file is opened, so a movie whose file fails to open is recorded too.
    UserDataSystem::movie().set(movieId);
    const std::string path = getMoviePath(movieId, language);
    const bool opened = m_pPlayer->open(path.c_str(), entry->hasSound);
    m_pPlayer->setVolume(getMovieVolume(movieId, volumeOption));
    return opened;
}

void MoviePlayback::pause() {
    m_pPlayer->pause();
}

void MoviePlayback::resume() {
    m_pPlayer->resume();
}
