// Palette matrices and pinned-point skinning shared by the grid sheets.
#include "ClothPinSkinning.h"

#include <cmath>

#include "ClothMath.h"
#include "vxgl/model/ModelData.h"

namespace vxgl {

using namespace cloth_math;

namespace {

// Determinants below this make the root count as having no inverse.
constexpr float kSingularRoot = 1e-12f;

// Expands the upper-left 3x3 along its first row. The translation row plays no part, so a root far
// from the origin is judged by its axes alone.
float determinant3(const Matrix4& m) {
    return m.at(0, 0) * (m.at(1, 1) * m.at(2, 2) - m.at(1, 2) * m.at(2, 1)) -
           m.at(0, 1) * (m.at(1, 0) * m.at(2, 2) - m.at(1, 2) * m.at(2, 0)) +
           m.at(0, 2) * (m.at(1, 0) * m.at(2, 1) - m.at(1, 1) * m.at(2, 0));
}

Matrix4 matrixFromFloats(const float* f) {
    Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = f[r * 4 + c];
    return m;
}

// The vector is a row, so its w scales row 3 of the matrix: w = 1 adds the translation, w = 0
// drops it.
Vector4 rowTimes(const Vector4& v, const Matrix4& m) {
    Vector4 r;
    for (int c = 0; c < 4; ++c)
        r[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c) + v[3] * m.at(3, c);
    return r;
}

} // namespace

// lastGood is read as well as written, so the caller must fill it before the first call: a
// singular root on the first frame returns it as it stands. The identity fallback leaves it
// untouched.
Matrix4 clothPinRootInverse(const CClothBaseObject& object, const ClothPoseSnapshot* snapshot, Matrix4* lastGood) {
    Matrix4 root;
    if (snapshot != nullptr && snapshot->root != nullptr) {
        object.currentRootMatrix(&root, snapshot);
    } else if (object.getBoneSource() != nullptr) {
        root = Matrix4::identity();
        object.getBoneSource()->getWorldMatrix(object.getRootBone(), &root);
    } else {
        return Matrix4::identity();
    }
    // The absolute value lets mirrored roots, whose determinant is negative, be inverted too. A
    // uniform scale of 0.001 gives about 1e-9 and passes; 0.00001 gives about 1e-15 and keeps the
    // previous inverse.
    if (std::fabs(determinant3(root)) > kSingularRoot)
        Matrix4::invertAffine(lastGood, root);
    return *lastGood;
}

void clothPaletteMatrices(const CClothBaseObject& object, const S_MODEL_PALETTE& palette,
                          const ClothPoseSnapshot* snapshot, const Matrix4& rootInverse, Matrix4* matrices) {
    for (uint32_t e = 0; e < palette.entryCount; ++e) {
        const S_MODEL_PALETTE_ENTRY& entry = palette.entries()[e];
        // An entry carries two bone references, each with its own bit 31: index selects the bind
        // matrix here, second selects the pose below. They may name different skeletons.
        const CModelData* owner =
            (entry.index & kClothSecondSkeletonBit) != 0 ? object.getSecondModelData() : object.getModelData();
        const S_MODEL_MATRIX_TABLE* table = owner != nullptr ? owner->getMatrices() : nullptr;
        const uint32_t slot = entry.index & ~kClothSecondSkeletonBit;
        const Matrix4 bind =
            table != nullptr && slot < table->count ? matrixFromFloats(table->matrix(slot)) : Matrix4::identity();
        // Starting from bind means that a bone the snapshot lacks, or an object with no pose
        // source, still yields a defined matrix: bind times rootInverse.
        Matrix4 posed = bind;
        if (snapshot != nullptr) {
            const bool second = (entry.second & kClothSecondSkeletonBit) != 0;
            ClothBoneMap map;
            map.entries = second ? snapshot->secondaryMap : snapshot->primaryMap;
            map.length = second ? snapshot->secondaryLength : snapshot->primaryLength;
            const Matrix4* list = second ? snapshot->secondaryBones : snapshot->primaryBones;
            const int32_t local = clothLocalBone(map, entry.second);
            if (local >= 0 && list != nullptr)
                posed = multiply(bind, list[local]);
        } else if (object.getBoneSource() != nullptr) {
            object.getBoneSource()->multiplyWorldMatrix(int32_t(entry.second), &posed, bind);
        }
        matrices[e] = multiply(posed, rootInverse);
    }
}

Matrix4 clothBlendPinMatrix(const S_CLOTH_PIN& pin, const Matrix4* matrices) {
    // The weight is not read on this path: a single bone of weight 0.5 still moves the point
    // fully.
    if (pin.boneCount < 2)
        return matrices[pin.bone[0]];
    Matrix4 m = zeroMatrix();
    for (uint32_t k = 0; k < pin.boneCount; ++k)
        for (int r = 0; r < 4; ++r)
            m.row(r) = madd4(m.row(r), matrices[pin.bone[k]].row(r), pin.weight[k]);
    return m;
}

void clothSkinPins(const S_CLOTH_PIN* pins, uint32_t count, const Vector4* rest, const Matrix4* matrices,
                   Vector4* positions, Vector4* normals) {
    for (uint32_t i = 0; i < count; ++i) {
        const S_CLOTH_PIN& pin = pins[i];
        // One blend serves both position and normal, so the two cannot drift apart.
        const Matrix4 b = clothBlendPinMatrix(pin, matrices);
        positions[i] = rowTimes(rest[i], b);
        if (normals != nullptr) {
            const Vector4 n = normalize3(
                transformDirection(Vector4(pin.normal[0], pin.normal[1], pin.normal[2], 0.0f), b));
            normals[i] = Vector4(n[0], n[1], n[2], pin.normal[3]);
        }
    }
}

} // namespace vxgl
