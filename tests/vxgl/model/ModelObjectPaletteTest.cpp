// Skinning palettes of model objects bound to model files: the hierarchy over the file skeleton
// and the three palette formats against a plain reference on random skeletons, the palette walk's
// runs, gaps and skipped entries, entries that name what is not there, bone-pair fades and the
// texture range check.
#include "vxgl/model/ModelObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "ModelFileWriter.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/model/ModelData.h"

namespace modelobjectpalette {

constexpr uint32_t kBase = 0x80000000u;

// ---- plain reference maths (row vectors, the left factor applied first) ----

struct Plain {
    float m[4][4];
};

Matrix4 matrixOf(const Plain& p) {
    Matrix4 a;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            a.at(r, c) = p.m[r][c];
    return a;
}

Plain plain(const Matrix4& a) {
    Plain p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            p.m[r][c] = a.at(r, c);
    return p;
}

Plain times(const Plain& a, const Plain& b) {
    Plain p{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k)
                p.m[r][c] += a.m[r][k] * b.m[k][c];
    return p;
}

// Rotation rows of a unit quaternion, each scaled, and the translation row.
Plain compose(const float s[3], const float q[4], const float t[3]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float rows[3][3] = {{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * w * z, 2 * x * z - 2 * w * y},
                              {2 * x * y - 2 * w * z, 1 - 2 * x * x - 2 * z * z, 2 * y * z + 2 * w * x},
                              {2 * x * z + 2 * w * y, 2 * y * z - 2 * w * x, 1 - 2 * x * x - 2 * y * y}};
    Plain p{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            p.m[r][c] = rows[r][c] * s[r];
    for (int c = 0; c < 3; ++c)
        p.m[3][c] = t[c];
    p.m[3][3] = 1.0f;
    return p;
}

// Hamilton product a b.
std::array<float, 4> hamilton(const float a[4], const float b[4]) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1], a[3] * b[1] + a[1] * b[3] + a[2] * b[0] - a[0] * b[2],
            a[3] * b[2] + a[2] * b[3] + a[0] * b[1] - a[1] * b[0], a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

void expectNear(const Plain& a, const Plain& b, float tolerance, const std::string& what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            ASSERT_NEAR(a.m[r][c], b.m[r][c], tolerance * std::max(1.0f, std::fabs(b.m[r][c])))
                << what << " element " << r << "," << c;
}

// The matrix a dual-quaternion element stands for: the rotation of q with the translation
// 2 (dual q*).
Plain decodeDualQuaternion(const float* element) {
    const float conjugate[4] = {-element[0], -element[1], -element[2], element[3]};
    const std::array<float, 4> t = hamilton(element + 4, conjugate);
    const float one[3] = {1, 1, 1};
    const float translation[3] = {2 * t[0], 2 * t[1], 2 * t[2]};
    return compose(one, element, translation);
}

// The matrix of a format-0 element (three columns).
Plain decodeColumns(const float* element) {
    Plain p{};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            p.m[r][c] = element[c * 4 + r];
    p.m[3][3] = 1.0f;
    return p;
}

// ---- model files ----

struct Heap {
    Heap() : memory(4u << 20) { allocator.init(memory.data(), memory.size(), 4, 4, 16); }
    std::vector<uint8_t> memory;
    vxgl::CMemoryAllocator allocator;
};

vxgl::CModelData* load(const modelfile::ModelFile& file, Heap& heap) {
    const std::vector<uint8_t> bytes = modelfile::writeModelFile(file);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return vxgl::CModelData::CreateModelData(stream, nullptr, &heap.allocator, nullptr);
}

std::array<float, 12> boneRecord(const float s[3], int32_t parent, const float q[4], const float t[3]) {
    return {s[0], s[1], s[2], std::bit_cast<float>(parent), q[0], q[1], q[2], q[3], t[0], t[1], t[2], 1.0f};
}

std::array<float, 16> flat(const Plain& p) {
    std::array<float, 16> out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[size_t(r * 4 + c)] = p.m[r][c];
    return out;
}

// A random skeleton with its bind records (scaled when the layout flag is set), rigid inverse-bind
// matrices, palettes of random entries (some direct), submeshes on them (consecutive repeats
// among them) and one mesh group of plain, kind-3 and second-list entries.
struct RandomModel {
    RandomModel(uint32_t seed, bool scaled) : scaledLayout(scaled) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
        auto unitQuaternion = [&](float q[4]) {
            float length = 0.0f;
            for (int i = 0; i < 4; ++i) {
                q[i] = spread(random);
                length += q[i] * q[i];
            }
            for (int i = 0; i < 4; ++i)
                q[i] /= std::sqrt(length);
        };
        const uint32_t bones = 10 + random() % 30;
        modelfile::Skeleton skeleton;
        skeleton.flags = scaled ? 1 : 0;
        for (uint32_t k = 0; k < bones; ++k) {
            const int32_t parent = k == 0 || random() % 5 == 0 ? -1 : int32_t(random() % k);
            float s[3], q[4], t[3];
            for (float& v : s)
                v = scaled ? 0.6f + 0.4f * (spread(random) + 1.0f) : 1.0f;
            unitQuaternion(q);
            for (float& v : t)
                v = 2.0f * spread(random);
            skeleton.bones.push_back(boneRecord(s, parent, q, t));
            parents.push_back(parent);
            locals.push_back(compose(s, q, t));
            // Bone ids run backwards through the bones.
            skeleton.first.push_back(uint16_t(bones - 1 - k));
        }
        modelfile::addSkeleton(file, skeleton);
        const uint32_t matrices = 1 + random() % 8;
        for (uint32_t i = 0; i < matrices; ++i) {
            float q[4], t[3];
            const float one[3] = {1, 1, 1};
            unitQuaternion(q);
            for (float& v : t)
                v = spread(random);
            inverseBinds.push_back(compose(one, q, t));
            table.push_back(flat(inverseBinds.back()));
        }
        modelfile::addMatrices(file, table);
        modelfile::Geometry geometry;
        const uint32_t paletteCount = 1 + random() % 4;
        for (uint32_t p = 0; p < paletteCount; ++p) {
            std::vector<modelfile::PaletteEntry> entries;
            for (uint32_t e = 0, n = 1 + random() % 6; e < n; ++e) {
                const uint32_t b = random() % bones;
                const uint32_t d = random() % 3 == 0 ? b : b + 1 + random() % 4;
                entries.push_back({uint32_t(random() % matrices), d, b});
            }
            geometry.palettes.push_back(entries);
        }
        for (uint32_t s = 0, n = 2 + random() % 6; s < n; ++s) {
            modelfile::Submesh submesh;
            submesh.words[2] = random() % paletteCount;
            geometry.submeshes.push_back(submesh);
        }
        modelfile::MeshGroup group;
        for (uint32_t e = 0, n = 1 + random() % 4; e < n; ++e) {
            modelfile::MeshEntry entry;
            entry.kind = random() % 3 == 0 ? 3 : 0;
            for (uint32_t k = 0, m = 1 + random() % 4; k < m; ++k)
                entry.submeshes.push_back(random() % uint32_t(geometry.submeshes.size()));
            group.lists[random() % 4 == 0 ? 1 : 0].push_back(entry);
        }
        geometry.meshGroups = {group};
        this->geometry = geometry;
        modelfile::addGeometry(file, geometry);
    }

