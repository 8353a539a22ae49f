// The game's effect manager over a running effect service: serial handles and their recycling,
// the drawing groups, starts on nodes, the render states, the effect object's matrix and facing,
// and the effect commands with their waits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "EffectTestSupport.h"
#include "RecordedCommands.h"
#include "ambrix/model/AXEffectService.h"
#include "camera/EventMoverFactory.h"
#include "camera/effect/EffectManager.h"
#include "event/EventCmdArgList.h"
#include "vxgl/effect/EffectObject.h"
#include "vxgl/effect/EffectSystem.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"
#include "vxgl/model/ModelObject.h"

namespace {

using namespace effecttest;

constexpr float kHalfPi = 1.5707963f;

// A model point that always stands at one matrix.
class EffectManagerTestPoint : public vxgl::IModelAttachment {
public:
    // Ignores the index and fills the caller's matrix, which it also returns.
    Matrix4* getWorldMatrix(int32_t, Matrix4* out) override {
        *out = Matrix4::identity();
        return out;
    }
    const Matrix4* getWorldMatrixPointer(int32_t) override { return &Matrix4::identity(); }
    bool isAttachmentReady() override { return true; }
};

// Runs managers on top of the effect service of the base fixture. The managers are owned here, so
// that a test can keep several at once and they are all destroyed at a known moment.
class EffectManagerTest : public EffectServiceTest {
protected:
    void TearDown() override {
        // The managers go first, because their effects and groups belong to the service that the
        // base class then takes down.
        m_managers.clear();
        EffectServiceTest::TearDown();
    }
    // Each manager sits in its own allocation, so the returned reference stays valid when later
    // calls make the vector grow.
    EffectManager& make() {
        m_managers.push_back(std::make_unique<EffectManager>());
        return *m_managers.back();
    }
    // The slot an effect sits in, -1 when none.
    static int32_t slotOf(EffectManager& effects, int32_t handle) { return effects.findSlot(handle); }
    // Ends an effect without telling the manager: every container of its engine effect is switched
    // off, and the next update has to notice. The handle must name a live effect that has an
    // engine effect, as neither is checked.
    static void endByItself(EffectManager& effects, int32_t handle) {
        vxgl::CEffectObject* engine = effects.getEffectObject(handle)->getEngineEffect();
        for (uint32_t i = 0; i < engine->getContainerCount(); ++i)
            engine->getContainer(i)->setEnabled(false);
    }

