// The video player over the media graph.
#include "vxgl/dx11/VideoPlayer.h"

#include "platform/system/Clock.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VMRAllocator.h"
#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

#include "platform/threads/Threads.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace vxgl {

namespace {

// The process-wide list of players (not locked: players are made and destroyed on one thread).
CDX11VideoPlayer* g_videoPlayers = nullptr;

constexpr uint32_t kMaxGraphFilters = 256;
constexpr size_t kMaxRendererName = 256;
// Counts the 13 characters of "DirectSound: " and a terminator.
constexpr size_t kRendererPrefixLength = 14;
constexpr const char16_t* kVideoRendererName = u"VXGL_VMR9";

// Takes the pointer by reference and nulls it, so a repeated release does nothing.
template <typename T>
void releasePlayerMedia(T*& object) {
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

// Switches the first DMO decoder whose output carries audio to its high-resolution output. A
// connection keeps the format it was made with, so both ends are disconnected, the property is
// written and the pins are connected again. A step that fails leaves the audio as it was.
void enableHighResolutionAudio(platform::media::GraphBuilder* graph) {
    namespace media = platform::media;
    media::BaseFilter* filters[kMaxGraphFilters] = {};
    uint32_t count = 0;
    graph->EnumFilters(filters, kMaxGraphFilters, &count);
    bool done = false;
    for (uint32_t i = 0; i < count; ++i) {
        // EnumFilters hands out a reference with each filter, so the loop runs to the end and
        // releases them all even after the decoder has been found.
        media::BaseFilter* filter = filters[i];
        media::Pin* output = nullptr;
        media::Pin* peer = nullptr;
        media::MediaType type;
        if (!done && filter->isDmoWrapper() && platform::SUCCEEDED(filter->FindPin(true, &output)) &&
            platform::SUCCEEDED(output->ConnectedTo(&peer)) &&
            platform::SUCCEEDED(output->ConnectionMediaType(&type)) && type.majorType == media::kMajorTypeAudio) {
            done = true;
            graph->Disconnect(output);
            graph->Disconnect(peer);
            media::PropertyBag* bag = nullptr;
            if (platform::SUCCEEDED(filter->QueryPropertyBag(&bag))) {
                bag->Write(u"_HIRESOUTPUT", media::Variant{media::kVariantBool, 1});
                bag->Release();
            }
            graph->ConnectDirect(output, peer, nullptr);
        }
        releasePlayerMedia(peer);
        releasePlayerMedia(output);
        filter->Release();
    }
}

} // namespace

// Converts a linear volume to hundredths of a decibel: 1.0 gives 0, 0.5 gives -602 and 0.1 gives
// -2000. The early return keeps zero away from the logarithm and meets the curve at its floor,
// since log10(0.00001) * 2000 is -10000. A NaN fails the first comparison and counts as silence.
int32_t getVideoVolumeLevel(float volume) {
    volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    if (volume <= 0.00001f)
        return -10000;
    return int32_t(std::log10(volume) * 2000.0f);
}

CDX11VideoPlayer* createVideoPlayer(CDX11GraphicsDevice* device, IVideoSoundDevice* sound,
                                    IMemoryAllocator* allocator) {
    return CDX11VideoPlayer::create(device, sound, allocator);
}

// Builds a complete player or returns null with everything undone. The allocator must be
// thread-safe, because the presenter's last reference may be dropped on a thread of the media
// graph, and that Release frees memory.
CDX11VideoPlayer* CDX11VideoPlayer::create(CDX11GraphicsDevice* device, IVideoSoundDevice* sound,
                                           IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (device == nullptr || allocator == nullptr || !allocator->isThreadSafe())
        return nullptr;
    void* memory = allocator->allocateZero(sizeof(CDX11VideoPlayer), {kMovieAllocCategory, 0, nullptr});
    if (memory == nullptr)
        return nullptr;

    // Every player shares the surface device of the first.
    platform::media::SurfaceDevice* surfaces = nullptr;
    if (g_videoPlayers != nullptr && g_videoPlayers->m_presenter != nullptr) {
        surfaces = g_videoPlayers->m_presenter->getSurfaceDevice();
        // Both branches leave this function owning one reference, which is dropped below once the
        // presenter has taken its own.
        surfaces->AddRef();
    } else if (platform::FAILED(platform::media::CreateSurfaceDevice(device->getGpuDevice(), &surfaces))) {
        allocator->free(memory);
        return nullptr;
    }
    CDX11CriticalSection* lock = getSystem() != nullptr ? createCriticalSection(getSystem()) : nullptr;
    if (lock == nullptr) {
        surfaces->Release();
        allocator->free(memory);
        return nullptr;
    }
    auto* player = new (memory) CDX11VideoPlayer(sound, allocator);
    player->m_presenter = CDX11VXGLVMRAllocator::create(allocator, device, lock, surfaces);
    lock->release();
    surfaces->Release();
    // The player is not in the list yet and has no counted reference, so it is destroyed by hand.
    // The destructor copes with a half-built player because it checks each pointer first.
    if (player->m_presenter == nullptr || !player->buildGraph()) {
        player->~CDX11VideoPlayer();
        allocator->free(memory);
        return nullptr;
    }
    // Linked only when complete, since the next create call reads the presenter of the list's
    // head.
    player->m_next = g_videoPlayers;
    g_videoPlayers = player;
    player->addRef();
    return player;
}

// Creates the graph and renderer that last for the player's whole life; movies come and go in
// them. Renderless mode has to be set first, because the renderer offers its notify interface in
// that mode. The two advise calls then introduce the renderer and the presenter to each other.
bool CDX11VideoPlayer::buildGraph() {
    if (platform::FAILED(platform::media::CreateFilterGraph(&m_graph)) ||
        platform::FAILED(platform::media::CreateVideoRenderer(&m_renderer)) ||
        platform::FAILED(m_renderer->SetRenderingMode(platform::media::kRenderingRenderless)))
        return false;
    platform::media::ISurfaceAllocatorNotify* notify = nullptr;
    if (platform::FAILED(m_renderer->QueryNotify(&notify)))
        return false;
    bool built = platform::SUCCEEDED(notify->AdviseSurfaceAllocator(reinterpret_cast<uintptr_t>(this), m_presenter)) &&
                 platform::SUCCEEDED(m_presenter->AdviseNotify(notify));
    notify->Release();
    return built;
}

CDX11VideoPlayer::~CDX11VideoPlayer() {
    // The graph stops (and its streaming thread leaves the presenter) before anything goes.
    if (m_control != nullptr)
        m_control->Stop();
    releaseMovie();
    // Makes the presenter drop its reference to the renderer's notify interface, so the two no
    // longer hold each other when the renderer is released.
    if (m_presenter != nullptr)
        m_presenter->AdviseNotify(nullptr);
    releasePlayerMedia(m_graph);
    releasePlayerMedia(m_renderer);
    if (m_presenter != nullptr)
        m_presenter->Release();
    m_presenter = nullptr;
}

void CDX11VideoPlayer::destroySelf() {
    // Walks the links rather than the players, so removing the head of the list needs no special
    // case.
    for (CDX11VideoPlayer** link = &g_videoPlayers; *link != nullptr; link = &(*link)->m_next) {
        if (*link == this) {
            *link = m_next;
            break;
        }
    }
    IMemoryAllocator* allocator = m_allocator;
    this->~CDX11VideoPlayer();
    allocator->free(this);
}

// Drops what belongs to one movie and keeps the graph, renderer and presenter for the next open. A
// null m_control is what getState reports as closed.
void CDX11VideoPlayer::releaseMovie() {
    releasePlayerMedia(m_audio);
    releasePlayerMedia(m_seeking);
    releasePlayerMedia(m_control);
    if (m_set != nullptr)
        m_set->release();
    m_set = nullptr;
}

// Finds the audio renderer that matches the sound device's chosen output. Null means no particular
// renderer, and open then leaves the choice to the graph. A filter that is returned carries a
// reference the caller must release.
platform::media::BaseFilter* CDX11VideoPlayer::findSoundRenderer() {
    if (m_sound == nullptr || m_sound->usesDefaultOutputDevice())
        return nullptr;
    platform::XAUDIO2_DEVICE_DETAILS details{};
    if (platform::FAILED(m_sound->getOutputDeviceDetails(&details)))
        return nullptr;
    size_t length = 0;
    // The array bound covers a name that fills DisplayName without a terminator.
    while (length < std::size(details.DisplayName) && details.DisplayName[length] != 0)
        ++length;
    // The full name and its terminator must stay below 256: a device name of 241 characters
    // passes, one of 242 does not.
    if (length + kRendererPrefixLength >= kMaxRendererName)
        return nullptr;
    const std::u16string name = u"DirectSound: " + std::u16string(details.DisplayName, length);
    platform::media::BaseFilter* filter = nullptr;
    if (platform::FAILED(platform::media::FindAudioRenderer(name, &filter)))
        return nullptr;
    return filter;
}

// Loads the file named by a set and leaves it ready for play. Sets that hold their data in memory
// are refused, as is a player whose movie is still open. Filters added before a failure stay in
// the graph until the next open clears them.
bool CDX11VideoPlayer::open(CVideoStreamset* set, int32_t index, int32_t audioOption) {
    int32_t state = 0;
    if (set == nullptr || set->holdsData() || set->getFileName() == nullptr || !getState(&state) || state != 0)
        return false;
    // An index outside the table names no stream.
    if (index < 0 || uint32_t(index) >= set->getCount())
        return false;
    platform::media::BaseFilter* filters[kMaxGraphFilters] = {};
    uint32_t count = 0;
    m_graph->EnumFilters(filters, kMaxGraphFilters, &count);
    for (uint32_t i = 0; i < count; ++i) {
        // Filters of an earlier movie, or of a failed open, are removed first. m_renderer survives
        // this through the player's own reference.
        m_graph->RemoveFilter(filters[i]);
        filters[i]->Release();
    }
    if (platform::media::BaseFilter* sound = findSoundRenderer()) {
        // The wanted renderers must be in the graph before RenderFile, which tries filters already
        // present before it adds others.
        const bool added = platform::SUCCEEDED(m_graph->AddFilter(sound, nullptr));
        sound->Release();
        if (!added)
            return false;
    }
    if (platform::FAILED(m_graph->AddFilter(m_renderer, kVideoRendererName)))
        return false;
    // A file whose streams cannot all be rendered is refused.
    if (m_graph->RenderFile(set->getFileName()) != platform::S_OK)
        return false;
    // Done while the graph is still stopped, as pins can't normally be reconnected while it runs.
    enableHighResolutionAudio(m_graph);
    // The audio interface is requested only with a sound device and a non-negative option.
    // Otherwise m_audio stays null and setVolume merely stores its value.
    if (platform::FAILED(m_graph->QueryMediaControl(&m_control)) ||
        platform::FAILED(m_graph->QueryMediaSeeking(&m_seeking)) ||
        (m_sound != nullptr && audioOption >= 0 && platform::FAILED(m_graph->QueryBasicAudio(&m_audio)))) {
        releaseMovie();
        return false;
    }
    if (m_audio != nullptr)
        setVolume(m_volume);
    set->addRef();
    m_set = set;
    m_index = index;
    m_audioOption = audioOption;
    // The low 32 bits of the table entry are the stream's base: an entry of 0x200001000 gives
    // 0x1000, or 4096.
    m_streamBase = int64_t(uint32_t(set->getEntry(uint32_t(index))));
    return true;
}

// Starts a stopped movie between two positions relative to the stream's base; a stop of -1 means
// the end of the file. With a base of 1000 and a start of 500, the seek goes to 1500 in bytes or
// 15000 in media time.
bool CDX11VideoPlayer::play(int64_t start, int64_t stop) {
    int32_t state = 0;
    if (!getState(&state) || state != VIDEO_STATE_STOPPED)
        return false;
    // Byte positions when the source takes them, media time (ten times the unit) otherwise; the
    // sums are 64-bit so long streams keep their positions.
    int64_t scale = 1;
    if (platform::FAILED(m_seeking->SetTimeFormat(platform::media::kTimeFormatByte))) {
        if (platform::FAILED(m_seeking->SetTimeFormat(platform::media::kTimeFormatMediaTime)))
            return false;
        scale = 10;
    }
    int64_t current = (m_streamBase + start) * scale;
    int64_t end = 0;
    if (stop == -1) {
        // The duration comes back in the time format just set, so it needs no scaling.
        if (platform::FAILED(m_seeking->GetDuration(&end)))
            return false;
    } else {
        end = (m_streamBase + stop) * scale;
    }
    if (platform::FAILED(m_seeking->SetPositions(&current, platform::media::kSeekAbsolute, &end,
                                                 platform::media::kSeekAbsolute)))
        return false;
    // Both positions are read back in media time even after a byte seek, because getStatus adds
    // them to frame times, which use that unit.
    m_seeking->SetTimeFormat(platform::media::kTimeFormatMediaTime);
    m_seeking->GetPositions(&m_playStart, &m_stopPosition);
    // A zero m_frameEnd turns off the end test in getStatus until getFrame has fetched a frame of
    // this run.
    m_frameStart = m_frameEnd = 0;
    return platform::SUCCEEDED(m_control->Run());
}

bool CDX11VideoPlayer::pause() {
    int32_t state = 0;
    if (!getState(&state) || state != VIDEO_STATE_PLAYING)
        return false;
    return platform::SUCCEEDED(m_control->Pause());
}

bool CDX11VideoPlayer::resume() {
    int32_t state = 0;
    if (!getState(&state) || state != VIDEO_STATE_PAUSED)
        return false;
    return platform::SUCCEEDED(m_control->Run());
}

bool CDX11VideoPlayer::stop() {
    int32_t state = 0;
    if (!getState(&state) || (state != VIDEO_STATE_PLAYING && state != VIDEO_STATE_PAUSED))
        return false;
    if (platform::FAILED(m_control->StopWhenReady()))
        return false;
    m_seeking->SetTimeFormat(platform::media::kTimeFormatMediaTime);
    m_seeking->GetPositions(&m_stoppedPosition, &m_stoppedStop);
    return true;
}

bool CDX11VideoPlayer::close() {
    int32_t state = 0;
    if (!getState(&state) || state != VIDEO_STATE_STOPPED)
        return false;
    // getState also reports stopped for a graph that is running but has reached its end, so the
    // graph is stopped for real before its interfaces go.
    m_control->Stop();
    releaseMovie();
    return true;
}

// Derives the state from the graph on each call instead of storing it. The zero timeout means it
// doesn't wait: a graph still changing state is reported as starting, pausing or stopping. False
// means the state could not be read.
bool CDX11VideoPlayer::getState(int32_t* state) {
    if (state == nullptr)
        return false;
    if (m_control == nullptr) {
        *state = VIDEO_STATE_CLOSED;
        return true;
    }
    int32_t graphState = 0;
    const platform::HRESULT hr = m_control->GetState(0, &graphState);
    if (hr == platform::media::kStateIntermediate) {
        *state = graphState == platform::media::kStateRunning  ? VIDEO_STATE_STARTING
                 : graphState == platform::media::kStatePaused ? VIDEO_STATE_PAUSING
                                                               : VIDEO_STATE_STOPPING;
        return true;
    }
    if (hr != platform::S_OK)
        return false;
    // The graph keeps running after its last sample, so a position equal to the end counts as
    // stopped.
    if (graphState == platform::media::kStateRunning) {
        int64_t current = 0;
        int64_t end = 0;
        if (m_seeking != nullptr)
            m_seeking->GetPositions(&current, &end);
        *state = current == end ? VIDEO_STATE_STOPPED : VIDEO_STATE_PLAYING;
    } else {
        *state = graphState == platform::media::kStatePaused ? VIDEO_STATE_PAUSED : VIDEO_STATE_STOPPED;
    }
    return true;
}

// Reports state and position, and also ends the movie, so it must be called regularly during
// playback. The end test assumes a next frame of the same length: a frame from 400000 to 800000
// predicts an end at 1200000, which is compared with the stop position.
bool CDX11VideoPlayer::getStatus(int32_t* state, int64_t* position) {
    int32_t current = 0;
    if (!getState(&current))
        return false;
    if (state != nullptr)
        *state = current;
    // Frame times count from the start of the run, hence the added m_playStart; dividing by 10
    // returns to the unit play takes. The value advances only as getFrame fetches frames.
    if (position != nullptr)
        *position = (m_frameStart + m_playStart) / 10;
    // Ends playback on the last frame rather than after it.
    if (current == VIDEO_STATE_PLAYING && m_frameEnd != 0 &&
        m_frameEnd * 2 - m_frameStart + m_playStart >= m_stopPosition)
        m_control->StopWhenReady();
    return true;
}

bool CDX11VideoPlayer::waitUntilSettled(uint32_t limitMs) {
    if (m_control == nullptr)
        return true;
    int64_t frequency = 0;
    int64_t start = 0;
    // Without a working performance counter there is no time limit, and the loop ends only when
    // the graph settles or fails.
    const bool timed = platform::QueryPerformanceFrequency(&frequency) && frequency > 0 &&
                       platform::QueryPerformanceCounter(&start);
    for (;;) {
        int32_t state = 0;
        const platform::HRESULT hr = m_control->GetState(0, &state);
        if (hr == platform::S_OK)
            return true;
        if (hr != platform::media::kStateIntermediate)
            return false;
        // A graph that never leaves its transition does not hold the caller for good.
        int64_t now = 0;
        // Multiplying both sides avoids a rounding division. At 10000000 ticks per second, a 50 ms
        // limit is reached after 500000 ticks.
        if (timed && platform::QueryPerformanceCounter(&now) && (now - start) * 1000 >= int64_t(limitMs) * frequency)
            return false;
        platform::Sleep(0);
    }
}

// Also refreshes the frame times that getStatus uses. Paused movies still give their picture;
// starting, stopping, stopped and closed ones give null.
const S_TEXTURE_DATA* CDX11VideoPlayer::getFrame() {
    int32_t state = 0;
    if (!getState(&state) ||
        (state != VIDEO_STATE_PLAYING && state != VIDEO_STATE_PAUSING && state != VIDEO_STATE_PAUSED))
        return nullptr;
    return m_presenter->getFrameTexture(&m_frameStart, &m_frameEnd);
}

bool CDX11VideoPlayer::setVolume(float volume) {
    // The clamped volume is kept even with no movie open, and open applies it to the next one.
    m_volume = volume >= 0.0f ? std::min(volume, 1.0f) : 0.0f;
    if (m_audio == nullptr)
        return true;
    return platform::SUCCEEDED(m_audio->put_Volume(getVideoVolumeLevel(m_volume)));
}

} // namespace vxgl
