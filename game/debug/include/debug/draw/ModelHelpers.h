// A debug helper on a loaded model's part table: it moves the 16-bit values of the sub-entries of
// type 1 into or out of the band 10,000 above their own numbers. Nothing in the running game
// calls it.
#pragma once

namespace vxgl {
class CModelData;
struct S_MODEL_MESH_GROUP_TABLE;
} // namespace vxgl

// For every part and each of its sub-entries (both lists) of type 1: with s the value's sign and
// m its low 15 bits less 10,000 when they lie in 10,000..19,999, the value becomes s x m, plus
// s x 10,000 when on. Toggling on twice leaves the value as once.
void toggleSubEntryOffset(vxgl::S_MODEL_MESH_GROUP_TABLE* table, bool on);
// The same on a loaded model's table; a model without one is left alone.
void toggleSubEntryOffset(vxgl::CModelData* model, bool on);
