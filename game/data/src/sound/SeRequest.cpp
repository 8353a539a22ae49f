// Sound-effect requests by id and the sound start-up.
#include "data/sound/SeRequest.h"

#include "SeRequestRecords.h"

#include "ambrix/sound/SoundUtil.h"
#include "data/sound/SoundPlacement.h"
#include "data/sound/VoiceRequest.h"
#include "../records/FrameworkQuit.h"
#include "vxgl/system/Log.h"

namespace SoundUtil {

namespace {

// Turns a sound id into a call on the effect player: the id gives a kind, and the kind leads
// either to a loaded bank slot or to one of two streamed channels. initSound has to run first,
// since it fills g_bankSlots and computes the run table that turns an id into its number within
// the kind. A bank request whose slot is still -1 is dropped without an error. The 2D requests
// hand back the id, the 3D ones the player's result or -1.
constexpr uint8_t kGroupNone = 255;

} // namespace

namespace serecords {

// The player's bank slot of each kind; -1 until its bank loads (nothing loads kind 5's).
int32_t g_bankSlots[kSeKindCount] = {-1, -1, -1, -1, -1, -1};
bool g_soundReady = false;

} // namespace serecords

namespace {

using serecords::g_bankSlots;
using serecords::g_soundReady;

// Does not filter out the -1 of an unknown id, so callers test the sign of the kind as well.
bool isBankKind(int32_t kind) { return kind != kSeKindStream && kind != kSeKindEnvironment; }

// Fills the fields both request kinds share; false when the id's bank is not loaded.
bool fillBankFields(ambrix::SoundRequest& out, int32_t id, int32_t group, float volume, float pitch, float delay,
                    bool allowRepeat) {
    // An unknown id needs no test of its own: its kind is -1, which getSeBankSlot answers with -1.
    const int32_t slot = getSeBankSlot(getSeKind(id));
    if (slot < 0)
        return false;
    // The cue is counted from the start of the kind and kept in 8 bits: id 300 belongs to kind 2,
    // which starts at 256, so its cue is 44.
    out.cue = static_cast<uint8_t>(getLocalIndex(id));
    out.bank = static_cast<uint8_t>(slot);
    // Any negative group means no group and is sent as 255.
    out.group = group < 0 ? kGroupNone : static_cast<uint8_t>(group);
    out.volume = volume;
    out.pitch = pitch;
    out.delay = delay;
    out.allowRepeat = allowRepeat;
    return true;
}

// Streamed effects stop the one before on channel 3, environment loops the one before on channel 2;
// an empty slot only stops.
void playStreamed(int32_t kind, int32_t local, const SeRequest& request) {
    // Only volume, pitch, fade-in and start offsets reach a stream; the request's group, pan,
    // delay and allowRepeat are not passed on.
    ambrix::StreamSoundRecord record;
    record.volume = request.volume;
    record.pitch = request.pitch;
    record.fadeInSeconds = request.fadeInSeconds;
    record.startSample = request.startSample;
    record.startSeconds = request.startSeconds;
    ambrix::AXSoundEffectPool& pool = *getSePlayer();
    // The range is tested before the stop, so a local index outside the slots leaves the running
    // sound alone.
    if (kind == kSeKindStream && local >= 0 && local < kStreamSeSlotCount) {
        pool.stopStreamSe();
        record.name = getStreamSePath(local);
        pool.playStreamSe(record);
    } else if (kind == kSeKindEnvironment && local >= 0 && local < kEnvSeSlotCount) {
        pool.stopEnvironmentSound();
        record.name = getEnvSePath(local);
        pool.playEnvironmentSound(record);
    }
}

} // namespace

// Covers both an unknown kind and a bank that is not loaded, so the result of getSeKind can be
// passed in unchecked.
int32_t getSeBankSlot(int32_t kind) { return kind >= 0 && kind < kSeKindCount ? g_bankSlots[kind] : -1; }

bool loadSeBanks() {
    if (isFrameworkQuitting())
        return false;
    for (int32_t kind = 0; kind < kSeKindCount; ++kind) {
        const SeSource& source = getSeSource(kind);
        if (source.loadMode != kSeLoadAtStartup)
            continue;
        int32_t slot = -1;
        const int32_t result = getSePlayer()->loadBank(source.headerPath, source.dataPath, &slot);
        // A bank that fails is logged and skipped without failing the start-up. Its slot stays as
        // it was, -1 on a first load, and the requests for that kind then play nothing.
        if (result == ambrix::AXSoundEffectPool::kLoadOk)
            g_bankSlots[kind] = slot;
        else
            debugPrintf("loadSeBanks() : bank %s was not loaded (%d).\n", source.headerPath, int(result));
    }
    // Needed before any request: until it has run, getLocalIndex hands back the plain id, 130
    // instead of 2.
    computeSeRunTable();
    return true;
}

bool initSound() {
    // True is returned only by the call that completes the start-up; a later call answers false
    // and loads nothing. After a failed attempt the flag is still false, so the next call tries
    // everything again.
    if (g_soundReady)
        return false;
    const bool banks = loadSeBanks();
    const bool voices = banks && loadVoiceBanks();
    g_soundReady = banks && voices;
    return g_soundReady;
}

bool isSoundReady() { return g_soundReady; }

int32_t playSe(int32_t id) {
    SeRequest request;
    request.id = id;
    return request.play();
}

int32_t play3dSe(int32_t id, const Vector4& position, float distanceA, float distanceB) {
    Se3dRequest request;
    request.id = id;
    request.position = position;
    request.distanceA = distanceA;
    request.distanceB = distanceB;
    return request.play();
}

void stopSe(int32_t id) {
    const int32_t kind = getSeKind(id);
    if (kind < 0)
        return;
    // There is one streamed channel, so any id of this kind stops whatever stream is playing, not
    // just its own.
    if (kind == kSeKindStream) {
        getSePlayer()->stopStreamSe();
        return;
    }
    if (kind == kSeKindEnvironment) {
        const int32_t local = getLocalIndex(id);
        if (local >= 0 && local < kEnvSeSlotCount)
            getSePlayer()->stopEnvironmentSound();
        return;
    }
    const int32_t slot = getSeBankSlot(kind);
    if (slot >= 0)
        getSePlayer()->stopSeByCue(getLocalIndex(id), slot);
}

void stop3dSe(int32_t buffer) { getSePlayer()->stop3DSe(buffer); }

void stop3dSeById(int32_t id) {
    const int32_t kind = getSeKind(id);
    const int32_t slot = getSeBankSlot(kind);
    if (kind >= 0 && isBankKind(kind) && slot >= 0)
        getSePlayer()->stop3DSeByCue(getLocalIndex(id), slot);
}

// Reaches bank effects only; the environment loop has its own setter, setEnvSeVolume.
void setSeVolume(int32_t id, float volume) {
    const int32_t kind = getSeKind(id);
    if (kind < 0 || !isBankKind(kind))
        return;
    if (ambrix::AXSoundBuffer* buffer = getSePlayer()->findSeBuffer(getLocalIndex(id), getSeBankSlot(kind)))
        buffer->setVolume(volume);
}

void setStreamSePitch(float pitch) { getSePlayer()->setStreamPitch(pitch); }
void setEnvSeVolume(float volume, float seconds) { getSePlayer()->fadeEnvironmentSoundVolume(volume, seconds); }

// Looks for a buffer of a bank effect; streamed and environment ids answer false whatever their
// channels do.
bool isSePlaying(int32_t id) {
    const int32_t kind = getSeKind(id);
    return kind >= 0 && isBankKind(kind) &&
           getSePlayer()->findSeBuffer(getLocalIndex(id), getSeBankSlot(kind)) != nullptr;
}

int32_t countSeInUse() { return getSePlayer()->countPlayingSe(); }
int32_t count3dSeInUse() { return getSePlayer()->countPlaying3DSe(); }

} // namespace SoundUtil

