// The model object's hierarchy update for 64 objects of 120 bones (local matrices in, world
// matrices out, parents before their children), plain and scale-compensated, against the same
// products written with glm (column vectors, so each world is parent x local). The ratio of the
// plain pass to glm's is the cost of the object's own walk over the bare matrix work; the
// compensated pass adds the axis normalisation of every bone.
//
// The same update followed by the skinning palette of a model file (four palettes of 30 entries,
// each an inverse-bind matrix before a bone) in the matrix format, against glm's hierarchy and
// palette products written straight into the same layout; and the dual-quaternion palettes
// against the matrix palette (the quaternion extraction and the dual part per entry).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "ModelFileWriter.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"
#include "vxgl/model/ModelObject.h"

namespace {

// One iteration handles 64 * 120 = 7,680 bones, the number by which the item counts below grow per
// pass.
constexpr int kObjects = 64;
constexpr uint32_t kBones = 120;

// A skeleton of two root groups whose bones hang from a random earlier bone of their group.
std::vector<vxgl::S_MODEL_NODE> skeleton() {
    // The fixed seed gives the same tree on each call, so the object benchmarks, the glm peers and
    // the palette file all work on one hierarchy.
    std::mt19937 random(11);
    std::vector<vxgl::S_MODEL_NODE> nodes(kBones);
    for (uint32_t k = 0; k < kBones; ++k) {
        nodes[k].id = k;
        // Bones 0 to 59 belong to the group rooted at 0 and bones 60 to 119 to the group rooted at
        // 60.
        const uint32_t group = k < kBones / 2 ? 0 : kBones / 2;
        // The root test comes first because k - group is 0 there and the remainder would divide by
        // zero. For k = 65 the parent is 60 + random % 5, so 60 to 64: a parent index is below its
        // child's, and one forward pass can resolve the tree.
        nodes[k].parent = k == group ? -1 : int32_t(group + random() % (k - group));
        // A unit quaternion about y: 0.2 squared plus 0.9797959 squared is 1, so the rotation
        // itself adds no scaling.
        nodes[k].bind.rotation = Quaternion(0.0f, 0.2f, 0.0f, 0.9797959f);
        nodes[k].bind.translation = Vector4(0.0f, 0.1f, 0.05f, 1.0f);
        // The scale is uneven but close to 1, so long parent chains neither blow up nor vanish
        // while the compensated pass still has scaling to deal with.
        nodes[k].bind.scale = Vector4(1.01f, 1.0f, 0.99f, 0.0f);
    }
    return nodes;
}

// Sixty-four objects that share one model data and one matrix array, each object working on its
// own slice of 120 matrices.
struct Objects {
    Objects() {
        vxgl::S_MODEL_DATA_DESC desc;
        desc.nodes = skeleton();
        data = vxgl::CModelData::create(desc);
        // Sized before the objects receive pointers into it; growing the vector later would leave
        // those pointers dangling.
        matrices.resize(size_t(kObjects) * kBones);
        locals.resize(kBones);
        objects.resize(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            objects[size_t(i)] = std::make_unique<vxgl::CModelObject>();
            objects[size_t(i)]->setup(nullptr, data, nullptr);
            objects[size_t(i)]->setBoneMatrices(&matrices[size_t(i) * kBones]);
            objects[size_t(i)]->resetBindPose();
        }
        // The local matrices are saved from object 0's slice right after the bind pose reset and
        // before any update has overwritten them. One set serves all objects because they share
        // the skeleton.
        for (uint32_t k = 0; k < kBones; ++k)
            locals[k] = matrices[k];
    }
    // The objects let go of the model data first, and the set gives up its own hold on it last.
    ~Objects() {
        for (auto& object : objects)
            object->releaseModelData();
        data->release();
    }
    vxgl::CModelData* data = nullptr;
    std::vector<std::unique_ptr<vxgl::CModelObject>> objects;
    std::vector<Matrix4> matrices;
    std::vector<Matrix4> locals;
};

// Shared body of the plain and scale-compensated runs, which differ only in the scaleMode written
// to each object before timing starts.
void runObjects(benchmark::State& state, uint8_t scaleMode) {
    Objects set;
    Matrix4 world = Matrix4::identity();
    world.setTranslation(Vector3(1.0f, 2.0f, 3.0f));
    for (auto& object : set.objects)
        object->scaleMode = scaleMode;
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            // The update turns local matrices into world matrices in place, so the locals must be
            // restored before each one; otherwise the next pass would multiply world matrices by
            // their parents again. This copy is part of the measured time.
            std::copy(set.locals.begin(), set.locals.end(), set.matrices.begin() + i * kBones);
            set.objects[size_t(i)]->updateWorldMatrices(&world);
        }
        benchmark::DoNotOptimize(set.matrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kBones);
}

