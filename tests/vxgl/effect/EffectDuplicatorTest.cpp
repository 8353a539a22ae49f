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

// Records what an effect files while it draws.
// With a duplicator to watch, each drawable also notes the duplicator's current instance matrix
// and, when asked, files a primitive with it as an effect of the batch path would.
class RecordingEngine final : public vxgl::IEffectEngine {
public:
    int32_t registerDrawable(const void* drawable, float depthKey) override {
        drawables.push_back(Drawable{drawable, depthKey, duplicator != nullptr ? duplicator->getCurrentMatrix() : nullptr});
        for (int i = 0; duplicator != nullptr && primitive != nullptr && i < repeat; ++i)
            duplicator->registerPrimitive(primitive, depthKey);
        return 1;
    }
    struct Drawable {
        const void* payload;
        float key;
        const Matrix4* instance;
    };
    std::vector<Drawable> drawables;
    vxgl::CEffectDuplicator* duplicator = nullptr;
    const vxgl::S_EFFECT_PRIMITIVE_BASE* primitive = nullptr;
    int repeat = 1;
};

// The demo effect after a few frames of play, its containers started.
void play(vxgl::CEffectObject* effect) {
    for (int frame = 0; frame < 4; ++frame)
        effect->getContainer(0)->update(1.0f / 60.0f);
}

// While one lives, the demo's camera-facing kind (0) files one drawable per element when it is
// culled: the element itself, keyed by the clip w of the origin under the camera it is given.
class KeyedQuads {
public:
    KeyedQuads() : m_saved(&vxgl::effectElementOps(0)), m_row(*m_saved) {
        m_row.cullAndSubmit = [](uint8_t* element, void* drawList, void* view) {
            const Matrix4& vp = static_cast<vxgl::CEffectCameraVXGL*>(view)->getEffectViewProjection();
            static_cast<vxgl::IEffectEngine*>(drawList)->registerDrawable(element, vp.at(3, 3));
        };
        vxgl::setEffectElementOps(0, &m_row);
    }
    ~KeyedQuads() { vxgl::setEffectElementOps(0, m_saved); }

private:
    const vxgl::S_EFFECT_ELEMENT_OPS* m_saved;
    vxgl::S_EFFECT_ELEMENT_OPS m_row;
};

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

TEST(EffectDuplicatorTest, AnEffectObjectDrawsWithTheCameraItIsGiven) {
    Fixture f;
    KeyedQuads quads;
    play(f.effect);
    RecordingEngine here;
    f.group->drawEffectObject(f.effect, &here, f.camera);
    ASSERT_EQ(here.drawables.size(), 1u) << "the one camera-facing element";
    // Seen through a camera that moves the effect 20 units away, the same element is three times
    // as deep (from 10 to 30).
    vxgl::CEffectCamera away(f.camera);
    away.preMultiply(placed(0, 0, -20));
    RecordingEngine there;
    f.group->drawEffectObject(f.effect, &there, away);
    ASSERT_EQ(there.drawables.size(), 1u);
    EXPECT_EQ(there.drawables[0].payload, here.drawables[0].payload);
    EXPECT_NEAR(there.drawables[0].key, 3.0f * here.drawables[0].key, 1e-5f);
    // Without draw data the drawable goes to the list's own registration; no effect, nothing.
    ASSERT_TRUE(f.group->begin(1, &f.camera, nullptr, nullptr));
    f.group->drawEffectObject(f.effect, nullptr, f.camera);
    f.group->drawEffectObject(nullptr, &there, f.camera);
    EXPECT_EQ(f.group->getItemsUsed(), 1u);
    EXPECT_TRUE(f.group->end(nullptr));
    EXPECT_EQ(there.drawables.size(), 1u);
}

TEST(EffectDuplicatorTest, VisibleInstancesDrawNearestFirst) {
    Fixture f;
    KeyedQuads quads;
    play(f.effect);
    RecordingEngine once;
    f.group->drawEffectObject(f.effect, &once, f.camera);
    const size_t perCopy = once.drawables.size();
    ASSERT_GT(perCopy, 0u);

    vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::create(&f.heap, 4096);
    dup->addRef();
    const Matrix4 instances[] = {
        placed(0, 0, -20),             // depth 30
        placed(0, 0, 0),               // depth 10
        placed(0, 0, 0, 0.0f),         // group alpha 0: culled untested
        placed(500, 0, 0),             // outside
        placed(0, 0, 5),               // depth 5
    };
    vxgl::CEffectDuplicator::Entry* entry = dup->addEffect(f.effect, 5, 1.0f);
    for (uint32_t i = 0; i < 5; ++i)
        *vxgl::CEffectDuplicator::instanceMatrix(entry, i) = instances[i];
    RecordingEngine copies;
    EXPECT_EQ(dup->drawDuplicates(f.group, &copies, f.camera), 3u);
    ASSERT_EQ(copies.drawables.size(), 3 * perCopy);
    // Each copy files the same instances, keyed by the depth of its own placement: nearest first.
    const int order[3] = {4, 1, 0};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        vxgl::CEffectCamera instanceCamera(f.camera);
        instanceCamera.preMultiply(instances[order[k]]);
        RecordingEngine expected;
        f.group->drawEffectObject(f.effect, &expected, instanceCamera);
        ASSERT_EQ(expected.drawables.size(), perCopy);
        for (size_t d = 0; d < perCopy; ++d) {
            EXPECT_EQ(copies.drawables[k * perCopy + d].payload, expected.drawables[d].payload);
            EXPECT_EQ(copies.drawables[k * perCopy + d].key, expected.drawables[d].key);
        }
        if (k > 0)
            EXPECT_GT(copies.drawables[k * perCopy].key, copies.drawables[(k - 1) * perCopy].key);
    }
    dup->release();
}

