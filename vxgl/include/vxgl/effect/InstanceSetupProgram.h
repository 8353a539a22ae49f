// The instance set-up program of an effect node: a list of steps that fill a freshly allocated
// instance record, and, run from its last step to its first with a second handler table, the
// finishing pass that rebuilds an instance's derived fields (world position and matrix from the
// local ones and the parent's current transform, packed colour from float channels).
//
// Program: u32 count, then count step words, each a signed 16-bit opcode in its low half and a
// signed 16-bit operand (the variant inside the step's sub-table) in its high half; the element
// runtime's action lists have this form, with the action number one above the opcode.
//
// Op 0 fills the draw record of the element's kind by its draw kind (the operand): 0 and 1 the
// quads (header, start cell with its rectangle, colour; kind 0 also its further stored word), 3
// the textured strip and 5 the blade (header, callback words, start cell, the second animator's
// frame, colour), 4 the plain strip (header, callback words, colour), 6 the mesh (as 1, then on a
// mesh element the alternative its selection mode draws: modes 1, 3 and 5); its
// finishing pass restarts the cell and the trail. Draw kind 2 (container kind 3) sets its rate
// slots (v, v, 0) from the stored values and starts its owner record; 7 (spline container kind 8)
// its single slot, owner record, header, start cell, colour and spline pointer; the finishing pass
// of both puts the slots back and makes the owner record follow the start transform again. 8
// (chain kind 9) copies the header, callback words, colour and width; 11 (box decal kind 12) its
// decal record's words, start cell with rectangle, colour floats and box size. These four act only
// on elements of their own kind. Op 16 and scaled entries 9 and 10 restart the strip's and the
// blade's trail; entry 11 gives a chain instance the spline-container instance that drives it.
//
// Steps name fields by id through the node's field table (-1: absent); a step whose field is
// absent, or whose operand is outside its sub-table, does nothing. The node's parameter block
// holds the stored initial values at the same offsets as the instance record.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

enum SetupOpcode : int32_t {
    SETUP_DRAW_RECORD,
    SETUP_PLACEMENT,
    SETUP_DIRECTION,
    SETUP_VELOCITY,
    SETUP_PARENT,
    SETUP_EXPRESSION_FIELD,
    SETUP_SCALED_PARAMETERS,
    SETUP_SCALED_PARAMETERS_PIVOT,
    SETUP_SCALED_PARAMETERS_AREA,
    SETUP_SCALED_PARAMETERS_PIVOT_AREA,
    SETUP_COLOUR_FROM_BYTES,
    SETUP_COLOUR_EXPRESSIONS,
    SETUP_INVERT_PAIR,
    SETUP_COPY_MATRIX_PAIR,
    SETUP_COPY_VECTOR_PAIR,
    SETUP_COPY_SCALAR_PAIR,
    SETUP_RESET_STATE,
    SETUP_COLLISION,
    SETUP_PARENT_SCALE,
    SETUP_PARENT_ROTATION,
};
inline constexpr int32_t kSetupOpcodes = 20;
inline constexpr int32_t kSetupFieldIds = 76;
// Node flags: bit 17 keeps the scaled parameters unscaled, bit 18 the pivot.
inline constexpr uint32_t kNodeFlagUnscaled = 1u << 17;
inline constexpr uint32_t kNodeFlagUnscaledPivot = 1u << 18;

// What the spawning generator (a spawner record) supplies to the steps, given the spawn position.
// By default the spawner's own fields and expression parameters answer:
// - scale: the run's scale, the float at 124 (1 outside an emitter's hand-over or a child run);
// - area: the x of parameter 28 (the program at 64);
// - parameter role 0 to 7: the x of parameters 4, 28, 29, 30, 40, 41 (always 1), 31 and 32;
// - colour channel 0 to 3: the x of parameters 36 to 39 (the programs at 92 to 104), 1 without one;
// - direction: the vector program at 56; velocity: that vector times the scalar at 60, plus the
//   velocity handed to the run (128);
// - matrix: the identity (the shape transform is already part of the spawn matrix);
// - start cell and index offset: the spawner's base plus a random value below its range (the
//   u16 pairs at 16 and 20; the index base is signed). The index offset adds to the low half of
//   the stored fourth header word, which the effect's index messages set.
// Without a generator the scale is 1, the area, parameters, direction and velocity 0, the colour
// factors 1 and the matrix the identity. setSetupGeneratorOps replaces them (null: the default).
struct S_SETUP_GENERATOR_OPS {
    float (*scale)(uint8_t* generator);
    float (*area)(uint8_t* generator, const Vector4& position);
    float (*parameter)(uint8_t* generator, int32_t role, const Vector4& position);
    float (*colour)(uint8_t* generator, int32_t channel, const Vector4& position);
    Vector4 (*direction)(uint8_t* generator, const Vector4& position);
    Vector4 (*velocity)(uint8_t* generator, const Vector4& position);
    Matrix4 (*matrix)(uint8_t* generator);
    uint32_t (*startCell)(uint8_t* generator);
    int32_t (*indexOffset)(uint8_t* generator);
};
void setSetupGeneratorOps(const S_SETUP_GENERATOR_OPS* ops);

// The constant pairing of field ids the copy and invert steps read from: the partner id, or -1.
int32_t setupFieldPartner(int32_t id);

// The bytes of one field that a step reads or writes in the instance record (and, when stored is
// set, reads from the node's parameter block at the same offset). Both passes of a step touch no
// more than its uses; the element checks refuse a step whose present fields do not hold them.
struct S_SETUP_FIELD_USE {
    int32_t id;
    uint32_t bytes;
    bool stored;
};
inline constexpr int kMaxSetupFieldUses = 8;
// Fills out (room for kMaxSetupFieldUses) and answers the count; 0 for steps that touch no field.
int setupStepFieldUses(int32_t op, int32_t operand, S_SETUP_FIELD_USE* out);

// The bytes from the start of the node's parameter block that op 0 of this draw kind reads on an
// element of this kind with records of recordBytes: the element checks refuse a parameter block
// that does not hold them. 0 for draw kinds that read no more than the kind's fixed block.
int32_t setupDrawStoredBytes(int32_t elementKind, int32_t drawKind, int32_t recordBytes);

// Colour bytes to the float channels and back: floor((b * 4096 + 254) / 255) / 4096, and
// (int)(value * 255 + 0.5) limited to 0..255.
float unpackColourByte(uint32_t byte);
uint8_t packColourChannel(float value);

// The set-up pass, first step to last. parent is the emitting emitter's locator, or null.
void runSetupProgram(const uint8_t* program, uint8_t* node, uint8_t* instance, uint8_t* generator,
                     const Matrix4& spawnMatrix, const Vector4& spawnPosition, uint8_t* parent);
// Registers the set-up steps as the element actions 1 to 20 (action n runs step n - 1 with the
// action's argument as its operand), so that spawning an instance places and fills it. The fourth
// spawn argument is the parent locator the instance follows (null for none); an action list run
// with no arguments is the finishing pass of the steps.
void installSetupStepActions();
// The finishing pass, last step to first; the parent is the one the set-up stored (field 27).
void runFinishProgram(const uint8_t* program, uint8_t* node, uint8_t* instance);

} // namespace vxgl
