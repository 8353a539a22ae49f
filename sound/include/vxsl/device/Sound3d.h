// Positional sound: the listener context the device core keeps (refreshed once a device step
// from the listener the game sets) and the positional record every 3D sound carries. The device
// core turns a record into distance, gain, Doppler ratio, a pan pair and a distance low-pass
// cutoff (CVxslDeviceCore::computeEmitter).
#pragma once

#include <cstdint>

struct alignas(16) S_LISTENER_CONTEXT {
    float view[4][4];        // row-vector convention: p' = p x view
    float panOffsetLocal[4]; // the world pan offset rotated into listener space
    float position[4];
    float front[4];
    float up[4];
    float velocity[4];
    float panOffsetWorld[4];
    float distanceScale = 1.0f;
    float rolloffFactor = 1.0f;
    float dopplerFactor = 1.0f;
    float panRadius = -1.0f;
    float speedOfSound = 343.5f; // world units per second
    float speakerAngles[4];      // -front, front, -rear, rear (radians)
    float speakerMatrixFactor = 0.0f;

    S_LISTENER_CONTEXT();
};

struct alignas(16) S_EMITTER {
    // inputs
    float position[4];
    float velocity[4];
    float minDistance;
    float maxDistance;
    float distanceFilterFactor;
    float volume;
    // outputs
    float distance;
    float gain;
    float dopplerRatio;
    float panX; // -1 left .. +1 right
    float panY; // -1 front .. +1 back
    uint32_t cutoff; // Hz, 0: no filter
    uint8_t pan;      // compute the pan pair
    uint8_t unscaled; // the distances are in listener units already
};

// Position and velocity zero, distances 1 and 1e9, volume 1, outputs neutral, pan on; the
// distance-filter factor is left as it is.
void initEmitter(S_EMITTER* emitter);
