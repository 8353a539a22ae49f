// Effect objects and the effect manager over engine effects made from a small package list:
// play parameters, attachment and detachment, the matrix validity rule, the end of emission, the
// once-per-frame update, removal of finished effects and group-by-group drawing.
#include "TestTextures.h"
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EffectFileFixtures.h"
#include "ResourceTestSupport.h"
#include "ambrix/model/AXEffectManager.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/model/AXEffectService.h"
#include "ambrix/camera/AXCamera.h"
#include "vxgl/effect/EffectCollision.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/system/StandInLog.h"

using namespace ambrix;

namespace {

// Has to match the Eff number in the package list that SetUp writes, otherwise play finds no
// effect.
constexpr int32_t kFireEffect = 10;

// A model point with a settable matrix and readiness.
class EffectTestAttachment : public vxgl::IModelAttachment {
public:
    // The identity passes the validity rule, so a new point lets its effects be visible until a
    // test changes the matrix or the readiness.
    Matrix4 matrix = Matrix4::identity();
    bool ready = true;
    int32_t lastIndex = -99;

    Matrix4* getWorldMatrix(int32_t i, Matrix4* out) override {
        lastIndex = i;
        *out = matrix;
        return out;
    }
    // Hands out the member's own address, so a later change to matrix shows through a pointer
    // obtained earlier.
    const Matrix4* getWorldMatrixPointer(int32_t) override { return &matrix; }
    bool isAttachmentReady() override { return ready; }
};

// Adds up the changes it is told of, so attached is the net number of effects: 1 after a play with
// this owner, 0 again after the detach.
class EffectTestOwner : public IEffectAttachmentOwner {
public:
    int32_t attached = 0;
    void changeAttachedEffects(int32_t delta) override { attached += delta; }
};

Matrix4 effectTestTranslation(float x, float y, float z) {
    Matrix4 m;
    Matrix4::makeTranslation(&m, Vector3(x, y, z));
    return m;
}

// Runs the manager against a real package read through the resource loader: one package whose only
// listed effect is number 10. The effect service is started with one device, and the tests then
// run with another as the current one.
class EffectManagerTest : public restest::ResourceLoaderTest {
protected:
    // The order matters: the files have to exist before the list is loaded, and a device has to be
    // set before the service starts. A failed ASSERT leaves SetUp early and the test body is then
    // skipped, but TearDown still runs.
    void SetUp() override {
        restest::ResourceLoaderTest::SetUp();
        const std::string list = "<EffectPackList>\n"
                                 "  <Pack no=\"0\" path=\"effect/p000.ambrix\"><Eff number=\"10\"/></Pack>\n"
                                 "</EffectPackList>\n";
        writeFile(kEffectPackageListPath, restest::bytesOf(list));
        // Only the effect entry has real content; the other two entries hold a few bytes of text.
        writeResource("effect/p000.ambrix", container({{"010_fire", effectfixture::demoEffectFile()},
                                                       {"p000_shared.g1t", restest::bytesOf("shared")},
                                                       {"p000_mesh.bin", restest::bytesOf("mesh")}}));
        ASSERT_TRUE(loadEffectPackageList(kEffectPackageListPath));
        // The effect groups' display lists need a created device for their vertex buffers; the
        // passes record through the plain device's context.
        vxgl::setGraphicsDevice(m_graphics.get());
        ASSERT_TRUE(startEffectService());
        vxgl::setGraphicsDevice(&m_device);
        // Drops what the start of the service may have logged, so the log begins empty for each
        // test.
        vxgl::standInLog().clear();
    }
    void TearDown() override {
        // The manager goes first, while the service and the device its effects were made with are
        // still there. The rest is undone in reverse order of SetUp, with the base class last.
        m_manager.reset();
        stopEffectService();
        vxgl::setGraphicsDevice(nullptr);
        releaseEffectPackageList();
        restest::ResourceLoaderTest::TearDown();
    }

