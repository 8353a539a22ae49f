// The character's motion player over the framework's controller: the play operations with their
// fixed parameters, the one motion-number mapping, the multi-motion loop, the expression set and
// the sounds that fire on motion frames.
#include <map>

#include "data/sound/VoiceRequest.h"

#include "CharaSoundRecords.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaSoundRequests.h"
#include "vxgl/math/Random.h"

namespace {

// Runs motions on m_motion and notifies the timeline, which playMotion can be told to skip. The
// play calls other than changeMotion also reload the sound records of the motion and do nothing
// while m_baseId is -1. updateMotionSounds compares the motion's time with that of its previous
// call and sends the records passed in between to a replaceable sink, which by default turns them
// into sound requests. A queue can chain motions; advanceMultiMotionLoop moves it on when the
// running one has ended.
constexpr float kCharaSoundFramesPerSecond = 60.0f;
constexpr int32_t kCharaPercent = 100;

void playCharaSound(const Chara::SoundPlay& play) {
    switch (play.kind) {
    case Chara::SoundKind::SeStop:
        SoundUtil::stopSe(play.id);
        return;
    case Chara::SoundKind::Voice:
        if (play.channel < 0) {
            VoiceRequest request;
            request.id = play.id;
            request.play(-1);
        } else {
            SoundUtil::playVoice(play.id, play.channel);
        }
        return;
    case Chara::SoundKind::VoiceStop:
        SoundUtil::stopVoice(play.channel);
        return;
    // Leaves the switch for the code below, where the sound is played with or without a position.
    case Chara::SoundKind::Se:
        break;
    }
    if (play.placed)
        makeCharaPlacedSeRequest(play).play();
    else
        makeCharaSeRequest(play).play();
}

} // namespace

namespace charasoundrecords {

// playSound and the motion sounds both go through this pointer, so replacing it redirects the two
// together.
Chara::SoundSink g_charaSoundSink = &playCharaSound;
// A const at namespace scope is private to its file by default; extern lets other files link to
// it.
extern const Chara::SoundSink g_defaultSoundSink = &playCharaSound;

} // namespace charasoundrecords

namespace {

using charasoundrecords::g_charaSoundSink;
using charasoundrecords::g_defaultSoundSink;

} // namespace

SeRequest makeCharaSeRequest(const Chara::SoundPlay& play) {
    SeRequest request;
    request.id = play.id;
    request.volume = play.volume;
    request.pitch = play.pitch;
    request.pan = play.pan;
    // The general param field carries the delay for sound effects.
    request.delay = play.param;
    return request;
}

Se3dRequest makeCharaPlacedSeRequest(const Chara::SoundPlay& play) {
    Se3dRequest request;
    request.id = play.id;
    request.volume = play.volume;
    request.pitch = play.pitch;
    request.delay = play.param;
    request.position = Vector4(play.position.getX(), play.position.getY(), play.position.getZ(), 1.0f);
    request.distanceA = play.maxDistance;
    request.distanceB = play.minDistance;
    return request;
}

void Chara::playSound(const SoundPlay& play) {
    g_charaSoundSink(play);
}

Chara* Chara::playMotion(int32_t motion, int32_t division, float blend, bool noTimelineNotice) {
    // Nothing is played without a base id, but the character is still returned so that calls can
    // be chained.
    if (m_baseId == -1)
        return this;
    // The timeline is told the number as asked, while the controller and the sound records use the
    // mapped one. m_currentMotion holds the asked number until the notice has gone out, then the
    // mapped one.
    const int32_t asked = motion;
    m_currentMotion = motion;
    // Within the mapped range, kMappedMotionFirst + 3 plays motion 3. The end of the range is
    // excluded, and a call that names a division keeps its number.
    if (m_baseId == kMappedMotionBase && motion >= kMappedMotionFirst && motion < kMappedMotionEnd &&
        division == -1)
        motion -= kMappedMotionFirst;
    m_motion.playWithSub(motion, division, blend, -1.0f, -1.0f, true, 1.0f);
    if (!noTimelineNotice)
        notifyTimelineMotion(asked);
    m_currentMotion = motion;
    refillMotionSounds(motion);
    return this;
}