    // The palettes a builder writes, in order: entries of both lists, kind 3 skipped for the
    // matrix format, consecutive repeats of a palette written once.
    std::vector<uint32_t> paletteRuns(bool skipKind3) const {
        std::vector<uint32_t> runs;
        int64_t last = -1;
        for (const auto& list : geometry.meshGroups[0].lists)
            for (const modelfile::MeshEntry& entry : list) {
                if (skipKind3 && entry.kind == 3)
                    continue;
                for (uint32_t s : entry.submeshes) {
                    const uint32_t p = geometry.submeshes[s].words[2];
                    if (int64_t(p) != last)
                        runs.push_back(p);
                    last = p;
                }
            }
        return runs;
    }

    bool scaledLayout;
    modelfile::ModelFile file;
    modelfile::Geometry geometry;
    std::vector<int32_t> parents;
    std::vector<Plain> locals;
    std::vector<Plain> inverseBinds;
    std::vector<std::array<float, 16>> table;
};

// A model object bound to a loaded model, with its bone matrices.
struct Bound {
    Bound(const modelfile::ModelFile& file, Heap& heap) {
        data = load(file, heap);
        EXPECT_NE(data, nullptr);
        if (data == nullptr)
            return;
        object.setup(nullptr, data, nullptr);
        matrices.resize(object.getBoneCount());
        object.setBoneMatrices(matrices.data());
    }
    ~Bound() {
        object.releaseModelData();
        if (data != nullptr)
            data->release();
    }
    // Palette storage of n float4 rows (twice with history), filled with a marker.
    float* paletteOf(uint32_t rows, bool history = false) {
        output.assign(size_t(rows) * 4 * (history ? 2 : 1), kMarker);
        object.palette = reinterpret_cast<uint8_t*>(output.data());
        object.paletteBytes = rows * 16;
        return output.data();
    }
    static constexpr float kMarker = -1234.5f;
    vxgl::CModelData* data = nullptr;
    vxgl::CModelObject object;
    std::vector<Matrix4> matrices;
    std::vector<float> output;
};

