// Placed field objects: identifier keys, the bodies made from collision files and placed by the
// object's transform, the visibility by fade state, the fade box, the motion object's range and the
// frame step that switches bodies by fade state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>

#include "CollisionHeapSupport.h"
#include "CollisionImageWriter.h"
#include "ModelTestSupport.h"
#include "ambrix/field/AXCollisionScene.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/field/AXFieldObjectSet.h"
#include "ambrix/model/AXLightSet.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace ambrix {
namespace {

TEST(FieldObjectTest, IdentifierKeys) {
    struct Case {
        int16_t group;
        int16_t index;
        int32_t key;
    };
    // (2, -1) gives 2 * 65536 - 1 = 131071, so a negative index lowers the key, while the negative
    // group gives -1 as a whole. (0, 0) gives 0, which makes zero an ordinary key.
    for (const Case& c : {Case{-1, 5, -1}, Case{2, -1, 131071}, Case{0, 0, 0}, Case{3, 7, 3 * 65536 + 7}}) {
        AXFieldObject object;
        object.setIdPair(c.group, c.index);
        EXPECT_EQ(object.getIdKey(), c.key) << c.group << "," << c.index;
    }
}

TEST(FieldObjectTest, FadeStatesZeroAndFourKeepAnObjectVisible) {
    AXFieldObject object;
    // With alpha at zero the fade state alone decides the result in the loop below. Afterwards
    // state 1, hidden at alpha 0, counts as visible at alpha 0.05.
    object.m_color[3] = 0.0f;
    const std::pair<int32_t, bool> cases[] = {{0, true}, {4, true}, {1, false}, {2, false}};
    for (const auto& [state, visible] : cases) {
        object.setFadeState(state);
        EXPECT_EQ(object.isVisible(), visible) << state;
    }
    object.setFadeState(1);
    object.m_color[3] = 0.05f;
    EXPECT_TRUE(object.isVisible());
}

TEST(FieldObjectTest, APlainObjectHasNoMotion) {
    AXFieldObject object;
    EXPECT_EQ(object.getMotionObject(), nullptr);
    EXPECT_FALSE(object.isMotionObject());
    object.setMotionRange(1.0f, 2.0f, 1.0f, 0, true); // ignored
    AXFieldObjectMotion moving;
    EXPECT_EQ(moving.getMotionObject(), &moving);
    EXPECT_TRUE(moving.isMotionObject());
    // Both limits are negative and both read back as 0: the start does not stay at -5, and the end
    // becomes the motion's length, which is 0 here. Speed and loop are kept as given even with no
    // motion loaded.
    moving.setMotionRange(-5.0f, -1.0f, 2.0f, 1, true);
    EXPECT_EQ(moving.getMotionStart(), 0.0f);
    EXPECT_EQ(moving.getMotionEnd(), 0.0f) << "the length of motion slot 0, none loaded";
    EXPECT_EQ(moving.getMotionSpeed(), 2.0f);
    EXPECT_TRUE(moving.getMotionLoop());
}

TEST(FieldObjectTest, AMovingObjectsCornerBoxFollowsItsCullingBoxFromTheLastRefresh) {
    AXFieldObjectMotion moving;
    // The refresh fixes the reference centre that later travel is measured from, so it has to come
    // before the centre is read and moved.
    moving.refresh();
    const Vector4 refreshed = moving.m_bounds.centre;
    // The root's travel in the motion moves the culling box's centre; the corners follow it.
    moving.m_bounds.centre = Vector4(refreshed[0] + 10.0f, refreshed[1] + 20.0f, refreshed[2] - 5.0f, 7.0f);
    AXModelBase::CornerBox box;
    box.minimum = Vector4(-1.0f, -2.0f, -3.0f, 1.0f);
    box.maximum = Vector4(1.0f, 2.0f, 3.0f, 1.0f);
    // Both halves of the test call through the base type, so the different results come from the
    // object's real type and not from the type of the reference.
    AXModelBase& model = moving;
    const AXModelBase::CornerBox moved = model.hook23(box);
    // The travel is (10, 20, -5): the minimum becomes -1 + 10, -2 + 20, -3 - 5 and the maximum 1 +
    // 10, 2 + 20, 3 - 5. The fourth component stays 1 although the centre's was set to 7.
    const float expectMin[4] = {9.0f, 18.0f, -8.0f, 1.0f}, expectMax[4] = {11.0f, 22.0f, -2.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(moved.minimum[i], expectMin[i]) << i;
        EXPECT_FLOAT_EQ(moved.maximum[i], expectMax[i]) << i;
    }
    // A plain object keeps the box as given.
    AXFieldObject still;
    // The centre is far from the origin, so a box that followed it would show at once. The corners
    // have to come back unchanged.
    still.m_bounds.centre = Vector4(50.0f, 50.0f, 50.0f, 0.0f);
    const AXModelBase::CornerBox kept = static_cast<AXModelBase&>(still).hook23(box);
    EXPECT_FLOAT_EQ(kept.minimum[0], -1.0f);
    EXPECT_FLOAT_EQ(kept.maximum[2], 3.0f);
}

class FieldObjectLightTest : public modeltest::ModelTest {};

// The two nearest point lights are written into the object's material, each lamp's colour being
// the light's second colour.
TEST_F(FieldObjectLightTest, TheNearestPointLightsGiveTheirSecondColourAsTheLampColour) {
    vxgl::S_MODEL_DATA_DESC desc = modeltest::simpleDesc();
    // The two colour rows start at zero, so the values read back at the end must have been written
    // by the update.
    desc.parameterBlocks[1] = {{"g_lightCol0", 4, {0.0f, 0.0f, 0.0f, 0.0f}},
                               {"g_lightCol1", 4, {0.0f, 0.0f, 0.0f, 0.0f}}};
    AXFieldObject object;
    // The model goes into the request before load is called, since the object takes its model from
    // there.
    object.m_request.model[0] = modeltest::cacheEntry("lit.g1m", modeltest::makeModel(desc));
    ASSERT_TRUE(object.isLoaded());
    ASSERT_TRUE(object.load(nullptr));
    AXLightSet lights;
    // The four colours of the two lights all differ, so the result shows both which light was
    // chosen and which of its colours was used. Blue, for example, can only be the near light's
    // second colour.
    AXPointLight far;
    far.position = Vector4(500.0f, 0.0f, 0.0f, 1.0f);
    far.color = Vector4(0.0f, 1.0f, 0.0f, 1.0f);
    far.secondColor = Vector4(1.0f, 1.0f, 0.0f, 1.0f);
    AXPointLight near = far;
    near.position = Vector4(10.0f, 0.0f, 0.0f, 1.0f);
    near.color = Vector4(1.0f, 0.0f, 0.0f, 1.0f);
    near.secondColor = Vector4(0.0f, 0.0f, 1.0f, 1.0f);
    // The far light is added first. The near one must still land in the first row, which shows
    // that distance and not the order of adding decides.
    ASSERT_TRUE(lights.setPointLight(far, -1));
    ASSERT_TRUE(lights.setPointLight(near, -1));
    object.updateForField(&lights);
    vxgl::CModelObject* model = object.getCurrentModelObject();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(modeltest::parameterValues(model, 1, 0), (std::vector<float>{0, 0, 1, 1})) << "the nearer light";
    EXPECT_EQ(modeltest::parameterValues(model, 1, 1), (std::vector<float>{1, 1, 0, 1}));
}

TEST(FieldObjectTest, PlacementFlagsSetShadowLightAndCullOptions) {
    struct Case {
        uint32_t flags;
        bool shadow;
        bool light;
        int32_t cull;
    };
    // 0x10 keeps the model out of the shadow and the light propagation; 0x40 turns culling off
    // only for a model that casts.
    const Case cases[] = {{0x0, true, true, 1}, {0x10, false, false, 1}, {0x40, true, true, 3},
                          {0x50, false, false, 1}, {0x87, true, true, 1}};
    // 0x50 sets both bits: 0x10 stops the casting, so 0x40 has no effect and the cull value stays
    // 1 instead of 3. 0x87 sets neither bit and gives the same result as 0x0.
    for (const Case& c : cases) {
        AXFieldObject object;
        object.applyPlacementOptions(c.flags);
        EXPECT_EQ(object.m_castsShadow, c.shadow) << c.flags;
        EXPECT_EQ(object.m_castsLight, c.light) << c.flags;
        EXPECT_EQ(object.m_cullFlags, c.cull) << c.flags;
    }
}

TEST(FieldObjectTest, FadeBoundsShrinkTheHorizontalHalfExtents) {
    AXFieldObject object;
    object.m_bounds.halfExtents = Vector4(100.0f, 50.0f, 20.0f, 0.0f);
    // The horizontal half extents are multiplied by 0.85, so 100 becomes 85 and 20 becomes 17. The
    // height of 50 is kept. The box also has to be marked valid by this call.
    object.computeFadeBounds();
    EXPECT_TRUE(object.isFadeBoundsValid());
    EXPECT_FLOAT_EQ(object.getFadeBounds().halfExtents[0], 85.0f);
    EXPECT_FLOAT_EQ(object.getFadeBounds().halfExtents[1], 50.0f);
    EXPECT_FLOAT_EQ(object.getFadeBounds().halfExtents[2], 17.0f);
}

using FieldObjectTestHeap = collisionheap::ThreadSafeTestHeap;

// The collision root is created from the heap and the scene is set up after it, so teardown runs
// the other way round: scene, root, and last the heap as a member.
class FieldObjectBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = collisionheap::createTestRoot(m_heap);
        ASSERT_NE(m_root, nullptr);
        m_scene = std::make_unique<AXCollisionScene>();
        ASSERT_TRUE(m_scene->initialize());
    }
    void TearDown() override {
        m_scene.reset();
        // GoogleTest runs TearDown even when an assertion in SetUp has failed, so the root can
        // still be null here.
        if (m_root != nullptr)
            m_root->release();
    }
    FieldObjectTestHeap m_heap;
    vxgl::CCollisionEngine* m_root = nullptr;
    std::unique_ptr<AXCollisionScene> m_scene;
};