TEST(EffectDuplicatorTest, EqualDepthsKeepTheirOrder) {
    Fixture f;
    KeyedQuads quads;
    play(f.effect);
    vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::create(&f.heap, 4096);
    dup->addRef();
    // Three instances at depth 10 (the turned ones about z keep the depth), then a nearer one.
    vxgl::CEffectDuplicator::Entry* entry = dup->addEffect(f.effect, 4, 1.0f);
    const Matrix4 instances[] = {placed(0, 0, 0, 1.0f, 0.5f), placed(0, 0, 0), placed(0, 0, 0, 1.0f, 1.0f),
                                 placed(0, 0, 2)};
    for (uint32_t i = 0; i < 4; ++i)
        *vxgl::CEffectDuplicator::instanceMatrix(entry, i) = instances[i];
    RecordingEngine copies;
    copies.duplicator = dup;
    ASSERT_EQ(dup->drawDuplicates(f.group, &copies, f.camera), 4u);
    ASSERT_FALSE(copies.drawables.empty());
    std::vector<const Matrix4*> order;
    for (const RecordingEngine::Drawable& d : copies.drawables)
        if (order.empty() || order.back() != d.instance)
            order.push_back(d.instance);
    const std::vector<const Matrix4*> expected = {
        vxgl::CEffectDuplicator::instanceMatrix(entry, 3), vxgl::CEffectDuplicator::instanceMatrix(entry, 0),
        vxgl::CEffectDuplicator::instanceMatrix(entry, 1), vxgl::CEffectDuplicator::instanceMatrix(entry, 2)};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(dup->getCurrentMatrix(), nullptr) << "cleared after the draw";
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

vxgl::S_EFFECT_PRIMITIVE g_quad = [] {
    vxgl::S_EFFECT_PRIMITIVE p;
    p.kind = vxgl::EFFECT_PRIMITIVE_BILLBOARD;
    return p;
}();

TEST(EffectDuplicatorTest, PrimitivesFiledWhileDrawingCarryTheInstance) {
    Fixture f;
    KeyedQuads quads;
    play(f.effect);
    // Room for one visible item and one record.
    vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::createFor(&f.heap, 1, 1, 2);
    dup->addRef();
    dup->setEngine(f.group, nullptr);
    dup->registerPrimitive(&g_quad, 1.0f);
    EXPECT_TRUE(f.group->primitives().empty()) << "no record room outside a draw";

    *vxgl::CEffectDuplicator::instanceMatrix(dup->addEffect(f.effect, 1, 1.0f), 0) = placed(3, 0, 0);
    // The drawable the effect files becomes a primitive filed with the duplicator, twice: the
    // first takes the one record, the second is dropped.
    RecordingEngine filing;
    filing.duplicator = dup;
    filing.primitive = &g_quad;
    filing.repeat = 2;
    EXPECT_EQ(dup->drawDuplicates(nullptr, &filing, f.camera), 1u) << "the wrapped engine is the draw target";
    ASSERT_EQ(filing.drawables.size(), 1u);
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
    dup->release();
}

TEST(EffectDuplicatorTest, TheDuplicatorRefusesDrawablesWhenItIsTheEngine) {
    Fixture f;
    KeyedQuads quads;
    play(f.effect);
    vxgl::CEffectDuplicator* dup = vxgl::CEffectDuplicator::create(&f.heap, 4096);
    dup->addRef();
    dup->setEngine(f.group, nullptr);
    *vxgl::CEffectDuplicator::instanceMatrix(dup->addEffect(f.effect, 1, 1.0f), 0) = placed(0, 0, 0);
    ASSERT_TRUE(f.group->begin(1, &f.camera, nullptr, nullptr));
    EXPECT_EQ(dup->drawDuplicates(nullptr, nullptr, f.camera), 1u);
    EXPECT_EQ(f.group->getItemsUsed(), 0u) << "a drawable carries no instance matrix: none reaches the list";
    EXPECT_TRUE(f.group->primitives().empty());
    EXPECT_TRUE(f.group->end(nullptr));
    dup->release();
}

} // namespace duplicatortest
