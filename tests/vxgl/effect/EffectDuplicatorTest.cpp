// The effect duplicator: arena limits, entry removal that keeps the moved matrices, culling and
// the stable depth order of instances, and the group records it files while an effect draws.
#include "vxgl/effect/EffectDuplicator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "../dx11/Dx11TestSupport.h"
#include "EffectFileFixtures.h"
#include "EffectTestBody.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectSystem.h"
#include "vxgl/math/ScalarMath.h"

namespace duplicatortest {

class ArenaHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        category = tag.category;
        ++live;
        return std::aligned_alloc(16, size_t((size + 15) / 16 * 16));
    }
    void free(void* p) override {
        --live;
        std::free(p);
    }
    int live = 0;
    int16_t category = 0;
};

struct Fixture {
    Fixture() {
        vxgl::CCamera engine;
        engine.setLookAt(Vector4(0.0f, 0.0f, 10.0f, 1.0f), Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                         degToRad(90.0f), 1.0f, 100.0f, 1.0f, 0.0f);
        camera.bind(&engine.getBlock());
        effect = vxgl::CEffectObject::createFromEffectData(data, &effectHeap, nullptr);
    }
    ~Fixture() {
        effect->release();
        data->release();
        group->release();
        device->processReleaseQueue();
        device->release();
        vxgl::setGraphicsDevice(nullptr);
    }
    effecttest::TestHeap effectHeap;
    vxgl::CEffectData* data = effectfixture::readEffectData(effectfixture::demoEffectFile(), &effectHeap);
    vxgl::CEffectObject* effect = nullptr;
    vxgl::CEffectCamera camera;
    dx11test::CountingAllocator deviceHeap;
    vxgl::CDX11GraphicsDevice* device = [this] {
        platform::gpu::displayControls().noPacing = true;
        vxgl::CDX11GraphicsDevice* made = vxgl::createGraphicsDevice(nullptr, &deviceHeap);
        EXPECT_TRUE(made->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        return made;
    }();
    vxgl::CDX11EffectDisplayList* group =
        vxgl::CDX11EffectDisplayList::CreateEffectDisplayList(device, 16, 64, 256, 1, &deviceHeap);
    ArenaHeap heap;
};

Matrix4 placed(float x, float y, float z, float alpha = 1.0f, float turn = 0.0f) {
    Matrix4 m;
    Matrix4::setEulerAnglesTranslation(&m, Vector4(0.0f, 0.0f, turn, 0.0f), Vector4(x, y, z, 1.0f));
    vxgl::setGroupAlpha(m, alpha);
    return m;
}

Matrix4 product(const Matrix4& a, const Matrix4& b) {
    Matrix4 out;
    Matrix4::multiply(&out, a, b);
    return out;
}

TEST(EffectDuplicatorTest, ArenaKeepsOneRecordFree) {
    Fixture f;
    EXPECT_EQ(vxgl::CEffectDuplicator::create(&f.heap, 0), nullptr);
    struct Case {
        uint64_t arena;
        bool accepted;
    };
    // Two matrices and an entry take 152 bytes: filling the arena exactly is refused.
    for (const Case& c : {Case{152, false}, Case{176, true}}) {
        vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::create(&f.heap, c.arena);
        ASSERT_NE(dup, nullptr);
        EXPECT_EQ(f.heap.category, 9);
        EXPECT_EQ(dup->addEffect(f.effect, 2, 1.0f) != nullptr, c.accepted) << c.arena;
        dup->addRef();
        dup->release();
    }
    EXPECT_EQ(f.heap.live, 0);
    // Sized for one effect, three matrices and two visible items.
    vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::createFor(&f.heap, 1, 3, 2);
    EXPECT_EQ(dup->getFreeBytes(), 3u * 64 + 3 * 24);
    dup->addRef();
    dup->release();
}

TEST(EffectDuplicatorTest, RemovingAnEntryMovesTheNewerMatrices) {
    Fixture f;
    vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::create(&f.heap, 4096);
    dup->addRef();
    vxgl::CEffectObject* b = vxgl::CEffectObject::createFromEffectData(f.data, &f.effectHeap, nullptr);
    vxgl::CEffectObject* c = vxgl::CEffectObject::createFromEffectData(f.data, &f.effectHeap, nullptr);
    vxgl::CEffectObject* effects[3] = {f.effect, b, c};
    const uint32_t counts[3] = {2, 3, 1};
    for (int e = 0; e < 3; ++e) {
        vxgl::CEffectDuplicator::Entry* entry = dup->addEffect(effects[e], counts[e], float(e));
        for (uint32_t i = 0; i < counts[e]; ++i)
            *vxgl::CEffectDuplicator::instanceMatrix(entry, i) = placed(float(e), float(i), 0.0f);
    }
    EXPECT_FALSE(dup->removeEntryAt(3));
    EXPECT_FALSE(dup->removeEffect(nullptr));
    ASSERT_TRUE(dup->removeEffect(f.effect));
    EXPECT_EQ(dup->getEntryCount(), 2u);
    EXPECT_EQ(dup->findEntry(f.effect), nullptr);
    for (uint32_t e = 0; e < 2; ++e) {
        vxgl::CEffectDuplicator::Entry* entry = dup->entryAt(e);
        EXPECT_EQ(entry->effect, effects[e + 1]);
        EXPECT_EQ(entry->count, counts[e + 1]);
        EXPECT_EQ(entry->radius, float(e + 1));
        for (uint32_t i = 0; i < entry->count; ++i)
            EXPECT_TRUE(Matrix4::isEqual(*vxgl::CEffectDuplicator::instanceMatrix(entry, i), placed(float(e + 1), float(i), 0.0f)))
                << e << " " << i;
    }
    // The front region stays contiguous: the next effect's matrices follow the last moved ones.
    vxgl::CEffectDuplicator::Entry* next = dup->addEffect(f.effect, 1, 0.0f);
    EXPECT_EQ(next->matrices, dup->entryAt(1)->matrices + 1);
    EXPECT_EQ(dup->entryAt(0)->matrices + 3, dup->entryAt(1)->matrices);
    dup->release();
    b->release();
    c->release();
}

TEST(EffectDuplicatorTest, VisibleInstancesDrawNearestFirst) {
    Fixture f;
    vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::create(&f.heap, 4096);
    dup->addRef();
    const Matrix4 instances[] = {
        placed(0, 0, -20),             // depth 30
        placed(0, 0, 0),               // depth 10
        placed(0, 0, 0, 0.0f),         // group alpha 0: culled untested
        placed(500, 0, 0),             // outside
        placed(0, 0, 0, 1.0f, 0.5f),   // depth 10 again: after the first one
    };
    vxgl::CEffectDuplicator::Entry* entry = dup->addEffect(f.effect, 5, 1.0f);
    for (uint32_t i = 0; i < 5; ++i)
        *vxgl::CEffectDuplicator::instanceMatrix(entry, i) = instances[i];
    int drawData = 0;
    EXPECT_EQ(dup->drawDuplicates(f.group, &drawData, f.camera), 3u);
    ASSERT_EQ(f.group->drawnObjects.size(), 3u);
    const int order[3] = {1, 4, 0};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(f.group->drawnObjects[k].effect, f.effect);
        EXPECT_EQ(f.group->drawnObjects[k].drawData, &drawData);
        const Matrix4 expected = product(instances[order[k]], f.camera.getEffectViewProjection());
        EXPECT_TRUE(Matrix4::isEqual(f.group->drawnObjects[k].effectViewProjection, expected));
    }
    dup->release();
}

