/*
 * Keeps a locked table of movies keyed by path and plays them back from memory. Opening a path
 * copies its entry into a new source, so replacing or clearing the table leaves open sources
 * unchanged. Each source walks its frames with one cursor, which seek places and nextFrame
 * advances.
 */
#include "media/ScriptedMovies.h"

#include <map>
#include <mutex>

namespace platform::media {

namespace {

std::mutex g_mediaScriptLock;
std::map<std::string, ScriptedMovie> g_mediaScripted;

class ScriptedSource final : public MediaSource {
public:
    explicit ScriptedSource(ScriptedMovie movie) : m_movie(std::move(movie)) {}
    uint32_t width() const override { return m_movie.width; }
    uint32_t height() const override { return m_movie.height; }
    int64_t duration() const override { return m_movie.duration; }
    // A width alone counts as video, so a movie can report video and yield no frames.
    bool hasVideo() const override { return !m_movie.frames.empty() || m_movie.width != 0; }
    bool hasAudio() const override { return m_movie.audio; }
    bool allStreamsDecodable() const override { return m_movie.allDecodable; }
    AudioFormat audioFormat() const override { return m_movie.audioFormat; }
    bool seek(int64_t time) override {
        m_next = 0;
        // Frames must be in order of their end. A frame ending exactly at the time is skipped:
        // with ends 100, 200 and 300, seek(200) stops at the third.
        while (m_next < m_movie.frames.size() && m_movie.frames[m_next].end <= time)
            ++m_next;
        return true;
    }
    bool nextFrame(DecodedFrame& frame) override {
        if (m_next >= m_movie.frames.size())
            return false;
        frame = m_movie.frames[m_next++];
        return true;
    }

private:
    ScriptedMovie m_movie;
    size_t m_next = 0;
};

} // namespace

void setScriptedMovie(const std::string& hostPath, ScriptedMovie movie) {
    std::lock_guard guard(g_mediaScriptLock);
    g_mediaScripted[hostPath] = std::move(movie);
}

void clearScriptedMovies() {
    std::lock_guard guard(g_mediaScriptLock);
    g_mediaScripted.clear();
}

std::unique_ptr<MediaSource> openScriptedMovie(const std::string& hostPath) {
    std::lock_guard guard(g_mediaScriptLock);
    const auto found = g_mediaScripted.find(hostPath);
    if (found == g_mediaScripted.end())
        return nullptr;
    return std::make_unique<ScriptedSource>(found->second);
}

} // namespace platform::media