    // A point and node that effects started on them follow; they outlive the managers, which are
    // cleared in TearDown.
    EffectManagerTestPoint m_point;
    const ambrix::EffectParentNode m_node{&m_point, 3, nullptr};
    std::vector<std::unique_ptr<EffectManager>> m_managers;
};

TEST_F(EffectManagerTest, HandlesAreSerialsFromTheFirstSlotAfterTheCursorAndWrapWithoutOverflow) {
    EffectManager& effects = make();
    // The search starts one past the cursor, so a new manager fills slot 1 before slot 0. The
    // cursor then rests on the slot taken last.
    const int32_t first = effects.createEffect(kFireEffect);
    const int32_t second = effects.createEffect(kFireEffect);
    EXPECT_EQ(first, 0x3fffffff);
    EXPECT_EQ(slotOf(effects, first), 1);
    EXPECT_EQ(second, 0x40000000);
    EXPECT_EQ(slotOf(effects, second), 2);
    EXPECT_EQ(effects.getCursor(), 2);
    // An effect id of -1 is refused outright, unlike the unlisted id further down.
    EXPECT_EQ(effects.createEffect(-1), -1);

    EXPECT_EQ(EffectManager::nextSerial(0x7ffffffe), 0x7fffffff);
    // 0x7fffffff is the largest int32_t. The serial goes back to its first value instead of
    // overflowing, so a handle never turns negative and -1 stays free to mean none.
    EXPECT_EQ(EffectManager::nextSerial(0x7fffffff), 0x3fffffff);

    // An id the lists do not hold still takes a slot, with no engine effect.
    const int32_t unlisted = effects.createEffect(kUnlistedEffect);
    // Having an effect object does not imply having an engine effect, so users of
    // getEngineEffect() must allow for null.
    ASSERT_NE(effects.getEffectObject(unlisted), nullptr);
    EXPECT_EQ(effects.getEffectObject(unlisted)->getEngineEffect(), nullptr);
}

TEST_F(EffectManagerTest, AFullManagerRecyclesItsNewestEffectUnlessProtected) {
    EffectManager& effects = make();
    std::vector<int32_t> handles;
    // Fills the manager completely. The starts run from slot 1 round to slot 0, so the newest
    // effect sits just before the oldest.
    for (int32_t i = 0; i < EffectManager::kSlots; ++i)
        handles.push_back(effects.createEffect(kFireEffect));
    ASSERT_EQ(effects.getLiveCount(), EffectManager::kSlots);
    const int32_t newest = handles.back();
    const int32_t newestSlot = slotOf(effects, newest);

    // A start on a full manager still succeeds, at the cost of the newest effect: the new one
    // takes over its slot, the old handle stops resolving, and the oldest effect and the live
    // count are unaffected.
    const int32_t recycled = effects.createEffect(kSmokeEffect);
    EXPECT_EQ(slotOf(effects, recycled), newestSlot);
    EXPECT_EQ(effects.getEffectObject(newest), nullptr);
    EXPECT_NE(effects.getEffectObject(handles.front()), nullptr);
    EXPECT_EQ(effects.getLiveCount(), EffectManager::kSlots);

    // With the newest protected, the slot after it goes.
    effects.protectEffect(recycled);
    // The modulo covers a newest effect in the last slot, whose successor is slot 0.
    const int32_t next = effects.createEffect(kSmokeEffect);
    EXPECT_EQ(slotOf(effects, next), (newestSlot + 1) % EffectManager::kSlots);
    EXPECT_NE(effects.getEffectObject(recycled), nullptr);
}

TEST_F(EffectManagerTest, KillsAndEffectsThatEndedByThemselvesLeaveNothingBehind) {
    EffectManager& effects = make();
    effects.acquireResidentGroups();
    const int32_t handle = effects.createEffect(kFireEffect);
    EXPECT_TRUE(effects.killEffect(handle));
    // The answer says whether this call killed something, so repeating it with the same handle
    // gives false.
    EXPECT_FALSE(effects.killEffect(handle));
    EXPECT_FALSE(effects.killEffect(-1));

    const int32_t ending = effects.createEffect(kFireEffect);
    const int32_t slot = slotOf(effects, ending);
    // Protection only matters when a slot is recycled; it does not keep an effect that has ended,
    // as the update below shows.
    effects.protectEffect(ending);
    endByItself(effects, ending);
    effects.update(0.1f, &m_camera);
    EXPECT_EQ(effects.getSlotEffect(slot), nullptr) << "the framework update deleted it";
    // These checks depend on their order. After the update the slot has lost its effect but still
    // holds the handle, and it is the lookup by handle in the next line that resets the entry to
    // -1.
    EXPECT_EQ(effects.getSlotHandle(slot), ending);
    EXPECT_EQ(effects.getEffectObject(ending), nullptr);
    EXPECT_EQ(effects.getSlotHandle(slot), -1) << "the stale entry is cleared";
    EXPECT_FLOAT_EQ(effects.getEffectLifeTime(ending), 0.0f);
    // Starts at 5 to show that a failed query still writes its output, setting it to zero.
    Vector3 position(5.0f);
    EXPECT_FALSE(effects.getEffectPosition(position, ending));
    EXPECT_FLOAT_EQ(position.getX(), 0.0f);
}

TEST_F(EffectManagerTest, TheKeptCreationValueReadsZeroOnceTheEffectIsGone) {
    EffectManager& effects = make();
    effects.acquireResidentGroups();
    // The two inputs differ, so the 1 read back below cannot be the plain effect parameter of 2.4.
    EffectCreateParam param;
    param.lifeTime = 1.0f;
    param.effectParam = 2.4f;
    const int32_t handle = effects.createEffect(kFireEffect, param);
    ASSERT_GE(handle, 0);
    EXPECT_FLOAT_EQ(effects.getEffectValue(handle), 1.0f);
    effects.protectEffect(handle);
    // The effect ends without a kill, so the value has to follow the effect's own state and not
    // the manager's calls.
    endByItself(effects, handle);
    effects.update(0.1f, &m_camera);
    EXPECT_FLOAT_EQ(effects.getEffectValue(handle), 0.0f);
    EXPECT_FLOAT_EQ(effects.getEffectValue(-1), 0.0f);
    // Started with the same record, but there is no engine effect behind the object, so the value
    // is 0 from the beginning.
    const int32_t unlisted = effects.createEffect(kUnlistedEffect, param);
    ASSERT_NE(effects.getEffectObject(unlisted), nullptr);
    EXPECT_FLOAT_EQ(effects.getEffectValue(unlisted), 0.0f) << "an effect that never plays holds nobody";
}

TEST_F(EffectManagerTest, ResidentGroupsAreSharedAndFreeGroupsGoOneManagerAtATime) {
    EffectManager& a = make();
    EffectManager& b = make();
    a.acquireResidentGroups();
    b.acquireResidentGroups();
    // Groups 0 to 3 can be held by two managers at once. The free groups 4 to 6 go to one manager
    // each, so of the four managers in the loop the last one gets nothing.
    EXPECT_EQ(a.groups(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(b.groups(), (std::vector<int32_t>{0, 1, 2, 3}));

    std::vector<int32_t> got;
    for (int i = 0; i < 4; ++i) {
        EffectManager& free = make();
        free.acquireFreeGroup();
        // The mode changes even for the manager that found no group left, so the mode alone does
        // not prove that a group is held.
        EXPECT_EQ(free.getGroupMode(), EffectManager::kGroupModeFree);
        got.push_back(free.groups().empty() ? -1 : free.groups().front());
    }
    EXPECT_EQ(got, (std::vector<int32_t>{4, 5, 6, -1}));
    // A manager without groups starts effects in group -1.
    EffectManager& none = *m_managers.back();
    EXPECT_EQ(none.getEffectObject(none.createEffect(kFireEffect))->getGroup(), -1);

    // Index 2 is the first manager made in the loop, after a and b, and thus the holder of group
    // 4.
    m_managers[2]->releaseGroups();
    ASSERT_NE(ambrix::getEffectGroupTaken(), nullptr);
    EXPECT_FALSE(ambrix::getEffectGroupTaken()[4]);
    // A manager that came away empty can ask again, and gets the group just given back.
    none.acquireFreeGroup();
    EXPECT_EQ(none.groups(), (std::vector<int32_t>{4}));
    // The first listed group stands in for -1.
    EXPECT_EQ(a.getEffectObject(a.createEffect(kFireEffect))->getGroup(), 0);
}

TEST_F(EffectManagerTest, StartsOnANodeCheckTheKindAndMendZeroScales) {
    EffectManager& effects = make();
    effects.acquireResidentGroups();
    const ambrix::EffectParentNode& node = m_node;
    const Vector3 at(1.0f, 2.0f, 3.0f);
    const Vector4 colour(0.0f, 0.0f, 0.0f, 0.5f);
    // Three refusals, each with one bad argument: attach kind 1, no node, and an id missing from
    // the lists. The last is stricter than createEffect, which gives such an id a slot.
    EXPECT_EQ(effects.createEffectOnNode(&node, 1, kFireEffect, 0.0f, 0.0f, at, Vector3(0.0f), Vector3(1.0f), colour, -1),
              -1);
    EXPECT_EQ(effects.createEffectOnNode(nullptr, 0, kFireEffect, 0.0f, 0.0f, at, Vector3(0.0f), Vector3(1.0f), colour, -1),
              -1);
    EXPECT_EQ(effects.createEffectOnNode(&node, 0, kUnlistedEffect, 0.0f, 0.0f, at, Vector3(0.0f), Vector3(1.0f), colour,
                                         -1),
              -1);

    // The rotation is in degrees here and is stored in radians, so 90 becomes pi / 2. Scale
    // components of 0 are replaced by 1 one at a time, which turns (0, 2, 0) into (1, 2, 1).
    const int32_t handle = effects.createEffectOnNode(&node, 0, kFireEffect, 0.0f, 0.0f, at, Vector3(0.0f, 90.0f, 0.0f),
                                                      Vector3(0.0f, 2.0f, 0.0f), colour, -1);
    const EffectObject* effect = effects.getEffectObject(handle);
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->getScale().getX(), 1.0f);
    EXPECT_FLOAT_EQ(effect->getScale().getY(), 2.0f);
    EXPECT_FLOAT_EQ(effect->getScale().getZ(), 1.0f);
    EXPECT_NEAR(effect->getRotation().getY(), kHalfPi, 1e-5f);
    EXPECT_FLOAT_EQ(effect->getPosition().getZ(), 3.0f);
    // Defaults kept for life time 0 and parameter 0; the node start keeps group -1.
    EXPECT_FLOAT_EQ(effect->getPlayRecord().lifeTime, -1.0f);
    EXPECT_EQ(effect->getPlayRecord().group, -1);
    EXPECT_TRUE(effect->getPlayRecord().onNode);
    EXPECT_FLOAT_EQ(effectfixture::emitterParameter(effect->getEngineEffect(), 0, ambrix::AXEffectObject::kParamAlpha),
                    0.5f);
}

TEST_F(EffectManagerTest, TransformStartsTakeTheQuaternionAndTheFollowMode) {
    EffectManager& effects = make();
    effects.acquireFreeGroup();
    EffectTransformParam transform;
    transform.position = Vector3(4.0f, 5.0f, 6.0f);
    // This form works in radians: 0.5 about y goes in as a quaternion and is read back as the
    // angle 0.5.
    Quaternion::setEulerAngles(&transform.rotation, Vector3(0.0f, 0.5f, 0.0f));
    transform.scale = Vector3(0.0f, 1.0f, 1.0f);
    transform.followMode = kEffectFollowTranslation;
    const int32_t handle = effects.createEffectWithTransform(kFireEffect, transform);
    const EffectObject* effect = effects.getEffectObject(handle);
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->getRotation().getY(), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(effect->getScale().getX(), 0.0f) << "not mended here";
    EXPECT_EQ(effect->getFollowMode(), kEffectFollowTranslation);
    EXPECT_EQ(effect->getGroup(), effects.groups().front());

    // A character's placed effect keeps the group it names; -1 takes the manager's first.
    CharaEffectHost::Placement placement;
    // The manager holds just a free group, numbered 4 or above, so getting 0 back proves that the
    // named group was used as given.
    placement.group = 0;
    const EffectObject* placed = effects.getEffectObject(effects.createPlacedEffect(nullptr, kFireEffect, placement));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getGroup(), 0);
    placement.group = -1;
    placed = effects.getEffectObject(effects.createPlacedEffect(nullptr, kFireEffect, placement));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getGroup(), effects.groups().front());
    // A free effect from the plain record: its life time and group as given.
    const EffectObject* free =
        effects.getEffectObject(effects.createFreeEffect(kFireEffect, 2.5f, 0.0f, Vector4(1.0f, 0.5f, 0.0f, 1.0f), 0));
    ASSERT_NE(free, nullptr);
    EXPECT_FLOAT_EQ(free->getPlayRecord().lifeTime, 2.5f);
    EXPECT_EQ(free->getGroup(), 0);
    EXPECT_FALSE(free->getPlayRecord().onNode);
}