void BM_HierarchyUpdate(benchmark::State& state) { runObjects(state, 0); }

void BM_HierarchyUpdateScaleCompensated(benchmark::State& state) { runObjects(state, 1); }

// Unlike the object runs, this peer keeps locals and worlds in separate arrays, so it needs no
// restoring copy per pass.
void BM_GlmHierarchy(benchmark::State& state) {
    const std::vector<vxgl::S_MODEL_NODE> nodes = skeleton();
    std::vector<glm::mat4> locals(kBones), worlds(size_t(kObjects) * kBones);
    for (uint32_t k = 0; k < kBones; ++k) {
        const vxgl::S_POSE_BONE& b = nodes[k].bind;
        // glm's quaternion constructor takes w first, hence the reordering. Scale stands on the
        // right and so acts first on a column vector.
        glm::mat4 m = glm::mat4_cast(glm::quat(b.rotation.w(), b.rotation.x(), b.rotation.y(), b.rotation.z())) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(b.scale[0], b.scale[1], b.scale[2]));
        // Rotation times scale has no translation, so writing the fourth column gives the same
        // matrix as multiplying by a translation on the left.
        m[3] = glm::vec4(b.translation[0], b.translation[1], b.translation[2], 1.0f);
        locals[k] = m;
    }
    glm::mat4 world(1.0f);
    world[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            glm::mat4* w = &worlds[size_t(i) * kBones];
            // w[parent] is already final when bone k reads it, because skeleton() puts parents at
            // lower indices. Roots, with parent -1, take the object's world matrix instead.
            for (uint32_t k = 0; k < kBones; ++k)
                w[k] = (nodes[k].parent >= 0 ? w[nodes[k].parent] : world) * locals[k];
        }
        benchmark::DoNotOptimize(worlds.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kBones);
}

// ---- palettes ----

constexpr uint32_t kPalettes = 4;
// 120 bones over 4 palettes give 30 entries each; the division must stay exact or the last bones
// would be in no palette.
constexpr uint32_t kPaletteEntries = kBones / kPalettes;

// Inverse-bind matrix i: a turn about y and a move, different per bone.
std::array<float, 16> inverseBind(uint32_t i) {
    const float a = 0.01f * float(i), c = std::cos(a), s = std::sin(a);
    // Written row by row with the move in the last row. Bone 10 turns by 0.1 radians and moves by
    // (0.3, -0.2, 0.03), as 10 % 7 is 3.
    return {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0.1f * float(i % 7), -0.02f * float(i), 0.03f, 1};
}

