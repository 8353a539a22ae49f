// Vector sources: a four-float vector for one particle of a kind element. Most kinds evaluate
// force fields at the particle's simulation or world position and bring the result into the
// particle's space (through its parent locator's inverse and its own frame); the others read one
// of four external vector slots, optionally adding an embedded sub-source. Forces use sources as
// winds, accelerations and magnetic fields; motion operators as velocities.
//
// Record: +4 kind (0 to 20), +8 operation row (bound by the owner), then by kind: a field node
// link at +16 (kinds 0-3, 7-9); three counts at +16/+20/+24 and one field link per entry from +28
// (kinds 4-6, 10-12); a slot index at +16 (13-16); a slot index and an embedded sub-source at +32
// (17-20).
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

inline constexpr int32_t kVectorSourceKinds = 21;
inline constexpr uint32_t kSourceKind = 4;
inline constexpr uint32_t kSourceOps = 8;
inline constexpr uint32_t kSourceField = 16;
inline constexpr uint32_t kSourceCountFirst = 16;
inline constexpr uint32_t kSourceCountSecond = 20;
inline constexpr uint32_t kSourceCountThird = 24;
inline constexpr uint32_t kSourceFieldList = 28;
inline constexpr uint32_t kSourceSlot = 16;
inline constexpr uint32_t kSourceSubSource = 32;
inline constexpr int32_t kVectorSlots = 4;

// Particle fields the sources read (ids of the element's attribute table).
inline constexpr int32_t kFieldIdWorldPosition = 6;
inline constexpr int32_t kFieldIdSimulationPosition = 9;
inline constexpr int32_t kFieldIdFrame = 13;
inline constexpr int32_t kFieldIdParent = 27;

struct S_VECTOR_SOURCE_OPS {
    void (*init)(uint8_t* source);
    void (*evaluate)(const uint8_t* source, const uint8_t* node, const uint8_t* particle, float out[4]);
};

// The kind's row (kinds 0 to 20).
const S_VECTOR_SOURCE_OPS& vectorSourceOps(int32_t kind);
// The kind's init, then its row stored at +8.
void bindVectorSource(uint8_t* source);
void initVectorSource(uint8_t* source);
// Through the bound row; an unbound source answers zeros.
void evaluateVectorSource(const uint8_t* source, const uint8_t* node, const uint8_t* particle, float out[4]);

// External slots: a provider writes four floats for a position. Every slot starts with a provider
// that copies four zeros; only the host installs others.
using VectorSlotProvider = void (*)(float out[4], const float position[4], void* context);
void setVectorSlot(int32_t slot, VectorSlotProvider provider, void* context);

// Checks the source at block offset `at`: a kind of the table, its field nodes (whole field trees
// of the block), counts whose entries fit, a slot index of 0 to 3, sub-sources (depth limited).
bool verifyVectorSource(const uint8_t* block, uint32_t length, int64_t at, std::string* error);
// The bytes a source occupies (its embedded sub-sources and field list included).
uint32_t vectorSourceBytes(const uint8_t* source);

} // namespace vxgl
