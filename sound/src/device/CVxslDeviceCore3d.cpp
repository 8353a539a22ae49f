// The listener context and the 3D calculation of an emitter against it.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "vxsl/device/CVxslDeviceCore.h"

namespace {

// Turns a listener block and an emitter into playback values: distance, gain, pan position, filter
// cutoff and doppler ratio. applyListener copies the block into a context, updateListenerMatrix
// then derives the view matrix and the local pan offset from that copy, and computeEmitter reads
// the result. After a listener change the first two must run in that order before emitters are
// computed, or they use a stale view. Speaker angles are set separately and survive listener
// updates.
constexpr float kPiF = 3.14159265f;
constexpr float kHalfPiF = 1.5707964f;
constexpr float kSpeedOfSound = 343.5f;

struct Vec3 {
    float x, y, z;
};

Vec3 load(const float* v) { return {v[0], v[1], v[2]}; }
Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float length(Vec3 v) { return std::sqrt(dot(v, v)); }

// Zero for a zero vector, NaN for an infinite one.
Vec3 normalize(Vec3 v) {
    const float l = length(v);
    if (l == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    if (std::isinf(l))
        return {NAN, NAN, NAN};
    return {v.x / l, v.y / l, v.z / l};
}

// Division with a fallback for a zero denominator.
float divideOr(float numerator, float denominator, float fallback) {
    return denominator == 0.0f ? fallback : numerator / denominator;
}

float clampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

S_LISTENER_CONTEXT::S_LISTENER_CONTEXT() {
    std::memset(view, 0, sizeof view);
    for (int i = 0; i < 4; ++i)
        view[i][i] = 1.0f;
    std::memset(panOffsetLocal, 0, sizeof panOffsetLocal);
    std::memset(position, 0, sizeof position);
    std::memset(front, 0, sizeof front);
    std::memset(up, 0, sizeof up);
    std::memset(velocity, 0, sizeof velocity);
    std::memset(panOffsetWorld, 0, sizeof panOffsetWorld);
    // Looking down -z with +y up is the orientation for which the identity view above is correct.
    front[2] = -1.0f;
    up[1] = 1.0f;
    std::memset(speakerAngles, 0, sizeof speakerAngles);
    CVxslDeviceCore::setSpeakerAngles(this, 30.0f * kPiF / 180.0f, 120.0f * kPiF / 180.0f);
}

// The filter factor is read before the wipe and put back, so it must already hold a valid value on
// entry.
void initEmitter(S_EMITTER* e) {
    const float factor = e->distanceFilterFactor;
    std::memset(e, 0, sizeof *e);
    e->distanceFilterFactor = factor;
    e->minDistance = 1.0f;
    e->maxDistance = 1.0e9f;
    e->volume = 1.0f;
    e->gain = 1.0f;
    e->dopplerRatio = 1.0f;
    e->pan = 1;
}

void CVxslDeviceCore::applyListener(const S_LISTENER& block, S_LISTENER_CONTEXT* c) {
    std::memcpy(c->position, block.position, sizeof c->position);
    std::memcpy(c->front, block.front, sizeof c->front);
    std::memcpy(c->up, block.up, sizeof c->up);
    std::memcpy(c->velocity, block.velocity, sizeof c->velocity);
    c->distanceScale = block.distanceScale;
    c->rolloffFactor = block.rolloffFactor;
    c->dopplerFactor = block.dopplerFactor;
    // Speed of sound in world units: a distanceScale of 2 gives 171.75, to match velocities that
    // are not scaled.
    c->speedOfSound = kSpeedOfSound / block.distanceScale;
    c->panRadius = block.panRadius;
    if (block.autoOffset) {
        const float r = block.panRadius;
        const Vec3 f = normalize(load(block.front));
        // Places the pan origin behind the listener, against the front vector: radius 2 and
        // fraction 0.5 shift it back by 1. A negative radius gives no shift.
        const float k = r >= 0.0f ? -(r * block.offsetFraction) : 0.0f;
        c->panOffsetWorld[0] = r >= 0.0f ? k * f.x : 0.0f;
        c->panOffsetWorld[1] = r >= 0.0f ? k * f.y : 0.0f;
        c->panOffsetWorld[2] = r >= 0.0f ? k * f.z : 0.0f;
        c->panOffsetWorld[3] = 0.0f;
    } else {
        std::memcpy(c->panOffsetWorld, block.panOffset, sizeof c->panOffsetWorld);
    }
}

// Builds a right-handed view for row vectors, with the translation in the last row. The up vector
// must not be parallel to front, since the cross product would vanish and take both the x and y
// axes with it.
void CVxslDeviceCore::updateListenerMatrix(S_LISTENER_CONTEXT* c) {
    c->position[3] = 1.0f;
    c->front[3] = c->up[3] = c->velocity[3] = 0.0f;
    const Vec3 eye = load(c->position);
    const Vec3 z = normalize(Vec3{-c->front[0], -c->front[1], -c->front[2]});
    const Vec3 x = normalize(cross(load(c->up), z));
    const Vec3 y = cross(z, x);
    const float m[4][4] = {{x.x, y.x, z.x, 0.0f},
                           {x.y, y.y, z.y, 0.0f},
                           {x.z, y.z, z.z, 0.0f},
                           {-dot(x, eye), -dot(y, eye), -dot(z, eye), 1.0f}};
    std::memcpy(c->view, m, sizeof m);
    const Vec3 o = load(c->panOffsetWorld);
    // The offset is only rotated; adding the translation would turn it into a position.
    for (int i = 0; i < 3; ++i)
        c->panOffsetLocal[i] = o.x * m[0][i] + o.y * m[1][i] + o.z * m[2][i];
    c->panOffsetLocal[3] = 0.0f;
}

// Angles are in radians. The strict bounds also reject NaN and keep the pan segments in
// computeEmitter from having zero width; on failure the context is unchanged.
bool CVxslDeviceCore::setSpeakerAngles(S_LISTENER_CONTEXT* c, float front, float rear) {
    if (!(front > 0.0f && front < kHalfPiF && rear > kHalfPiF && rear < kPiF))
        return false;
    c->speakerAngles[0] = -front;
    c->speakerAngles[1] = front;
    c->speakerAngles[2] = -rear;
    c->speakerAngles[3] = rear;
    const float cf = std::cos(front), cr = std::cos(rear);
    c->speakerMatrixFactor = cf == cr ? 0.0f : (cr + cf) / (cf - cr);
    return true;
}

void CVxslDeviceCore::computeEmitter(S_EMITTER* e, const S_LISTENER_CONTEXT& L) {
    e->position[3] = 1.0f;
    e->velocity[3] = 0.0f;
    const Vec3 world = load(e->position);
    Vec3 p;
    p.x = world.x * L.view[0][0] + world.y * L.view[1][0] + world.z * L.view[2][0] + L.view[3][0];
    p.y = world.x * L.view[0][1] + world.y * L.view[1][1] + world.z * L.view[2][1] + L.view[3][1];
    p.z = world.x * L.view[0][2] + world.y * L.view[1][2] + world.z * L.view[2][2] + L.view[3][2];
    const float d = length(p);
    // A NaN or infinite distance is silenced here, before it can spread into the pan and gain.
    if (!std::isfinite(d)) {
        e->distance = FLT_MAX;
        e->dopplerRatio = 1.0f;
        e->gain = 0.0f;
        if (e->pan) {
            e->panX = 0.0f;
            e->panY = 0.0f;
        }
        e->cutoff = 0;
        return;
    }
    e->distance = d;

    float P = L.panRadius > 0.0f ? L.panRadius : e->minDistance;
    // An unscaled minimum distance is already in scaled units, so it is divided back to match the
    // view-space position.
    if (L.panRadius <= 0.0f && e->unscaled)
        P /= L.distanceScale;
    const Vec3 q = sub(p, load(L.panOffsetLocal));
    const float h = length(q);
    const float m = std::sqrt(q.x * q.x + q.z * q.z);
    float spread = 0.0f, azimuth = 0.0f;
    if (h != 0.0f && P > 0.0f) {
        // Inside radius P the spread grows with horizontal distance, and outside it is m / h, so
        // height pulls the sound to the centre. With P = 2 and no height, m = 1 gives 0.5 and m =
        // 4 gives 1.
        const float o = std::fmin(P, m) / h;
        spread = o * m / P;
        if (spread != 0.0f && e->pan)
            azimuth = std::atan2(o * q.x, -(o * q.z));
    }
    if (e->pan) {
        // Maps the azimuth (0 ahead, positive to the right) onto the edge of a square whose
        // corners are the four speakers, with y = -1 in front. The segments meet without jumps:
        // with f at 30 degrees, 60 degrees gives (1, -0.5) and 90 gives (1, 0).
        const float a = azimuth, f = L.speakerAngles[1], r = L.speakerAngles[3];
        float x, y;
        if (a < -r) {
            x = -divideOr(a + kPiF, kPiF - r, -0.5f);
            y = 1.0f;
        } else if (a < -kHalfPiF) {
            x = -1.0f;
            y = 1.0f - divideOr(a + r, r - kHalfPiF, 0.5f);
        } else if (a < -f) {
            x = -1.0f;
            y = -divideOr(a + kHalfPiF, kHalfPiF - f, -0.5f);
        } else if (a < f) {
            x = divideOr(a + f, 2.0f * f, 0.0f) * 2.0f - 1.0f;
            y = -1.0f;
        } else if (a < kHalfPiF) {
            x = 1.0f;
            y = divideOr(a - f, kHalfPiF - f, -0.5f) - 1.0f;
        } else if (a < r) {
            x = 1.0f;
            y = divideOr(a - kHalfPiF, r - kHalfPiF, 0.5f);
        } else {
            x = 1.0f - divideOr(a - r, kPiF - r, 0.5f);
            y = 1.0f;
        }
        e->panX = clampUnit(x * spread);
        e->panY = clampUnit(y * spread);
    }

    const float s = L.distanceScale;
    const float lo = e->unscaled ? e->minDistance : e->minDistance * s;
    const float hi = e->unscaled ? e->maxDistance : e->maxDistance * s;
    const float ds = s * d;
    float g = 1.0f;
    // With lo = 1, hi = 10 and rolloff 1, a distance of 4 gives 0.25, and anything past 10 stays
    // at 0.1.
    if (L.rolloffFactor > 0.0f && ds >= lo)
        g = lo / ((std::fmin(ds, hi) - lo) * L.rolloffFactor + lo);
    e->gain = g * e->volume;

    if (e->distanceFilterFactor > 0.0f) {
        if (ds <= 2.0f) {
            e->cutoff = 8000;
        } else {
            // Starts at 8000 to join the near case, then falls with distance: ds = 12 and factor 1
            // give 16000 / 5 = 3200. The floor of 10 keeps it distinct from the 0 used when the
            // factor is not positive.
            const float c = 16000.0f / ((ds - 2.0f) * (0.3f * e->distanceFilterFactor) + 2.0f);
            e->cutoff = c > 10.0f ? uint32_t(c) : 10u;
        }
    } else {
        e->cutoff = 0;
    }

    if (L.dopplerFactor == 0.0f) {
        e->dopplerRatio = 1.0f;
        return;
    }
    // Points from listener to emitter in world space, so a receding emitter raises the denominator
    // and lowers the ratio: moving away at the speed of sound gives 0.5 before dopplerFactor.
    const Vec3 u = normalize(sub(world, load(L.position)));
    const float den = dot(load(e->velocity), u) + L.speedOfSound;
    float ratio = 0.0f;
    if (den > 0.0f)
        ratio = (dot(load(L.velocity), u) + L.speedOfSound) / den;
    if (den > 0.0f && ratio > 0.0f) {
        const float scaled = ratio * L.dopplerFactor;
        e->dopplerRatio = scaled == 0.0f ? 1.0f : scaled;
    } else {
        // Reached when the emitter approaches, or the listener retreats, at the speed of sound or
        // faster. This mutes the gain computed earlier, so it has to come after it.
        e->dopplerRatio = 1.0f;
        e->gain = 0.0f;
    }
}