    // A new effect playing the fire effect in the slot.
    AXEffectObject* playIn(int32_t slot, float duration, int32_t group, const EffectParentNode* parent = nullptr) {
        // The tests never delete this object. Once it is set it belongs to its slot, and the
        // returned pointer must not be used after an update or killEffect has emptied that slot.
        auto* effect = new AXEffectObject();
        effect->play(kFireEffect, parent, duration, 0.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), group, 0.0f);
        EXPECT_EQ(m_manager->setEffect(slot, effect), slot);
        return effect;
    }

    testsupport::TestGraphicsDevice m_graphics;
    vxgl::CDX11GraphicsDevice m_device;
    // Made together with the fixture, so its constructor runs before SetUp has started the effect
    // service.
    std::unique_ptr<AXEffectManager> m_manager = std::make_unique<AXEffectManager>();
    AXCamera m_camera;
};

TEST(EffectMatrix, ValidityByRowEndsAndDeterminant) {
    const struct {
        int row;
        float w;
        bool valid;
    } cases[] = {
        {3, 0.99999f, true}, {3, 0.99998f, false}, {3, 1.00001f, true}, {3, 1.00002f, false},
        {0, 1.0e-5f, true},  {1, 2.0e-5f, false},  {2, -2.0e-5f, false},
    };
    // Each case changes one entry of the identity's last column. Rows 0 to 2 must stay near 0 and
    // row 3 near 1, with a tolerance of about 0.00001 to either side: 1.0e-5 passes, 2.0e-5 does
    // not.
    for (const auto& c : cases) {
        Matrix4 m = Matrix4::identity();
        m.at(c.row, 3) = c.w;
        EXPECT_EQ(isValidEffectMatrix(m), c.valid) << c.row << " " << c.w;
    }
    // The last column is still 0, 0, 0, 1 here, so only the determinant, 1 · 0 · 1 = 0, can make
    // this matrix invalid.
    Matrix4 flat = Matrix4::identity();
    flat.at(1, 1) = 0.0f;
    EXPECT_FALSE(isValidEffectMatrix(flat));
}

TEST_F(EffectManagerTest, PlaySetsParametersByColourAndScale) {
    // The colour's x, y, z and w go to parameters 8, 9, 10 and 11, and param0 goes to parameter 0.
    // In the second case y is -1, so parameter 9 keeps its initial value and only 8 and 10 change.
    const struct {
        Vector4 color;
        float param0;
        std::map<int32_t, float> parameters;
    } cases[] = {
        {Vector4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, {}},
        {Vector4(1.0f, -1.0f, 0.5f, 0.0f), 0.0f, {{8, 1.0f}, {10, 0.5f}}},
        {Vector4(0.0f, 0.0f, 0.0f, 0.25f), 2.0f, {{0, 2.0f}, {11, 0.25f}}},
        // No colour above 0: the zeros are not written.
        {Vector4(0.0f, -1.0f, 0.0f, 0.0f), 0.0f, {}},
    };
    // This effect never gets a parameter, so it supplies the initial values that unwritten
    // parameters are compared with.
    vxgl::CEffectObject* fresh = createEngineEffect(kFireEffect);
    ASSERT_NE(fresh, nullptr);
    for (const auto& c : cases) {
        AXEffectObject effect;
        effect.play(kFireEffect, nullptr, 1.0f, c.param0, c.color, 4, 0.5f);
        ASSERT_NE(effect.getEngineEffect(), nullptr);
        // All five indices are checked in every case, so a parameter written by mistake is noticed
        // as well as one left out.
        for (uint32_t index : {0u, 8u, 9u, 10u, 11u}) {
            const auto written = c.parameters.find(int32_t(index));
            const float initial = effectfixture::emitterParameter(fresh, 0, index);
            EXPECT_EQ(effectfixture::emitterParameter(effect.getEngineEffect(), 0, index),
                      written != c.parameters.end() ? written->second : initial)
                << index;
        }
        EXPECT_EQ(effect.getEngineEffect()->getContainer(0)->getTime(), 0.5f); // the start time
        EXPECT_EQ(effect.getGroup(), 4);
        EXPECT_EQ(effect.getEffectNumber(), kFireEffect);
    }

    // It came straight from createEngineEffect and belongs to no effect object, so the test has to
    // destroy it, and does so while the service is still running.
    destroyEngineEffect(fresh);

    // An effect number with no effect leaves the object without one.
    AXEffectObject missing;
    missing.play(999, nullptr, 1.0f, 0.0f, Vector4(1.0f), 0, 0.0f);
    EXPECT_EQ(missing.getEngineEffect(), nullptr);
    EXPECT_EQ(missing.getEffectNumber(), 999);
    // Refreshing an object without an engine effect is allowed and leaves it hidden.
    missing.refreshVisibility();
    EXPECT_FALSE(missing.isVisible());
}