// The skeleton of skeleton() as a model file with one inverse-bind matrix per bone and palettes of
// 30 consecutive bones, one submesh per palette, one mesh entry drawing them all.
std::vector<uint8_t> paletteModelFile() {
    modelfile::ModelFile file;
    modelfile::Skeleton skeletonChunk;
    skeletonChunk.flags = 1;
    std::vector<std::array<float, 16>> matrices;
    for (const vxgl::S_MODEL_NODE& node : skeleton()) {
        const vxgl::S_POSE_BONE& b = node.bind;
        // The parent index travels in the float after the scale as raw bits, not as a converted
        // number: -1 is stored as the bit pattern 0xFFFFFFFF.
        skeletonChunk.bones.push_back({b.scale[0], b.scale[1], b.scale[2], std::bit_cast<float>(node.parent),
                                       b.rotation.x(), b.rotation.y(), b.rotation.z(), b.rotation.w(),
                                       b.translation[0], b.translation[1], b.translation[2], 1.0f});
        skeletonChunk.first.push_back(uint16_t(node.id));
        // Pushed in node order, so matrix i belongs to bone i, the same pairing the glm peer uses.
        matrices.push_back(inverseBind(node.id));
    }
    modelfile::addSkeleton(file, skeletonChunk);
    modelfile::addMatrices(file, matrices);
    modelfile::Geometry geometry;
    modelfile::MeshEntry entry;
    for (uint32_t p = 0; p < kPalettes; ++p) {
        std::vector<modelfile::PaletteEntry> entries;
        for (uint32_t e = 0; e < kPaletteEntries; ++e) {
            // Entry 5 of palette 2 is bone 65; taken together, the four palettes cover bones 0 to
            // 119 once each, in order.
            const uint32_t bone = p * kPaletteEntries + e;
            entries.push_back({bone, bone + 1, bone});
        }
        geometry.palettes.push_back(entries);
        modelfile::Submesh submesh;
        // Ties submesh p to palette p.
        submesh.words[2] = p;
        geometry.submeshes.push_back(submesh);
        entry.submeshes.push_back(p);
    }
    modelfile::MeshGroup group;
    group.lists[0] = {entry};
    geometry.meshGroups = {group};
    modelfile::addGeometry(file, geometry);
    return modelfile::writeModelFile(file);
}

// Like Objects, but the model data is read from a file image into a private heap and each object
// also gets a slice for its palette. The backing memory is declared before the heap and so is
// destroyed after it.
struct PaletteObjects {
    // 24 floats per bone are 96 bytes, which makes 737,280 bytes of palette output for all
    // objects.
    PaletteObjects() : memory(8u << 20), palettes(size_t(kObjects) * kBones * 24) {
        heap.init(memory.data(), memory.size(), 4, 4, 16);
        const std::vector<uint8_t> bytes = paletteModelFile();
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        data = vxgl::CModelData::CreateModelData(stream, nullptr, &heap, nullptr);
        // On a refused file the set stays without objects and data stays null; users must test
        // data before running, and the destructor copes with both cases.
        if (data == nullptr)
            return;
        matrices.resize(size_t(kObjects) * kBones);
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(std::make_unique<vxgl::CModelObject>());
            vxgl::CModelObject& object = *objects.back();
            object.setup(nullptr, data, nullptr);
            object.setBoneMatrices(&matrices[size_t(i) * kBones]);
            object.resetBindPose();
            // The offset in floats and the size in bytes describe the same slice: 120 * 24 floats
            // of 4 bytes and 120 * 6 * 16 are both 11,520 bytes. Change one and the other has to
            // follow, or neighbouring objects would overlap.
            object.palette = reinterpret_cast<uint8_t*>(&palettes[size_t(i) * kBones * 24]);
            object.paletteBytes = kBones * 6 * 16;
        }
        locals.assign(matrices.begin(), matrices.begin() + kBones);
    }
    ~PaletteObjects() {
        for (auto& object : objects)
            object->releaseModelData();
        if (data != nullptr)
            data->release();
    }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator heap;
    vxgl::CModelData* data = nullptr;
    std::vector<std::unique_ptr<vxgl::CModelObject>> objects;
    std::vector<Matrix4> matrices;
    std::vector<Matrix4> locals;
    std::vector<float> palettes;
};

// Taking the palette builder as a member pointer gives the three formats an identical loop, so
// differences between their times come from the builder alone.
void runPalettes(benchmark::State& state, void (vxgl::CModelObject::*build)()) {
    PaletteObjects set;
    if (set.data == nullptr) {
        state.SkipWithError("the palette model file was refused");
        return;
    }
    Matrix4 world = Matrix4::identity();
    world.setTranslation(Vector3(1.0f, 2.0f, 3.0f));
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            // Restores the locals that the previous update overwrote. The builder has to run after
            // updateWorldMatrices, since a palette is made from world matrices.
            std::copy(set.locals.begin(), set.locals.end(), set.matrices.begin() + i * kBones);
            set.objects[size_t(i)]->updateWorldMatrices(&world);
            (set.objects[size_t(i)].get()->*build)();
        }
        benchmark::DoNotOptimize(set.palettes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kBones);
}

