// The installable movie decoder; none by default.
#include "platform/Movie.h"

#include <atomic>

namespace platform {

namespace {

std::atomic<MoviePlaybackFactory> g_factory{nullptr};

} // namespace

void installMovieDecoder(MoviePlaybackFactory factory) {
    g_factory.store(factory);
}

std::unique_ptr<IMoviePlayback> createMoviePlayback() {
    MoviePlaybackFactory factory = g_factory.load();
    return factory != nullptr ? factory() : nullptr;
}

} // namespace platform