TEST(ModelObjectPaletteTest, HierarchyAndPalettesMatchThePlainReferenceOnRandomSkeletons) {
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        const RandomModel model(seed, seed % 2 == 0);
        Heap heap;
        Bound bound(model.file, heap);
        ASSERT_NE(bound.data, nullptr);
        vxgl::CModelObject& object = bound.object;
        ASSERT_EQ(object.getBoneCount(), model.locals.size());
        EXPECT_EQ(object.hasScaledBindPose(), model.scaledLayout);

        // The hierarchy over the file skeleton: world = local x parent's world, roots on world.
        const float worldScale[3] = {1, 1, 1}, worldQ[4] = {0.0f, 0.6f, 0.0f, 0.8f}, worldT[3] = {3, -1, 2};
        const Plain world = compose(worldScale, worldQ, worldT);
        const Matrix4 worldMatrix = matrixOf(world);
        object.resetBindPose();
        object.updateWorldMatrices(&worldMatrix);
        std::vector<Plain> worlds;
        for (size_t k = 0; k < model.locals.size(); ++k) {
            const int32_t p = model.parents[k];
            worlds.push_back(times(model.locals[k], p >= 0 ? worlds[size_t(p)] : world));
            expectNear(plain(bound.matrices[k]), worlds[k], 2e-4f, "world " + std::to_string(k));
        }
        // Bone ids run backwards through the bones.
        EXPECT_EQ(object.findBoneMatrix(0), &bound.matrices.back());
        // Scaled skeletons take the scale-compensated pass, whose world matrices keep their axes
        // perpendicular (as the scaled dual quaternions need); the palettes read what it wrote.
        if (model.scaledLayout) {
            object.scaleMode = 1;
            object.resetBindPose();
            object.updateWorldMatrices(&worldMatrix);
            for (size_t k = 0; k < worlds.size(); ++k)
                worlds[k] = plain(bound.matrices[k]);
        }

        // The source matrix of every element of each format, in walk order.
        auto sources = [&](bool skipKind3) {
            std::vector<Plain> out;
            for (uint32_t p : model.paletteRuns(skipKind3))
                for (const modelfile::PaletteEntry& e : model.geometry.palettes[p])
                    out.push_back(e.first == e.second ? worlds[e.second]
                                                      : times(model.inverseBinds[e.index], worlds[e.second]));
            return out;
        };
        const std::vector<Plain> matrixSources = sources(true), quaternionSources = sources(false);
        const uint32_t total = uint32_t(quaternionSources.size());

        const float* out = bound.paletteOf(total * 3);
        object.buildSkinningMatrices();
        for (size_t i = 0; i < matrixSources.size(); ++i)
            expectNear(decodeColumns(out + i * 12), matrixSources[i], 2e-4f, "matrix element " + std::to_string(i));
        for (size_t i = matrixSources.size() * 12; i < size_t(total) * 12; ++i)
            ASSERT_EQ(out[i], Bound::kMarker) << "written past the matrix palette";

        out = bound.paletteOf(total * 3);
        object.buildSkinningDualQuaternions();
        for (size_t i = 0; i < total; ++i) {
            const float* element = out + i * 12;
            const Plain& source = quaternionSources[i];
            Quaternion q;
            Quaternion::fromRotationMatrix(&q, matrixOf(source));
            const float expected[4] = {q.x(), q.y(), q.z(), q.w()};
            const float half[4] = {0.5f * source.m[3][0], 0.5f * source.m[3][1], 0.5f * source.m[3][2], 0.0f};
            const std::array<float, 4> dual = hamilton(half, expected);
            for (int c = 0; c < 4; ++c) {
                ASSERT_NEAR(element[c], expected[c], 1e-5f) << "rotation of element " << i;
                ASSERT_NEAR(element[4 + c], dual[size_t(c)], 1e-4f) << "dual part of element " << i;
                ASSERT_NEAR(element[8 + c], source.m[3][c], 1e-4f) << "translation row of element " << i;
            }
            // A rigid skeleton's element turns and moves points as the matrix does.
            if (!model.scaledLayout)
                expectNear(decodeDualQuaternion(element), source, 2e-4f, "rigid element " + std::to_string(i));
        }

        out = bound.paletteOf(total * 6);
        object.buildSkinningDualQuaternionsScaled();
        for (size_t i = 0; i < total; ++i) {
            const float* element = out + i * 24;
            // The scale matrix (columns) times the rigid part gives the source matrix back.
            const Plain rebuilt = times(decodeColumns(element + 8), decodeDualQuaternion(element));
            expectNear(rebuilt, quaternionSources[i], 5e-4f, "scaled element " + std::to_string(i));
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(element[20 + c], decodeDualQuaternion(element).m[3][c], 2e-4f);
        }
    }
}