Chara* Chara::crossFadeMotion(int32_t motion, float blend) {
    if (m_baseId == -1)
        return this;
    m_currentMotion = motion;
    // The controller's default division is the plain one unless an owner changed it.
    m_motion.play(motion, blend, -1.0f, -1.0f, true, 1.0f);
    notifyTimelineMotion(motion);
    refillMotionSounds(motion);
    return this;
}

Chara* Chara::playMotionNow(int32_t motion) {
    return playMotionDiv(motion, m_motion.defaultSub());
}

Chara* Chara::playMotionDiv(int32_t motion, int32_t division) {
    if (m_baseId == -1)
        return this;
    m_currentMotion = motion;
    m_motion.playWithSub(motion, division, 0.0f, -1.0f, -1.0f, true, 1.0f);
    notifyTimelineMotion(motion);
    refillMotionSounds(motion);
    return this;
}

Chara* Chara::changeMotion(int32_t motion, float blend, float start, float end, bool loop, float speed) {
    // Unlike the other play calls, this one leaves m_currentMotion and the loaded sound records as
    // they are.
    m_motion.playWithSub(motion, m_motion.defaultSub(), blend, start, end, loop, speed);
    notifyTimelineMotion(motion);
    return this;
}

Chara* Chara::playMotionRecord(const CharaMotionRecord& record, float start, float end, float blend, bool loop) {
    if (m_baseId == -1 || record.motion < 0)
        return this;
    // A negative division in the record stands for the controller's default.
    const int32_t division = record.division >= 0 ? record.division : m_motion.defaultSub();
    m_currentMotion = record.motion;
    m_motion.playWithSub(record.motion, division, blend, start, end, loop, 1.0f);
    notifyTimelineMotion(record.motion);
    refillMotionSounds(record.motion);
    return this;
}

void Chara::addMotion(const ambrix::MotionEntry& entry) {
    // Looked up before adding, so an id and sub pair already present does not raise the count.
    // isMotionEnd relies on that count to tell a character without motions.
    if (m_motion.findEntry(entry.id, entry.sub) == nullptr)
        ++m_motionTableSize;
    m_motion.addMotion(entry);
}

void Chara::refillMotionSounds(int32_t motion) {
    m_motionSounds.clear();
    CharaDataTable::getInstance()->collectSoundEffects(m_charaId, m_baseId, motion, m_motionSounds);
    // This has to follow the play call, since the start time is read from the controller's current
    // motion. Beginning there puts a sound on the very first frame inside the first interval
    // tested.
    m_prevMotionTime = m_motion.current().start;
}

bool Chara::isMotionEnd() const {
    // Without motions nothing would ever finish, so a wait on this character ends at once.
    if (m_motionTableSize == 0)
        return true;
    const ambrix::MotionState& state = m_motion.current();
    // The controller's finished flag: a motion that stopped at its end, or a looping one that
    // has wrapped at least once. (Waits on a character that loops its wait motion, such as the
    // field's item-box reaction, end after one pass instead of never.)
    return state.id < 0 || state.ended;
}

void Chara::setMotionLoop(bool loop) {
    m_motion.setLoop(loop);
}

// ---- multi-motion loop ----

void Chara::addMultiMotionLoop(int32_t motion, int32_t division, float blend) {
    m_motionQueue.push_back({motion, division, blend});
    // The first entry starts at once, and playMotion starts it looping. A second entry switches
    // that looping off, as the queue does not move on from a looping motion.
    if (m_motionQueue.size() == 1) {
        playMotion(motion, division, blend, false);
        m_queueIndex = 0;
    } else {
        setMotionLoop(false);
    }
}

void Chara::playQueueEntry(const QueuedMotion& entry) {
    playMotion(entry.motion, entry.division, entry.blend, false);
}