TEST_F(FieldObjectBodyTest, BodiesAreTurnedMovedAndScaledByTheObject) {
    // Object turned a quarter about y at (1000, 0, 0), scale 2; the entry offsets by (10, 0, 0).
    Quaternion r;
    Quaternion::setEulerAngles(&r, Vector3(0.0f, 1.5707964f, 0.0f));
    const float entry[6] = {0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f};
    Vector3 turned;
    // The image of the x axis is computed instead of written down, so the expected positions do
    // not depend on which way a positive angle turns.
    rotateByQuaternion(&turned, r, Vector3(1.0f, 0.0f, 0.0f));

    struct Case {
        float ownX;
        bool centred;
    };
    // The two offsets lie on either side of the limit under which a body counts as centred. At
    // 0.001 its own offset is dropped; at 0.002 it is kept and scaled with the rest.
    for (const Case& c : {Case{0.001f, true}, Case{0.002f, false}}) {
        AXCollisionBody* body =
            m_scene->createBoxBody(Vector3(c.ownX, 0.0f, 0.0f), Vector3(0, 0, 0), Vector3(1, 1, 1), 2);
        ASSERT_NE(body, nullptr);
        AXFieldObject::placeBody(body, r, Vector3(1000.0f, 0.0f, 0.0f), 2.0f, entry);
        const Vector3 at = body->getPosition();
        // The entry's offset gives 10 * 2 = 20 along the turned axis, and the second case adds
        // 0.002 * 2 = 0.004. Wrongly keeping 0.001 would add 0.002, which is still more than the
        // 0.001 tolerance.
        const float along = 20.0f + (c.centred ? 0.0f : c.ownX * 2.0f);
        EXPECT_NEAR(at[0], 1000.0f + turned[0] * along, 1e-3f) << c.ownX;
        EXPECT_NEAR(at[2], turned[2] * along, 1e-3f) << c.ownX;
        const Quaternion q = body->getRotation();
        // A quaternion and its negative describe the same rotation, so the absolute value of the
        // dot product is compared with 1.
        EXPECT_NEAR(std::fabs(Quaternion::dot(q, r)), 1.0f, 1e-5f);
    }
}