// A hand-made model for the walk: bones 0-3 each moved along x by 1 + their index, matrix 0 a move
// of 100 along y, and the group's entries and palettes as each case sets them.
struct WalkModel {
    WalkModel() {
        modelfile::Skeleton skeleton;
        for (int k = 0; k < 4; ++k) {
            const float s[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1}, t[3] = {1.0f + float(k), 0, 0};
            skeleton.bones.push_back(boneRecord(s, -1, q, t));
            skeleton.first.push_back(uint16_t(k));
        }
        modelfile::addSkeleton(file, skeleton);
        const float one[3] = {1, 1, 1}, q[4] = {0, 0, 0, 1}, t[3] = {0, 100, 0};
        modelfile::addMatrices(file, {flat(compose(one, q, t))});
    }
    void finish(const modelfile::Geometry& geometry) { modelfile::addGeometry(file, geometry); }
    // One group of one entry on a palette of bone 0.
    void finishPlain() {
        modelfile::Geometry geometry;
        geometry.palettes = {{{0, 0, 0}}};
        modelfile::Submesh submesh;
        geometry.submeshes = {submesh};
        modelfile::MeshGroup group;
        modelfile::MeshEntry entry;
        entry.submeshes = {0};
        group.lists[0] = {entry};
        geometry.meshGroups = {group};
        finish(geometry);
    }
    modelfile::ModelFile file;
};

modelfile::MeshEntry entryOf(uint16_t kind, std::vector<uint32_t> submeshes) {
    modelfile::MeshEntry entry;
    entry.kind = kind;
    entry.submeshes = std::move(submeshes);
    return entry;
}

// Submesh i on palette palettes[i].
std::vector<modelfile::Submesh> submeshesOn(std::initializer_list<uint32_t> palettes) {
    std::vector<modelfile::Submesh> out;
    for (uint32_t p : palettes) {
        modelfile::Submesh s;
        s.words[2] = p;
        out.push_back(s);
    }
    return out;
}

// The x translations of the elements written (format 0: element row 0's fourth float; the dual
// quaternion formats: the translation row), the marker where a gap kept it.
std::vector<float> translationsOf(const std::vector<float>& output, uint32_t elementFloats, uint32_t offset) {
    std::vector<float> out;
    for (size_t i = 0; i + elementFloats <= output.size(); i += elementFloats)
        out.push_back(output[i + offset]);
    return out;
}