TEST_F(EffectManagerTest, RenderSetsItsStatesOncePerUpdateAndRestoresDepthTestAndCull) {
    EffectManager& effects = make();
    vxgl::CDX11SynergisticGraphicsContext& context = *m_graphics.get();
    // Known starting states that differ from what the effects use, so that restored and changed
    // states can be told apart afterwards.
    context.setDepthTestEnable(true);
    context.setCullMode(2);
    context.setDepthFunc(0);
    effects.update(0.1f, &m_camera);
    {
        // Lives only in this block, so the recorder made later starts from an empty list.
        const testsupport::RecordedCommands recorded(context);
        effects.render(context);
        EXPECT_TRUE(recorded.names().empty()) << "no groups: nothing";
    }

    // The count is a running total of the service, so the checks below compare differences and not
    // absolute values.
    const uint32_t drawnBefore = ambrix::getEffectServiceStats().listsDrawn;
    effects.acquireResidentGroups();
    const testsupport::RecordedCommands recorded(context);
    // No new update is needed here: the render without groups did nothing and did not use up the
    // update before it.
    effects.render(context);
    const uint32_t drawnOnce = ambrix::getEffectServiceStats().listsDrawn;
    EXPECT_GT(drawnOnce, drawnBefore);
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = context.getRecordCache();
    // Depth function, blending and depth writing are left as the effects set them. Only depth
    // testing and culling are put back, so whatever draws next must set the others itself.
    EXPECT_EQ(cache.depthFunc, uint32_t(kEffectDepthFunc));
    EXPECT_EQ(cache.blendWords[0], uint32_t(kEffectBlendWord));
    EXPECT_TRUE(cache.blendEnable[0]);
    EXPECT_FALSE(cache.depthWrite);
    EXPECT_TRUE(cache.depthTest) << "depth testing as it was";
    EXPECT_EQ(cache.cullMode, 2u) << "culling as it was";
    EXPECT_GE(recorded.count("CULL_MODE"), 2) << "the effects' cull mode, then the caller's again";

    // A second render without an update draws nothing.
    effects.render(context);
    EXPECT_EQ(ambrix::getEffectServiceStats().listsDrawn, drawnOnce);
    effects.update(0.1f, &m_camera);
    effects.render(context);
    // One more update allows exactly one more drawing, with as many lists as the first.
    EXPECT_EQ(ambrix::getEffectServiceStats().listsDrawn, drawnOnce + (drawnOnce - drawnBefore));
}