// A resource that counts the references let go of.
class CountedCollisionFile final : public vxgl::CResource {
public:
    // Counting in place of deleting lets the resource live on the test's stack and be examined
    // after the last reference has gone.
    void destroySelf() override { ++destroyed; }
    int destroyed = 0;
};

TEST_F(FieldObjectBodyTest, CollisionFilesBecomeBodiesInTheGridAndTheirResourcesAreKept) {
    vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(0, 0, 0, 1), 4};
    nerithcollision::CollisionFileShape shape{1, std::vector<uint8_t>(20)};
    // The record holds 20 bytes, the sphere's centre vector followed by its radius of 4. Copying
    // by that number and not by sizeof leaves out any padding at the end of the struct.
    std::memcpy(shape.record.data(), &sphere, 20);
    const std::vector<uint8_t> image = nerithcollision::buildCollisionFileImage(0, {shape}, {});
    CountedCollisionFile held;
    // This is the reference that the object takes over along with the file. The test does not
    // release it, so the count of 1 after the inner block comes from the object's destruction.
    held.addRef();
    {
        AXFieldObject object;
        // The transform is set before the bodies are made, because they are placed from it: x =
        // 100 + 10 * 2 = 120.
        object.m_transforms[0].translation = Vector3(100.0f, 0.0f, 0.0f);
        object.m_transforms[0].scale = Vector3(2.0f, 2.0f, 2.0f);
        const std::vector<AXFieldObject::CollisionFile> files = {
            {image.data(), image.size(), &held},
            {image.data(), image.size() - 4, nullptr},  // cut short: refused
        };
        object.createCollisionBodies(files, {0.0f, 0.0f, 0.0f, 10.0f, 0.0f, 0.0f}, m_scene.get(), 2);
        // Two files went in and one body came out: the refused image is skipped without stopping
        // the one before it from becoming a body.
        ASSERT_EQ(object.getCollisionBodies().size(), 1u);
        AXCollisionBody* body = object.getCollisionBodies()[0];
        EXPECT_EQ(body->getShapeKind(), vxgl::COLL_SHAPE_SPHERE);
        EXPECT_EQ(body->getGroup(), 2u);
        EXPECT_NEAR(body->getPosition().getX(), 120.0f, 1e-3f) << "the entry's offset, scaled";
        ASSERT_EQ(m_scene->getGridBodies().size(), 1u);
        EXPECT_EQ(m_scene->getGridBodies()[0], body);
        // While the object lives it holds the reference, so the resource must not have been
        // destroyed yet.
        EXPECT_EQ(held.destroyed, 0);
    }
    EXPECT_EQ(held.destroyed, 1) << "the object lets go of the file it took over";
}