TEST(ModelObjectPaletteTest, TheWalkWritesEachRunOnceWithItsGapsAndSkips) {
    constexpr float M = Bound::kMarker;
    // Palette 0 is bone 0, palette 1 bones 1 and 2 (all direct); entries: submeshes 0, 1 (both on
    // palette 0), 2 (palette 1), then a kind-3 entry on palette 1 and one on palette 0 again.
    WalkModel walk;
    modelfile::Geometry geometry;
    geometry.palettes = {{{0, 0, 0}}, {{0, 1, 1}, {0, 2, 2}}};
    geometry.submeshes = submeshesOn({0, 0, 1});
    modelfile::MeshGroup group;
    group.lists[0] = {entryOf(0, {0, 1, 2}), entryOf(3, {2}), entryOf(0, {0})};
    geometry.meshGroups = {group};
    walk.finish(geometry);
    Heap heap;
    Bound bound(walk.file, heap);
    ASSERT_NE(bound.data, nullptr);
    bound.object.resetBindPose();
    bound.object.updateWorldMatrices(nullptr);

    struct Case {
        const char* what;
        vxgl::CModelObject::PaletteFormat format;
        uint8_t history;
        std::vector<float> written; // x translations, element by element
    };
    using F = vxgl::CModelObject::PaletteFormat;
    const Case cases[] = {
        {"matrices, no history: the kind-3 entry skipped, the repeat of palette 0 after palette 1 written again",
         F::Matrices, 0, {1, 2, 3, 1, M, M, M, M, M, M}},
        {"matrices, history 1 leaves no gaps", F::Matrices, 1, {1, 2, 3, 1, M, M, M, M, M, M}},
        {"matrices, history 2: a gap after each palette", F::Matrices, 2, {1, M, 2, 3, M, M, 1, M, M, M}},
        {"dual quaternions include the kind-3 entry; palette 1 there is the same run as before it",
         F::DualQuaternions, 0, {1, 2, 3, 1, M, M, M, M, M, M}},
        {"dual quaternions, history 1 gaps", F::DualQuaternions, 1, {1, M, 2, 3, M, M, 1, M, M, M}},
        {"scaled dual quaternions, history 3 gaps", F::ScaledDualQuaternions, 3, {1, M, 2, 3, M, M, 1, M, M, M}},
    };
    for (const Case& c : cases) {
        const uint32_t rows = c.format == F::ScaledDualQuaternions ? 6 : 3;
        bound.paletteOf(5 * rows, true);
        bound.object.paletteHistoryMode = c.history;
        switch (c.format) {
        case F::Matrices:
            bound.object.buildSkinningMatrices();
            break;
        case F::DualQuaternions:
            bound.object.buildSkinningDualQuaternions();
            break;
        case F::ScaledDualQuaternions:
            bound.object.buildSkinningDualQuaternionsScaled();
            break;
        }
        const uint32_t offset = c.format == F::Matrices ? 3 : c.format == F::DualQuaternions ? 8 : 20;
        EXPECT_EQ(translationsOf(bound.output, rows * 4, offset), c.written) << c.what;
    }
}