TEST_F(EffectManagerTest, EffectsDrawingWithSceneSetProgramsMoveToTheSpecialGroups) {
    // The demo effect's elements draw with program 0 (shading type 0).
    vxgl::S_EFFECT_PATTERN_RECORD& scene = vxgl::effectPatternRecords()[vxgl::kEffectSceneSetRecord];
    // The record is a reference into a table that outlives the test, so its old content is kept
    // and put back at the end. The loop uses EXPECT only, since a failing ASSERT would return
    // before the restore.
    const vxgl::S_EFFECT_PATTERN_RECORD saved = scene;
    // Bit 0 of the set stands for program 0. With it set, group 0 becomes 2 and group 1 becomes 3,
    // while group 4 stays. With 0x2 or 0x0 the bit is clear and the group is kept.
    const struct {
        uint64_t sceneSet;
        int32_t group;
        int32_t expected;
    } cases[] = {{0x1, 0, 2}, {0x3, 1, 3}, {0x1, 4, 4}, {0x2, 0, 0}, {0x0, 1, 1}};
    for (const auto& c : cases) {
        // Written before play, because the group is already decided when play returns.
        scene.words[0] = c.sceneSet;
        AXEffectObject effect;
        effect.play(kFireEffect, nullptr, 1.0f, 0.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), c.group, 0.0f);
        EXPECT_EQ(effect.getGroup(), c.expected) << c.sceneSet << " " << c.group;
    }
    scene = saved;
}

