// In-memory model data with cloth for the cloth tests: the five cloth record tables, collider
// groups, bone palettes and variants (bone maps and mesh entries), plus a counting heap, a bone
// source over plain matrices and a model instance over test-owned bone matrices.
//
// A record is described by a ClothRecordSpec whose head words and arrays the test may change
// (also into bad data) before build(); build() lays the tables out like the model loader does and
// answers model data whose tables point into the builder, which must outlive it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "vxgl/cloth/ClothBaseObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothRecords.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelAttachment.h"
#include "vxgl/model/ModelData.h"

namespace clothtest {

// A heap over malloc that counts its live blocks and can refuse one allocation.
class CountingAllocator final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override;
    void free(void* pointer) override;
    // Blocks given and not yet freed.
    int64_t getUsedBlockCount() override { return m_live; }
    // Refuses the n-th (1-based, counted from now) allocation below 64 KiB; 0 refuses none.
    // Work arena blocks are never smaller, so the count sees only sets, objects and colliders.
    void refuseSmallAllocation(uint32_t n) {
        m_refuseAt = n;
        m_small = 0;
    }
    uint32_t getAllocationCount() const { return m_allocations; }
    // Every block freed, in order.
    std::vector<void*> freed;
    uint64_t getLastSize() const { return m_lastSize; }

private:
    int64_t m_live = 0;
    uint32_t m_allocations = 0;
    uint32_t m_refuseAt = 0;
    uint32_t m_small = 0;
    uint64_t m_lastSize = 0;
};

// Bone matrices by model bone index (bit 31: the second list); each query is logged.
class TestBoneSource final : public vxgl::IModelAttachment {
public:
    explicit TestBoneSource(uint32_t bones = 8);
    std::vector<Matrix4> current, rest, secondCurrent, secondRest;
    std::vector<int32_t> queries; // every bone asked for by getWorldMatrix

    Matrix4* getWorldMatrix(int32_t id, Matrix4* out) override;
    Matrix4* getInverseWorldMatrix(int32_t id, Matrix4* out) override;
    Matrix4* multiplyWorldMatrix(int32_t id, Matrix4* out, const Matrix4& m) override;
    Matrix4* getBindPoseWorldMatrix(int32_t id, Matrix4* out) override;
    const Matrix4* getWorldMatrixPointer(int32_t id) override;

private:
    const Matrix4* find(int32_t id, bool restPose) const;
};

// A model instance whose views the test fills.
class TestInstance final : public vxgl::IClothModelInstance {
public:
    vxgl::ClothInstanceView primary, secondary;
    vxgl::ClothInstanceView getClothInstance(bool second) override { return second ? secondary : primary; }
};

struct ClothRecordSpec {
    int kind = 0;
    std::array<uint8_t, 256> head{};
    std::vector<Vector4> rest;
    std::vector<vxgl::S_CLOTH_NEIGHBOR> neighbours;
    std::vector<vxgl::S_CLOTH_PIN> pins; // pins, or Cloth2 skin records
    std::vector<int32_t> chains;
    std::vector<uint32_t> groups;
    std::vector<vxgl::S_PONYTAIL_JOINT> joints;
    std::vector<vxgl::S_SKINNED_CLOTH_PARTICLE> particles;
    std::vector<int32_t> drivenBones;
    std::vector<vxgl::S_SKINNED_CLOTH_SKIN> skins;
    std::vector<uint32_t> ranges; // pairs
    // Skinned cloth chunks: {tag, offset into chunkData} entries and the data they point into.
    std::vector<std::pair<uint32_t, uint32_t>> chunks;
    std::vector<uint8_t> chunkData;

    void setWord(uint32_t offset, uint32_t value);
    uint32_t word(uint32_t offset) const;
    void setFloat(uint32_t offset, float value);
    void setByte(uint32_t offset, uint8_t value) { head[offset] = value; }
    float getFloat(uint32_t offset) const;
};