TEST_F(EffectManagerTest, TheWorldMatrixComposesFollowBaseAndScaleRotation) {
    EffectManager& effects = make();
    const int32_t handle = effects.createEffect(kFireEffect);
    EffectObject* effect = effects.getEffectObject(handle);
    effects.setEffectPosition(handle, Vector3(1.0f, 0.0f, 0.0f));
    effects.setEffectScale(handle, Vector3(2.0f, 1.0f, 1.0f));
    effects.setEffectRotation(handle, Vector3(0.0f, 0.0f, kHalfPi));
    Matrix4 follow;
    Matrix4::makeTranslation(&follow, Vector3(0.0f, 10.0f, 0.0f));
    // The follow offset lies along y while the position lies along x, so each can be read
    // separately from the translation row.
    effects.setFollowTranslation(handle, follow);

    struct Case {
        int32_t mode;
        float y;
    };
    // Mode 0 ignores the follow matrix, the two known modes add its 10 to y, and the unknown mode
    // 7 acts like mode 0.
    for (const Case c : {Case{0, 0.0f}, Case{kEffectFollowTranslation, 10.0f}, Case{kEffectFollowAll, 10.0f},
                         Case{7, 0.0f}}) {
        effects.setEffectFollowMode(handle, c.mode);
        // Composes the matrix at once, so the modes can be compared without letting time pass.
        effects.refreshEffect(handle);
        const Matrix4& m = effect->getComposedMatrix();
        // The x of 1 is neither doubled by the scale nor turned by the rotation: the position is
        // applied after both.
        EXPECT_NEAR(m.at(3, 0), 1.0f, 1e-5f) << c.mode;
        EXPECT_NEAR(m.at(3, 1), c.y, 1e-5f) << c.mode;
        // The x axis, scaled by 2, turned a quarter about z.
        EXPECT_NEAR(m.at(0, 0), 0.0f, 1e-5f);
        EXPECT_NEAR(m.at(0, 1), 2.0f, 1e-5f);
    }
    // The engine draws from its container's own matrix, so the composed one has to be handed on to
    // it.
    EXPECT_TRUE(Matrix4::isEqual(effect->getEngineEffect()->getContainer(0)->matrix(), effect->getComposedMatrix()));
}

