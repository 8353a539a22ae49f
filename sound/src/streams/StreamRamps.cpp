// Stream ramps and fades: linear glides that freeze and resume, and curved fades.
#include "vxsl/streams/StreamRamps.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr float kRampPi = 3.14159265358979f;
}

void rampReset(S_RAMP* ramp, float value) {
    *ramp = S_RAMP{};
    ramp->from = ramp->to = ramp->current = value;
}

// The glide starts from the current value, so a new target set in mid-glide bends the line without
// a jump.
void rampSet(S_RAMP* ramp, float target, uint32_t ms, uint32_t now) {
    if (ms == 0 || target == ramp->current) {
        ramp->from = ramp->to = ramp->current = target;
        ramp->duration = 0;
        return;
    }
    ramp->from = ramp->current;
    ramp->to = target;
    ramp->duration = ms;
    ramp->start = now;
    ramp->held = 0;
}

bool rampStep(S_RAMP* ramp, uint32_t now) {
    if (ramp->duration == 0 || ramp->held != 0)
        return false;
    const float before = ramp->current;
    // The unsigned difference stays right when the millisecond counter wraps. A glide from 0 to 1
    // over 200 ms gives 0.25 at 50 ms elapsed.
    const uint32_t elapsed = now - ramp->start;
    if (elapsed < ramp->duration) {
        ramp->current = ramp->from + (ramp->to - ramp->from) * float(elapsed) / float(ramp->duration);
    } else {
        ramp->current = ramp->to;
        ramp->duration = 0;
    }
    return ramp->current != before;
}

void rampFreeze(S_RAMP* ramp, uint32_t now) {
    if (ramp->duration != 0 && ramp->held == 0) {
        const uint32_t elapsed = now - ramp->start;
        if (elapsed >= ramp->duration) {
            rampFinish(ramp);
        } else {
            ramp->current = ramp->from + (ramp->to - ramp->from) * float(elapsed) / float(ramp->duration);
            // Freezing re-bases the glide on the point reached: frozen at 50 of 200 ms between 0
            // and 1, it keeps 0.25 as start and 150 ms as duration, the same slope as before.
            ramp->from = ramp->current;
            ramp->duration -= elapsed;
        }
    }
    ramp->held = 1;
}

// Starting again at now is right only because rampFreeze has already taken the elapsed part out of
// the duration.
void rampRelease(S_RAMP* ramp, uint32_t now) {
    ramp->start = now;
    ramp->held = 0;
}

void rampFinish(S_RAMP* ramp) {
    ramp->current = ramp->from = ramp->to;
    ramp->duration = 0;
}

void fadeReset(S_FADE* fade, float value) {
    *fade = S_FADE{};
    fade->from = fade->to = fade->current = value;
}

void fadeSet(S_FADE* fade, float ms, float from, float to, uint32_t curve) {
    fade->curve = curve >= VXSL_FADE_LINEAR && curve <= VXSL_FADE_S_SHAPE ? curve : VXSL_FADE_LINEAR;
    fade->duration = ms;
    fade->from = from;
    fade->to = to;
    fade->current = ms > 0.0f ? from : to;
    // A new fade waits in the held state with nothing elapsed, and fadeStep does nothing until
    // fadeRelease sets the start time.
    fade->held = 1;
    fade->elapsed = 0;
}

float fadeShape(uint32_t curve, float q) {
    switch (curve) {
    case VXSL_FADE_SINE:
        return std::sin(q * kRampPi / 2.0f);
    case VXSL_FADE_SQUARE:
        return q * q;
    case VXSL_FADE_S_SHAPE:
        return (std::sin((q - 0.5f) * kRampPi) + 1.0f) / 2.0f;
    default:
        return q;
    }
}

bool fadeStep(S_FADE* fade, uint32_t now) {
    if (fade->duration <= 0.0f || fade->held != 0)
        return false;
    const float before = fade->current;
    fade->elapsed = now - fade->start;
    // The product is widened to 64 bits so that a long elapsed time does not overflow before the
    // division. The denominator must not be zero.
    const float x = float(uint64_t(fade->elapsed) * fade->numerator / fade->denominator);
    if (x < fade->duration) {
        const float p = x / fade->duration;
        // A falling fade runs its curve backwards from the low end: a square fade from 1 to 0 has
        // 0.5625 left after a quarter of its time.
        const float q = fade->to >= fade->from ? p : 1.0f - p;
        fade->current = std::min(fade->from, fade->to) + fadeShape(fade->curve, q) * std::fabs(fade->to - fade->from);
    } else {
        fade->current = fade->to;
        fade->duration = 0.0f;
    }
    return fade->current != before;
}

void fadeHold(S_FADE* fade, uint32_t now) {
    if (fade->held == 0 && fade->duration > 0.0f)
        fade->elapsed = now - fade->start;
    fade->held = 1;
}

void fadeRelease(S_FADE* fade, uint32_t now) {
    // The start is moved back by the time already played: 300 ms played and released at 1000 gives
    // a start of 700.
    fade->start = now - fade->elapsed;
    fade->held = 0;
}

void fadeFinish(S_FADE* fade) {
    fade->current = fade->to;
    fade->duration = 0.0f;
}

float fadeRemaining(const S_FADE& fade, uint32_t now) {
    if (fade.duration <= 0.0f)
        return 0.0f;
    const uint32_t elapsed = fade.held != 0 ? fade.elapsed : now - fade.start;
    return std::max(0.0f, fade.duration - float(uint64_t(elapsed) * fade.numerator / fade.denominator));
}
