// One step of a 16-bone skin-string chain colliding with four shapes (two ellipsoids, two
// planes), against its floor: the bare Matrix4 and Quaternion work such a step cannot avoid (per
// joint one inverse, one arc rotation and three products; per joint and shape one product, one
// inverse and one point transform), with no chain bookkeeping, forces or limits around it.
#include <benchmark/benchmark.h>

#include <vector>

#include "data/character/SkinStringChain.h"
#include "data/character/SkinStringController.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/math/Quaternion.h"

namespace {

// Includes the root, so the chain has 15 joints between neighbouring bones.
constexpr int kBones = 16;
constexpr int kShapes = 4;

// A hanging strand: the root at (0, 10, 0), every further bone a short step down and aside.
std::vector<vxgl::S_POSE_BONE> strandBindPose() {
    // Positions are relative to the parent bone. Fifteen steps of (0.1, -0.5, 0) from the root put
    // the last bone at (1.5, 2.5, 0).
    std::vector<vxgl::S_POSE_BONE> bones;
    for (int i = 0; i < kBones; ++i)
        bones.push_back({Vector4(1.0f), Quaternion(0, 0, 0, 1),
                         i == 0 ? Vector4(0.0f, 10.0f, 0.0f, 0.0f) : Vector4(0.1f, -0.5f, 0.0f, 0.0f)});
    return bones;
}

class BenchOwner final : public SkinStringController {
public:
    BenchOwner() : m_model(strandBindPose(), false) {
        // The matrix array is attached before the bind pose is reset, so that the pose lands in
        // m_matrices, where updateWorld expects it.
        m_model.setBoneMatrices(m_matrices);
        m_model.resetBindPose();
    }
    vxgl::CModelObject* getModelObject() override { return &m_model; }
    void rebuildChains() override {}
    // Turns local matrices into world matrices in place. The order must be ascending, as bone i
    // needs the finished world matrix of bone i - 1. A second call without a new pose would apply
    // the parents twice.
    void updateWorld() {
        for (int i = 1; i < kBones; ++i)
            Matrix4::multiply(&m_matrices[i], m_matrices[i], m_matrices[i - 1]);
    }

private:
    // Declared before the model so that the array exists for as long as the model that is given
    // its address.
    Matrix4 m_matrices[kBones];
    vxgl::CModelObject m_model;
};

std::vector<SkinStringShape> benchShapes() {
    std::vector<SkinStringShape> shapes(kShapes);
    for (int i = 0; i < kShapes; ++i) {
        SkinStringShape& shape = shapes[size_t(i)];
        shape.group = 0;
        shape.bone = 0;
        // Shapes 0 and 2 become ellipsoids, 1 and 3 planes. All four share group 0 and hang from
        // bone 0.
        shape.kind = i % 2 == 0 ? SkinStringShape::kEllipsoid : SkinStringShape::kPlane;
        shape.position[0] = 0.3f * float(i);
        shape.position[1] = -2.0f * float(i);
        shape.radius[0] = shape.radius[1] = shape.radius[2] = 1.0f;
        shape.rotation[2] = 0.2f * float(i);
    }
    return shapes;
}

void BM_SkinStringChainStep(benchmark::State& state) {
    BenchOwner owner;
    const std::vector<SkinStringShape> shapes = benchShapes();
    // The groups hold pointers into shapes, so that vector must outlive the chain and keep its
    // size.
    SkinStringGroups groups;
    for (const SkinStringShape& shape : shapes)
        groups[0].push_back(&shape);
    SkinStringParam param;
    param.tailBone = kBones - 1;
    param.resetPower = 1.0f;
    param.weight = 1.0f;
    param.maxAngle = 20.0f;
    param.limitSpeed = 10.0f;
    param.speedScale = 0.9f;
    param.windScale = 0.5f;
    param.windNoisy = 0.5f;
    param.collisionGroups[0] = 0;
    SkinStringChain chain = SkinStringChain::create(&owner, param, groups);
    // The chain is created while the matrices are still local; they are made world matrices before
    // resetPose takes its starting pose.
    owner.updateWorld();
    chain.resetPose();
    owner.setWind(Vector3(1.0f, 0.0f, 0.5f));
    for (auto _ : state) {
        chain.update(1.0f / 60.0f);
        benchmark::DoNotOptimize(owner.getModelObject()->getBoneMatrices()[kBones - 1]);
    }
    // Counts all 16 bones, as the floor benchmark does, so the two item rates compare directly.
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_SkinStringChainStep);

void BM_BareMatrixFloor(benchmark::State& state) {
    BenchOwner owner;
    owner.updateWorld();
    Matrix4* bones = owner.getModelObject()->getBoneMatrices();
    Matrix4 shapeLocal;
    Matrix4::setEulerAngles(&shapeLocal, Vector3(0.0f, 0.0f, 0.2f));
    const Vector3 b(0.0f, -1.0f, 0.0f), a(0.1f, -0.99f, 0.0f);
    for (auto _ : state) {
        Matrix4 q = bones[0];
        // Each pass covers 15 joints and 60 joint-and-shape pairs, which comes to 75 inverses, 105
        // matrix products and 15 arc rotations.
        for (int i = 0; i + 1 < kBones; ++i) {
            Vector4 p(q.at(3, 0), q.at(3, 1) - 0.5f, q.at(3, 2), 1.0f);
            for (int s = 0; s < kShapes; ++s) {
                Matrix4 frame, inverse;
                // The product is repeated for every shape although its inputs are the same,
                // because the floor charges one product for each pair.
                Matrix4::multiply(&frame, shapeLocal, bones[0]);
                Matrix4::inverse(&inverse, frame);
                // The point is fed back in, so each transform depends on the one before it.
                Matrix4::transformVector4(&p, inverse, p);
            }
            Matrix4 inverse, rotation;
            Matrix4::inverse(&inverse, q);
            Matrix4::transformVector4(&p, inverse, p);
            Quaternion turn;
            Quaternion::fromArc(&turn, b, a);
            Quaternion::toMatrix(&rotation, turn);
            Matrix4::multiply(&q, rotation, q);
            bones[i] = q;
            // The inverse has served its purpose by now, so its variable is reused to hold the
            // third product.
            Matrix4::multiply(&inverse, rotation, q);
            // Reads the next bone before the following round overwrites it, and carries the result
            // on as that round's parent.
            Matrix4::multiply(&q, bones[i + 1], q);
            benchmark::DoNotOptimize(p);
        }
        benchmark::DoNotOptimize(q);
    }
    state.SetItemsProcessed(state.iterations() * kBones);
}
BENCHMARK(BM_BareMatrixFloor);

} // namespace

BENCHMARK_MAIN();