TEST_F(EffectManagerTest, EachMoverQueryAnswersForItsOwnMoverOnly) {
    EffectManager& effects = make();
    struct Case {
        const char* mover;
        // Pointer to the member function that returns the mover under test, so that one loop can
        // cover the three movers.
        MoveCtrl& (EffectObject::*slot)();
        bool position, rotation, scale;
    };
    const Case cases[] = {
        {"position", &EffectObject::positionMove, true, false, false},
        {"rotation", &EffectObject::rotationMove, false, true, false},
        {"scale", &EffectObject::scaleMove, false, false, true},
    };
    for (const Case& c : cases) {
        // A new effect per case, so a mover set in an earlier case cannot answer for this one.
        const int32_t handle = effects.createEffect(kFireEffect);
        EXPECT_FALSE(effects.isEffectMoving(handle)) << c.mover;
        (effects.getEffectObject(handle)->*c.slot)().setMoveData(
            createNormalMover(Vector3(0.0f), Vector3(10.0f, 0.0f, 0.0f), 1.0f, Vector3(0.0f)));
        EXPECT_EQ(effects.isEffectPositionMoving(handle), c.position) << c.mover;
        EXPECT_EQ(effects.isEffectRotationMoving(handle), c.rotation) << c.mover;
        EXPECT_EQ(effects.isEffectScaleMoving(handle), c.scale) << c.mover;
        // The general query answers true for a mover in whichever of the three places.
        EXPECT_TRUE(effects.isEffectMoving(handle)) << c.mover;
    }
    EXPECT_FALSE(effects.isEffectScaleMoving(-1)) << "no such handle";
}

TEST_F(EffectManagerTest, APositionMoverWithAFacingTurnsTheEffectTheShortWay) {
    EffectManager& effects = make();
    const int32_t handle = effects.createEffect(kFireEffect);
    // Facing 3 pi / 4 radians from a yaw of -3 pi / 4: the short way crosses pi.
    effects.setEffectRotation(handle, Vector3(0.0f, -2.3561945f, 0.0f));
    // The path runs along (100, 0, -100), a yaw of 3 pi / 4. From -3 pi / 4 the plain difference
    // is 3 pi / 2, but going across pi takes just pi / 2 the other way.
    MoveData* mover =
        createNormalMover(Vector3(1.0f, 0.0f, 1.0f), Vector3(101.0f, 0.0f, -99.0f), 100.0f, Vector3(0.0f));
    mover->setFacingMode(kMoveFacingYaw);
    // The effect takes over the mover, so the test does not delete it. The pointer may be used
    // further down only because the effect still holds it.
    effects.setEffectPositionMove(handle, mover);
    EXPECT_TRUE(effects.isEffectPositionMoving(handle));
    EXPECT_TRUE(effects.isEffectMoving(handle));
    EXPECT_FALSE(effects.isEffectRotationMoving(handle));
    // The first step sets the mover's previous position, the second gives a facing.
    effects.getEffectObject(handle)->update(0.1f);
    effects.getEffectObject(handle)->update(0.1f);
    Vector3 facing;
    ASSERT_TRUE(mover->getFacing(facing));
    const EffectObject* effect = effects.getEffectObject(handle);
    // Sine and cosine are compared because the short turn may end at -5 pi / 4, the same direction
    // as 3 pi / 4 but a different number.
    EXPECT_NEAR(std::sin(effect->getRotation().getY()), std::sin(facing.getY()), 1e-4f);
    EXPECT_NEAR(std::cos(effect->getRotation().getY()), std::cos(facing.getY()), 1e-4f);
    EXPECT_LE(std::fabs(effect->getRotation().getY() + 2.3561945f), 3.1416f) << "turned the short way";
    EXPECT_GT(std::fabs(effect->getRotation().getY() + 2.3561945f), 0.1f) << "and turned";
    EXPECT_GT(effect->getPosition().getX(), 1.0f) << "the position follows the mover";

    // A mover for a handle that finds no effect is freed, not kept.
    effects.killEffect(handle);
    effects.setEffectPositionMove(handle, createNormalMover(Vector3(0.0f), Vector3(1.0f), 1.0f, Vector3(0.0f)));
    EXPECT_FALSE(effects.isEffectMoving(handle));
}

