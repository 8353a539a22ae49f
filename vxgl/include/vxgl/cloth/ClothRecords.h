// What the cloth code reads of a model's data: the five cloth record tables (cloth, ponytail,
// Verlet cloth, skinned cloth, Cloth2), the collider groups and their shapes, the bone palettes,
// and the variants (the kind-0 mesh groups) with their bone maps and mesh entries.
//
// Cloth records are file data. Before an object is made from a record, checkClothRecord compares
// every count and index the record holds with the model data (neighbours, skin sources, palette
// slots, chains, ranges, collider groups), so no object ever reads outside the data.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/model/ModelTables.h"

namespace vxgl {

class CModelData;

// The object classes in the set's list order.
enum ClothKind : int {
    kClothKindCloth = 0,
    kClothKindPonytail = 1,
    kClothKindVerletCloth = 2,
    kClothKindVerletPonytail = 3,
    kClothKindSkinned = 4,
    kClothKindCloth2 = 5,
};
inline constexpr int kClothListCount = 6;

// A cloth sheet holds point indices in 16 bits: records with more points are refused.
inline constexpr uint32_t kClothSheetMaxPoints = 32767;

// Bit 31 of a cloth bone index selects the second model's skeleton.
inline constexpr uint32_t kClothSecondSkeletonBit = 0x80000000u;

// A collision shape of a collider group (the model data's collision primitive).
struct S_CLOTH_COLLIDER_DESC {
    uint32_t type;
    uint32_t bone;
    uint32_t unused[2];
    float params[4]; // capsule: radius, half-length
    Matrix4 local;   // placement relative to the bone
};
static_assert(sizeof(S_CLOTH_COLLIDER_DESC) == 96);
static_assert(sizeof(S_CLOTH_COLLIDER_DESC) == sizeof(S_MODEL_COLLISION_PRIMITIVE));

enum ClothShapeType : uint32_t {
    kClothShapeEllipsoid = 0,
    kClothShapeCylinder = 1,
    kClothShapePlane = 3,
    kClothShapeInvertedEllipsoid = 4,
    kClothShapeCapsule = 5,
};

// Grid neighbours of a cloth or Cloth2 particle (-1: none).
struct S_CLOTH_NEIGHBOR {
    int32_t left, right, up, down;
    float restRight, restDown;
};
static_assert(sizeof(S_CLOTH_NEIGHBOR) == 24);

// A pinned point of a cloth or Verlet cloth: its rest normal and up to four palette slots.
struct S_CLOTH_PIN {
    float normal[4];
    float weight[4];
    uint32_t boneCount;
    uint8_t bone[4];
    uint8_t unused[8];
};
static_assert(sizeof(S_CLOTH_PIN) == 48);

// A skin record of a Cloth2 (same size and shape as a pin, the slots counted by influenceCount).
using S_CLOTH2_SKIN = S_CLOTH_PIN;

struct S_PONYTAIL_JOINT {
    int32_t bone;
    uint32_t unused[3];
    float length;
    float halfWidthY;
    float halfWidthZ;
    uint32_t unused2;
};
static_assert(sizeof(S_PONYTAIL_JOINT) == 32);

struct S_SKINNED_CLOTH_PARTICLE {
    int32_t acrossNext, acrossPrev, parent, child;
    float acrossLength, childLength;
    uint32_t particleFlags;
    uint32_t unused;
};
static_assert(sizeof(S_SKINNED_CLOTH_PARTICLE) == 32);

struct S_SKINNED_CLOTH_SKIN {
    uint32_t particle;
    uint32_t sourceCount;
    int32_t source[4];
    float weight[4]; // > 0: source is a bone; <= 0: source is a particle, entering with -weight
    uint32_t unused[2];
};
static_assert(sizeof(S_SKINNED_CLOTH_SKIN) == 48);

// A 32-bit word of a record's head.
inline uint32_t clothRecordWord(const void* record, uint32_t offset) {
    uint32_t v;
    __builtin_memcpy(&v, static_cast<const uint8_t*>(record) + offset, 4);
    return v;
}
template <typename T> inline const T* clothRecordPointer(const void* record, uint32_t offset) {
    const T* p;
    __builtin_memcpy(&p, static_cast<const uint8_t*>(record) + offset, sizeof p);
    return p;
}

// Records of a kind (0 for a missing table and for the Verlet ponytail, which has none) and record i.
uint32_t clothRecordCount(const CModelData* model, int kind);
const void* clothRecord(const CModelData* model, int kind, uint32_t index);
// The root bone of a record.
inline int32_t clothRecordRootBone(const void* record) {
    return int32_t(clothRecordWord(record, 0));
}

struct ClothGroupList {
    uint32_t count;
    const uint32_t* indices;
};
// The collider group indices a record lists.
ClothGroupList clothRecordGroups(int kind, const void* record);

// Group index of the model's collider group table; null outside it.
const S_MODEL_COLLISION_GROUP* clothColliderGroup(const CModelData* model, uint32_t index);
inline const S_CLOTH_COLLIDER_DESC* clothGroupShapes(const S_MODEL_COLLISION_GROUP* group) {
    return reinterpret_cast<const S_CLOTH_COLLIDER_DESC*>(group->primitives);
}

// A variant's bone map: one int16 local bone index per model bone (-1: absent), its length and the
// int16 field before the length.
struct ClothBoneMap {
    const int16_t* entries = nullptr;
    int32_t length = 0;
    int32_t field = 0;
};
uint32_t clothVariantCount(const CModelData* model);
// The map of a variant; an empty map for a variant outside the table or without a skeleton.
ClothBoneMap clothVariantBoneMap(const CModelData* model, uint32_t variant);
// The local index of a model bone (bit 31 removed); -1 when the map lacks it.
int32_t clothLocalBone(const ClothBoneMap& map, uint32_t bone);
// The mesh entries of a variant (both lists); null outside the table.
const S_MODEL_MESH_GROUP* clothVariant(const CModelData* model, uint32_t variant);

// The palette of a record's palette index (entry index + 1 of the list); null when there is none.
const S_MODEL_PALETTE* clothPalette(const CModelData* model, int32_t paletteIndex);

// True when every count and index of the record fits the model data; otherwise false with a
// short reason.
bool checkClothRecord(const CModelData* model, int kind, const void* record, const char** reason);

} // namespace vxgl