TEST_F(EffectManagerTest, UpdateHandsOverTheWorldMatrixAndEndsEmissionAtTheDuration) {
    AXEffectObject effect;
    effect.play(kFireEffect, nullptr, 0.0f, 0.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), 0, 0.0f);
    vxgl::CEffectContainer& container = *effect.getEngineEffect()->getContainer(0);
    effect.setLocalMatrix(effectTestTranslation(1.0f, 2.0f, 3.0f));
    // Read while the effect still emits. It is the reference for the unchanged rate after the
    // update of 0, and for the endless effect further down.
    const float rate = effectfixture::emitterRate(effect.getEngineEffect(), 0);
    ASSERT_GT(rate, 0.0f);

    // dt 0 only recomputes and hands over the matrix.
    effect.update(0.0f);
    EXPECT_TRUE(Matrix4::isEqual(container.matrix(), effectTestTranslation(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(container.getTime(), 0.0f);
    EXPECT_EQ(effectfixture::emitterRate(effect.getEngineEffect(), 0), rate);

    // A duration of 0 ends emission (rate 0) at the first advancing update, which also advances.
    effect.update(0.1f);
    EXPECT_EQ(effectfixture::emitterRate(effect.getEngineEffect(), 0), 0.0f);
    EXPECT_FLOAT_EQ(container.getTime(), 0.1f);
    EXPECT_TRUE(container.isStarted());
    EXPECT_FLOAT_EQ(effect.getElapsed(), 0.1f);

    // A negative duration never ends the emission: after ten updates of one second the rate is
    // still the initial one.
    AXEffectObject endless;
    endless.play(kFireEffect, nullptr, -1.0f, 0.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), 0, 0.0f);
    for (int i = 0; i < 10; ++i)
        endless.update(1.0f);
    EXPECT_EQ(effectfixture::emitterRate(endless.getEngineEffect(), 0), rate);
    EXPECT_TRUE(endless.isAnyEmitterActive());

    // A local matrix that is not valid hides the effect and advances nothing.
    Matrix4 bad = Matrix4::identity();
    // 0.5 is far outside the tolerance around 1 that the validity rule allows for this entry.
    bad.at(3, 3) = 0.5f;
    endless.setLocalMatrix(bad);
    endless.refreshVisibility();
    // The visibility has been refreshed before this update, which therefore skips the advance: the
    // container's time stays at 10 and does not become 11.
    endless.update(1.0f);
    EXPECT_FALSE(endless.isVisible());
    EXPECT_FLOAT_EQ(endless.getEngineEffect()->getContainer(0)->getTime(), 10.0f);
}

TEST_F(EffectManagerTest, AttachedEffectsFollowTheirAttachmentAndKeepItsLastMatrixWhenDetached) {
    // The point and its owner are declared before the effects that refer to them, so they are
    // destroyed after them.
    EffectTestAttachment point;
    EffectTestOwner owner;
    // The three values are the attachment, the index that reaches the container as its parent
    // index offset, and the owner that is told of each attach and detach.
    const EffectParentNode parent{&point, 5, &owner};
    AXEffectObject effect;
    effect.play(kFireEffect, &parent, 1.0f, 0.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), 0, 0.0f);
    EXPECT_EQ(owner.attached, 1);
    EXPECT_EQ(effect.getEngineEffect()->getContainer(0)->getParent(), &point);
    EXPECT_EQ(effect.getEngineEffect()->getContainer(0)->getParentIndexOffset(), 5);

    // Visibility follows the attachment's readiness and its matrix.
    effect.refreshVisibility();
    EXPECT_TRUE(effect.isVisible());
    point.ready = false;
    effect.refreshVisibility();
    EXPECT_FALSE(effect.isVisible());
    point.ready = true;
    // Just outside the tolerance, so the effect is hidden by the matrix alone although the point
    // is ready again.
    point.matrix.at(3, 3) = 0.99998f;
    effect.refreshVisibility();
    EXPECT_FALSE(effect.isVisible());

    // A singular last matrix leaves only its position.
    point.matrix = effectTestTranslation(4.0f, 5.0f, 6.0f);
    // A zero on the diagonal makes the determinant 0 while the translation stays 4, 5, 6. The
    // detach then keeps a pure translation, which is valid, so the effect is visible afterwards
    // without its point.
    point.matrix.at(0, 0) = 0.0f;
    effect.detach();
    EXPECT_EQ(owner.attached, 0);
    EXPECT_EQ(effect.getAttachment(), nullptr);
    EXPECT_EQ(effect.getEngineEffect()->getContainer(0)->getParent(), nullptr);
    EXPECT_TRUE(Matrix4::isEqual(effect.getParentMatrix(), effectTestTranslation(4.0f, 5.0f, 6.0f)));
    effect.refreshVisibility();
    EXPECT_TRUE(effect.isVisible());

    // Stopping an attached effect detaches it first.
    AXEffectObject second;
    second.play(kFireEffect, &parent, 1.0f, 0.0f, Vector4(0.0f, 0.0f, 0.0f, 0.0f), 0, 0.0f);
    EXPECT_EQ(owner.attached, 1);
    second.stop();
    EXPECT_EQ(owner.attached, 0);
    EXPECT_EQ(second.getEngineEffect(), nullptr);
}

