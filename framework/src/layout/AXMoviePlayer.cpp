// The movie player over the engine's video player.
#include "ambrix/layout/AXMoviePlayer.h"

#include <cstdio>
#include <cstring>

#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VideoPlayer.h"
#include "vxgl/dx11/VideoStreamset.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/Log.h"

namespace ambrix {

namespace {

// The description's entry table follows its 24-byte head; the one entry starts the stream at 0.
constexpr uint32_t kDescriptionTableOffset = 24;
constexpr uint32_t kDescriptionEntries = 1;
// Audio selectors of the engine's open: the movie's first audio stream, or none.
constexpr int32_t kAudioFirst = 0;
constexpr int32_t kAudioNone = -1;
// Play to the end of the movie.
constexpr int64_t kToTheEnd = -1;
// Resolved paths: the platform's path length.
constexpr int32_t kMoviePathCapacity = 260;
// Built-in 2D programs: textured while the frame is drawn, the default afterwards.
constexpr uint32_t kTexturedProgram = 1;
constexpr uint32_t kDefaultProgram = 4;

// Writes the value low byte first whatever the host's byte order: 24 becomes the bytes 18 00 00 00
// in hexadecimal.
void put32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// One record for the whole process, overwritten by the destructor of each player that had a path.
// The reference handed out by getMovieRunSummary therefore changes when a later player is
// destroyed.
MovieRunSummary g_movieRunSummary;

} // namespace

const MovieRunSummary& getMovieRunSummary() {
    return g_movieRunSummary;
}

std::array<uint8_t, AXMoviePlayer::kDescriptionBytes> AXMoviePlayer::makeDescription() {
    // The braces zero the array, so bytes 16 to 19, which no line below writes, are zero in the
    // result.
    std::array<uint8_t, kDescriptionBytes> bytes{};
    put32(&bytes[0], vxgl::kVideoStreamsetMagic);
    put32(&bytes[4], vxgl::kVideoStreamsetVersion);
    put32(&bytes[8], uint32_t(kDescriptionBytes));
    put32(&bytes[12], kDescriptionTableOffset);
    put32(&bytes[20], kDescriptionEntries);
    put32(&bytes[24], 0);
    return bytes;
}

// Without the movie heap or the graphics device no player is created. The other methods then meet
// a null m_player and return early, so a caller need not test for this case.
AXMoviePlayer::AXMoviePlayer(vxgl::IVideoSoundDevice* sound) {
    vxgl::IMemoryAllocator* heap = getHeapByKind(HEAP_KIND_MOVIE);
    vxgl::CDX11GraphicsDevice* device = vxgl::getGraphicsDevice();
    if (heap != nullptr && device != nullptr)
        m_player = vxgl::createVideoPlayer(device, sound != nullptr ? sound : getMovieSoundOutput(), heap);
}

AXMoviePlayer::~AXMoviePlayer() {
    if (m_player == nullptr)
        return;
    // m_path is filled by open once a streamset exists, so a player that got no further leaves the
    // previous summary alone. The state stored is the last one queried, not a fresh one.
    if (!m_path.empty()) {
        g_movieRunSummary.recorded = true;
        std::snprintf(g_movieRunSummary.path, sizeof g_movieRunSummary.path, "%s", m_path.c_str());
        g_movieRunSummary.framesDrawn = m_draws;
        g_movieRunSummary.lastState = m_status.state;
    }
    // Each step waits for the one before it to settle. The results are ignored because teardown
    // has to reach release even after a timeout.
    settle("~AXMoviePlayer");
    m_player->stop();
    settle("~AXMoviePlayer");
    m_player->close();
    settle("~AXMoviePlayer");
    m_player->release();
}

// Needs a non-null m_player, which the callers check first. A timeout is only logged here; the
// caller decides whether to go on.
bool AXMoviePlayer::settle(const char* operation) {
    if (m_player->waitUntilSettled())
        return true;
    debugPrintf("AXMoviePlayer::%s() : the movie did not settle within %u ms.\n", operation,
                unsigned(vxgl::CDX11VideoPlayer::kSettleLimitMs));
    return false;
}

// Reads into locals first, so a failed status call leaves the previous state and position in
// m_status.
void AXMoviePlayer::query() {
    int32_t state = 0;
    int64_t position = 0;
    if (m_player->getStatus(&state, &position)) {
        m_status.state = state;
        m_status.position = position;
    }
}

bool AXMoviePlayer::open(const char* path, bool withAudio) {
    if (m_player == nullptr || path == nullptr)
        return false;
    // Whatever movie is still loaded is stopped and closed before the new one is opened on the
    // same player.
    int32_t state = 0;
    if (m_player->getState(&state) && state != kStateNone)
        stop();
    const std::array<uint8_t, kDescriptionBytes> description = makeDescription();
    char resolved[kMoviePathCapacity];
    // When the path does not resolve, the given one is used as it stands, cut to 259 characters.
    // strncpy adds no terminator to a string that fills its limit, hence the explicit zero.
    if (!resolvePath(path, resolved, kMoviePathCapacity)) {
        std::strncpy(resolved, path, sizeof resolved - 1);
        resolved[sizeof resolved - 1] = '\0';
    }
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(description.data(), 0, description.size());
    vxgl::CVideoStreamset* set =
        vxgl::createVideoStreamsetForFile(&stream, resolved, getHeapByKind(HEAP_KIND_MOVIE));
    if (set == nullptr)
        return false;
    // Set before the engine's open is tried, so the run summary also covers a movie that failed to
    // open or play.
    m_path = path;
    bool opened = settle("open") && m_player->open(set, 0, withAudio ? kAudioFirst : kAudioNone);
    // This function's reference is given back on success and failure alike, as the result of the
    // open is kept in opened.
    set->release();
    // Play is sent only after the open has settled. The query after it makes isPlaying reflect the
    // new movie without waiting for the next animate.
    opened = opened && settle("open") && m_player->play(0, kToTheEnd);
    query();
    return opened;
}

void AXMoviePlayer::animate() {
    if (m_player == nullptr)
        return;
    int32_t state = 0;
    int64_t position = 0;
    if (!m_player->getStatus(&state, &position)) {
        debugPrintf("AXMoviePlayer::animate() : Failed to get status.\n");
        return;
    }
    m_status.state = state;
    m_status.position = position;
}

// Returns true only when a frame was drawn, and m_draws counts just those calls. Before the player
// has a frame to give, the render state is left untouched.
bool AXMoviePlayer::render(vxgl::CDX11SynergisticGraphicsContext* context) {
    if (m_player == nullptr)
        return false;
    if (context == nullptr)
        context = vxgl::getGraphicsDevice();
    const vxgl::S_TEXTURE_DATA* frame = m_player->getFrame();
    if (context == nullptr || frame == nullptr)
        return false;
    context->pushRenderState();
    context->setShaderProgram(kTexturedProgram, nullptr);
    context->setPixelTexture(0, frame);
    // The configured screen size as it is: the framework keeps no double-resolution switch, so a
    // doubled screen would have to come in through getScreenWidth and getScreenHeight.
    const int32_t screen[4] = {0, 0, getScreenWidth(), getScreenHeight()};
    // The whole frame is stretched over the whole screen; the movie's own proportions are not
    // taken into account.
    const float uv[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    context->fillRectFromRect(screen, uv, m_status.color, 0.0f);
    context->setShaderProgram(kDefaultProgram, nullptr);
    context->popRenderState();
    ++m_draws;
    return true;
}

void AXMoviePlayer::stop() {
    if (m_player == nullptr)
        return;
    // The close is sent only if the player settled both before and after the stop. After a timeout
    // the movie stays open, and the query below records the state it is really in.
    if (settle("stop")) {
        m_player->stop();
        if (settle("stop"))
            m_player->close();
    }
    query();
}

void AXMoviePlayer::pause() {
    if (m_player == nullptr)
        return;
    // Refreshes the cached state first, so the decision does not rest on the last animate. The
    // state after the pause shows up only at the next query or animate.
    query();
    if (m_status.state == kStatePlaying)
        m_player->pause();
}

void AXMoviePlayer::resume() {
    if (m_player == nullptr)
        return;
    query();
    if (m_status.state == kStatePaused)
        m_player->resume();
}

void AXMoviePlayer::setVolume(float volume) {
    if (m_player != nullptr)
        m_player->setVolume(volume);
}

// Relies on the numeric order of the state constants: everything from starting to paused counts,
// so a paused movie is still playing here. It reads the cached state, which is as old as the last
// successful status call.
bool AXMoviePlayer::isPlaying() const {
    return m_status.state >= kStateStarting && m_status.state <= kStatePaused;
}

} // namespace ambrix
