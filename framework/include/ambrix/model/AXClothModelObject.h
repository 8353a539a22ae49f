// The model object the framework makes for every model file it loads: an engine model object with
// cloth support plus one pointer of its own. The framework sizes and lays out its per-instance
// work data (node matrices and skinning palette) from one arena shared by all model objects of a
// model, makes sub-models follow the main object's skeleton, gives linked models an attach
// matrix, and picks the skinning update from the group's skinning mode.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/model/ClothModelObject.h"

namespace ambrix {

struct S_AX_DRAW_EXTRA;

// One memory block handed out front to back.
struct WorkArena {
    uint8_t* base = nullptr;
    uint64_t used = 0;
    uint64_t capacity = 0;

    void reset(void* block, uint64_t bytes) {
        base = static_cast<uint8_t*>(block);
        used = 0;
        capacity = block != nullptr ? bytes : 0;
    }
    // base + used, advancing used by n; null when the block has no room for n more bytes.
    uint8_t* allocate(uint64_t n) {
        if (base == nullptr || n > capacity - used)
            return nullptr;
        uint8_t* block = base + used;
        used += n;
        return block;
    }
};

class AXClothModelObject : public vxgl::CClothModelObject {
public:
    static constexpr uint32_t kNodeMatrixBytes = 64;
    static constexpr uint32_t kPaletteRowBytes = 16;

    AXClothModelObject() = default;

    // nodes x 64 + k x P for a main object (k = 2 with a palette history, P = the group's palette
    // entries x rows x 16); 0 for a group the model data does not have.
    uint64_t getWorkSize(int32_t group) const;
    // nodes x 64 for a sub-model object; 0 for a group the model data does not have.
    uint64_t getSubWorkSize(int32_t group) const;
    // Lay the work data out in the arena; each answers whether the node-matrix block was obtained.
    bool setupWork(int32_t group, WorkArena& arena);
    bool setupSubWork(int32_t group, WorkArena& arena);

    // Follows the target's skeleton (no attach matrix); the cloth set re-binds to this object.
    void follow(vxgl::CModelObject* target);
    // The caller keeps the matrix alive while it is set.
    void setAttachMatrix(const Matrix4* matrix);
    // No followed object, no attach matrix; the cloth set is reset.
    void detach();
    // Mode 0 the matrix palette, mode 1 the dual-quaternion palette (scaled with the second flag
    // 1), other modes none.
    void updateSkinning();
    void getModelBox(Vector4* min, Vector4* max) const;

    // Not read by the framework's operations.
    void* userPointer = nullptr;
    // What the scene coordinators copy into this object's draw records (null: nothing).
    const S_AX_DRAW_EXTRA* drawExtra = nullptr;
    // The draw group the render manager last handed the object to (0-2 characters, 3-5 the map;
    // opaque, additive, subtractive), which the depth-sorted coordinator draws its runs by;
    // kUnsetSemiTransKind until it is handed to one, drawn as kind 0.
    static constexpr uint32_t kUnsetSemiTransKind = 0xFEFEFEFE;
    uint32_t semiTransKind = kUnsetSemiTransKind;

private:
    // Palette bytes of the group (entries x rows x 16); 0 without the group.
    uint64_t paletteBytesOf(const vxgl::S_MODEL_GROUP& group) const;
    uint32_t nodeCountOf(const vxgl::S_MODEL_GROUP& group) const;
};

} // namespace ambrix
