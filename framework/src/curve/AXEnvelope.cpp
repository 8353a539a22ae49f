// Envelope keys, timing and interpolation.
#include "ambrix/curve/AXEnvelope.h"

#include <cmath>

#include "ambrix/curve/CurveSpline.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

namespace ambrix {
namespace {

// Beyond this many whole durations the looping time is folded with one remainder instead of one
// duration at a time (which, for a float that has grown large, may never finish).
constexpr float kWrapStepLimit = 1024.0f;

// Keys are both created and destroyed through this heap; the two must stay the same.
vxgl::IMemoryAllocator* keyHeap() { return getHeapByKind(HEAP_KIND_USER); }

} // namespace

AXEnvelope::AXEnvelope(const AXEnvelope& other) { *this = other; }

// Copies the keys one by one, so the two envelopes share no nodes.
AXEnvelope& AXEnvelope::operator=(const AXEnvelope& other) {
    // Without this test, clear() would delete the very keys about to be copied.
    if (this == &other)
        return *this;
    AXEnvelope::clear();
    for (const AXEnvelopeKey* key = other.m_firstKey; key != nullptr; key = key->next)
        appendKey(key->value, key->time, key->type);
    // Must follow clear(), which sets duration and elapsed time to -1; appendKey() does not set
    // them again.
    copyFieldsFrom(other);
    return *this;
}

AXEnvelope::AXEnvelope(AXEnvelope&& other) noexcept {
    copyFieldsFrom(other);
    takeKeysFrom(other);
}

AXEnvelope& AXEnvelope::operator=(AXEnvelope&& other) noexcept {
    if (this == &other)
        return *this;
    // The own keys are freed first, since takeKeysFrom() overwrites the only pointers to them.
    AXEnvelope::clear();
    copyFieldsFrom(other);
    takeKeysFrom(other);
    return *this;
}

AXEnvelope::~AXEnvelope() { AXEnvelope::clear(); }

void AXEnvelope::copyFieldsFrom(const AXEnvelope& other) {
    m_value = other.m_value;
    m_endValue = other.m_endValue;
    m_duration = other.m_duration;
    m_elapsed = other.m_elapsed;
    m_loop = other.m_loop;
    m_playing = other.m_playing;
    m_finished = other.m_finished;
}

// Moves the whole list by pointer, with no allocation. The source is left without keys, so its
// destructor cannot free nodes that now belong here.
void AXEnvelope::takeKeysFrom(AXEnvelope& other) {
    m_firstKey = other.m_firstKey;
    m_lastKey = other.m_lastKey;
    m_keyCount = other.m_keyCount;
    other.m_firstKey = nullptr;
    other.m_lastKey = nullptr;
    other.m_keyCount = 0;
    other.m_playing = false;
}

// Adds at the end of the list without sorting, so keys have to be given in time order. The
// duration is not updated here. When allocation fails, the list stays as it was.
bool AXEnvelope::appendKey(float value, float time, int32_t type) {
    AXEnvelopeKey* key =
        createObject<AXEnvelopeKey>(keyHeap(), vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_OBJECT, __LINE__, __FILE__});
    if (key == nullptr)
        return false;
    key->value = value;
    key->time = time;
    key->type = type;
    key->prev = m_lastKey;
    if (m_lastKey != nullptr)
        m_lastKey->next = key;
    else
        m_firstKey = key;
    m_lastKey = key;
    ++m_keyCount;
    return true;
}

void AXEnvelope::addKey(float value, int16_t frame, int32_t type) {
    addKeyAtTime(value, float(frame) / kEnvelopeFramesPerSecond, type);
}

void AXEnvelope::addKeyAtTime(float value, float time, int32_t type) {
    appendKey(value, time, type);
    // The newest key also sets the end value, replacing one given earlier through setEndValue().
    m_endValue = value;
    restart();
}

// Adds to the keys already present instead of replacing them. An entry without keys changes
// nothing, not even the loop flag.
void AXEnvelope::setKeys(const CurveDataEntry& entry) {
    int count = curveDataKeyCount(entry);
    if (count < 1)
        return;
    for (int i = 0; i < count; ++i)
        appendKey(entry.keys[i].point, float(entry.keys[i].frame) / kEnvelopeFramesPerSecond, entry.keys[i].liner);
    m_endValue = entry.keys[count - 1].point;
    m_loop = entry.bLoop == 1;
    restart();
}

void AXEnvelope::setLoop(bool loop) { m_loop = loop; }
void AXEnvelope::setEndValue(float value) { m_endValue = value; }
float AXEnvelope::getCurrentValue() const { return m_value; }
float AXEnvelope::getTime() const { return m_elapsed; }
float AXEnvelope::getDuration() const { return m_duration; }

// Rewinds to the first key and works out the duration. The scan stops at the first negative time:
// keys at 0, 1, 2.5 and -1 give a duration of 2.5. With no keys, value and duration are left
// alone.
void AXEnvelope::restart() {
    if (m_firstKey == nullptr) {
        m_elapsed = 0.0f;
        m_finished = false;
        return;
    }
    const AXEnvelopeKey* last = m_firstKey;
    for (const AXEnvelopeKey* key = m_firstKey; key != nullptr && key->time >= 0.0f; key = key->next)
        last = key;
    m_duration = last->time - m_firstKey->time;
    m_elapsed = 0.0f;
    m_value = m_firstKey->value;
    m_finished = false;
}