class ClothModelBuilder {
public:
    // A variant: one local bone index per model bone (-1: absent) and its meshes (kind, cloth number).
    uint32_t addVariant(std::vector<int16_t> boneMap, std::vector<std::pair<uint16_t, uint16_t>> meshes = {});
    uint32_t addColliderGroup(uint32_t kind, std::vector<vxgl::S_CLOTH_COLLIDER_DESC> shapes);
    // A palette of (bone, second bone, pose slot) entries; answers the index records name it by
    // (its list entry minus 1).
    int32_t addPalette(std::vector<std::array<int32_t, 3>> entries);

    // Records with count particles (grid neighbours all -1, rest positions on a row) or joints, each
    // listing its collider groups; the answer can be changed until build().
    ClothRecordSpec& addCloth(uint32_t rootBone, uint32_t points, std::vector<uint32_t> groups = {});
    ClothRecordSpec& addVerletCloth(uint32_t rootBone, uint32_t points, std::vector<uint32_t> groups = {});
    ClothRecordSpec& addPonytail(uint32_t rootBone, std::vector<int32_t> jointBones,
                                 std::vector<uint32_t> groups = {});
    ClothRecordSpec& addSkinned(uint32_t rootBone, std::vector<int32_t> drivenBones,
                                std::vector<uint32_t> groups = {});
    ClothRecordSpec& addCloth2(uint32_t rootBone, uint32_t points, std::vector<uint32_t> groups = {});

    // The rest transform of a node relative to its parent (identity unless set).
    void setNodeBind(uint32_t node, const Quaternion& rotation, const Vector4& translation) {
        m_binds.push_back({node, rotation, translation});
    }

    // Model data (one reference) with nodes bones and every table added so far.
    vxgl::CModelData* build(uint32_t nodes = 8);
    // Gives existing model data the tables (each call lays out new ones).
    void install(vxgl::CModelData* model);

    // A shape of a type on a bone with a local placement (identity unless given).
    static vxgl::S_CLOTH_COLLIDER_DESC shape(uint32_t type, uint32_t bone,
                                             const Matrix4& local = Matrix4::identity(), float radius = 0.0f,
                                             float halfLength = 0.0f);

private:
    template <typename T> T* keep(const std::vector<T>& v);
    uint8_t* bytes(size_t n);

    struct Variant {
        std::vector<int16_t> map;
        std::vector<std::pair<uint16_t, uint16_t>> meshes;
    };
    struct NodeBind {
        uint32_t node;
        Quaternion rotation;
        Vector4 translation;
    };
    std::vector<NodeBind> m_binds;
    std::vector<Variant> m_variants;
    std::vector<std::pair<uint32_t, std::vector<vxgl::S_CLOTH_COLLIDER_DESC>>> m_groups;
    std::vector<std::vector<std::array<int32_t, 3>>> m_palettes;
    std::deque<ClothRecordSpec> m_records;
    std::vector<std::unique_ptr<uint8_t[]>> m_storage;
};

// Model data from a builder and the cloth set made over it (an 8-bone instance, the test bone
// source and the counting heap), for the object tests: makeSet() builds both, clear() releases
// both and starts a new builder.
class ClothSetScene {
public:
    ~ClothSetScene() { clear(); }
    vxgl::ClothObjectSet* makeSet(bool doubleBuffered = false, bool meshMasks = true);
    void clear();

    ClothModelBuilder builder;
    CountingAllocator heap;
    TestBoneSource bones;
    TestInstance instance;
    Matrix4 instanceBones[8]{};
    vxgl::CModelData* model = nullptr;
    vxgl::ClothObjectSet* set = nullptr;
};

// Matrices for the tests.
Matrix4 translation(float x, float y, float z);
Matrix4 rotationY(float radians, const Vector3& t = Vector3(0.0f));
Matrix4 scaled(float sx, float sy, float sz, const Vector3& t = Vector3(0.0f));

} // namespace clothtest