// ---- effect commands ----

EventCmdArgList effectAdd(uint32_t code, int32_t n, int32_t kind, int32_t id, std::vector<uint32_t> tail = {}) {
    // Position target: world, offset (100, 0, 0) in world units; life time, parameter, rotation, scale, colour,
    // depth flag and the unused word follow in tail (defaults when shorter).
    std::vector<uint32_t> words = {code, 0, uint32_t(n), uint32_t(kind), uint32_t(id), 0, 0, 0, 100, 0, 0};
    // Defaults for a shorter tail: 0 throughout except word 12, the depth flag, which is 1. The
    // order is life time, parameter, three rotations, three scales, four colour words, depth flag
    // and the unused word.
    std::vector<uint32_t> rest = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    // A tail replaces words from the front, so changing a late one means spelling out those before
    // it. Extra words are dropped.
    for (size_t i = 0; i < tail.size() && i < rest.size(); ++i)
        rest[i] = tail[i];
    words.insert(words.end(), rest.begin(), rest.end());
    return EventCmdArgList(words);
}

// Builds the short form shared by the commands that address an effect already started: code, a
// zero, the effect number, then what the command reads after it.
EventCmdArgList effectCommand(uint32_t code, int32_t n, std::vector<uint32_t> tail = {}) {
    std::vector<uint32_t> words = {code, 0, uint32_t(n)};
    words.insert(words.end(), tail.begin(), tail.end());
    return EventCmdArgList(words);
}

constexpr uint32_t kAdd = 0x73000026u, kWait = 0x73000027u, kAddWait = 0x73000028u, kMoveSet = 0x73000029u,
                   kMoveWaitStop = 0x7300002bu, kStop = 0x7300002du, kKill = 0x7300002eu, kFadeOut = 0x73000068u;

// Runs commands from hand-made argument lists against a manager. In these tests the adds and move
// sets answer true from exec, while stop, kill and fade-out answer false.
class EffectCommandTest : public EffectManagerTest {
protected:
    bool exec(EffectManager& effects, const EventCmdArgList& cmd) {
        // Words 0 and 1 are the code and a zero, so reading starts at word 2, the effect number.
        int32_t cursor = 2;
        return effects.execCommand(cmd, cursor);
    }
    bool done(EffectManager& effects, const EventCmdArgList& cmd) {
        // A new cursor for each call, because a wait is polled repeatedly with the same list.
        int32_t cursor = 2;
        return effects.isCommandDone(cmd, cursor);
    }
};

