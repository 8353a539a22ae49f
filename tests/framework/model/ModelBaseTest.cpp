// The framework model: building from a request, the frame, colour, linking, culling box, material
// parameters and the render manager's lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "ModelTestSupport.h"
#include "ambrix/model/AXModelBase.h"
#include "ambrix/model/ModelTable.h"
#include "ambrix/render/RenderManager.h"
#include "vxgl/model/Scene.h"
#include "vxgl/system/StandInLog.h"

using ambrix::AXModelBase;
using modeltest::cacheContainer;
using modeltest::cacheEntry;
using modeltest::makeModel;

namespace {

// Takes framework models from a filled request through load, frame and release, and checks the
// state each step leaves in their public fields. A test puts resources into the cache under a
// name, sets them in the request and calls load, which builds the model objects, their work data
// and private material tables. From then on animateIfActive turns a raised change flag into a
// pending update, and updateIfActive, refresh or the render manager's culling pass places nodes
// and boxes. The tests that need no loaded model use plain TEST and work on bare models, names or
// descriptions.
class ModelBaseTest : public modeltest::ModelTest {
protected:
    // A model loaded from model handle 0 of a fresh model data.
    void loadSimple(AXModelBase& model, const std::string& name, vxgl::CScene* scene = nullptr) {
        // The request has to be filled before load. isLoaded already holds here, before load has
        // run, so it does not mean that the model is built. A failed ASSERT_TRUE returns from this
        // helper alone, and the calling test goes on.
        model.m_request.model[0] = cacheEntry(name, makeModel());
        ASSERT_TRUE(model.isLoaded());
        ASSERT_TRUE(model.load(scene));
    }
};

// A model that counts its motion steps, to see which frames reach them.
class CountingModel : public AXModelBase {
public:
    // Replaces the base step without calling it, so no motion runs and the count shows exactly how
    // often a frame got as far as the motion.
    bool advanceMotion(float) override {
        ++motionSteps;
        return false;
    }
    int motionSteps = 0;
};

// Keeps the order of the list, since the tests compare order as well as content. A null name
// becomes a marker, because a std::string must not be built from a null pointer.
std::vector<std::string> subModelNames(const AXModelBase& model) {
    std::vector<std::string> names;
    for (const ambrix::SubModelEntry& sub : model.m_subModels)
        names.push_back(sub.name != nullptr ? sub.name : "<none>");
    return names;
}

} // namespace

TEST_F(ModelBaseTest, ContainerEntriesChooseTheMainModelAndTheSubModels) {
    // The first entry with ".g1m" anywhere in its name becomes the main model, which is why
    // "x.g1m.bak" qualifies. The other models become sub-models in container order, except that a
    // "_default" one moves to the front: a, b, c_default gives the subs c_default, b.
    const struct {
        std::vector<std::string> entries;
        std::string main;
        std::vector<std::string> subs;
    } cases[] = {
        {{"a.g1m", "b.g1m", "c_default.g1m"}, "a.g1m", {"c_default.g1m", "b.g1m"}},
        {{"a.g1m", "b.g1m", "c.g1m"}, "a.g1m", {"b.g1m", "c.g1m"}},
        {{"skin.g1t", "x.g1m.bak", "y_default.g1m"}, "x.g1m.bak", {"y_default.g1m"}},
        {{"notes.txt", "only.g1m"}, "only.g1m", {}},
    };
    int set = 0;
    for (const auto& c : cases) {
        std::vector<ambrix::AXResourceHandle*> entries;
        for (const std::string& name : c.entries) {
            // The set number keeps the cases from sharing cache names. It goes in front so that
            // the name's ending, which decides the entry's role, stays as written.
            const std::string unique = std::to_string(set) + "_" + name;
            // The same substring test as in the expected results: "x.g1m.bak" gets real model
            // data, and everything else plain bytes. So "notes.txt" holds the same kind of
            // resource as "skin.g1t", and only the name keeps it from becoming a texture.
            vxgl::CResource* resource = name.find(".g1m") != std::string::npos
                                            ? static_cast<vxgl::CResource*>(makeModel())
                                            : new restest::BytesResource("texture", {});
            entries.push_back(cacheEntry(unique, resource));
        }
        AXModelBase model;
        model.m_request.container = cacheContainer("set" + std::to_string(set) + ".ambrix", entries);
        ASSERT_TRUE(model.load(nullptr));
        const std::string prefix = std::to_string(set) + "_";
        std::vector<std::string> expected;
        for (const std::string& sub : c.subs)
            expected.push_back(prefix + sub);
        EXPECT_EQ(subModelNames(model), expected) << "set " << set;
        ASSERT_NE(model.getCurrentModelObject(), nullptr);
        for (const ambrix::SubModelEntry& sub : model.m_subModels)
            EXPECT_EQ(sub.object->followed, model.getCurrentModelObject())
                << "sub-models follow the main skeleton";
        // A texture entry becomes the texture of every model object.
        const bool textured = c.entries[0] == "skin.g1t";
        // Checked in both directions: the third set must have a texture, and the other sets must
        // have none.
        EXPECT_EQ(model.getCurrentModelObject()->getTexture() != nullptr, textured) << "set " << set;
        ++set;
    }
}