// Folds a looping time back into the key range. With the first key at 0 and a duration of 2, time
// 5 becomes 3 and then 1, while 4 becomes 2 and stays there, because the end itself still belongs
// to the range.
float AXEnvelope::wrapTime(float x) const {
    // A negative duration (keys out of order) would make the fold run away; it is not folded.
    if (!m_loop || !(m_duration > 0.0f) || m_firstKey == nullptr)
        return x;
    float t0 = m_firstKey->time;
    if ((x - t0) / m_duration > kWrapStepLimit)
        x = t0 + std::fmod(x - t0, m_duration);
    while (m_duration < x - t0)
        x -= m_duration;
    return x;
}

// Both ends count as inside. update() passes a time that is already folded, which the second fold
// leaves unchanged.
bool AXEnvelope::isInKeyRange(float x) const {
    if (m_firstKey == nullptr)
        return false;
    float a = wrapTime(x);
    float t0 = m_firstKey->time;
    return t0 <= a && a <= t0 + m_duration;
}

// Needs at least one key. With times 0, 1, 1 and 2, time 1 gives the second key at 1, so two keys
// at one time make a jump. A time before the first key gives the first key.
const AXEnvelopeKey* AXEnvelope::findSegment(float a) const {
    const AXEnvelopeKey* key = m_firstKey;
    while (key->next != nullptr && key->time >= 0.0f && a >= key->next->time)
        key = key->next;
    return key;
}

float AXEnvelope::interpolateLinear(const AXEnvelopeKey* key, float a) const {
    const AXEnvelopeKey* next = key->next;
    // The last key has no segment after it, and two keys at one time would divide by zero; both
    // give the key's own value.
    if (next == nullptr || key->time == next->time)
        return key->value;
    // From value 10 at time 0 to value 20 at time 2, time 0.5 gives 10 + 0.5 * 10 / 2 = 12.5.
    return key->value + (a - key->time) * (next->value - key->value) / (next->time - key->time);
}

float AXEnvelope::interpolateSpline(const AXEnvelopeKey* key, float a) const {
    const AXEnvelopeKey* next = key->next;
    if (next == nullptr)
        return key->value;
    // The neighbouring keys join in when their segments are smooth too. A neighbour at the same
    // time as its segment's key would make the spline divide by zero, so it is left out.
    CurveSpline spline;
    const AXEnvelopeKey* before = key->prev;
    if (before != nullptr && before->type == ENVELOPE_KEY_SPLINE && before->time < key->time)
        spline.addPoint(before->time, before->value);
    spline.addPoint(key->time, key->value);
    spline.addPoint(next->time, next->value);
    const AXEnvelopeKey* after = next->next;
    if (after != nullptr && after->time > 0.0f && next->type == ENVELOPE_KEY_SPLINE && after->time > next->time)
        spline.addPoint(after->time, after->value);
    // Two points mean that no neighbour joined, so the segment is a straight line; a spline that
    // cannot be prepared falls back to the same line.
    if (spline.pointCount() == 2 || !spline.prepare())
        return interpolateLinear(key, a);
    return spline.evaluate(a);
}

// The fallback is used only for an unknown key type: evaluate() passes 0, while update() passes
// the current value, which then holds.
float AXEnvelope::segmentValue(const AXEnvelopeKey* key, float a, float fallback) const {
    if (a == key->time)
        return key->value;
    switch (key->type) {
    case ENVELOPE_KEY_SPLINE:
        return interpolateSpline(key, a);
    case ENVELOPE_KEY_LINEAR:
        return interpolateLinear(key, a);
    case ENVELOPE_KEY_STEP:
        return key->value;
    default:
        return fallback;
    }
}

// Takes a fraction of the duration, not seconds, and leaves playback untouched. With the first key
// at 1 and a duration of 4, t = 0.25 looks up time 2. Outside 0 to 1 the end value is returned,
// even without keys.
float AXEnvelope::evaluate(float t) const {
    if (t < 0.0f || t > 1.0f)
        return m_endValue;
    if (m_firstKey == nullptr)
        return 0.0f;
    if (m_keyCount == 1)
        return m_firstKey->value;
    float a = m_duration * t + m_firstKey->time;
    // With exactly two keys the value runs in a straight line, whatever their type; update() does
    // the same.
    if (m_keyCount == 2)
        return interpolateLinear(m_firstKey, a);
    return segmentValue(findSegment(a), a, 0.0f);
}

// Without looping, a first key at 0, a duration of 2 and steps of 1.5 give an interpolated value,
// then the end value while still playing, then the end value with playing off.
void AXEnvelope::update(float dt) {
    if (m_firstKey == nullptr)
        return;
    m_playing = true;
    m_elapsed += dt;
    // Only this copy is folded; m_elapsed itself keeps growing while the envelope loops.
    float a = wrapTime(m_elapsed);
    if (m_finished) {
        m_value = m_endValue;
        m_playing = false;
        return;
    }
    if (!isInKeyRange(a)) {
        // Playing stays set for this update; the next one ends it.
        m_value = m_endValue;
        m_finished = true;
        return;
    }
    if (m_keyCount == 1)
        m_value = m_firstKey->value;
    else if (m_keyCount == 2)
        m_value = interpolateLinear(m_firstKey, a);
    else
        m_value = segmentValue(findSegment(a), a, m_value);
}

bool AXEnvelope::isPlaying() const { return m_firstKey != nullptr && m_playing; }

// Frees the keys and resets the timing, but keeps the loop flag, the finished flag, the current
// value and the end value.
void AXEnvelope::clear() {
    AXEnvelopeKey* key = m_firstKey;
    while (key != nullptr) {
        // Read before the key is destroyed, as the link is gone with it.
        AXEnvelopeKey* next = key->next;
        destroyObject(key, keyHeap());
        key = next;
    }
    m_firstKey = nullptr;
    m_lastKey = nullptr;
    m_keyCount = 0;
    m_duration = -1.0f;
    m_elapsed = -1.0f;
    m_playing = false;
}

} // namespace ambrix
