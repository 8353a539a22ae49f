// The glides of a stream player on the sound clock (milliseconds): a ramp moves a value linearly
// and can be frozen and resumed; a fade moves it along a curve (linear, sine, square or S-shape)
// for starting and stopping a stream. Times wrap modulo 2^32 and are compared as differences.
#pragma once

#include <cstdint>

struct S_RAMP {
    uint32_t duration = 0; // ms; 0: not moving
    uint32_t start = 0;
    float from = 1.0f;
    float to = 1.0f;
    float current = 1.0f;
    uint8_t held = 1; // frozen, or not yet started
};

// Fade curves.
inline constexpr uint32_t VXSL_FADE_LINEAR = 1;
inline constexpr uint32_t VXSL_FADE_SINE = 2;
inline constexpr uint32_t VXSL_FADE_SQUARE = 3;
inline constexpr uint32_t VXSL_FADE_S_SHAPE = 4;

struct S_FADE {
    uint32_t numerator = 1; // time base: numerator / denominator ms per clock unit
    uint32_t denominator = 1;
    uint32_t curve = VXSL_FADE_LINEAR;
    float duration = 0.0f; // ms; <= 0: not fading
    uint32_t start = 0;
    uint32_t elapsed = 0;
    float from = 1.0f;
    float to = 1.0f;
    float current = 1.0f;
    uint8_t held = 1;
};

// Every value v, standing still and held.
void rampReset(S_RAMP* ramp, float value);
// Glides to the target over ms from now; 0 ms, or a target equal to the current value, jumps.
void rampSet(S_RAMP* ramp, float target, uint32_t ms, uint32_t now);
// Advances a running ramp; true when its value changed.
bool rampStep(S_RAMP* ramp, uint32_t now);
void rampFreeze(S_RAMP* ramp, uint32_t now);
void rampRelease(S_RAMP* ramp, uint32_t now);
// Jumps to the target and stops.
void rampFinish(S_RAMP* ramp);
inline bool rampMoving(const S_RAMP& ramp) { return ramp.duration != 0; }

void fadeReset(S_FADE* fade, float value);
// Sets a fade over ms from one value to another; it stays held until released.
void fadeSet(S_FADE* fade, float ms, float from, float to, uint32_t curve);
bool fadeStep(S_FADE* fade, uint32_t now);
// Holds a running fade, keeping the time it has run.
void fadeHold(S_FADE* fade, uint32_t now);
// Lets a held fade run on from the time it had run.
void fadeRelease(S_FADE* fade, uint32_t now);
void fadeFinish(S_FADE* fade);
inline bool fadeRunning(const S_FADE& fade) { return fade.duration > 0.0f; }
// Milliseconds a running fade still has to go.
float fadeRemaining(const S_FADE& fade, uint32_t now);
float fadeShape(uint32_t curve, float q);