TEST_F(ModelBaseTest, OneWorkArenaAndPrivateMaterialCopiesPerModel) {
    vxgl::CModelData* shared = makeModel();
    AXModelBase a, b;
    a.m_request.model[0] = cacheEntry("shared.g1m", shared);
    // Finds the entry that the line above put into the cache, so both models are built from one
    // and the same model data.
    b.m_request.model[0] = ambrix::findResource("shared.g1m");
    a.m_request.model[1] = cacheEntry("second.g1m", makeModel());
    ASSERT_TRUE(a.load(nullptr));
    ASSERT_TRUE(b.load(nullptr));

    // Only the current model object takes work data, all from one block.
    EXPECT_EQ(a.m_workArena.capacity, a.m_modelObjects[0]->getWorkSize(0));
    // The block is sized for object 0 alone and used up completely by it. Object 1 therefore has
    // no bone matrices, though it does get its own material copy.
    EXPECT_EQ(a.m_workArena.used, a.m_workArena.capacity);
    EXPECT_EQ(a.m_modelObjects[1]->getBoneMatrices(), nullptr);
    ASSERT_NE(a.m_materialCopies[0], nullptr);
    ASSERT_NE(a.m_materialCopies[1], nullptr);

    a.setColor(Vector4(0.5f, 0.25f, 0.125f, 1.0f));
    EXPECT_EQ(modeltest::parameterValues(a.m_modelObjects[0], 0, 0),
              (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
    // The colour also reaches the object that has no work data, so a later switch to it would not
    // show an old colour.
    EXPECT_EQ(modeltest::parameterValues(a.m_modelObjects[1], 0, 0),
              (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
    EXPECT_EQ(modeltest::parameterValues(b.m_modelObjects[0], 0, 0), (std::vector<float>{1, 1, 1, 1}));
    // Record 0 of group 0 is the colour parameter that setColor writes. Its first float would read
    // 0.5 here if a write had gone to the shared table instead of the copy.
    const auto* sharedValue =
        reinterpret_cast<const float*>(shared->getDataTable()->groups[0]->records()[0].data);
    EXPECT_EQ(sharedValue[0], 1.0f) << "the shared model data is never written";
}

TEST_F(ModelBaseTest, FramePlacesTheModelCarriesChildrenAndBuildsTheCullingBox) {
    AXModelBase parent, child;
    loadSimple(parent, "parent.g1m");
    loadSimple(child, "child.g1m");
    // Both models must be loaded before this call: linking needs a current model object, and
    // without one the parent stays null.
    child.linkTo(&parent, 1);
    ASSERT_EQ(child.getParent(), &parent);

    parent.m_transforms[0].translation.set(10.0f, 0.0f, 0.0f);
    // Writing to a layer does not raise the flag by itself. animateIfActive reads it to make an
    // update pending, and the update then clears both flags.
    parent.m_transforms.changed = true;
    parent.animateIfActive(0.016f);
    parent.updateIfActive();
    EXPECT_FALSE(parent.m_updatePending);
    EXPECT_FALSE(parent.m_transforms.changed);
    const Matrix4* parentNode = parent.getCurrentModelObject()->getNodeMatrix(1);
    ASSERT_NE(parentNode, nullptr);
    EXPECT_EQ(parentNode->translation()[0], 10.0f);
    EXPECT_EQ(parentNode->translation()[1], 1.0f);
    // The child hangs on the parent's node 1: its root (and its node 0) follow that node.
    EXPECT_EQ(child.m_linkedWorld.translation()[0], 10.0f);
    // Two offsets add up: the parent's node 1 stands 1 up, and the child's own node 1 stands 1
    // above its root, which gives 2.
    EXPECT_EQ(child.getCurrentModelObject()->getNodeMatrix(1)->translation()[1], 2.0f);
    // The parent's update rebuilt the child's box around the linked matrix.
    EXPECT_NEAR(child.m_bounds.centre[0], 10.0f, 1e-5f);
    EXPECT_NEAR(child.m_bounds.centre[1], 1.0f, 1e-5f);
    EXPECT_NEAR(child.m_bounds.halfExtents[2], 4.0f, 1e-5f); // 3 plus the margin

    // Its layer position is the last row of its attach matrix.
    Vector4 position;
    ambrix::getLayerWorldPosition(child.m_transforms, &position, &child, 0);
    EXPECT_EQ(position[0], 10.0f);
    EXPECT_EQ(position[1], 1.0f);

    // A linked model is not stepped by its own owner.
    child.m_updatePending = true;
    child.updateIfActive();
    EXPECT_TRUE(child.m_updatePending);
    // Cleared by hand, because the skipped call above left it set and a linked model waits for its
    // parent to update it.
    child.m_updatePending = false;

    // No change, no update.
    parent.animateIfActive(0.016f);
    EXPECT_FALSE(parent.m_updatePending);

    // Scale and bounds scale reach the box; the box's rows are the rotation.
    parent.m_transforms[1].scale.set(2.0f, 2.0f, 2.0f);
    // Layer scale 2 and bounds scale 0.5 cancel out, so the half height stays at its plain 2, and
    // the margin of 1 brings it to 3.
    parent.m_boundsScale = 0.5f;
    // refresh rebuilds the box at once; no change flag is raised and no animate step runs before
    // it.
    parent.refresh();
    EXPECT_NEAR(parent.m_bounds.halfExtents[1], 2.0f + 1.0f, 1e-5f);
    EXPECT_NEAR(parent.m_bounds.axes[0][0], 1.0f, 1e-5f);
    child.unlink();
}

TEST_F(ModelBaseTest, AlphaZeroStopsMotionAndUpdateAndVisibilityStartsAtFiveHundredths) {
    CountingModel model;
    loadSimple(model, "alpha.g1m");
    const int afterLoad = model.motionSteps;
    EXPECT_EQ(afterLoad, 1) << "load animates once";
    // Brings the model to a known state, so that a pending update seen later can only come from
    // the calls below.
    model.m_updatePending = false;

    model.setColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    // A change is raised on purpose while alpha is 0: the frame must neither step the motion nor
    // make the update pending.
    model.m_transforms.changed = true;
    model.animateIfActive(0.016f);
    EXPECT_EQ(model.motionSteps, afterLoad);
    EXPECT_FALSE(model.m_updatePending);

    // The limit itself counts as visible: 0.049 is hidden and 0.05 is shown. This is a separate
    // rule from the motion stop, which is checked here at alpha 0.
    const struct {
        float alpha;
        bool visible;
    } cases[] = {{0.0f, false}, {0.049f, false}, {0.05f, true}, {1.0f, true}};
    for (const auto& c : cases) {
        model.setColor(Vector4(1.0f, 1.0f, 1.0f, c.alpha));
        EXPECT_EQ(model.isVisible(), c.visible) << c.alpha;
    }
    // The loop's last case left alpha at 1, so the motion steps again. The update becomes pending
    // although the test raised the change flag only once, back at alpha 0.
    model.animateIfActive(0.016f);
    EXPECT_EQ(model.motionSteps, afterLoad + 1);
    EXPECT_TRUE(model.m_updatePending);
}

TEST_F(ModelBaseTest, ColourFadesWriteTheColourParameterAndAZeroFadeStopsThem) {
    AXModelBase model;
    loadSimple(model, "fade.g1m");
    // The model starts out white, so half a second of a one second fade to zero leaves 0.5 in each
    // channel. The material parameter must follow the stored colour within the same frame.
    model.fadeColor(Vector4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    model.animateIfActive(0.5f);
    EXPECT_NEAR(model.m_color[0], 0.5f, 1e-5f);
    EXPECT_NEAR(modeltest::parameterValues(model.getCurrentModelObject(), 0, 0)[3], 0.5f, 1e-5f);

    model.fadeColor(Vector4(0.2f, 0.3f, 0.4f, 1.0f), 0.0f, 0);
    EXPECT_EQ(model.m_color[2], 0.4f) << "set in the same call";
    // The first fade had half a second left. If it were still running, this step would finish it
    // and bring the colour to 0 instead of leaving it at 0.4.
    model.animateIfActive(0.5f);
    EXPECT_EQ(model.m_color[2], 0.4f) << "the running fade stopped";
    EXPECT_EQ(modeltest::parameterValues(model.getCurrentModelObject(), 0, 0),
              (std::vector<float>{0.2f, 0.3f, 0.4f, 1.0f}));
}

TEST_F(ModelBaseTest, QuitEndsALoadUnloadedAndAReleasedModelLoadsAgain) {
    AXModelBase model;
    model.m_request.model[0] = cacheEntry("quit.g1m", makeModel());
    {
        frameworktest::CallLog log;
        // The application lives only inside this block, so its quit request is gone before the
        // next load.
        frameworktest::RecordingApp app(&log);
        app.requestQuit();
        EXPECT_FALSE(model.load(nullptr));
        EXPECT_FALSE(model.m_loaded);
    }
    // The load that was cut short leaves the request as it was, so the same model loads now
    // without being filled again.
    ASSERT_TRUE(model.load(nullptr));
    EXPECT_TRUE(model.m_loaded);
    model.releaseResources();
    EXPECT_FALSE(model.m_loaded);
    EXPECT_EQ(model.getCurrentModelObject(), nullptr);
    // Releasing empties the request too, which is why the slot has to be filled again before the
    // next load.
    EXPECT_EQ(model.m_request.model[0], nullptr);
    EXPECT_EQ(model.m_workArena.base, nullptr);

    model.m_request.model[0] = cacheEntry("again.g1m", makeModel());
    ASSERT_TRUE(model.load(nullptr));
    ASSERT_NE(model.getCurrentModelObject(), nullptr);
    // A node matrix exists only if the second load set up the work data again, after the release
    // had dropped the old block.
    EXPECT_NE(model.getCurrentModelObject()->getNodeMatrix(0), nullptr);
}

TEST_F(ModelBaseTest, ARequestWithoutModelDataEndsUnloaded) {
    AXModelBase model;
    // The name says model but the resource holds plain bytes. Load must check what the resource is
    // and not go by the name.
    model.m_request.model[0] = cacheEntry("broken.g1m", new restest::BytesResource("model", {}));
    EXPECT_FALSE(model.load(nullptr));
    AXModelBase empty;
    // Here the container itself is fine but has no model entry, so there is nothing to choose as
    // the main model.
    empty.m_request.container = cacheContainer("empty.ambrix", {cacheEntry("tex_only.g1t", nullptr)});
    EXPECT_FALSE(empty.load(nullptr));
}

TEST_F(ModelBaseTest, ASecondLoadOnlyBindsTheMaterialsToTheScene) {
    // Declared before the model, so it is destroyed after it and outlives the materials bound to
    // it.
    vxgl::CScene scene;
    AXModelBase model;
    loadSimple(model, "bound.g1m", &scene);
    const void* copy = model.m_materialCopies[0];
    EXPECT_TRUE(model.load(&scene));
    EXPECT_EQ(model.m_materialCopies[0], copy) << "the tables made by the first load are kept";
}

TEST(ModelDataChecks, DescriptionsWhoseIndicesExceedTheirDataAreRefused) {
    using Edit = void (*)(vxgl::S_MODEL_DATA_DESC&);
    // Each edit breaks one rule of an otherwise valid description with two nodes and one palette
    // set. A parent must have a lower index than its node, so that parents are placed first. Node
    // 2, a node count of 3 and palette set 1 each lie just one past the end.
    const struct {
        const char* what;
        Edit edit;
    } cases[] = {
        {"parent after its node", [](vxgl::S_MODEL_DATA_DESC& d) { d.nodes[0].parent = 1; }},
        {"parent of itself", [](vxgl::S_MODEL_DATA_DESC& d) { d.nodes[1].parent = 1; }},
        {"group beyond the skeleton", [](vxgl::S_MODEL_DATA_DESC& d) { d.groups[0].nodeCount = 3; }},
        {"palette node beyond the group", [](vxgl::S_MODEL_DATA_DESC& d) { d.paletteSets[0].push_back(2); }},
        {"negative palette node", [](vxgl::S_MODEL_DATA_DESC& d) { d.paletteSets[0][0] = -1; }},
        {"bone set naming no palette set",
         [](vxgl::S_MODEL_DATA_DESC& d) { d.groups[0].meshes[0].boneSets = {1}; }},
        {"two-float parameter",
         [](vxgl::S_MODEL_DATA_DESC& d) {
             d.parameterBlocks[0][0].values = {1, 2};
         }},
    };
    // The unchanged model has to succeed first, or the refusals below would prove nothing. No
    // cache entry takes this one, so the test gives up its reference itself.
    vxgl::CModelData* good = makeModel();
    ASSERT_NE(good, nullptr);
    good->release();
    for (const auto& c : cases) {
        // A fresh description for each case keeps one edit from causing the refusal of the next.
        vxgl::S_MODEL_DATA_DESC desc = modeltest::simpleDesc();
        c.edit(desc);
        EXPECT_EQ(vxgl::CModelData::create(desc), nullptr) << c.what;
    }
}

TEST(ModelBaseLinks, ChildrenAreListedOnceAndRemovedEntirely) {
    AXModelBase parent, child, other;
    parent.addChild(&child, 1);
    // Adding a listed child again changes nothing, not even its node: the entry keeps node 1. The
    // null child after it is ignored, so two entries remain.
    parent.addChild(&child, 2);
    parent.addChild(nullptr, 0);
    parent.addChild(&other, 0);
    ASSERT_EQ(parent.getChildren().size(), 2u);
    EXPECT_EQ(parent.getChildren()[0].node, 1);
    parent.m_children.push_back({&child, 3}); // a duplicate made behind the lock's back
    // Removal has to take out every entry of the child, not stop at the first, or a pointer to it
    // would stay in the list.
    parent.removeChild(&child);
    ASSERT_EQ(parent.getChildren().size(), 1u);
    EXPECT_EQ(parent.getChildren()[0].child, &other);

    parent.setCameraDistance(12.5f);
    // The distance is handed down to the children, so a linked model has the same one as its
    // parent.
    EXPECT_EQ(other.m_cameraDistance.load(), 12.5f);
    // Without a current model object nothing links.
    child.linkTo(&parent, 0);
    EXPECT_EQ(child.getParent(), nullptr);
}

TEST_F(ModelBaseTest, ADestroyedModelLeavesNoLinkBehind) {
    // Parent and child sit on the heap so that the middle of the chain can be destroyed while both
    // its neighbours live on.
    auto parent = std::make_unique<AXModelBase>();
    auto child = std::make_unique<AXModelBase>();
    AXModelBase grandchild;
    loadSimple(*parent, "gone_parent.g1m");
    loadSimple(*child, "gone_child.g1m");
    loadSimple(grandchild, "gone_grandchild.g1m");
    child->linkTo(parent.get(), 1);
    grandchild.linkTo(child.get(), 0);
    // The destructor has to undo the links both ways: take the child off its parent's list, and
    // reset the grandchild's parent, node index and attach matrix. A trace left on either side
    // would lead to a destroyed model.
    child.reset();
    EXPECT_TRUE(parent->getChildren().empty());
    EXPECT_EQ(grandchild.getParent(), nullptr);
    EXPECT_EQ(grandchild.m_parentNode, -1);
    EXPECT_EQ(grandchild.getCurrentModelObject()->attachMatrix, nullptr);
}

TEST(ModelBaseNames, MarkersBlendKindsAndDrawGroups) {
    // Each marker found sets its own bit and the bits are combined: xDS gives bit 0 and xScAdd bit
    // 15. A marker may stand anywhere in the name, and a null name gives no bits.
    EXPECT_EQ(AXModelBase::classifyName("ch01_xDS__xScAdd.g1m"), (1 << 0) | (1 << 15));
    EXPECT_EQ(AXModelBase::classifyName("xCT2_body.g1m"), (1 << 5));
    EXPECT_EQ(AXModelBase::classifyName(nullptr), 0);
    // The flags count only while the current kind is still -1: bit 15 gives 1, bit 16 gives 2, and
    // with both set bit 15 wins. A kind already chosen stays, even if it is 0.
    const struct {
        int32_t flags, current, kind;
    } kinds[] = {{1 << 15, -1, 1}, {1 << 16, -1, 2}, {(1 << 15) | (1 << 16), -1, 1},
                 {0, -1, 0},       {1 << 15, 0, 0},  {0, 7, 7}};
    for (const auto& k : kinds)
        EXPECT_EQ(ambrix::blendKindFromFlags(k.flags, k.current), k.kind);
    // Kind 1 goes to group 4 and kind 2 to group 5. Any other value tried here, including the
    // undecided -1, falls to group 3.
    const struct { int32_t kind, group; } groups[] = {{1, 4}, {2, 5}, {0, 3}, {-1, 3}, {3, 3}};
    for (const auto& g : groups)
        EXPECT_EQ(ambrix::getDrawGroupFunction()(g.kind), g.group);
}

TEST_F(ModelBaseTest, NameFlagsOfTheFirstModelSetTheDrawGroupOnceAssigned) {
    AXModelBase model;
    model.m_request.model[0] = cacheEntry("glow_xScAdd.g1m", makeModel());
    ASSERT_TRUE(model.load(nullptr));
    // This field changes its meaning: after the first load it holds the blend kind, here 1 from
    // the name, and assignDrawGroups replaces that with the draw group, here 4.
    EXPECT_EQ(model.m_drawKind, 1);
    EXPECT_STREQ(model.getFirstModelName(), "glow_xScAdd.g1m");
    model.assignDrawGroups();
    EXPECT_EQ(model.m_drawKind, 4);
    EXPECT_EQ(model.m_modelObjects[0]->drawGroup, 4);

    // Loaded again, the model re-applies its groups: the additive model stays in the additive
    // group (taking 4 for a blend kind would put it in the opaque group 3).
    model.releaseResources();
    model.m_request.model[0] = cacheEntry("glow_xScAdd.g1m", makeModel());
    ASSERT_TRUE(model.load(nullptr));
    EXPECT_EQ(model.m_drawKind, 4);
    ASSERT_NE(model.m_modelObjects[0], nullptr);
    EXPECT_EQ(model.m_modelObjects[0]->drawGroup, 4);
    model.assignDrawGroups();
    EXPECT_EQ(model.m_drawKind, 4) << "assigning twice keeps the group";
}

// ---- material parameters ----

TEST_F(ModelBaseTest, ParametersMatchByPrefixFirstInEachBlock) {
    AXModelBase model;
    loadSimple(model, "params.g1m");
    vxgl::CModelObject* object = model.getCurrentModelObject();

    // The given name only has to be the start of a parameter's name, and the first match in a
    // block ends the search there. So "HdrRange" writes HdrRangeInv at index 0 and leaves the
    // exact name at index 1 untouched.
    model.setParameterFloat("HdrRange", 3.0f);
    EXPECT_EQ(modeltest::parameterValues(object, 1, 0), std::vector<float>{3.0f})
        << "HdrRangeInv comes first";
    EXPECT_EQ(modeltest::parameterValues(object, 1, 1), std::vector<float>{0.0f});

    model.setParameterVector3("g_lightPos0", Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(modeltest::parameterValues(object, 1, 2), (std::vector<float>{1, 2, 3, 7})) << "w is kept";

    // The empty name matches the first parameter of every block.
    std::vector<ambrix::ParameterRef> refs;
    model.findParameters("", &refs);
    // One match in each of the two blocks, then an entry with block -1 that closes the object's
    // part of the list.
    ASSERT_EQ(refs.size(), 3u);
    EXPECT_EQ(refs[0].block, 0);
    EXPECT_EQ(refs[1].block, 1);
    EXPECT_EQ(refs[1].parameter, 0);
    EXPECT_EQ(refs[2].block, -1);

    refs.clear();
    model.findParameters("g_light", &refs);
    ASSERT_EQ(refs.size(), 2u);
    // Writes through the stored references without looking up the name again. Unlike the
    // three-float call above, it replaces w as well.
    model.setParameterVector4ByRefs(refs, Vector4(4.0f, 5.0f, 6.0f, 8.0f));
    EXPECT_EQ(modeltest::parameterValues(object, 1, 2), (std::vector<float>{4, 5, 6, 8}));
    // A name that matches nothing and a null name must both be accepted without effect.
    model.setParameterFloat("nothing", 9.0f);
    model.setParameterInt(nullptr, 1);
}

TEST_F(ModelBaseTest, NodePositionParametersTakeTheirNodesPositionByExactName) {
    vxgl::S_MODEL_DATA_DESC desc = modeltest::simpleDesc();
    // The fourth value of each parameter is the index of the node to follow: 1 names the child
    // node, -1 none, and 5 lies beyond the skeleton.
    desc.parameterBlocks = {
        {{"snCenter", 2, {9.0f, 9.0f, 9.0f, 1.0f}}, {"snCenterX", 2, {9.0f, 9.0f, 9.0f, 1.0f}}},
        {{"snCenter", 2, {9.0f, 9.0f, 9.0f, 1.0f}}, {"snCenter", 2, {8.0f, 8.0f, 8.0f, -1.0f}},
         {"snCenter", 2, {7.0f, 7.0f, 7.0f, 5.0f}}},
    };
    AXModelBase model;
    model.m_request.model[0] = cacheEntry("centres.g1m", makeModel(desc));
    ASSERT_TRUE(model.load(nullptr));
    vxgl::CModelObject* object = model.getCurrentModelObject();
    const Matrix4* node = object->getNodeMatrix(1);
    ASSERT_NE(node, nullptr);
    // The position is row 3 of the node's matrix. The expected w stays 1, since it holds the node
    // index and a later call has to find it again.
    const std::vector<float> moved{node->at(3, 0), node->at(3, 1), node->at(3, 2), 1.0f};
    ASSERT_EQ(moved[1], 1.0f) << "the child node stands 1 up";

    model.setParametersToNodePositions("snCenter");
    // Every parameter of that exact name in every block, not the first prefix match.
    EXPECT_EQ(modeltest::parameterValues(object, 0, 0), moved);
    EXPECT_EQ(modeltest::parameterValues(object, 1, 0), moved);
    EXPECT_EQ(modeltest::parameterValues(object, 0, 1), (std::vector<float>{9, 9, 9, 1})) << "a longer name";
    EXPECT_EQ(modeltest::parameterValues(object, 1, 1), (std::vector<float>{8, 8, 8, -1})) << "no node index";
    EXPECT_EQ(modeltest::parameterValues(object, 1, 2), (std::vector<float>{7, 7, 7, 5})) << "no such node";
}

TEST_F(ModelBaseTest, AModelWithoutItsOwnMaterialCopyNeverWritesTheSharedData) {
    AXModelBase model;
    vxgl::CModelData* shared = makeModel();
    model.m_request.model[0] = cacheEntry("nocopy.g1m", shared);
    ASSERT_TRUE(model.load(nullptr));
    // As if the copy could not be made: the object reads the shared table again.
    releaseConsolidatedTable(&model.m_materialCopies[0]);
    // The table freed above must not stay reachable, so the object is pointed at the shared one
    // before any parameter is written. setColor then has no private copy to write to and must skip
    // the object.
    model.getCurrentModelObject()->getModelData()->setDataTable(shared->getDataTable());
    model.setColor(Vector4(0.0f, 0.0f, 0.0f, 0.0f));
    const auto* value = reinterpret_cast<const float*>(shared->getDataTable()->groups[0]->records()[0].data);
    EXPECT_EQ(value[3], 1.0f);
}

TEST_F(ModelBaseTest, ReferenceListsSkipModelObjectsWithoutData) {
    AXModelBase model;
    model.m_request.model[0] = cacheEntry("refs0.g1m", makeModel());
    // Slot 1 stays empty, which leaves a gap between two loaded objects.
    model.m_request.model[2] = cacheEntry("refs2.g1m", makeModel());
    ASSERT_TRUE(model.load(nullptr));
    // Object 1 does not exist and adds nothing; objects 0 and 2 add their matches and an end.
    std::vector<ambrix::ParameterRef> refs;
    model.findParameters("HdrRange", &refs);
    // Object 0 adds a match and an end, and so does object 2. The writer counts objects by these
    // ends and must skip the same gap as the search, or object 2's part would be applied to object
    // 1.
    ASSERT_EQ(refs.size(), 4u);
    EXPECT_EQ(refs[1].block, -1);
    model.setParameterFloatByRefs(refs, 2.5f);
    EXPECT_EQ(modeltest::parameterValues(model.m_modelObjects[2], 1, 0), std::vector<float>{2.5f});
    // A list with a block the object lacks writes nothing for it and keeps its place.
    const std::vector<ambrix::ParameterRef> stray = {{5, 0}, {-1, -1}, {1, 1}, {-1, -1}};
    model.setParameterFloatByRefs(stray, 6.0f);
    EXPECT_EQ(modeltest::parameterValues(model.m_modelObjects[0], 1, 0), std::vector<float>{2.5f});
    EXPECT_EQ(modeltest::parameterValues(model.m_modelObjects[2], 1, 1), std::vector<float>{6.0f});
}

// ---- render manager ----

TEST_F(ModelBaseTest, RenderManagerListsModelsOnceAndItsVisibilityPassUpdatesThem) {
    ambrix::RenderManager manager;
    AXModelBase near, hidden;
    loadSimple(near, "near.g1m");
    loadSimple(hidden, "hidden.g1m");
    near.addToRenderer(&manager);
    near.addToRenderer(&manager);
    hidden.addToRenderer(&manager);
    // Asking for another list does not move the model: it stays in list 0 and is still counted
    // once.
    manager.addObject(&near, 5);
    ASSERT_EQ(manager.getObjects(0).size(), 2u);
    EXPECT_EQ(near.m_renderList, 0);

    hidden.m_viewExcluded = true;
    near.m_transforms[0].translation.set(0.0f, 0.0f, 30.0f);
    near.m_transforms.changed = true;
    near.animateIfActive(0.016f);
    near.refresh();
    ambrix::VisibilityView view;
    view.eye = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    view.cullingEnabled = true;
    // A point is inside a plane when the normal times the point plus the fourth value is not
    // negative. A zero normal with 1 accepts every point, so plane 0 alone decides.
    for (Vector4& plane : view.planes)
        plane = Vector4(0.0f, 0.0f, 0.0f, 1.0f);        // everything inside
    // For the model at z 30 this gives -30 + 20 = -10, which is outside. The later value of 40
    // gives 10, which is inside.
    view.planes[0] = Vector4(0.0f, 0.0f, -1.0f, 20.0f); // z <= 20 only
    manager.cullObjects(view);
    EXPECT_FALSE(near.m_visibleThisFrame) << "its box lies beyond the plane";
    EXPECT_FALSE(near.m_updatePending) << "the pass updated it";
    // The distance is measured for a culled model too.
    EXPECT_NEAR(near.m_cameraDistance.load(), 30.0f, 1e-4f);
    // This model stands within every plane, so only the exclusion can hide it, both from the view
    // and from the shadows.
    EXPECT_FALSE(hidden.m_visibleThisFrame);
    EXPECT_FALSE(hidden.m_shadowVisibleThisFrame);

    view.planes[0] = Vector4(0.0f, 0.0f, -1.0f, 40.0f);
    // The limit caps the stored distance, 30 becoming 25, but does not hide the model.
    view.maxDistance = 25.0f;
    manager.cullObjects(view);
    EXPECT_TRUE(near.m_visibleThisFrame);
    EXPECT_TRUE(near.m_shadowVisibleThisFrame);
    EXPECT_EQ(near.m_cameraDistance.load(), 25.0f);

    near.removeFromRenderer(&manager);
    manager.removeObject(nullptr);
    EXPECT_EQ(manager.getObjects(0), std::vector<AXModelBase*>{&hidden});
}

TEST_F(ModelBaseTest, ADestroyedModelLeavesEveryRenderManagerEvenDuringAFrame) {
    ambrix::RenderManager first, second;
    auto gone = std::make_unique<AXModelBase>();
    AXModelBase kept;
    loadSimple(*gone, "unlisted_gone.g1m");
    loadSimple(kept, "unlisted_kept.g1m");
    gone->addToRenderer(&first);
    kept.addToRenderer(&first);
    first.addObject(gone.get(), 1);
    gone->addToRenderer(&second);

    // The frame's snapshot holds the model when its owner destroys it.
    first.prepareFrame();
    // Kept for comparison only; after the reset it must not be dereferenced.
    const AXModelBase* address = gone.get();
    ASSERT_TRUE(first.isSnapshotTaken());
    ASSERT_NE(std::find(first.getSnapshot().begin(), first.getSnapshot().end(), address), first.getSnapshot().end());
    // The destructor has to reach both managers and the snapshot already taken, or the running
    // frame would go on to use a destroyed model.
    gone.reset();
    EXPECT_EQ(std::find(first.getSnapshot().begin(), first.getSnapshot().end(), address), first.getSnapshot().end());
    EXPECT_EQ(first.getObjects(0), std::vector<AXModelBase*>{&kept});
    EXPECT_TRUE(first.getObjects(1).empty());
    EXPECT_TRUE(second.getObjects(0).empty());
    first.prepareFrame();
    EXPECT_EQ(first.getSnapshot(), std::vector<AXModelBase*>{&kept});

    // A manager that goes first leaves nothing for the model to call at its end.
    auto late = std::make_unique<AXModelBase>();
    {
        // The opposite order: the manager is destroyed while the model still lives, so it must
        // detach itself from the model. Otherwise the reset below would call into a manager that
        // no longer exists.
        ambrix::RenderManager shortLived;
        late->addToRenderer(&shortLived);
    }
    late.reset();
}