TEST_F(EffectManagerTest, ManagerUpdatesOncePerFrameAndDestroysEffectsWithNoActiveEmitter) {
    AXEffectObject* running = playIn(0, -1.0f, 0);
    // 255 is the last slot; the attempt with 256 below is refused with -1.
    AXEffectObject* ending = playIn(255, -1.0f, 0);
    AXEffectObject* paused = playIn(7, -1.0f, 0);
    paused->setPaused(true);
    EXPECT_EQ(m_manager->setEffect(256, new AXEffectObject()), -1);
    EXPECT_EQ(m_manager->getEffect(256), nullptr);

    m_manager->update(0.5f, &m_camera);
    m_manager->update(0.5f, &m_camera); // same frame: nothing
    EXPECT_FLOAT_EQ(running->getEngineEffect()->getContainer(0)->getTime(), 0.5f);
    EXPECT_EQ(paused->getEngineEffect()->getContainer(0)->getTime(), 0.0f);
    // Ends the frame for the manager. Without this call the next update would still count as the
    // same frame and do nothing.
    m_manager->updateGroups(m_device);

    // The effect's emitters are all in this container, so no active one is left and the next
    // update removes the effect from its slot.
    ending->getEngineEffect()->getContainer(0)->setEnabled(false);
    m_manager->update(0.5f, &m_camera);
    EXPECT_EQ(m_manager->getEffect(255), nullptr);
    EXPECT_EQ(m_manager->getEffect(0), running);
    // 0.5 from the first frame and 0.5 from this one; the repeated call in the first frame added
    // nothing.
    EXPECT_FLOAT_EQ(running->getEngineEffect()->getContainer(0)->getTime(), 1.0f);
    EXPECT_FALSE(m_manager->isIdle());

    m_manager->killEffect(0);
    m_manager->killEffect(7);
    // A slot number outside the range is accepted and changes nothing.
    m_manager->killEffect(-1);
    EXPECT_TRUE(m_manager->isIdle());
}

TEST_F(EffectManagerTest, DrawGoesGroupByGroupInSlotOrderSkippingPausedAndHidden) {
    // The list gives the groups to draw and their order. 9 names no group and is passed over.
    m_manager->groups() = {4, 0, 9};
    AXEffectObject* a = playIn(3, -1.0f, 0);
    AXEffectObject* b = playIn(1, -1.0f, 4);
    AXEffectObject* c = playIn(2, -1.0f, 0);
    // It shares group 0 with a and c, so that group would count three objects if paused effects
    // were not left out.
    AXEffectObject* paused = playIn(0, -1.0f, 0);
    paused->setPaused(true);
    m_manager->update(0.1f, &m_camera);

    // The service's counters keep running across calls, so the test compares differences and not
    // absolute values.
    const uint32_t drawnBefore = getEffectServiceStats().listsDrawn;
    m_manager->updateGroups(m_device);
    EXPECT_EQ(getEffectServiceStats().listsDrawn, drawnBefore + 2) << "groups 4 and 0; 9 is no group";
    EXPECT_FALSE(m_manager->isUpdated());

    // Read again after updateGroups, so that only the lists begun by draw are counted: one for
    // group 4 and one for group 0.
    const uint32_t begunBefore = getEffectServiceStats().listsBegun;
    m_manager->draw(&m_camera, nullptr, nullptr);
    EXPECT_EQ(getEffectGroup(4)->getRegisteredObjects(), 1u);
    EXPECT_EQ(getEffectGroup(0)->getRegisteredObjects(), 2u) << "a and c; the paused one is left out";
    EXPECT_EQ(getEffectServiceStats().listsBegun, begunBefore + 2);
    EXPECT_EQ(getEffectServiceStats().listsEnded, getEffectServiceStats().listsBegun);
    EXPECT_FALSE(getEffectGroup(0)->isOpen());
    // The objects the effect system built carry its camera as their second attachment.
    for (AXEffectObject* effect : {a, b, c})
        EXPECT_EQ(effect->getEngineEffect()->getContainer(0)->getAttachment(1), &getEffectSystem()->camera());
}

} // namespace
