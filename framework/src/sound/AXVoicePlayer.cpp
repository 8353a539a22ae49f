// The voice channels over the in-memory stream player, the series registry, the open series files
// and the series list reader.
#include "ambrix/sound/AXVoicePlayer.h"

#include <algorithm>
#include <cstring>

#include "ambrix/core/Framework.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/sound/SoundStreamSupport.h"
#include "platform/threads/Threads.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/frontend/SoundStreamPlayer.h"
#include "vxgl/frontend/SoundStreamset.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/system/System.h"

namespace ambrix {

namespace {

// Pitch is clamped to this range when a request is stored and again when the track starts, so a
// request of 1.5 is kept as 1.0 and one of -3 as -2.0.
constexpr float kMinVoicePitch = -2.0f;
constexpr float kMaxVoicePitch = 1.0f;
// A list is a 4-byte count followed by 8-byte entries, each an offset and a size within the series
// file. Three entries therefore need 4 + 3 * 8 = 28 bytes.
constexpr uint64_t kListHeaderBytes = 4;
constexpr uint64_t kListEntryBytes = 8;
constexpr uint64_t kVoiceMemoryAlignment = 16;
constexpr vxgl::S_ALLOC_TAG kVoiceMemoryTag{vxgl::ALLOC_CATEGORY_RAW};
// The play record's fixed values: play options, output bus and send level.
constexpr uint32_t kVoicePlayOptions = 6;
constexpr uint8_t kVoiceOutputBus = 1;
constexpr float kVoiceSendLevel = 0.5f;
// Priority of the series file opens.
constexpr int32_t kSeriesOpenPriority = 2;

// Builds the word from single bytes, lowest first, so the pointer needs no alignment and the byte
// order of the host does not matter. The bytes 08 01 00 00 give 264.
uint32_t readListWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putHeadWord(uint8_t* head, uint32_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        head[offset + i] = uint8_t(value >> (8 * i));
}

// The one-stream head of a channel's stream set: "_L1G", "0000", sizes, count 1, offset 0.
void fillStreamHead(uint8_t* head) {
    // The word at byte 16 is not written below, so it is zero only because of this fill.
    std::memset(head, 0, AXVoicePlayer::kStreamHeadBytes);
    std::memcpy(head, "_L1G", 4);
    std::memcpy(head + 4, "0000", 4);
    putHeadWord(head, 8, AXVoicePlayer::kStreamHeadBytes);
    putHeadWord(head, 12, AXVoicePlayer::kStreamHeadBytes);
    putHeadWord(head, 20, 1);
    putHeadWord(head, 24, 0);
}

// The channel must lie in 0 to 31, or the shift is undefined; callers pass an index that
// usableChannel or a loop has bounded. Channel 3 gives the mask 8.
uint32_t channelMask(int32_t channel) {
    return 1u << channel;
}

vxgl::CFileDevice* voiceFileDevice() {
    return vxgl::getSystem() != nullptr ? vxgl::getSystem()->getFileDevice() : nullptr;
}

// Without a framework instance the answer is false, so the wait in stop then ends only by the
// track's end or by its time limit.
bool isQuitting() {
    const AXFramework* framework = AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

} // namespace

AXVoicePlayer& AXVoicePlayer::getInstance() {
    static AXVoicePlayer player;
    return player;
}

// Can be called again, since it releases the earlier state first; a null argument leaves the
// player released. Channels are built in order and building ends at the first failure, so the
// usable ones are always the indices 0 to m_usableChannels - 1, which usableChannel relies on.
void AXVoicePlayer::initialize(vxgl::CSoundDevice* device, vxgl::CSoundInMemoryStreamPlayer* player,
                               vxgl::IMemoryAllocator* heap) {
    release();
    if (device == nullptr || player == nullptr || heap == nullptr)
        return;
    m_device = device;
    m_player = player;
    // This reference is given back in release. The device and the heap are kept as plain pointers,
    // so both must outlive the player's use of them.
    m_player->addRef();
    m_heap = heap;
    for (Channel& channel : m_channels) {
        uint8_t* head = static_cast<uint8_t*>(
            heap->allocateAligned(kStreamHeadBytes, kVoiceMemoryAlignment, kVoiceMemoryTag));
        uint8_t* buffer = static_cast<uint8_t*>(
            heap->allocateAligned(kChannelBufferBytes, kVoiceMemoryAlignment, kVoiceMemoryTag));
        vxgl::CSoundStreamset* stream = nullptr;
        if (head != nullptr && buffer != nullptr) {
            fillStreamHead(head);
            vxgl::CByteArrayInputStream headStream;
            headStream.setBuffer(head, 0, kStreamHeadBytes);
            // The set is laid over a buffer that holds no voice yet. Each load writes its voice
            // into these same bytes, so one set per channel serves every later play.
            stream = device->createStreamSetOverMemory(&headStream, buffer, kChannelBufferBytes, heap);
        }
        // The channel has not taken the two blocks yet, so whichever of them was allocated is
        // given back here. Channels built before this one stay in use.
        if (stream == nullptr) {
            if (head != nullptr)
                heap->free(head);
            if (buffer != nullptr)
                heap->free(buffer);
            break;
        }
        channel = Channel{};
        channel.head = head;
        channel.buffer = buffer;
        channel.stream = stream;
        ++m_usableChannels;
    }
    m_masterVolume = 1.0f;
}

// Needs the player, the device and the heap still set, which is why release calls it before
// clearing them. All voices are stopped in one call, then each channel waits for its own track, so
// the longest wait is the limit times the number of usable channels.
void AXVoicePlayer::freeChannels() {
    if (m_player != nullptr && m_usableChannels > 0) {
        stopVoices(m_player, kVoiceMaskBits, 0, 0);
        if (m_device != nullptr)
            m_device->runWorkerStep(kStopStepMask);
    }
    for (int32_t i = 0; i < m_usableChannels; ++i) {
        Channel& channel = m_channels[i];
        // A track reads the buffer until its stop took effect and it let the set's file go; the
        // wait is bounded, and a buffer still read after it is kept rather than freed under it.
        CVxslStrFile* file = channel.stream->getFile();
        for (int32_t waited = 0; file->getRefCount() > 0 && waited < kStopPollLimitMs; ++waited) {
            platform::Sleep(1);
            if (m_device != nullptr)
                m_device->runWorkerStep(kStopStepMask);
        }
        // Asked before the stream set is released, because the file was obtained from that set and
        // must not be touched afterwards.
        const bool stillRead = file->getRefCount() > 0;
        channel.stream->release();
        if (stillRead)
            continue;
        m_heap->free(channel.buffer);
        m_heap->free(channel.head);
    }
    for (Channel& channel : m_channels)
        channel = Channel{};
    m_usableChannels = 0;
}

// On a player already released the counts are zero and the pointers null, so a second call changes
// nothing; initialize depends on that. The channels go first because a track may still be reading
// their buffers.
void AXVoicePlayer::release() {
    freeChannels();
    for (int32_t i = 0; i < m_openSeriesCount; ++i)
        closeSeries(m_openSeries[i]);
    m_openSeriesCount = 0;
    for (int32_t i = 0; i < kSeriesCount; ++i) {
        m_seriesPaths[i][0] = '\0';
        // Swapping with an empty vector gives the list's memory back, where clear would keep the
        // capacity.
        std::vector<VoiceListEntry>().swap(m_seriesLists[i]);
    }
    if (m_player != nullptr)
        m_player->release();
    m_player = nullptr;
    m_device = nullptr;
    m_heap = nullptr;
    m_masterVolume = 1.0f;
}

// Either the whole list is taken or out stays empty. A count of zero is a valid list and returns
// true.
bool AXVoicePlayer::parseSeriesList(const uint8_t* data, uint64_t size, std::vector<VoiceListEntry>& out) {
    out.clear();
    if (data == nullptr || size < kListHeaderBytes)
        return false;
    const uint64_t count = readListWord(data);
    // Checked before reserve, so a damaged count cannot ask for a huge block. With 28 bytes, 24
    // are left for entries: a count of 3 passes and 4 is refused. Bytes after the last entry are
    // ignored.
    if (count > (size - kListHeaderBytes) / kListEntryBytes)
        return false;
    out.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* entry = data + kListHeaderBytes + i * kListEntryBytes;
        out.push_back({readListWord(entry), readListWord(entry + 4)});
    }
    return true;
}

// Registering a slot again replaces both its path and its list. A null path is stored as an empty
// one, which load takes to mean that the slot is not registered.
void AXVoicePlayer::registerSeries(int32_t slot, const char* seriesPath, const char* listPath) {
    if (!isInitialized() || slot < 0 || slot >= kSeriesCount)
        return;
    const char* path = seriesPath != nullptr ? seriesPath : "";
    // One byte is held back for the terminator, so a path longer than the capacity allows is cut
    // to fit.
    const size_t length = strnlen(path, kSeriesPathCapacity - 1);
    std::memcpy(m_seriesPaths[slot], path, length);
    m_seriesPaths[slot][length] = '\0';
    m_seriesLists[slot].clear();
    AXBufferedFileInputStreamMemory list;
    // A list that cannot be opened or parsed leaves the slot with no entries, and load then
    // refuses every voice of that series. The entries are copied out, so the list file is needed
    // only within this call.
    if (listPath != nullptr && list.open(listPath) &&
        !parseSeriesList(list.getData(), list.getSize(), m_seriesLists[slot]))
        m_seriesLists[slot].clear();
}

// An entry owns either a file handle or a block of archive data. The final reset also clears the
// opened mark and the path, so the entry no longer matches in openSeries.
void AXVoicePlayer::closeSeries(OpenSeries& series) {
    if (series.handle != 0)
        if (vxgl::CFileDevice* device = voiceFileDevice())
            device->close(&series.handle, false);
    if (series.archiveData != nullptr)
        freeMemory(series.archiveData, getHeapByKind(HEAP_KIND_VXGL_SYSTEM));
    series = OpenSeries{};
}

// Opens the series on its first read and keeps it open for later voices. The destination must have
// room for size bytes; load checks that before calling. After a false result the destination may
// be partly written.
bool AXVoicePlayer::readSeries(OpenSeries& series, uint32_t offset, uint32_t size, uint8_t* destination) {
    vxgl::CFileDevice* device = voiceFileDevice();
    if (!series.opened) {
        // Archives first, as every resource read; the disk when no archive holds the file.
        if (isAnyArchiveMounted())
            series.archiveData = findInArchives(series.path, &series.archiveSize, nullptr);
        // A failed open leaves the handle at 0 and the entry not opened, so the next read of this
        // series tries again.
        if (series.archiveData == nullptr && device != nullptr &&
            device->open(series.path, vxgl::kOpenRead, kSeriesOpenPriority, &series.handle, 0, false) !=
                vxgl::kFileOk)
            series.handle = 0;
        series.opened = series.archiveData != nullptr || series.handle != 0;
        if (!series.opened)
            return false;
    }
    // The list is outside data: its entry must lie inside the series file.
    const uint64_t end = uint64_t(offset) + size;
    // The end was summed in 64 bits. An offset of 0xFFFFFFF0 with size 0x20 gives 0x100000010 and
    // is refused, while a 32-bit sum would wrap to 0x10 and pass.
    if (series.archiveData != nullptr) {
        if (end > series.archiveSize)
            return false;
        std::memcpy(destination, series.archiveData + offset, size);
        return true;
    }
    if (device == nullptr || end > device->getSize(series.handle))
        return false;
    // A read that succeeds but delivers fewer bytes than asked counts as a failure, so a voice is
    // not started on a half-filled buffer.
    uint64_t arrived = 0;
    return device->readAt(series.handle, offset, destination, size, &arrived, false) == vxgl::kFileOk &&
           arrived == size;
}

// Only finds or adds the table entry; the file itself is opened by readSeries. The pointer holds
// until the next call, because making room shifts the entries down.
AXVoicePlayer::OpenSeries* AXVoicePlayer::openSeries(const char* path) {
    for (int32_t i = 0; i < m_openSeriesCount; ++i)
        if (std::strcmp(m_openSeries[i].path, path) == 0)
            return &m_openSeries[i];
    // Entries stand in the order they were added and a hit does not move them, so the one added
    // first makes room. With A, B and C in a full table, a request for D closes A and leaves B, C,
    // D.
    if (m_openSeriesCount >= kOpenSeriesLimit) {
        closeSeries(m_openSeries[0]);
        std::move(m_openSeries + 1, m_openSeries + m_openSeriesCount, m_openSeries);
        --m_openSeriesCount;
    }
    OpenSeries& added = m_openSeries[m_openSeriesCount++];
    // After a shift this slot can still hold the handle and data pointer of the entry that moved
    // down, so it is reset before the new path goes in.
    added = OpenSeries{};
    std::memcpy(added.path, path, kSeriesPathCapacity); // both hold at most 127 bytes and the end
    return &added;
}

// Gives null for an index out of range and for a channel that initialize did not build. Before
// initialize and after release that is every index.
AXVoicePlayer::Channel* AXVoicePlayer::usableChannel(int32_t channel) {
    return channel >= 0 && channel < m_usableChannels ? &m_channels[channel] : nullptr;
}

const AXVoicePlayer::Channel* AXVoicePlayer::usableChannel(int32_t channel) const {
    return channel >= 0 && channel < m_usableChannels ? &m_channels[channel] : nullptr;
}

// Reads the voice into the channel's buffer within this call but starts no sound. The start is
// left to update, which gives the caller time to set volume, pitch and position after it returns.
bool AXVoicePlayer::load(int32_t index, int32_t voice) {
    Channel* channel = usableChannel(index);
    if (channel == nullptr || voice < 0)
        return false;
    // A playing track reads from the buffer that is about to be overwritten, so it is stopped
    // first.
    if (isPlaying(index))
        stop(index, 0);
    // The voice number holds both the series slot and the entry within it. If a series had 100
    // voices, voice 205 would be entry 5 of slot 2.
    const int32_t series = voice < kVoicesPerSeries ? 0 : voice / kVoicesPerSeries;
    const size_t entryIndex = size_t(voice - series * kVoicesPerSeries);
    if (series >= kSeriesCount || m_seriesPaths[series][0] == '\0' ||
        entryIndex >= m_seriesLists[series].size())
        return false;
    const VoiceListEntry entry = m_seriesLists[series][entryIndex];
    // The size must be below the buffer size; an entry that would fill it exactly is refused too.
    if (entry.size >= kChannelBufferBytes)
        return false;

    if (!readSeries(*openSeries(m_seriesPaths[series]), entry.offset, entry.size, channel->buffer))
        return false;

    channel->loadedSize = int32_t(entry.size);
    channel->voice = voice;
    channel->startOffset = 0;
    // The data is already in the buffer, yet the mark is needed: update looks at a cancellation
    // only while it is set. The cancel mark is cleared with it, or one left from an earlier voice
    // would drop this start.
    channel->readIssued = true;
    channel->readCancelled = false;
    channel->state |= kStateStartRequested;
    return true;
}

// A channel is free when its voice is negative. A voice that ran out frees its channel only in the
// next update, so until then the channel still counts as taken.
int32_t AXVoicePlayer::firstFreeChannel() const {
    for (int32_t i = 0; i < m_usableChannels; ++i)
        if (m_channels[i].voice < 0)
            return i;
    return -1;
}

// Returns the chosen channel, or -1 when none is free. If load refuses the voice the number is
// still returned, and getVoice for it stays negative.
int32_t AXVoicePlayer::play2D(const VoicePlayRequest& request) {
    const int32_t channel = firstFreeChannel();
    if (channel >= 0)
        play2DOn(channel, request);
    return channel;
}

int32_t AXVoicePlayer::play3D(const VoicePlayRequest3D& request) {
    const int32_t channel = firstFreeChannel();
    if (channel >= 0)
        play3DOn(channel, request);
    return channel;
}

void AXVoicePlayer::play2DOn(int32_t index, const VoicePlayRequest& request) {
    if (!load(index, request.voice))
        return;
    Channel& channel = m_channels[index];
    channel.volume = request.volume;
    channel.pitch = std::clamp(request.pitch, kMinVoicePitch, kMaxVoicePitch);
    channel.pan = request.pan;
    // Clearing the positional bit makes startChannel take the plain branch even if the channel
    // last played a 3D voice. The pause bits go too, so an old request does not reach the new
    // voice.
    channel.state &=
        uint8_t(~(kStatePositional | kStatePaused | kStatePauseRequested | kStateResumeRequested));
}

void AXVoicePlayer::play3DOn(int32_t index, const VoicePlayRequest3D& request) {
    if (!load(index, request.voice))
        return;
    Channel& channel = m_channels[index];
    channel.volume = request.volume;
    channel.pitch = std::clamp(request.pitch, kMinVoicePitch, kMaxVoicePitch);
    std::memcpy(channel.position, request.position, sizeof channel.position);
    // The fourth component is set to 1 whatever the request holds.
    channel.position[3] = 1.0f;
    channel.minDistance = request.minDistance;
    channel.maxDistance = request.maxDistance;
    channel.state &= uint8_t(~(kStatePaused | kStatePauseRequested | kStateResumeRequested));
    channel.state |= kStatePositional;
}

bool AXVoicePlayer::preload(int32_t index, int32_t voice) {
    if (!load(index, voice))
        return false;
    m_channels[index].state |= kStatePreloaded;
    return true;
}

// A voice whose start is still pending is only marked as cancelled, and update frees its channel.
// A started voice is stopped on the device, and the call blocks until the track ends, the limit
// runs out or the game quits. A negative fade counts as 0.
void AXVoicePlayer::stop(int32_t index, int32_t fade) {
    Channel* channel = usableChannel(index);
    if (channel == nullptr || channel->voice < 0)
        return;
    channel->state &= uint8_t(~(kStatePaused | kStatePauseRequested | kStateResumeRequested | kStatePlaying));
    if (channel->state & kStateStartRequested) {
        // Not started yet: the next update drops the start with the read.
        channel->readCancelled = true;
        return;
    }
    stopVoices(m_player, channelMask(index), uint32_t(std::max(fade, 0)), 0);
    m_device->runWorkerStep(kStopStepMask);
    // The track ends within the device's step. A step can find the stream still busy with the
    // start and keep the stop for the next step, so the wait steps the device again each time;
    // it is bounded all the same, so a track that never reports its end cannot hold the game
    // thread.
    for (int32_t waited = 0; isPlaying(index) && waited < kStopPollLimitMs && !isQuitting(); ++waited) {
        platform::Sleep(1);
        m_device->runWorkerStep(kStopStepMask);
    }
    // The playing bit was cleared above, so update will not notice the end of this track. Without
    // this line the channel would never become free again.
    channel->voice = -1;
}

void AXVoicePlayer::stopAll() {
    for (int32_t channel = 0; channel < kChannelCount; ++channel)
        stop(channel, 0);
}

// Only records the request; update carries it out once the voice has started. The last call wins,
// since each request clears the other. A new play clears both, so a pause meant for a voice must
// come after its play.
void AXVoicePlayer::setPaused(int32_t index, bool pause) {
    Channel* channel = usableChannel(index);
    if (channel == nullptr || channel->voice < 0)
        return;
    if (pause) {
        channel->state |= kStatePauseRequested;
        channel->state &= uint8_t(~kStateResumeRequested);
    } else {
        channel->state |= kStateResumeRequested;
        channel->state &= uint8_t(~kStatePauseRequested);
    }
}

// Affects only voices that update has not started yet; those already playing go on. The channels
// become free in the next update.
void AXVoicePlayer::cancelLoads() {
    for (int32_t i = 0; i < m_usableChannels; ++i)
        if (m_channels[i].state & kStateStartRequested)
            m_channels[i].readCancelled = true;
}

int32_t AXVoicePlayer::getVoice(int32_t channel) const {
    return channel >= 0 && channel < kChannelCount ? m_channels[channel].voice : -1;
}

// The outputs may be null and are written only on success, so callers can set their defaults
// beforehand and rely on them after a false result.
bool AXVoicePlayer::queryTrack(int32_t channel, uint32_t* status, float* level) const {
    if (usableChannel(channel) == nullptr)
        return false;
    S_STREAM_STATUS track;
    float trackLevel = 0.0f;
    if (!getVoiceStatus(m_player, uint32_t(channel), &track, &trackLevel))
        return false;
    if (status != nullptr)
        *status = track.status;
    if (level != nullptr)
        *level = trackLevel;
    return true;
}

// Asks the device rather than the state bits, so it is false between load and the update that
// starts the track.
bool AXVoicePlayer::isPlaying(int32_t channel) const {
    uint32_t status = 0;
    return queryTrack(channel, &status, nullptr) && (status & VXSL_STREAM_PLAYING) != 0;
}

bool AXVoicePlayer::isPlaying3D(int32_t channel) const {
    return isPlaying(channel) && (m_channels[channel].state & kStatePositional) != 0;
}

bool AXVoicePlayer::isPlaying2D(int32_t channel) const {
    return isPlaying(channel) && (m_channels[channel].state & kStatePositional) == 0;
}

bool AXVoicePlayer::isAnyPlaying() const {
    for (int32_t channel = 0; channel < kChannelCount; ++channel)
        if (isPlaying(channel))
            return true;
    return false;
}

// Reads the paused bit of the device's status, not this class's own kStatePaused.
bool AXVoicePlayer::isFlag3Set(int32_t channel) const {
    uint32_t status = 0;
    return queryTrack(channel, &status, nullptr) && (status & VXSL_STREAM_PAUSED) != 0;
}

bool AXVoicePlayer::isAnyFlag3Set() const {
    for (int32_t channel = 0; channel < kChannelCount; ++channel)
        if (isFlag3Set(channel))
            return true;
    return false;
}

float AXVoicePlayer::getLevel(int32_t channel) const {
    float level = 0.0f;
    if (getVoice(channel) < 0 || !queryTrack(channel, nullptr, &level))
        return 0.0f;
    return level;
}

const AXVoicePlayer::Channel* AXVoicePlayer::getChannel(int32_t channel) const {
    return channel >= 0 && channel < kChannelCount ? &m_channels[channel] : nullptr;
}

// A playing 3D voice gets 1.0 whatever its volume and the master volume are. Otherwise 0.5 with a
// master of 0.5 gives 0.25 times kVolumeScale. The result is not clamped here; callers limit it to
// 0 to 1.
float AXVoicePlayer::getEffectiveVolume(int32_t channel, float volume) const {
    return isPlaying3D(channel) ? 1.0f : volume * m_masterVolume * kVolumeScale;
}

void AXVoicePlayer::setVolume(int32_t index, float volume) {
    Channel* channel = usableChannel(index);
    if (channel == nullptr)
        return;
    // The volume is stored without the master factor, so setMasterVolume and startChannel can work
    // out the product anew.
    channel->volume = volume;
    setVoiceVolume(m_player, channelMask(index), std::clamp(getEffectiveVolume(index, volume), 0.0f, 1.0f),
                   0);
}

void AXVoicePlayer::setPitch(int32_t index, float pitch) {
    Channel* channel = usableChannel(index);
    if (channel == nullptr)
        return;
    channel->pitch = std::clamp(pitch, kMinVoicePitch, kMaxVoicePitch);
    setVoicePitch(m_player, channelMask(index), channel->pitch, 0);
}

void AXVoicePlayer::setPan(int32_t index, float pan) {
    Channel* channel = usableChannel(index);
    if (channel == nullptr)
        return;
    channel->pan = pan;
    setVoicePan(m_player, channelMask(index), pan);
}

// Ignored unless a 3D voice is already playing. Until update has started the voice, the position
// given with the play request stays in force.
void AXVoicePlayer::setPosition(int32_t index, const Vector4& position) {
    if (!isPlaying3D(index))
        return;
    Channel& channel = m_channels[index];
    for (int i = 0; i < 4; ++i)
        channel.position[i] = position[i];
    // Position, velocity and a further vector; only the position is flagged.
    float record[12] = {};
    std::memcpy(record, channel.position, sizeof channel.position);
    setVoice3D(m_player, channelMask(index), record, VXSL_3D_POSITION);
}

// Reaches the playing 2D voices at once. A voice still waiting to start picks the new value up in
// startChannel.
void AXVoicePlayer::setMasterVolume(float volume) {
    m_masterVolume = volume;
    for (int32_t index = 0; index < m_usableChannels; ++index)
        if (isPlaying2D(index))
            setVoiceVolume(m_player, channelMask(index),
                           std::clamp(getEffectiveVolume(index, m_channels[index].volume), 0.0f, 1.0f), 0);
}

void AXVoicePlayer::startChannel(int32_t index) {
    Channel& channel = m_channels[index];
    // The source below points at this local, so it must not be used after the function returns.
    const uint32_t streamOffset = channel.stream->getStreamOffset(0);
    const SoundSource source{channel.stream->getFile(), &streamOffset, 1};
    const float volume = std::clamp(getEffectiveVolume(index, channel.volume), 0.0f, 1.0f);
    const float pitch = std::clamp(channel.pitch, kMinVoicePitch, kMaxVoicePitch);
    if (channel.state & kStatePositional) {
        S_TRACK_PLAY_3D play;
        play.playOptions = kVoicePlayOptions;
        play.outputBus = kVoiceOutputBus;
        play.volumeB = volume;
        play.pitch = pitch;
        play.sendLevel = kVoiceSendLevel;
        std::memcpy(play.position, channel.position, sizeof play.position);
        std::memcpy(play.velocity, channel.secondVector, sizeof play.velocity);
        play.minDistance = channel.minDistance;
        play.maxDistance = channel.maxDistance;
        startVoice3D(m_player, channelMask(index), source, 0, play);
    } else {
        S_TRACK_PLAY play;
        play.playOptions = kVoicePlayOptions;
        play.outputBus = kVoiceOutputBus;
        play.volumeB = volume;
        play.pitch = pitch;
        play.sendLevel = kVoiceSendLevel;
        play.pan = channel.pan;
        startVoice(m_player, channelMask(index), source, 0, play);
    }
}

// The order of the steps matters: cancelled starts are dropped first, then pending ones are
// started, then pauses are applied, and last the channels whose tracks have ended are freed. The
// time argument is not used.
void AXVoicePlayer::update(float) {
    for (int32_t index = 0; index < m_usableChannels; ++index) {
        Channel& channel = m_channels[index];
        // The read of the voice is collected; a cancelled one takes its start along.
        if (channel.readIssued) {
            if (channel.readCancelled && (channel.state & kStateStartRequested)) {
                channel.state &= uint8_t(~kStateStartRequested);
                channel.voice = -1;
            }
            channel.readIssued = false;
            channel.readCancelled = false;
        }
        // While an older track on this channel still plays, the request stays set and is tried
        // again in the next update.
        if ((channel.state & kStateStartRequested) && !isPlaying(index)) {
            startChannel(index);
            channel.state &= uint8_t(~kStateStartRequested);
            channel.state |= kStatePlaying;
        }
        // Taken after the start step, so a pause asked for before the voice began is applied in
        // the same pass that starts it.
        const bool started = (channel.state & kStatePlaying) != 0;
        if ((channel.state & kStatePauseRequested) && started && !(channel.state & kStatePaused)) {
            pauseVoices(m_player, channelMask(index), 1, 0);
            channel.state &= uint8_t(~kStatePauseRequested);
            channel.state |= kStatePaused;
        } else if ((channel.state & kStateResumeRequested) && started && (channel.state & kStatePaused)) {
            pauseVoices(m_player, channelMask(index), 0, 0);
            channel.state &= uint8_t(~(kStateResumeRequested | kStatePaused));
        }
        // The device no longer reports this track as playing, so the channel is handed back for
        // firstFreeChannel to find.
        if (started && !isPlaying(index)) {
            channel.state &= uint8_t(~kStatePlaying);
            channel.voice = -1;
        }
    }
}

} // namespace ambrix
