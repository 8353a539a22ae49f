// Ring upkeep of the trail kinds: ageing and fading, cubic insertion at a fixed interval, trimming
// to a fixed length and the spline pass over non-key samples.
#include "vxgl/effect/TrailHistory.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "vxgl/effect/CubicSpline.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/math/ScalarMath.h"

namespace vxgl {
namespace {

// Added to the denominator of the blend factor in insertSamples, so with a non-negative stiffness
// the division stays defined even when both squared lengths are zero.
constexpr float kTrailEpsilon = 1.1920929e-5f;

using effectwords::loadFloat;
using effectwords::loadU32;
using effectwords::storeFloat;

struct TrailVec {
    float f[4];
};

TrailVec trailLoadVec(const uint8_t* at) {
    TrailVec v;
    std::memcpy(v.f, at, 16);
    return v;
}

void trailStoreVec(uint8_t* at, const TrailVec& v) { std::memcpy(at, v.f, 16); }

// Copying the bytes lets the value be read at any alignment.
uint16_t trailLoadU16(const uint8_t* at) {
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

// The settings of a trail element, read once per update.
struct TrailSettings {
    uint16_t options;
    uint32_t capacity;
    float interval;
    float fadeRate;
    float stiffness;
    float opacityScale;
};

// The opacity scale stays at 1 unless the owner fade option is set and the link resolves, so an
// element without an owner keeps its full opacity.
TrailSettings trailSettings(uint8_t* element) {
    TrailSettings s;
    s.options = trailLoadU16(element + kStripOptions);
    s.capacity = trailLoadU16(element + kStripCapacity);
    s.interval = loadFloat(element + kStripInterval);
    s.fadeRate = loadFloat(element + kStripFadeRate);
    s.stiffness = loadFloat(element + kStripStiffness);
    s.opacityScale = 1.0f;
    if ((s.options & kStripOwnerFade) != 0) {
        if (const uint8_t* owner = resolveLink(element, kElementBody))
            s.opacityScale = loadFloat(owner + offsetof(S_PARTICLE_SYSTEM, fadeLevel));
    }
    return s;
}

// Replaces the top byte of the colour and keeps the lower 24 bits. The 0.5 rounds to nearest:
// scale 1 and fade 0.5 give 128, so 0xFF336699 becomes 0x80336699. The clamp stops a fade above 1
// from spilling past the byte.
uint32_t withOpacity(uint32_t colour, float scale, float fade) {
    const int32_t byte = std::clamp(truncToInt32(scale * fade * 255.0f + 0.5f), 0, 255);
    return (colour & 0x00FFFFFFu) | (uint32_t(byte) << 24);
}

// Steps towards newer slots, wrapping at the front: with capacity 4, index 0 goes to 3. A capacity
// of 1 maps 0 to itself.
uint8_t ringDown(uint8_t index, uint32_t capacity) { return index == 0 ? uint8_t(capacity - 1) : uint8_t(index - 1); }

// The layout of one ring kind: where the ring fields lie in the instance and in an entry, and how
// many curves (one point each) an entry holds.
struct RingLayout {
    // These offsets count from the start of the instance, apart from the entry size; the next row
    // counts from the start of an entry. The points need no offset because they lie at the front
    // of an entry, 16 bytes per curve.
    uint32_t head, tail, colour, initialFade, ring, entryBytes;
    uint32_t age, fade, entryColour, key;
    int curves;
    uint32_t velocity[2], curvature[2];
};

constexpr RingLayout kStripLayout = {kStripHead, kStripTail, kStripColour, kStripInitialFade, kStripRing, kStripEntryBytes,
                                     kEntryAge, kEntryFade, kEntryColour, kEntryKey, 1,
                                     {kStripVelocity, 0}, {kStripCurvature, 0}};
constexpr RingLayout kBladeLayout = {kBladeHead, kBladeTail, kBladeColour, kBladeInitialFade, kBladeRing, kBladeEntryBytes,
                                     kBladeEntryAge, kBladeEntryFade, kBladeEntryColour, kBladeEntryKey, 2,
                                     {kBladeBaseVelocity, kBladeTipVelocity}, {kBladeBaseCurvature, kBladeTipCurvature}};

// A view over the ring bytes inside an instance; it owns nothing and keeps no copy, so each setter
// changes the instance at once. The head is the newest sample and the tail the oldest, and
// stepping up from head to tail modulo the capacity visits them from new to old.
class Ring {
public:
    Ring(uint8_t* instance, const RingLayout& layout, uint32_t capacity) : m_i(instance), m_l(layout), m_n(capacity) {}

    uint8_t head() const { return m_i[m_l.head]; }
    uint8_t tail() const { return m_i[m_l.tail]; }
    void setHead(uint8_t h) { m_i[m_l.head] = h; }
    void setTail(uint8_t t) { m_i[m_l.tail] = t; }
    uint8_t* entry(uint32_t index) { return m_i + m_l.ring + size_t(index) * m_l.entryBytes; }
    float age(uint32_t index) { return loadFloat(entry(index) + m_l.age); }
    void setAge(uint32_t index, float a) { storeFloat(entry(index) + m_l.age, a); }
    float fade(uint32_t index) { return loadFloat(entry(index) + m_l.fade); }
    TrailVec point(uint32_t index, int curve) { return trailLoadVec(entry(index) + 16 * curve); }
    void setPoint(uint32_t index, int curve, const TrailVec& p) { trailStoreVec(entry(index) + 16 * curve, p); }
    // A ring of one sample can also have head and tail at 0, so only the negative age marks it as
    // empty. The clear functions write exactly this state.
    bool empty() { return head() == 0 && tail() == 0 && age(0) < 0.0f; }
    uint32_t capacity() const { return m_n; }
    const RingLayout& layout() const { return m_l; }

    // The stored fade excludes the owner's scale, and the colour is rebuilt from the instance
    // colour each time, so neither opacity nor rounding builds up over updates.
    void setFadeAndColour(uint32_t index, float fade, const TrailSettings& s) {
        storeFloat(entry(index) + m_l.fade, fade);
        effectwords::store32(entry(index) + m_l.entryColour, int32_t(withOpacity(loadU32(m_i + m_l.colour), s.opacityScale, fade)));
    }

    // Moves the head one down, dropping the oldest sample when the ring is full.
    uint8_t push() {
        const uint8_t h = ringDown(head(), m_n);
        if (h == tail())
            setTail(ringDown(tail(), m_n));
        setHead(h);
        return h;
    }

private:
    uint8_t* m_i;
    const RingLayout& m_l;
    uint32_t m_n;
};

// The current points of the curves: the strip's position with its width, or the blade's base
// and tip.
void currentPoints(uint8_t* instance, bool blade, TrailVec out[2]) {
    if (!blade) {
        out[0] = trailLoadVec(instance + kStripCurrent);
        return;
    }
    const TrailVec base = trailLoadVec(instance + kBladeBase);
    const TrailVec axis = trailLoadVec(instance + kBladeAxis);
    // The tip lies this far along the axis from the base; its fourth component is taken over from
    // the base. For a strip only out[0] is written.
    const float length = loadFloat(instance + kBladeLength);
    out[0] = base;
    out[1] = base;
    for (int c = 0; c < 3; ++c)
        out[1].f[c] = base.f[c] + length * axis.f[c];
}

float lengthSquared3(const float* v) { return v[0] * v[0] + v[1] * v[1] + v[2] * v[2]; }

// Pushes the samples due since the newest one; false when none was due.
bool insertSamples(Ring& ring, uint8_t* instance, const TrailSettings& s, bool blade, float dt) {
    const RingLayout& l = ring.layout();
    const uint8_t newest = ring.head();
    const float e = ring.age(newest);
    const float d = s.interval;
    // The caller has already added dt to the ages, so e is the time since the newest sample was
    // taken. With a non-negative interval, passing this test also makes e positive, which the
    // divisions by e below rely on.
    if (!(e > d))
        return false;
    // A ring holds at most its capacity: older pushes would be dropped again in this update, so
    // only the last `capacity` are made. A non-positive interval pushes the capacity at most.
    const float steps = d > 0.0f ? std::floor(e / d) : float(s.capacity);
    // The cap keeps the conversion to an integer in range when a tiny interval makes e / d huge.
    // With an interval of 0.25 and e of 0.6, m is 2.
    const int32_t m = int32_t(std::min(steps, 65535.0f));
    if (m < 1)
        return false;
    // The width travels as the fourth component, so it is interpolated along with the position. It
    // has to be in place before currentPoints reads the vector, and it is set back to 1 at the
    // end; no return lies between the two.
    if (!blade)
        storeFloat(instance + kStripCurrent + 12, loadFloat(instance + kStripWidth));
    TrailVec current[2];
    currentPoints(instance, blade, current);
    // With capacity 4 and m of 10 the loop starts at 7 and makes four pushes.
    const int32_t first = std::max(1, m - int32_t(s.capacity) + 1);
    // Must be taken before the pushes move the head. One lone sample has no earlier motion to
    // continue, so the new samples then lie on a straight line to the current point.
    const bool single = ring.head() == ring.tail();
    const bool smooth = (s.options & kStripSmooth) != 0;
    const float span = float(m) * d;
    TrailVec start[2], velocity[2], c2[2], c3[2];
    for (int k = 0; k < l.curves; ++k) {
        start[k] = ring.point(newest, k);
        if (single) {
            for (int c = 0; c < 4; ++c)
                velocity[k].f[c] = (current[k].f[c] - start[k].f[c]) / e;
            continue;
        }
        const TrailVec v = trailLoadVec(instance + l.velocity[k]);
        const TrailVec a = trailLoadVec(instance + l.curvature[k]);
        float D[4], R[3], M[4];
        for (int c = 0; c < 4; ++c) {
            // D is the way from the newest sample to the current point; M is how far the stored
            // velocity differs from the mean velocity over that way.
            D[c] = current[k].f[c] - start[k].f[c];
            M[c] = v.f[c] - D[c] / e;
        }
        // R is what remains of D after the motion predicted from the stored velocity and curvature
        // over e - dt, the time up to the previous update.
        for (int c = 0; c < 3; ++c)
            R[c] = (dt - e) * (((e - dt) / 2.0f) * a.f[c] + v.f[c]) + D[c];
        const float e2 = e * e;
        const float r2 = lengthSquared3(R) / e2;
        // A small R, meaning the prediction held, brings q near 1 / e2; a large one brings it
        // towards 0, which removes the cubic term. A higher stiffness weakens the effect of R.
        const float q = (1.0f - r2 / (lengthSquared3(M) * s.stiffness + r2 + kTrailEpsilon)) / e2;
        velocity[k] = v;
        for (int c = 0; c < 4; ++c) {
            // The two coefficients are coupled so that the curve leaves the start with velocity v
            // and meets the current point at t = e whatever q is. Changing one without the other
            // breaks that end point.
            c3[k].f[c] = M[c] * q;
            c2[k].f[c] = -M[c] / e - c3[k].f[c] * e;
        }
    }
    // Oldest first, because each push becomes the new head. For interval 0.25 and e of 0.6 the
    // samples get ages 0.35 and 0.1.
    for (int32_t j = first; j <= m; ++j) {
        const float t = float(j) * d;
        const float age = e - t;
        const uint8_t at = ring.push();
        ring.setAge(at, age);
        // With smoothing on, only the newest sample of the batch is placed here, as a key. The
        // ones between receive their points from the spline pass.
        const bool placed = !smooth || j == m;
        for (int k = 0; k < l.curves && placed; ++k) {
            TrailVec p;
            for (int c = 0; c < 4; ++c)
                p.f[c] = single ? current[k].f[c] - age * velocity[k].f[c]
                                : start[k].f[c] + velocity[k].f[c] * t + c2[k].f[c] * t * t + c3[k].f[c] * t * t * t;
            ring.setPoint(at, k, p);
        }
        ring.entry(at)[l.key] = smooth && j == m ? 1 : 0;
        // Gives a late sample the fade for the age it already has: initial fade 1, rate 2 and age
        // 0.5 yield 0.5.
        ring.setFadeAndColour(at, loadFloat(instance + l.initialFade) / (age * s.fadeRate + 1.0f), s);
    }
    for (int k = 0; k < l.curves; ++k) {
        if (single) {
            trailStoreVec(instance + l.velocity[k], velocity[k]);
            trailStoreVec(instance + l.curvature[k], TrailVec{});
            continue;
        }
        TrailVec v, a;
        for (int c = 0; c < 4; ++c) {
            // The slope of the cubic at the newest sample, not at the current point, since the
            // next insertion starts its curve from that sample.
            v.f[c] = velocity[k].f[c] + 2.0f * c2[k].f[c] * span + 3.0f * c3[k].f[c] * span * span;
            a.f[c] = 3.0f * span * c3[k].f[c] + 2.0f * c2[k].f[c];
        }
        trailStoreVec(instance + l.velocity[k], v);
        trailStoreVec(instance + l.curvature[k], a);
    }
    if (!blade)
        storeFloat(instance + kStripCurrent + 12, 1.0f);
    // The pushes may have moved the tail onto a sample that is no key. Marking it gives the spline
    // pass a key at the old end, so samples between keys have an older one to run to.
    ring.entry(ring.tail())[l.key] = 1;
    return true;
}

// Pulls the oldest sample in so that no sample is older than (capacity - 1) intervals.
void trimRing(Ring& ring, const TrailSettings& s) {
    // Capacity 4 and interval 0.25 give a limit of 0.75.
    const float limit = float(int32_t(s.capacity) - 1) * s.interval;
    const uint8_t tail = ring.tail();
    const float tailAge = ring.age(tail);
    if (!(tailAge > limit))
        return;
    // A ring of one sample has no newer neighbour: the sample is its own.
    const uint8_t neighbour = ring.head() == tail ? tail : ringDown(tail, s.capacity);
    const float p = ring.age(neighbour);
    for (int k = 0; k < ring.layout().curves; ++k) {
        const TrailVec n = ring.point(neighbour, k);
        TrailVec t = ring.point(tail, k);
        // Covers both a neighbour already at the limit and the ring of one sample, whose point
        // then stays as it is. Past this test p < limit < tailAge, so the division below cannot be
        // by zero and w lies between 0 and 1.
        if (limit <= p) {
            t = n;
        } else {
            // With limit 0.75, neighbour age 0.5 and tail age 1.0, w is 0.5 and the end moves to
            // the midpoint of the last segment.
            const float w = (limit - p) / (tailAge - p);
            for (int c = 0; c < 4; ++c)
                t.f[c] = n.f[c] + (t.f[c] - n.f[c]) * w;
        }
        ring.setPoint(tail, k, t);
    }
    ring.setAge(tail, limit);
}

// One update for both kinds. Ages advance first because insertion measures the time due from the
// head's age; trimming follows because pushes can move the tail; smoothing comes last, over the
// final set of samples.
void updateRing(uint8_t* element, uint8_t* instance, float dt, bool blade) {
    const TrailSettings s = trailSettings(element);
    // Every slot index below depends on this range, so an element outside it leaves the instance
    // untouched.
    if (s.capacity < 1 || s.capacity > kMaxStripCapacity)
        return;
    const RingLayout& l = blade ? kBladeLayout : kStripLayout;
    Ring ring(instance, l, s.capacity);
    const float fadeStep = dt * s.fadeRate + 1.0f;
    // An empty ring already has head and tail at 0, so filling slot 0 and giving it a non-negative
    // age is enough to make it a ring of one sample.
    if (ring.empty()) {
        TrailVec current[2];
        currentPoints(instance, blade, current);
        if (!blade)
            current[0].f[3] = loadFloat(instance + kStripWidth);
        for (int k = 0; k < l.curves; ++k)
            ring.setPoint(0, k, current[k]);
        ring.setAge(0, dt);
        ring.entry(0)[l.key] = 0;
        ring.setFadeAndColour(0, loadFloat(instance + l.initialFade) / fadeStep, s);
    } else {
        const uint8_t tail = ring.tail();
        // The end test stands after the work so that the tail is included. A test in the loop head
        // would stop at once for a ring of one sample.
        for (uint8_t i = ring.head();; i = uint8_t((i + 1) % s.capacity)) {
            ring.setAge(i, ring.age(i) + dt);
            // Fading divides at each update: with rate 2 and dt 0.5 the fade halves.
            ring.setFadeAndColour(i, ring.fade(i) / fadeStep, s);
            if (i == tail)
                break;
        }
    }
    insertSamples(ring, instance, s, blade, dt);
    trimRing(ring, s);
    if (!blade) {
        // Counts slots from the start of the array, not samples. If the samples wrap round the
        // end, the whole array is needed: capacity 8, head 6 and tail 1 give 8, while head 2 and
        // tail 4 give 5.
        const uint32_t entries = ring.tail() < ring.head() ? s.capacity : uint32_t(ring.tail()) + 1;
        effectwords::store32(instance + kStripPayloadLength, int32_t(kStripPayloadFixedBytes + kStripEntryBytes * entries));
    }
    if ((s.options & kStripSmooth) != 0) {
        if (blade)
            smoothBladeHistory(element, instance);
        else
            smoothStripHistory(element, instance);
    }
}

// Moves the samples between keys onto a spline through the current point and the keys, with age as
// the parameter. Keys, ages and fades are left alone. It is also reached directly through the
// public functions, so it repeats the capacity and empty checks.
void smoothRing(uint8_t* element, uint8_t* instance, bool blade) {
    const uint32_t capacity = trailLoadU16(element + kStripCapacity);
    if (capacity < 1 || capacity > kMaxStripCapacity)
        return;
    const RingLayout& l = blade ? kBladeLayout : kStripLayout;
    Ring ring(instance, l, capacity);
    if (ring.empty())
        return;
    // Filled from newest to oldest, the same order as the spline points that follow the current
    // one.
    uint8_t keys[kMaxStripCapacity];
    uint32_t keyCount = 0, total = 0;
    const uint8_t tail = ring.tail();
    for (uint8_t i = ring.head();; i = uint8_t((i + 1) % capacity)) {
        ++total;
        if (ring.entry(i)[l.key] != 0)
            keys[keyCount++] = i;
        if (i == tail)
            break;
    }
    // With fewer than two keys no curve is fitted, and if every sample is a key there is nothing
    // to move.
    if (keyCount < 2 || keyCount == total)
        return;
    TrailVec current[2];
    currentPoints(instance, blade, current);
    // Sized by the largest capacity, plus one point for the current position. The curves of a
    // blade are solved one after the other, so the same memory serves both.
    alignas(16) uint8_t memory[64 + 32 * (kMaxStripCapacity + 1) + 36 * kMaxStripCapacity + 16];
    for (int k = 0; k < l.curves; ++k) {
        S_CUBIC_SPLINE* spline = initSpline(memory, keyCount + 1);
        setSplinePoint(spline, 0, Vector4(current[k].f[0], current[k].f[1], current[k].f[2], current[k].f[3]));
        for (uint32_t j = 0; j < keyCount; ++j) {
            const TrailVec p = ring.point(keys[j], k);
            setSplinePoint(spline, j + 1, Vector4(p.f[0], p.f[1], p.f[2], p.f[3]));
        }
        solveSpline(spline);
        // Point 0 is the current position at age 0; segment k runs from spline point k to k + 1.
        uint32_t newer = 0;
        float newerAge = 0.0f;
        for (uint8_t i = ring.head();; i = uint8_t((i + 1) % capacity)) {
            if (ring.entry(i)[l.key] != 0) {
                ++newer;
                newerAge = ring.age(i);
            } else if (newer < keyCount) {
                // newer counts the keys already passed, so it indexes the next older key and also
                // numbers the segment. Between keys of age 0.25 and 0.75, a sample of age 0.5 gets
                // t = 0.5. Two keys of equal age give t = 0 instead of a division by zero.
                const float olderAge = ring.age(keys[newer]);
                const float span = olderAge - newerAge;
                const float t = span != 0.0f ? (ring.age(i) - newerAge) / span : 0.0f;
                Vector4 out;
                evaluateSplineSegment(spline, &out, newer, t);
                ring.setPoint(i, k, TrailVec{{out[0], out[1], out[2], out[3]}});
            }
            if (i == tail)
                break;
        }
    }
}

} // namespace

// Counts samples from head to tail inclusive: head 6 and tail 1 with capacity 8 give 4. A cleared
// ring still counts as 1, because emptiness is held in the age and not in the indices.
uint32_t ringEntries(uint8_t head, uint8_t tail, uint32_t capacity) {
    if (capacity == 0)
        return 0;
    return tail >= head ? uint32_t(tail - head) + 1 : uint32_t(tail) + capacity - head + 1;
}

// The element supplies the settings and the instance holds the ring, which is changed in place.
void updateStripHistory(uint8_t* element, uint8_t* instance, float dt) { updateRing(element, instance, dt, false); }
void updateBladeHistory(uint8_t* element, uint8_t* instance, float dt) { updateRing(element, instance, dt, true); }
void smoothStripHistory(uint8_t* element, uint8_t* instance) { smoothRing(element, instance, false); }
void smoothBladeHistory(uint8_t* element, uint8_t* instance) { smoothRing(element, instance, true); }

// Resetting the indices alone would leave a ring of one old sample; the negative age is what makes
// the next update start afresh. The other entries keep their bytes, which are no longer reached.
void clearStripHistory(uint8_t* instance) {
    instance[kStripHead] = 0;
    instance[kStripTail] = 0;
    storeFloat(instance + kStripRing + kEntryAge, -1.0f);
}

// The same reset at the blade's offsets; the two layouts must not be mixed.
void clearBladeHistory(uint8_t* instance) {
    instance[kBladeHead] = 0;
    instance[kBladeTail] = 0;
    storeFloat(instance + kBladeRing + kBladeEntryAge, -1.0f);
}

} // namespace vxgl
