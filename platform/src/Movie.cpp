// The installable movie decoder; by default the media graph's built-in backend plays the file
// (its frames are decoded and dropped: the framework's player has no picture of its own yet).
#include "platform/Movie.h"

#include "platform/MediaGraph.h"

#include <atomic>
#include <cmath>
#include <string>

namespace platform {

namespace {

// Chooses who plays a movie: an installed factory if there is one, otherwise a playback built on a
// media graph. The graph playback opens a file by building the graph, fetching its control
// interfaces and starting it, then answers status by polling. Its interface pointers are null
// whenever nothing is open, and the control methods rely on that to do nothing.
std::atomic<MoviePlaybackFactory> g_factory{nullptr};

// Turns UTF-8 into UTF-16. The lead byte gives the number of continuation bytes, and each adds six
// bits: E3 81 82 becomes 0x3, 0xC1, then 0x3042.
std::u16string widenMoviePath(const char* path) {
    std::u16string wide;
    for (const unsigned char* at = reinterpret_cast<const unsigned char*>(path); *at != 0;) {
        uint32_t code = *at++;
        int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        code &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
        // A cut sequence ends at the first byte that is no continuation, the final zero included,
        // so the read stays inside the string.
        for (; extra > 0 && (*at & 0xC0) == 0x80; --extra)
            code = code << 6 | (*at++ & 0x3F);
        // Codes past 16 bits need a surrogate pair: 0x1F600 leaves 0xF600, giving D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            wide += char16_t(0xD800 | (code >> 10));
            wide += char16_t(0xDC00 | (code & 0x3FF));
        } else {
            wide += char16_t(code);
        }
    }
    return wide;
}

// A movie played by a media graph without a picture renderer.
class GraphMoviePlayback final : public IMoviePlayback {
public:
    ~GraphMoviePlayback() override { close(); }

    bool open(const char* hostPath, bool withSound) override {
        close();
        if (hostPath == nullptr || FAILED(media::CreateFilterGraph(&m_graph)))
            return false;
        const std::u16string path = widenMoviePath(hostPath);
        // Running comes last, once every needed interface is there. Without sound m_audio stays
        // null, which makes setVolume do nothing.
        if (FAILED(m_graph->RenderFile(path.c_str())) || FAILED(m_graph->QueryMediaControl(&m_control)) ||
            FAILED(m_graph->QueryMediaSeeking(&m_seeking)) ||
            (withSound && FAILED(m_graph->QueryBasicAudio(&m_audio))) || FAILED(m_control->Run())) {
            close();
            return false;
        }
        return true;
    }

    bool queryStatus(MovieStatus& status) override {
        if (m_control == nullptr) {
            status = kMovieStatusNone;
            return true;
        }
        int32_t state = 0;
        // The zero timeout asks for the state without waiting for a change to finish.
        const HRESULT hr = m_control->GetState(0, &state);
        if (FAILED(hr))
            return false;
        // An unfinished change is a success code, so it passes the check above; a graph on its way
        // to running is reported as loading.
        if (hr == media::kStateIntermediate) {
            status = state == media::kStateRunning ? kMovieStatusLoading
                     : state == media::kStatePaused ? kMovieStatusPaused
                                                    : kMovieStatusStopped;
            return true;
        }
        if (state == media::kStateRunning) {
            int64_t current = 0;
            int64_t stop = 0;
            m_seeking->GetPositions(&current, &stop);
            // A graph at its stop position can still say it is running, so the end is found by
            // comparing positions and reported like no movie at all.
            status = current >= stop ? kMovieStatusNone : kMovieStatusPlaying;
        } else {
            status = state == media::kStatePaused ? kMovieStatusPaused : kMovieStatusStopped;
        }
        return true;
    }

    void stop() override {
        if (m_control != nullptr)
            m_control->Stop();
    }
    void pause() override {
        if (m_control != nullptr)
            m_control->Pause();
    }
    void resume() override {
        if (m_control != nullptr)
            m_control->Run();
    }
    void setVolume(float volume) override {
        if (m_audio == nullptr)
            return;
        // Written so that NaN fails the first comparison and becomes 0.
        volume = volume >= 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
        // The graph takes hundredths of a decibel: 0.5 gives -602 and 1 gives 0. The cut-off
        // avoids the logarithm of zero and meets the curve at -10000.
        m_audio->put_Volume(volume <= 0.00001f ? -10000 : int32_t(std::log10(volume) * 2000.0f));
    }

private:
    // Also runs after a half-finished open, so each pointer may be null; the graph is released
    // after the interfaces obtained from it.
    void close() {
        if (m_control != nullptr)
            m_control->Stop();
        drop(m_audio);
        drop(m_seeking);
        drop(m_control);
        drop(m_graph);
    }
    template <typename T>
    static void drop(T*& object) {
        if (object != nullptr)
            object->Release();
        object = nullptr;
    }

    media::GraphBuilder* m_graph = nullptr;
    media::MediaControl* m_control = nullptr;
    media::MediaSeeking* m_seeking = nullptr;
    media::BasicAudio* m_audio = nullptr;
};

std::unique_ptr<IMoviePlayback> makeGraphMoviePlayback() { return std::make_unique<GraphMoviePlayback>(); }

} // namespace

void installMovieDecoder(MoviePlaybackFactory factory) {
    g_factory.store(factory);
}

std::unique_ptr<IMoviePlayback> createMoviePlayback() {
    MoviePlaybackFactory factory = g_factory.load();
    if (factory != nullptr)
        return factory();
    // Without a backend no graph can be made: no playback, as no movie could be decoded.
    media::GraphBuilder* probe = nullptr;
    // The probe graph is only a test and is released at once; open makes its own.
    if (FAILED(media::CreateFilterGraph(&probe)))
        return nullptr;
    probe->Release();
    return makeGraphMoviePlayback();
}

} // namespace platform
