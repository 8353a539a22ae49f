// Force fields: trees of field nodes that answer a four-float vector at a four-float position.
// A field set (list 148 of the particle system block) is a group node whose children are further
// nodes: analytic fields (uniform, point, dipole, line, line dipole, vortex, whirl), two noise
// fields and groups, each also in a weighted form that scales its result by a weight region.
// A group with a locator evaluates its children in the locator's local space and turns the sum
// back into world space, so a whole set can follow an attach point of the effect.
//
// Node (inside the block, offsets from its start): +0 byte size, +4 kind (0 to 19), +8 restart
// mark, +16 elapsed time, +20 module count, +24 module table link, +28 weight region link, then
// the kind's part from +32. Groups: +32 locator link, +36 owning block link, +40 parameter lock
// (commands 6 only while 0), +44 child count, +48 one link per child. Leaves keep a current and
// an initial copy of their values; a reset copies the initial copy over the current one.
#pragma once

#include <cstdint>
#include <string>

namespace vxgl {

struct S_PARAMETER_REQUEST;
struct S_PARTICLE_SYSTEM;

enum FieldKind : int32_t {
    FIELD_GROUP, FIELD_UNIFORM, FIELD_POINT, FIELD_DIPOLE, FIELD_LINE, FIELD_LINE_DIPOLE, FIELD_VORTEX,
    FIELD_NOISE, FIELD_NOISE4, FIELD_WHIRL,
    // Kinds 10 to 19: the weighted form of kinds 0 to 9, same layout.
    FIELD_WEIGHTED,
};
inline constexpr int32_t kFieldKinds = 20;

inline constexpr uint32_t kFieldKind = 4;
inline constexpr uint32_t kFieldRestart = 8;
inline constexpr uint32_t kFieldElapsed = 16;
inline constexpr uint32_t kFieldModuleCount = 20;
inline constexpr uint32_t kFieldModules = 24;
inline constexpr uint32_t kFieldRegion = 28;
inline constexpr uint32_t kFieldLocator = 32;
inline constexpr uint32_t kFieldOwner = 36;
inline constexpr uint32_t kFieldParameterLock = 40;
inline constexpr uint32_t kFieldChildCount = 44;
inline constexpr uint32_t kFieldChildren = 48;
// Trees deeper than this are refused: evaluation recurses once per level.
inline constexpr int32_t kMaxFieldDepth = 16;
// Noise fields take at most this many octaves (more add nothing a float can hold).
inline constexpr uint32_t kMaxFieldOctaves = 32;

// The least bytes of a node of the kind (a group without children); 0 outside the table.
uint32_t fieldNodeBytes(int32_t kind);

// The node's vector at the position (four floats each). Evaluation reads the tree only.
void evaluateField(const uint8_t* node, float out[4], const float position[4]);
// The same with a group node bound to a locator for this one evaluation: the group is evaluated
// in that locator's local space as if its own locator link named it (null: evaluated unbound).
// Leaves ignore the locator.
void evaluateFieldBound(const uint8_t* node, const uint8_t* locator, float out[4], const float position[4]);

// The kind's reset (groups reset their whole subtree) and per-frame update.
void resetField(uint8_t* node);
void updateField(uint8_t* node, float dt);

// The field-set operations of the particle effect: reset at binding and on command 1, the frame
// step, messages (1 reset, 6 a parameter request for the locator's attach indices) and requests.
void initFieldSet(uint8_t* set, S_PARTICLE_SYSTEM* system);
void updateFieldSet(uint8_t* set, float dt);
void handleFieldSetMessage(uint8_t* set, uint32_t command, uint64_t* value);
void setFieldSetParameter(uint8_t* set, S_PARAMETER_REQUEST* request);

// Checks the field node at block offset `at` and its subtree: whole nodes of known kinds, at most
// kMaxFieldDepth deep, children, locators, owner links and weight regions inside the block (the
// regions are bound on the way), modules that write only animatable values, noise octaves and axis
// masks in range.
bool verifyFieldNode(const uint8_t* block, uint32_t length, int64_t at, std::string* error);
// Every field set of a block image: groups (kind 0 or 10), each verified as above.
bool verifyParticleFieldSets(const uint8_t* block, uint32_t length, std::string* error);

} // namespace vxgl