TEST(ModelObjectPaletteTest, EntriesNamingWhatIsNotThereWriteIdentityElements) {
    // Entries: (matrix 0, direct 1, bone 1): the bone alone; (0, 5, 1): matrix 0 then bone 1;
    // bone 9 beyond the four bones; a base bone without a base object; matrix 7 beyond the table;
    // a base matrix without a base object.
    WalkModel walk;
    modelfile::Geometry geometry;
    geometry.palettes = {{{0, 1, 1}, {0, 5, 1}, {0, 9, 9}, {0, kBase | 1, kBase | 1}, {7, 0, 2}, {kBase, 0, 2}}};
    geometry.submeshes = submeshesOn({0});
    modelfile::MeshGroup group;
    group.lists[0] = {entryOf(0, {0})};
    geometry.meshGroups = {group};
    walk.finish(geometry);
    Heap heap;
    Bound bound(walk.file, heap);
    ASSERT_NE(bound.data, nullptr);
    bound.object.resetBindPose();
    bound.object.updateWorldMatrices(nullptr);
    const float* out = bound.paletteOf(6 * 3);
    bound.object.buildSkinningMatrices();
    const std::array<float, 12> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(std::vector<float>(out, out + 12), (std::vector<float>{1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0}))
        << "a direct entry copies the bone";
    EXPECT_EQ(std::vector<float>(out + 12, out + 24), (std::vector<float>{1, 0, 0, 2, 0, 1, 0, 100, 0, 0, 1, 0}))
        << "the inverse bind goes first";
    for (int e = 2; e < 6; ++e)
        EXPECT_EQ(std::vector<float>(out + 12 * e, out + 12 * e + 12), std::vector<float>(identity.begin(), identity.end()))
            << "element " << e;

    // On a base object the bit-31 entries read its bones and its model's matrices.
    Heap baseHeap;
    Bound base(walk.file, baseHeap);
    ASSERT_NE(base.data, nullptr);
    base.object.resetBindPose();
    Matrix4 lift;
    Matrix4::makeTranslation(&lift, Vector3(0.0f, 0.0f, 10.0f));
    base.object.updateWorldMatrices(&lift);
    bound.object.setBaseObject(&base.object);
    out = bound.paletteOf(6 * 3);
    bound.object.buildSkinningMatrices();
    EXPECT_EQ(std::vector<float>(out + 36, out + 48), (std::vector<float>{1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 10}))
        << "base bone 1";
    EXPECT_EQ(std::vector<float>(out + 60, out + 72), (std::vector<float>{1, 0, 0, 3, 0, 1, 0, 100, 0, 0, 1, 0}))
        << "base matrix 0 before own bone 2";

    // Output for fewer elements than the group's palettes: nothing is written past it.
    bound.paletteOf(6 * 3);
    bound.object.paletteBytes = 5 * 3 * 16;
    bound.object.buildSkinningMatrices();
    for (float v : bound.output)
        ASSERT_EQ(v, Bound::kMarker) << "a palette that does not fit is not started";
}

// Extra records: bone ids A and B, points a and b, far and near distances.
std::array<uint8_t, 48> pairRecord(int32_t a, int32_t b, std::array<float, 3> pa, std::array<float, 3> pb,
                                   float farDistance, float nearDistance) {
    std::array<uint8_t, 48> record{};
    std::memcpy(record.data(), &a, 4);
    std::memcpy(record.data() + 4, &b, 4);
    std::memcpy(record.data() + 8, pa.data(), 12);
    std::memcpy(record.data() + 20, pb.data(), 12);
    std::memcpy(record.data() + 32, &farDistance, 4);
    std::memcpy(record.data() + 36, &nearDistance, 4);
    return record;
}