// The frame step switches an object's bodies by its fade state: off while the distance fade has
// it beyond its display range (state 3), on again in any other state; a body the navigation
// suspended stays off.
TEST_F(FieldObjectBodyTest, TheFrameStepSwitchesBodiesOffBeyondTheDisplayRange) {
    vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(0, 0, 0, 1), 4};
    nerithcollision::CollisionFileShape shape{1, std::vector<uint8_t>(20)};
    std::memcpy(shape.record.data(), &sphere, 20);
    const std::vector<uint8_t> image = nerithcollision::buildCollisionFileImage(0, {shape}, {});
    const std::vector<AXFieldObject::CollisionFile> files = {{image.data(), image.size(), nullptr}};
    AXFieldObjectSet set;
    auto owned = std::make_unique<AXFieldObject>();
    // The plain pointer is taken before ownership moves to the set. It stays usable after the
    // move, since the object itself does not change address.
    AXFieldObject* object = owned.get();
    object->createCollisionBodies(files, {}, m_scene.get(), 2);
    ASSERT_EQ(object->getCollisionBodies().size(), 1u);
    AXCollisionBody* body = object->getCollisionBodies()[0];
    set.adoptObject(std::move(owned), "wall");

    struct Step {
        int32_t fadeState;
        bool enabled;
    };
    // The second 3 in a row checks that the step sets a state and does not toggle it. The other
    // states, 1, 0, 2 and 4, are each expected to leave the body on.
    for (const Step& step : {Step{3, false}, Step{3, false}, Step{1, true}, Step{0, true}, Step{3, false},
                             Step{2, true}, Step{4, true}}) {
        object->setFadeState(step.fadeState);
        // Without the reset the cursor would still be past the single object from the previous
        // round, the step would return 0 and the body would keep its old setting.
        set.resetJobCursor();
        EXPECT_EQ(set.animateObjects(0.1f), 1);
        EXPECT_EQ(body->isEnabled(), step.enabled) << "fade state " << step.fadeState;
    }
    // The body is on at this point, left so by state 4, and state 1 would normally keep it on. The
    // final check therefore depends on the suspension alone.
    body->suspend();
    object->setFadeState(1);
    set.resetJobCursor();
    set.animateObjects(0.1f);
    EXPECT_FALSE(body->isEnabled()) << "a suspended body is not switched on again";
    // The set destroys the object; the scene keeps the body until it goes.
}

} // namespace
} // namespace ambrix