TEST_F(EffectCommandTest, AddKeepsDefaultsMendsScalesAndAppliesOnlyTheColourGiven) {
    EffectManager& effects = make();
    effects.acquireResidentGroups();
    struct Case {
        std::vector<uint32_t> tail;
        float lifeTime;
        Vector3 scale;
        std::map<int32_t, float> colour;
        int32_t group;
    };
    // Life time is in hundredths and scale in percent: 250 gives 2.5 s, 150 gives 1.5, and a scale
    // of 0 counts as 1. Red, green and blue are written together once one of them is not 0, so
    // (255, 0, 0) writes two zeros too. Alpha is written only when above 0, and 300 is cut to 1.
    // Depth flag 1 selects group 0, flag 0 group 1.
    const Case cases[] = {
        // Life 0 and parameter 0 keep -1 and 0; scale (0, 150, 0) is (1, 1.5, 1); alpha 300 is 1.
        {{0, 0, 0, 0, 0, 0, 150, 0, 0, 0, 0, 300, 1}, -1.0f, Vector3(1.0f, 1.5f, 1.0f), {{11, 1.0f}}, 0},
        {{250, 0, 0, 0, 0, 100, 100, 100, 255, 0, 0, 0, 0}, 2.5f, Vector3(1.0f), {{8, 1.0f}, {9, 0.0f}, {10, 0.0f}}, 1},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, uint32_t(-5), 1}, -1.0f, Vector3(1.0f), {}, 0},
    };
    // An engine effect of the same id that no command touched, as the reference for colour
    // parameters that an add leaves alone. No manager owns it, so the test destroys it itself.
    vxgl::CEffectObject* fresh = ambrix::createEngineEffect(kFireEffect);
    ASSERT_NE(fresh, nullptr);
    for (const Case& c : cases) {
        // The same number is used for each case; it refers to the effect started last.
        EXPECT_TRUE(exec(effects, effectAdd(kAdd, 3, 0, kFireEffect, c.tail)));
        const EffectObject* effect = effects.getEffectObject(effects.getCommandEffect(3));
        ASSERT_NE(effect, nullptr);
        EXPECT_FLOAT_EQ(effect->getPlayRecord().lifeTime, c.lifeTime);
        EXPECT_FLOAT_EQ(effect->getPlayRecord().effectParam, 0.0f);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(effect->getScale()[i], c.scale[i]);
        for (uint32_t index : {8u, 9u, 10u, 11u}) {
            const auto written = c.colour.find(int32_t(index));
            // A colour parameter missing from the case's map must still equal the untouched
            // effect's value, which catches a default written by mistake.
            EXPECT_EQ(effectfixture::emitterParameter(effect->getEngineEffect(), 0, index),
                      written != c.colour.end() ? written->second : effectfixture::emitterParameter(fresh, 0, index))
                << index;
        }
        EXPECT_EQ(effect->getGroup(), c.group) << "the depth flag picks group 0 or 1";
        EXPECT_FLOAT_EQ(effect->getPosition().getX(), 100.0f);
    }
    ambrix::destroyEngineEffect(fresh);
    // Attach kind 1 and an unlisted id start nothing; a number outside 0..59 starts an unnamed effect.
    const int32_t live = effects.getLiveCount();
    EXPECT_TRUE(exec(effects, effectAdd(kAdd, 3, 1, kFireEffect)));
    // Number 3 still named the last effect of the loop. An add that starts nothing also clears the
    // entry, so later commands do not reach the old effect.
    EXPECT_EQ(effects.getCommandEffect(3), -1);
    EXPECT_TRUE(exec(effects, effectAdd(kAdd, 4, 0, kUnlistedEffect)));
    EXPECT_EQ(effects.getCommandEffect(4), -1);
    EXPECT_EQ(effects.getLiveCount(), live);
    for (int32_t n : {-1, 60, 1000000})
        EXPECT_TRUE(exec(effects, effectAdd(kAdd, n, 0, kFireEffect)));
    // The three starts outside the range do run and take slots, but no number leads to them, so
    // commands cannot stop or kill them.
    EXPECT_EQ(effects.getLiveCount(), live + 3);
    EXPECT_EQ(effects.getCommandEffect(60), -1);
    // Waiting on a number without an effect is done at once and does not hold up the caller.
    EXPECT_TRUE(done(effects, effectCommand(kWait, 60)));
    EXPECT_FALSE(exec(effects, effectCommand(kKill, -7)));
}

TEST_F(EffectCommandTest, AddsTakeTheBaseRotationLastSetAndOtherStartsDoNot) {
    EffectManager& effects = make();
    exec(effects, effectAdd(kAdd, 1, 0, kFireEffect));
    EXPECT_FLOAT_EQ(effects.getEffectObject(effects.getCommandEffect(1))->getBaseRotation().getY(), 0.0f);
    // Stays in force for the adds that follow and is not used up by the first of them.
    effects.setBaseRotation(Vector3(0.0f, 1.25f, 0.0f));
    // Both add forms, for every add until the rotation is set again.
    exec(effects, effectAdd(kAdd, 2, 0, kFireEffect));
    exec(effects, effectAdd(kAddWait, 3, 0, kSmokeEffect));
    for (int32_t n : {2, 3})
        EXPECT_FLOAT_EQ(effects.getEffectObject(effects.getCommandEffect(n))->getBaseRotation().getY(), 1.25f) << n;
    // Started by a direct call and not by a command, so the base rotation of 1.25 is not applied
    // although it is still set.
    EXPECT_FLOAT_EQ(effects.getEffectObject(effects.createEffect(kFireEffect))->getBaseRotation().getY(), 0.0f);
    effects.setBaseRotation(Vector3(0.0f, 0.0f, 0.0f));
    exec(effects, effectAdd(kAdd, 4, 0, kFireEffect));
    EXPECT_FLOAT_EQ(effects.getEffectObject(effects.getCommandEffect(4))->getBaseRotation().getY(), 0.0f);
}

