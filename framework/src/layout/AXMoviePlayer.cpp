// The movie player over the platform's movie service.
#include "ambrix/layout/AXMoviePlayer.h"

#include "ambrix/file/PathAlias.h"
#include "vxgl/system/Log.h"

namespace ambrix {

AXMoviePlayer::AXMoviePlayer() = default;

AXMoviePlayer::~AXMoviePlayer() {
    stop();
}

bool AXMoviePlayer::open(const char* path, bool withSound) {
    stop();
    m_playback.reset();
    m_status = platform::kMovieStatusNone;
    m_path = path != nullptr ? path : "";
    char hostPath[kResolvedPathCapacity];
    if (path == nullptr || !resolvePath(path, hostPath, kResolvedPathCapacity))
        return false;
    m_playback = platform::createMoviePlayback();
    if (m_playback == nullptr) {
        debugPrintf("AXMoviePlayer::open() : no movie decoding available for [%s].\n", path);
        return false;
    }
    if (!m_playback->open(hostPath, withSound)) {
        m_playback.reset();
        return false;
    }
    m_playback->setVolume(m_volume);
    m_status = platform::kMovieStatusLoading;
    return true;
}

void AXMoviePlayer::setVolume(float volume) {
    m_volume = volume;
    if (m_playback != nullptr)
        m_playback->setVolume(volume);
}

void AXMoviePlayer::animate() {
    if (m_playback == nullptr) {
        m_status = platform::kMovieStatusNone;
        return;
    }
    platform::MovieStatus status = platform::kMovieStatusNone;
    if (!m_playback->queryStatus(status)) {
        debugPrintf("AXMoviePlayer::animate() : Failed to get status.\n");
        return;
    }
    m_status = status;
}

bool AXMoviePlayer::isPlaying() const {
    return m_status >= platform::kMovieStatusLoading && m_status <= platform::kMovieStatusPaused;
}

void AXMoviePlayer::stop() {
    if (m_playback != nullptr)
        m_playback->stop();
    m_status = platform::kMovieStatusNone;
}

void AXMoviePlayer::pause() {
    if (m_playback != nullptr)
        m_playback->pause();
}

void AXMoviePlayer::resume() {
    if (m_playback != nullptr)
        m_playback->resume();
}

bool AXMoviePlayer::draw() {
    if (!isPlaying())
        return false;
    ++m_draws;
    return true;
}

} // namespace ambrix