TEST(ModelObjectPaletteTest, BonePairFadesRunFromNearToFar) {
    // Bones 0 to 3 sit at x = 1 to 4 (ids = bones); each pair measures from bone 0's origin.
    struct Case {
        const char* what;
        std::array<float, 3> b; // point in bone 1's space (at x = 2)
        float farDistance, nearDistance;
        float fade;
    };
    const Case cases[] = {
        {"nearer than near", {0, 0, 0}, 3, 2, 1.0f},
        {"at near", {1, 0, 0}, 4, 2, 1.0f},
        {"half way", {2, 0, 0}, 4, 2, 0.5f},
        {"at far", {3, 0, 0}, 4, 2, 0.0f},
        {"beyond far", {9, 0, 0}, 4, 2, 0.0f},
        {"far equal to near, within", {1, 0, 0}, 2, 2, 1.0f},
        {"far equal to near, beyond", {1.5f, 0, 0}, 2, 2, 0.0f},
    };
    WalkModel walk;
    std::vector<std::array<uint8_t, 48>> records;
    for (const Case& c : cases)
        records.push_back(pairRecord(0, 1, {0, 0, 0}, c.b, c.farDistance, c.nearDistance));
    records.push_back(pairRecord(0, 77, {0, 0, 0}, {0, 0, 0}, 1, 0)); // no bone 77
    modelfile::addExtra(walk.file, records);
    walk.finishPlain();
    Heap heap;
    Bound bound(walk.file, heap);
    ASSERT_NE(bound.data, nullptr);
    bound.object.resetBindPose();
    bound.object.updateWorldMatrices(nullptr);
    std::vector<Vector4> fades(records.size(), Vector4(-1.0f, -1.0f, -1.0f, -1.0f));
    bound.object.bonePairFades = fades.data();
    bound.object.updateBonePairFades();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_NEAR(fades[i][0], cases[i].fade, 1e-6f) << cases[i].what;
        EXPECT_EQ(fades[i][1], 0.0f);
    }
    EXPECT_EQ(fades.back()[0], -1.0f) << "a pair whose bone is not there keeps its output";

    // A table naming base bones needs a base object.
    WalkModel based;
    modelfile::addExtra(based.file, {pairRecord(0, int32_t(kBase | 1), {0, 0, 0}, {0, 0, 0}, 4, 2)});
    based.finishPlain();
    Heap basedHeap;
    Bound child(based.file, basedHeap);
    ASSERT_NE(child.data, nullptr);
    child.object.resetBindPose();
    child.object.updateWorldMatrices(nullptr);
    Vector4 fade(-1.0f, -1.0f, -1.0f, -1.0f);
    child.object.bonePairFades = &fade;
    child.object.updateBonePairFades();
    EXPECT_EQ(fade[0], -1.0f) << "no base object";
    Heap baseHeap;
    Bound base(walk.file, baseHeap);
    ASSERT_NE(base.data, nullptr);
    base.object.resetBindPose();
    Matrix4 away;
    Matrix4::makeTranslation(&away, Vector3(2.0f, 0.0f, 0.0f));
    base.object.updateWorldMatrices(&away);
    child.object.setBaseObject(&base.object);
    child.object.updateBonePairFades();
    EXPECT_NEAR(fade[0], 0.5f, 1e-6f) << "base bone 1 at x = 4, three from bone 0";
}

// A texture set of count entries (no factory: destroyed here, not released).
struct TextureSet {
    explicit TextureSet(int32_t count) : storage(sizeof(vxgl::CDX11TexContext) + 8 * size_t(count) + 16) {
        set = new (storage.data()) vxgl::CDX11TexContext(nullptr, nullptr, count);
    }
    ~TextureSet() { set->~CDX11TexContext(); }
    std::vector<uint8_t> storage;
    vxgl::CDX11TexContext* set;
};

TEST(ModelObjectPaletteTest, TextureRangeCheckOverTheGroupsMaterials) {
    // Material 0 uses textures 0 and 2, material 1 texture 5; submesh 0 draws material 0,
    // submesh 1 material 1; group 0 draws submesh 0, group 1 both, group 2 a material the model
    // lacks.
    WalkModel walk;
    modelfile::Geometry geometry;
    modelfile::Material first, second;
    first.textures = {{0}, {2}};
    second.textures = {{5}};
    geometry.materials = {first, second};
    geometry.palettes = {{{0, 0, 0}}};
    geometry.submeshes = submeshesOn({0, 0, 0});
    geometry.submeshes[1].words[6] = 1;
    geometry.submeshes[2].words[6] = 9;
    modelfile::MeshGroup groups[3];
    groups[0].lists[0] = {entryOf(0, {0})};
    groups[1].lists[0] = {entryOf(0, {0}), entryOf(3, {1})};
    groups[2].lists[1] = {entryOf(0, {2})};
    geometry.meshGroups = {groups[0], groups[1], groups[2]};
    walk.finish(geometry);
    Heap heap;
    Bound bound(walk.file, heap);
    ASSERT_NE(bound.data, nullptr);
    const TextureSet three(3), six(6);
    struct Case {
        int32_t group;
        const vxgl::CDX11TexContext* textures;
        bool inRange;
    };
    const Case cases[] = {{0, three.set, true},  {1, three.set, false}, {1, six.set, true},
                          {0, nullptr, false},   {2, six.set, false},   {7, six.set, false}};
    for (const Case& c : cases)
        EXPECT_EQ(bound.object.checkTextureRange(c.group, c.textures), c.inRange)
            << "group " << c.group << " with " << (c.textures != nullptr ? c.textures->getCount() : -1) << " textures";
    vxgl::CModelObject unbound;
    EXPECT_FALSE(unbound.checkTextureRange(0, six.set)) << "no model data";
}

} // namespace modelobjectpalette