void Chara::advanceMultiMotionLoop() {
    // A looping entry ends only once something switches its looping off: the controller's
    // finished flag after its first wrap (which waits use) does not move the loop on.
    if (m_motionQueue.empty() || !isMotionEnd() || (m_motionTableSize != 0 && m_motion.current().loop))
        return;
    const int32_t size = int32_t(m_motionQueue.size());
    ++m_queueIndex;
    // With three entries the index runs 0, 1, 2. Past that, type 0 returns to entry 0, type 1
    // plays entry 2 again and type 2 plays nothing more.
    switch (m_queueType) {
    case 0:
        if (m_queueIndex >= size)
            m_queueIndex = 0;
        playQueueEntry(m_motionQueue[size_t(m_queueIndex)]);
        break;
    case 1:
        if (m_queueIndex >= size)
            m_queueIndex = size - 1;
        playQueueEntry(m_motionQueue[size_t(m_queueIndex)]);
        break;
    case 2:
        if (m_queueIndex >= size)
            break;
        playQueueEntry(m_motionQueue[size_t(m_queueIndex)]);
        // playMotion has just started the entry looping; with that off it can end and let the next
        // one follow.
        setMotionLoop(false);
        break;
    default:
        break;
    }
}

// ---- expressions ----

void Chara::setFacialSet(int32_t motionSet) {
    const CharaExpressionSet* set = CharaDataTable::getInstance()->getExpressionSet(motionSet);
    // An unknown set leaves the present expressions in place.
    if (set == nullptr)
        return;
    for (int32_t group = 0; group < kCharaExpressionGroupCount; ++group) {
        std::vector<FacialFile> files;
        // The group's files are the motions of the motion layer of the same number, by their
        // position in the group: what the face commands name.
        std::map<int32_t, ambrix::MotionEntry> layer;
        int32_t position = 0;
        for (const CharaExpressionFile& file : set->groups[size_t(group)]) {
            files.push_back({true, file.path, file.slot});
            ambrix::MotionEntry entry;
            entry.preload = true;
            entry.id = position;
            entry.name = file.path;
            // The layer numbers its files 0, 1, 2 by position, while the facial group keeps each
            // file's own slot. Filling both in one loop keeps their order the same.
            layer[position++] = entry;
        }
        // A group without files is handed over as empty tables too, rather than being skipped.
        m_facial.setGroup(group, std::move(files));
        m_motion.setLayerTable(group, layer);
    }
    // A set that names no rig leaves the one set earlier.
    if (!set->rigFile.empty())
        m_facial.setRig({true, set->rigFile, -1});
}

// ---- motion sounds ----

void Chara::updateMotionSounds() {
    const ambrix::MotionState& state = m_motion.current();
    const float prev = m_prevMotionTime;
    const float cur = state.frame;
    // Stored before the early return, so sounds passed while drawing is off are not made up for
    // when it comes back.
    m_prevMotionTime = cur;
    if (m_motionSounds.empty() || !m_drawEnabled)
        return;
    for (const CharaSoundEffectRecord* record : m_motionSounds) {
        // Record frames count at 60 per second, so frame 30 falls at 0.5 seconds, the unit the
        // motion time is compared in.
        const float t = record->frame / kCharaSoundFramesPerSecond;
        bool due = false;
        // Going forward, the interval includes prev but not cur, so a sound lying exactly on an
        // update's time fires once. A time that went backwards means a wrap: from 0.9 to 0.1 in a
        // motion of 0 to 1, sounds at 0.95 and 0.05 are due and one at 0.5 is not.
        if (prev <= cur)
            due = prev <= t && t < cur;
        else
            due = (prev < t && t <= state.end) || (state.start <= t && t < cur);
        // The play rate is a percentage, and the random number is drawn only for a record that is
        // already due.
        if (!due || randInt(kCharaPercent) >= record->randPlayRate)
            continue;
        const float pitch = randRangeFloat(record->randPitch.getX(), record->randPitch.getY());
        int32_t id = record->seId;
        // A record without its own sound falls back to the character's default; if that is unset
        // too, it stays silent.
        if (id < 0 && m_defaultSoundId >= 0)
            id = m_defaultSoundId;
        if (id < 0)
            continue;
        // The fields are filled by position, so this list has to follow the order in which
        // SoundPlay declares them.
        g_charaSoundSink({id, record->volume, pitch, record->is3DSE, m_transforms[0].translation,
                          record->maxDistance, record->minDistance, SoundKind::Se, 0.0f, 64.0f, 0});
    }
}