// The id comes back on every path, so the result does not tell whether a sound was started.
int32_t SeRequest::play() const {
    using namespace SoundUtil;
    const int32_t kind = getSeKind(id);
    if (kind < 0)
        return id;
    if (!isBankKind(kind)) {
        playStreamed(kind, getLocalIndex(id), *this);
        return id;
    }
    ambrix::SoundRequest request;
    if (fillBankFields(request, id, group, volume, pitch, delay, allowRepeat)) {
        request.pan = panToUnit(pan);
        getSePlayer()->playSe(request);
    }
    return id;
}

// Only bank effects can be placed in space; unknown, streamed and environment ids give -1, as does
// a bank that is not loaded.
int32_t Se3dRequest::play() const {
    using namespace SoundUtil;
    const int32_t kind = getSeKind(id);
    if (kind < 0 || !isBankKind(kind))
        return -1;
    ambrix::SoundRequest3D request;
    if (!fillBankFields(request, id, group, volume, pitch, delay, allowRepeat))
        return -1;
    for (int i = 0; i < 4; ++i)
        request.position[i] = position.raw()[i];
    // The second point travels in the velocity field; its own w is ignored and 1 is sent instead.
    for (int i = 0; i < 3; ++i)
        request.velocity[i] = secondPoint.raw()[i];
    request.velocity[3] = 1.0f;
    request.distanceA = distanceA;
    request.distanceB = distanceB;
    return getSePlayer()->play3DSe(request);
}