TEST_F(EffectCommandTest, ANumberStartedTwiceKillsOnlyItsSecondEffect) {
    EffectManager& effects = make();
    exec(effects, effectAdd(kAdd, 5, 0, kFireEffect));
    const int32_t first = effects.getCommandEffect(5);
    // The entry now names the second effect. The first one lives on, but can only be reached
    // through its handle.
    exec(effects, effectAdd(kAdd, 5, 0, kSmokeEffect));
    const int32_t second = effects.getCommandEffect(5);
    EXPECT_FALSE(exec(effects, effectCommand(kKill, 5)));
    EXPECT_EQ(effects.getEffectObject(second), nullptr);
    EXPECT_NE(effects.getEffectObject(first), nullptr);
    EXPECT_EQ(effects.getCommandEffect(5), second) << "the entry keeps the old handle";
    // The kept handle no longer finds an effect, so a fade-out on this number has nothing to act
    // on and answers false.
    EXPECT_FALSE(exec(effects, effectCommand(kFadeOut, 5)));
}

TEST_F(EffectCommandTest, AddWaitWaitsForAnEndlessEffectUntilStopAndFadeOutEndsEmission) {
    EffectManager& effects = make();
    // One list serves both for starting and for polling. Its life time word is 0, which keeps the
    // default of -1, so the effect would never finish on its own.
    const EventCmdArgList add = effectAdd(kAddWait, 0, 0, kFireEffect);
    EXPECT_TRUE(exec(effects, add));
    EXPECT_FALSE(done(effects, add));
    // A separate wait on the same number gives the same answer as the add's own wait.
    EXPECT_FALSE(done(effects, effectCommand(kWait, 0)));
    // The stop sets the life time to 0, and that ends the wait although the effect object may
    // still exist.
    EXPECT_FALSE(exec(effects, effectCommand(kStop, 0)));
    EXPECT_TRUE(done(effects, add)) << "life time 0 after the stop";

    exec(effects, effectAdd(kAdd, 1, 0, kFireEffect));
    vxgl::CEffectObject* engine = effects.getEffectObject(effects.getCommandEffect(1))->getEngineEffect();
    exec(effects, effectCommand(kFadeOut, 1));
    // Fading out acts on the emitters: the rate drops to 0, so nothing new is emitted.
    EXPECT_EQ(effectfixture::emitterRate(engine, 0), 0.0f) << "emission ended";
    EXPECT_TRUE(done(effects, effectCommand(0x7300009fu, 1))) << "codes it does not know are done";
}

TEST_F(EffectCommandTest, MoveSetMovesFromTheEffectAndMoveWaitStopEndsTheEmissionOnArrival) {
    EffectManager& effects = make();
    exec(effects, effectAdd(kAdd, 2, 0, kFireEffect));
    const int32_t handle = effects.getCommandEffect(2);
    // Mover: world target (0, 0, 0) offset (200, 0, 0), no facing, MOVE_NORMAL over 100 hundredths.
    EXPECT_TRUE(exec(effects, effectCommand(kMoveSet, 2, {0, 0, 0, 200, 0, 0, 0, 0, 100})));
    // The move begins where the effect stands, at x = 100 from its add, and heads for 200 over 1
    // s.
    EXPECT_TRUE(effects.isEffectPositionMoving(handle));
    const EventCmdArgList waitStop = effectCommand(kMoveWaitStop, 2);
    EXPECT_FALSE(done(effects, waitStop));
    // Steps the effect directly with 0.05 s. The limit of 200 steps, or 10 s for a move of one
    // second, makes a mover that never arrives fail the test instead of hanging it.
    for (int i = 0; i < 200 && effects.isEffectMoving(handle); ++i)
        effects.getEffectObject(handle)->update(0.05f);
    EXPECT_FALSE(effects.isEffectMoving(handle));
    EXPECT_NEAR(effects.getEffectObject(handle)->getPosition().getX(), 200.0f, 1e-3f);
    // Polling has an effect of its own: the command was never executed here, and it is this call,
    // finding the move over, that ends the emission checked in the next line.
    EXPECT_TRUE(done(effects, waitStop));
    EXPECT_FLOAT_EQ(effects.getEffectLifeTime(handle), 0.0f) << "its emission ends";

    // A mover set on a number without an effect reads nothing more.
    EXPECT_TRUE(exec(effects, effectCommand(kMoveSet, 9, {0, 0, 0, 200, 0, 0, 0, 0, 100})));
}

} // namespace