TEST(EffectDuplicatorTest, RadiusReachesAcrossTheFrustumEdge) {
    // At depth 10 a 90 degree view spans x in [-10, 10]: a centre at 12 needs a radius above 2.
    struct Case {
        float radius;
        uint32_t drawn;
    };
    for (const Case& c : {Case{1.0f, 0}, Case{3.0f, 1}}) {
        Fixture f;
        vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::create(&f.heap, 1024);
        dup->addRef();
        *vxgl::CEffectDuplicator::instanceMatrix(dup->addEffect(f.effect, 1, c.radius), 0) = placed(12, 0, 0);
        EXPECT_EQ(dup->drawDuplicates(f.group, nullptr, f.camera), c.drawn) << c.radius;
        dup->release();
    }
}

vxgl::CEffectDuplicator* g_filing = nullptr;
vxgl::S_EFFECT_PRIMITIVE g_quad = [] {
    vxgl::S_EFFECT_PRIMITIVE p;
    p.kind = vxgl::EFFECT_PRIMITIVE_BILLBOARD;
    return p;
}();

TEST(EffectDuplicatorTest, PrimitivesFiledWhileDrawingCarryTheInstance) {
    Fixture f;
    // Room for one visible item and one record.
    vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::createFor(&f.heap, 1, 1, 2);
    dup->addRef();
    dup->setEngine(f.group, nullptr);
    dup->registerPrimitive(&g_quad, 1.0f);
    EXPECT_TRUE(f.group->primitives().empty()) << "no record room outside a draw";

    *vxgl::CEffectDuplicator::instanceMatrix(dup->addEffect(f.effect, 1, 1.0f), 0) = placed(3, 0, 0);
    g_filing = dup;
    f.group->drawHook = [](vxgl::CDX11EffectDisplayList*, vxgl::CEffectObject*, const vxgl::CEffectCamera&) {
        g_filing->registerPrimitive(&g_quad, 2.0f);
        g_filing->registerPrimitive(&g_quad, 3.0f); // no room left: dropped
    };
    EXPECT_EQ(dup->drawDuplicates(f.group, nullptr, f.camera), 1u);
    ASSERT_EQ(f.group->primitives().size(), 1u);
    const auto* record = static_cast<const vxgl::S_EFFECT_GROUP_RECORD*>(f.group->primitives()[0].record);
    EXPECT_EQ(record->kind, vxgl::EFFECT_PRIMITIVE_GROUP);
    EXPECT_EQ(record->child, &g_quad);
    EXPECT_EQ(record->parent, vxgl::CEffectDuplicator::instanceMatrix(dup->entryAt(0), 0));
    EXPECT_EQ(dup->getCurrentMatrix(), nullptr);

    // Built through the group, the quad lands at the instance.
    f.group->buildBatches();
    ASSERT_EQ(f.group->batchTarget().entries.used, 1u);
    const auto* vertices = reinterpret_cast<const vxgl::S_EFFECT_VERTEX*>(f.group->batchTarget().vertexMemory);
    EXPECT_NEAR(vertices[0].x, 2.5f, 1e-5f);
    g_filing = nullptr;
    dup->release();
}

} // namespace duplicatortest
