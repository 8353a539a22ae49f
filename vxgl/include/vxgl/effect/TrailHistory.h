// The position history of the trail kinds: each instance of a ribbon (kind 4), a line (kind 5) or
// a blade (kind 6) keeps a ring of the points it passed through. Every frame the ring is aged and
// faded, new samples are pushed at a fixed interval along a cubic that continues the previous
// curve, the oldest sample is pulled in so the trail keeps its length, and optionally the samples
// between key samples are moved onto a natural spline.
//
// Ring order: from the head to the tail, counting upwards with wrap-around at the capacity, runs
// from the newest to the oldest sample. A push moves the head one down; when it lands on the tail
// the tail moves one down too, dropping the oldest sample. An entry age below 0 marks an empty ring.
#pragma once

#include <cstdint>

namespace vxgl {

// Element fields of the trail kinds.
inline constexpr uint32_t kStripOptions = 560;
inline constexpr uint32_t kStripCapacity = 562;
inline constexpr uint32_t kStripInterval = 564;
inline constexpr uint32_t kStripFadeRate = 568;
inline constexpr uint32_t kStripStiffness = 572;
inline constexpr uint32_t kStripTextureAnimator = 576;
inline constexpr uint16_t kStripCap = 0x1;
inline constexpr uint16_t kStripOwnerFade = 0x2;
inline constexpr uint16_t kStripAlongV = 0x4;
inline constexpr uint16_t kStripBackwards = 0x8;
inline constexpr uint16_t kStripSmooth = 0x10;
inline constexpr uint32_t kMaxStripCapacity = 255;

// Instance fields of kinds 4 and 5.
inline constexpr uint32_t kStripPayloadLength = 36;
inline constexpr uint32_t kStripCurrent = 64;
inline constexpr uint32_t kStripHead = 80;
inline constexpr uint32_t kStripTail = 81;
inline constexpr uint32_t kStripColour = 84;
inline constexpr uint32_t kStripInitialFade = 88;
inline constexpr uint32_t kStripWidth = 92;
inline constexpr uint32_t kStripVelocity = 112;
inline constexpr uint32_t kStripCurvature = 128;
inline constexpr uint32_t kStripRing = 144;
inline constexpr uint32_t kStripEntryBytes = 32;
// Strip entry: x, y, z, width; age; fade; colour word; key flag.
inline constexpr uint32_t kEntryAge = 16;
inline constexpr uint32_t kEntryFade = 20;
inline constexpr uint32_t kEntryColour = 24;
inline constexpr uint32_t kEntryKey = 28;

// Instance fields of kind 6: the instance matrix (row 1 the blade axis, row 3 the base point).
inline constexpr uint32_t kBladeMatrix = 64;
inline constexpr uint32_t kBladeAxis = 80;
inline constexpr uint32_t kBladeBase = 112;
inline constexpr uint32_t kBladeHead = 128;
inline constexpr uint32_t kBladeTail = 129;
inline constexpr uint32_t kBladeColour = 132;
inline constexpr uint32_t kBladeInitialFade = 136;
inline constexpr uint32_t kBladeLength = 140;
inline constexpr uint32_t kBladeBaseVelocity = 176;
inline constexpr uint32_t kBladeTipVelocity = 192;
inline constexpr uint32_t kBladeBaseCurvature = 208;
inline constexpr uint32_t kBladeTipCurvature = 224;
inline constexpr uint32_t kBladeRing = 240;
inline constexpr uint32_t kBladeEntryBytes = 48;
// Blade entry: base point (4 floats), tip point (4 floats), age, fade, colour word, key flag.
inline constexpr uint32_t kBladeEntryTip = 16;
inline constexpr uint32_t kBladeEntryAge = 32;
inline constexpr uint32_t kBladeEntryFade = 36;
inline constexpr uint32_t kBladeEntryColour = 40;
inline constexpr uint32_t kBladeEntryKey = 44;

// The drawing payload's fixed bytes before the ring entries.
inline constexpr uint32_t kStripPayloadFixedBytes = 112;

// The ring upkeep of kinds 4 and 5, and of kind 6, as the last steps of their instance update.
void updateStripHistory(uint8_t* element, uint8_t* instance, float dt);
void updateBladeHistory(uint8_t* element, uint8_t* instance, float dt);
// The spline pass of strip option bit 4.
void smoothStripHistory(uint8_t* element, uint8_t* instance);
void smoothBladeHistory(uint8_t* element, uint8_t* instance);

// An empty ring: head = tail = 0 and entry 0 aged -1 (what a new instance starts with).
void clearStripHistory(uint8_t* instance);
void clearBladeHistory(uint8_t* instance);

// Entries in use (0 for an empty ring) of a ring of `capacity` entries.
uint32_t ringEntries(uint8_t head, uint8_t tail, uint32_t capacity);

} // namespace vxgl