void BM_HierarchyAndMatrixPalette(benchmark::State& state) {
    runPalettes(state, &vxgl::CModelObject::buildSkinningMatrices);
}

void BM_HierarchyAndDualQuaternionPalette(benchmark::State& state) {
    runPalettes(state, &vxgl::CModelObject::buildSkinningDualQuaternions);
}

void BM_HierarchyAndScaledDualQuaternionPalette(benchmark::State& state) {
    runPalettes(state, &vxgl::CModelObject::buildSkinningDualQuaternionsScaled);
}

void BM_GlmHierarchyAndMatrixPalette(benchmark::State& state) {
    const std::vector<vxgl::S_MODEL_NODE> nodes = skeleton();
    std::vector<glm::mat4> locals(kBones), inverseBinds(kBones), worlds(size_t(kObjects) * kBones);
    // Three vec4 rows per bone, 48 bytes, is half the room reserved per bone in PaletteObjects.
    std::vector<glm::vec4> palettes(size_t(kObjects) * kBones * 3);
    for (uint32_t k = 0; k < kBones; ++k) {
        const vxgl::S_POSE_BONE& b = nodes[k].bind;
        glm::mat4 m = glm::mat4_cast(glm::quat(b.rotation.w(), b.rotation.x(), b.rotation.y(), b.rotation.z())) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(b.scale[0], b.scale[1], b.scale[2]));
        m[3] = glm::vec4(b.translation[0], b.translation[1], b.translation[2], 1.0f);
        locals[k] = m;
        // Row-major rows become glm's columns: the same transform for column vectors.
        const std::array<float, 16> inverse = inverseBind(k);
        // Each group of four floats becomes one column, which puts the move from the last row into
        // column 3, where glm keeps translation.
        for (int c = 0; c < 4; ++c)
            inverseBinds[k][c] = glm::vec4(inverse[size_t(c * 4)], inverse[size_t(c * 4 + 1)],
                                           inverse[size_t(c * 4 + 2)], inverse[size_t(c * 4 + 3)]);
    }
    glm::mat4 world(1.0f);
    world[3] = glm::vec4(1.0f, 2.0f, 3.0f, 1.0f);
    for (auto _ : state) {
        for (int i = 0; i < kObjects; ++i) {
            glm::mat4* w = &worlds[size_t(i) * kBones];
            for (uint32_t k = 0; k < kBones; ++k)
                w[k] = (nodes[k].parent >= 0 ? w[nodes[k].parent] : world) * locals[k];
            glm::vec4* out = &palettes[size_t(i) * kBones * 3];
            for (uint32_t k = 0; k < kBones; ++k) {
                // The inverse-bind matrix is on the right, so it acts on a vertex before the
                // bone's world matrix does.
                const glm::mat4 m = w[k] * inverseBinds[k];
                // glm stores columns, so each output row gathers component r from all four. The
                // fourth row of these transforms is (0, 0, 0, 1) and is left out. Row 1 of bone 2
                // lands in out[7].
                for (int r = 0; r < 3; ++r)
                    out[k * 3 + uint32_t(r)] = glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]);
            }
        }
        benchmark::DoNotOptimize(palettes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects * kBones);
}

} // namespace

// Registration order is also the run order, so the glm peers appear next to the runs they are
// compared with.
BENCHMARK(BM_HierarchyUpdate);
BENCHMARK(BM_HierarchyUpdateScaleCompensated);
BENCHMARK(BM_GlmHierarchy);
BENCHMARK(BM_HierarchyAndMatrixPalette);
BENCHMARK(BM_GlmHierarchyAndMatrixPalette);
BENCHMARK(BM_HierarchyAndDualQuaternionPalette);
BENCHMARK(BM_HierarchyAndScaledDualQuaternionPalette);

BENCHMARK_MAIN();
