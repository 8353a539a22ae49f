// The UI node tree: path lookup with its special components, attaching and detaching, clones and
// deletion, built in code on an empty scene.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"
#include "vxgl/math/Matrix4.h"

namespace {

// Builds a small node tree in an otherwise empty scene and checks lookup, linking, cloning,
// deletion and the values passed down from parent to child. The fixture makes the tree afresh for
// each test: root holds a and d, a holds b and c, and b holds the text t. The transform fixture
// reuses that tree; its tests set values on nodes, run an update from the root and only then read
// the effective colour, world transform or cull mode. The last test swaps in a recording scene to
// see which requests a node makes while it loads.
class UINodeTest : public ::testing::Test {
protected:
    // Parents are made before their children, and the order of the calls fixes the order of
    // siblings: b comes before c under a, which the pre-order lookups rely on. The root is fetched
    // after the reset, so it belongs to the tree under test.
    void SetUp() override {
        scene.reset(true);
        root = scene.getRoot();
        a = add(root, UI_NODE_KIND_NODE, "a");
        b = add(a, UI_NODE_KIND_NODE, "b");
        text = add(b, UI_NODE_KIND_TEXT, "t");
        c = add(a, UI_NODE_KIND_TEXT, "c");
        d = add(root, UI_NODE_KIND_NODE, "d");
    }
    // The true passed to attachTo puts the node behind the children already there; false would put
    // it in front.
    UINode* add(UINode* parent, int32_t kind, const char* name) {
        UINode* node = scene.createNodeOfKind(kind);
        node->setName(name);
        node->attachTo(parent, true);
        return node;
    }

    // The scene makes the nodes and the pointers below only refer to them. After deleteNode(b),
    // for instance, neither b nor text may be used again.
    UIDataBase scene;
    UINode *root = nullptr, *a = nullptr, *b = nullptr, *text = nullptr, *c = nullptr, *d = nullptr;
};

TEST_F(UINodeTest, PathsMatchTheStartNodeOrAnyNodeBelowIt) {
    struct Case {
        UINode* from;
        const char* path;
        int32_t kind;
        UINode* expected;
    };
    // Kind -1 accepts a node of whatever kind. That is why "*" from root gives root itself with
    // -1, but the text t when only texts count: the walk goes root, a, b, t and reaches t before
    // c.
    const Case cases[] = {
        {a, "a", -1, a},                // the start node itself
        {root, "t", -1, text},          // at any depth
        {root, "a/t", -1, text},
        {root, "*", UI_NODE_KIND_TEXT, text}, // first text in pre-order
        {root, "*", -1, root},
        {b, "../c", -1, c},             // the parent's subtree
        {a, "b/..", -1, a},
        {text, "TOP_ROOT", -1, root},
        {text, "ROOT/d", -1, d},
        {a, "a/c", -1, c},              // the second name at any depth below the first match
        {root, "b/b", -1, b},           // the first match itself when it also bears the name
        {b, "*", UI_NODE_KIND_TEXT, text}, // typed "*" in the start node's subtree
        {c, "*", UI_NODE_KIND_TEXT, c}, // the start node first
        {text, "..", -1, b},
        {text, "../..", -1, a},
        {text, "./t", -1, text},
        {root, "a/b/t", UI_NODE_KIND_TEXT, text},
    };
    for (const Case& k : cases)
        EXPECT_EQ(UINode::findNode(k.from, k.path, k.kind), k.expected) << k.path;
    // The remaining lookups are mostly misses, which come back as null. ROOT fails from the root
    // itself, which has no parent to start from, yet finds the root from b.
    EXPECT_EQ(UINode::findNode(root, "..", -1), nullptr) << "a root has no parent";
    EXPECT_EQ(UINode::findNode(root, "ROOT", -1), nullptr) << "ROOT looks from the parent up";
    EXPECT_EQ(UINode::findNode(root, "b", UI_NODE_KIND_TEXT), nullptr) << "the first b is a plain node";
    EXPECT_EQ(UINode::findNode(root, "none", -1), nullptr) << "an unnamed node keeps hash 0";
    EXPECT_EQ(UINode::findNode(root, "", -1), nullptr) << "an empty component matches an empty name only";
    // The step to a succeeds first, and TOP_ROOT then leaves that subtree again for the top of the
    // tree.
    EXPECT_EQ(UINode::findNode(root, "a/TOP_ROOT", -1), root) << "special at the start of every step";
    EXPECT_EQ(UINode::findNode(b, "ROOT", -1), root);
    // Pins the hash function itself: this is the 32-bit FNV-1a value of the single byte 'a'. It
    // lies above the signed range, so the expected value is cast to int32_t and is negative.
    EXPECT_EQ(uiNameHash("a"), int32_t(0xE40C292Cu));
}

// Moves nodes without detaching them first, so each step also checks that the old parent's child
// list closes up. The children of d go from c, to b c, to b c a, and end as b a c.
TEST_F(UINodeTest, AttachingFirstOrLastUnlinksFromTheOldPlace) {
    c->attachTo(d, false);
    EXPECT_EQ(a->getChildCount(), 1);
    EXPECT_EQ(b->getNextSibling(), nullptr);
    EXPECT_EQ(d->getFirstChild(), c);
    b->attachTo(d, false);
    EXPECT_EQ(d->getChild(0), b);
    EXPECT_EQ(d->getChild(1), c);
    // With b and c already gone from a, this leaves d as the root's only child.
    a->attachTo(d, true);
    EXPECT_EQ(d->getChild(2), a);
    EXPECT_EQ(root->getChildCount(), 1);
    // Here the node moves within one parent: c leaves index 1, a slides down into its place, and c
    // lands behind it at index 2.
    c->insertAfter(a);
    EXPECT_EQ(d->getChild(1), a);
    EXPECT_EQ(d->getChild(2), c);
}

// Both refused targets, b and a itself, lie inside the subtree being copied. A refused clone
// returns null, while a good one returns the copy, already attached to its new parent.
TEST_F(UINodeTest, CloneCopiesTheSubtreeButNeverIntoItself) {
    static_cast<UIText*>(text)->setString("words");
    EXPECT_EQ(scene.cloneTree(a, b), nullptr);
    EXPECT_EQ(scene.cloneTree(a, a), nullptr);
    UINode* copy = scene.cloneTree(a, d);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(d->getFirstChild(), copy);
    // The search starts at the copy, so it can't reach the original t under a. The differing
    // pointer and equal string then show a separate node with the same content.
    UINode* copiedText = UINode::findNode(copy, "t", UI_NODE_KIND_TEXT);
    ASSERT_NE(copiedText, nullptr);
    EXPECT_NE(copiedText, text);
    EXPECT_EQ(copiedText->asText()->getString(), "words");
    EXPECT_EQ(copy->getChildCount(), 2);
}

// Two nodes go, b and the text below it. As b was the first child, a's child list must now begin
// with c.
TEST_F(UINodeTest, DeletingASubtreeKeepsTheSiblingsLinked) {
    const size_t before = scene.getNodeCount();
    scene.deleteNode(b);
    EXPECT_EQ(scene.getNodeCount(), before - 2);
    EXPECT_EQ(a->getFirstChild(), c);
    EXPECT_EQ(UINode::findNode(root, "t", -1), nullptr);
}

TEST_F(UINodeTest, ColourChannelsTurnAndImagePlacementAreSetOneByOneAndCloned) {
    a->setColour(0x11223344u);
    // Channel 0 is the highest byte and channel 3 the lowest: 0x11223344 becomes 0x11223380, then
    // 0xFF223380. Indexes 4 and -1 fall outside the four channels and change nothing.
    a->setColourChannel(3, 0x80);
    a->setColourChannel(0, 0xFF);
    a->setColourChannel(4, 0x00);
    a->setColourChannel(-1, 0x00);
    EXPECT_EQ(a->getColour(), 0xFF223380u);
    a->setRotationZ(1.25f);
    auto* image = static_cast<UIImage*>(add(a, UI_NODE_KIND_IMAGE, "img"));
    // Centring shifts the image by minus half its size, so 40 by 10 gives the offset (-20, -5)
    // expected from the copy below.
    image->setSize(40.0f, 10.0f);
    image->centreImage();
    image->setSourceRect(Vector4(1.0f, 2.0f, 3.0f, 4.0f));
    image->setAddressModes(UIImage::kAddressClamp, 2);
    UINode* copy = scene.cloneTree(a, d);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getColour(), 0xFF223380u);
    EXPECT_FLOAT_EQ(copy->getRotationZ(), 1.25f);
    UIImage* copiedImage = UIImage::find(copy, "img");
    ASSERT_NE(copiedImage, nullptr);
    EXPECT_FLOAT_EQ(copiedImage->getImageOffset().x(), -20.0f);
    EXPECT_FLOAT_EQ(copiedImage->getImageOffset().y(), -5.0f);
    EXPECT_FLOAT_EQ(copiedImage->getSourceRect()[3], 4.0f);
    EXPECT_EQ(copiedImage->getAddressV(), 2);
}

// The per-render updates: tints multiply down the tree, hidden subtrees keep what they had, and
// the transform forms (pivot, position ratio, parent rotation cancelled) place nodes as the files
// expect.
class UINodeTransformTest : public UINodeTest {
protected:
    // A point of the node's own space in world space.
    static Vector3 place(const UINode* node, const Vector3& p) {
        // Matrix4::transform contributes only turn and scale here, so the world position is added
        // separately. For the pivot test's point (20, 0, 0), the quarter turn gives (0, 20, 0),
        // and the position (10, -10, 0) brings it to (10, 10, 0).
        return Matrix4::transform(node->getWorldMatrix(), p) + node->getWorldPosition();
    }
    static void expectNear(const Vector3& v, float x, float y, float z, const char* what) {
        EXPECT_NEAR(v.getX(), x, 1e-3f) << what;
        EXPECT_NEAR(v.getY(), y, 1e-3f) << what;
        EXPECT_NEAR(v.getZ(), z, 1e-3f) << what;
    }
};

// The node's own colour and its animation colour multiply per channel: 200 with 128 of 255 gives
// 100, and alpha 255 with 255 stays 255. The nodes b and t keep their default colours, so a's
// result reaches t unchanged.
TEST_F(UINodeTransformTest, TintsMultiplyDownTheTreeAndHiddenSubtreesKeepTheirs) {
    a->setColor(ColorRGBA8(200, 100, 50, 255));
    a->setAnimColor(ColorRGBA8(128, 128, 128, 255));
    root->updateColor();
    EXPECT_EQ(a->getTintColor(), ColorRGBA8(100, 50, 25, 255));
    EXPECT_EQ(a->getEffectiveColor(), ColorRGBA8(100, 50, 25, 255));
    EXPECT_EQ(text->getEffectiveColor(), ColorRGBA8(100, 50, 25, 255)) << "inherited through b";

    // The update still computes the hidden node but doesn't go below it. So a takes the new
    // animation colour, alpha 0 included, while t holds the result of the previous update.
    a->setVisible(false);
    a->setAnimColor(ColorRGBA8(255, 255, 255, 0));
    root->updateColor();
    EXPECT_EQ(a->getEffectiveColor(), ColorRGBA8(200, 100, 50, 0)) << "a hidden node still gets its own colour";
    EXPECT_EQ(text->getEffectiveColor(), ColorRGBA8(100, 50, 25, 255)) << "its subtree keeps the old one";
    EXPECT_TRUE(a->isVisible() == false && !a->isShown());
    a->setVisible(true);
    EXPECT_TRUE(a->isShown()) << "an animation alpha of 0 does not hide";
    // Channel 3 is the alpha. Only the node's own alpha counts for isShown, so this hides a
    // although its visible flag is set again.
    a->setColourChannel(3, 0);
    EXPECT_FALSE(a->isShown()) << "an own alpha of 0 does";
}

TEST_F(UINodeTransformTest, PivotRatioAndParentRotationCancel) {
    // A pivot keeps its point in place while the node turns about it.
    a->setFlags(UINode::kFlagPivot, true);
    // The pivot is given in the node's own space. A point is turned about it, so (20, 0, 0), ten
    // beyond the pivot along x, ends ten above it along y.
    a->setPivot(Vector3(10.0f, 0.0f, 0.0f));
    a->setRotation(Vector3(0.0f, 0.0f, 1.5707964f));
    UINode::updateWorldMatrix(root, false);
    expectNear(place(a, Vector3(10.0f, 0.0f, 0.0f)), 10.0f, 0.0f, 0.0f, "pivot");
    expectNear(place(a, Vector3(20.0f, 0.0f, 0.0f)), 10.0f, 10.0f, 0.0f,
               "a point beside the pivot turns about it");

    // A position ratio under an image is a fraction of the image's size; not in the pivot form.
    auto* image = static_cast<UIImage*>(add(d, UI_NODE_KIND_IMAGE, "frame"));
    // Half of 200 by 100 is (100, 50); the node's own position (1, 2, 3) is added on top, giving
    // (101, 52, 3). At this point d is still at rest and adds nothing.
    image->setSize(200.0f, 100.0f);
    UINode* inside = add(image, UI_NODE_KIND_NODE, "inside");
    inside->setPosRatio(Vector2(0.5f, 0.5f));
    inside->setPosition(Vector3(1.0f, 2.0f, 3.0f));
    UINode* plain = add(d, UI_NODE_KIND_NODE, "no_image");
    plain->setPosRatio(Vector2(0.5f, 0.5f));
    UINode::updateWorldMatrix(root, false);
    expectNear(inside->getWorldPosition(), 101.0f, 52.0f, 3.0f, "ratio under an image");
    expectNear(plain->getWorldPosition(), 0.0f, 0.0f, 0.0f, "no image ancestor: no offset");

    // Cancelling the parent's rotation keeps its position and scale.
    d->setPosition(Vector3(100.0f, 50.0f, 0.0f));
    // The child's (10, 0, 0) is scaled by 2 to (20, 0, 0), turned a quarter to (0, 20, 0) and
    // moved by (100, 50, 0), which gives (100, 70, 0). The flag on upright drops the turn from its
    // own orientation, not from where its origin lands.
    d->setRotation(Vector3(0.0f, 0.0f, 1.5707964f));
    d->setScale(Vector3(2.0f, 2.0f, 1.0f));
    UINode* upright = add(d, UI_NODE_KIND_NODE, "upright");
    upright->setPosition(Vector3(10.0f, 0.0f, 0.0f));
    upright->setFlags(UINode::kFlagParentRotCancel, true);
    // Same parent and position as upright but without the flag, so the difference in world
    // rotation comes from the flag alone.
    UINode* turned = add(d, UI_NODE_KIND_NODE, "turned");
    turned->setPosition(Vector3(10.0f, 0.0f, 0.0f));
    UINode::updateWorldMatrix(root, false);
    expectNear(upright->getWorldPosition(), 100.0f, 70.0f, 0.0f, "at the world position of its origin");
    expectNear(upright->getWorldScale(), 2.0f, 2.0f, 1.0f, "with the accumulated scale");
    expectNear(upright->getWorldRotation(), 0.0f, 0.0f, 0.0f, "without the parent's rotation");
    expectNear(turned->getWorldRotation(), 0.0f, 0.0f, 1.5707964f, "a plain child turns with its parent");

    // A hidden node's subtree keeps its matrices unless forced.
    d->setVisible(false);
    // Only the parent's position changes; its turn and scale stay. The forced update therefore
    // moves upright from (100, 70, 0) to (0, 20, 0).
    d->setPosition(Vector3(0.0f, 0.0f, 0.0f));
    UINode::updateWorldMatrix(root, false);
    expectNear(upright->getWorldPosition(), 100.0f, 70.0f, 0.0f, "hidden: kept");
    UINode::updateWorldMatrix(root, true);
    expectNear(upright->getWorldPosition(), 0.0f, 20.0f, 0.0f, "forced: updated");
}

// Only b sets a mode. The text takes it from b, whereas a and the root have none above them to
// take and end up off; a mode never passes upwards.
TEST_F(UINodeTransformTest, CullModesFallBackToTheParentsAndOffAtTheRoot) {
    b->setCullMode(UI_CULL_CW);
    root->updateCull();
    EXPECT_EQ(root->getEffectiveCullMode(), UI_CULL_OFF);
    EXPECT_EQ(a->getEffectiveCullMode(), UI_CULL_OFF);
    EXPECT_EQ(text->getEffectiveCullMode(), UI_CULL_CW);
}

} // namespace

namespace {

// A scene as the nodes see it, which is no UIDataBase: it records what a node asks and makes its
// nodes through a real scene.
class RecordingNodeScene final : public UINodeScene {
public:
    // A node's getScene goes through this, which is why the test expects the real scene there and
    // the recorder from getNodeScene.
    UIDataBase* getDataBase() override { return &real; }
    UINode* getRoot() const override { return real.getRoot(); }
    // Loads nothing and reports failure. The loading node must carry on regardless, as the test
    // expects the later calls as well.
    bool loadInto(const char* path, UINode*) override {
        calls.push_back(std::string("load ") + path);
        return false;
    }
    UINode* cloneTree(UINode*, UINode*) override {
        calls.push_back("clone tree");
        return nullptr;
    }
    void cloneChildren(UINode*, UINode*) override { calls.push_back("clone children"); }
    void buildChildren(UINode*, const tinyxml2::XMLElement& element) override {
        calls.push_back(std::string("build ") + element.Name());
    }
    // Unlike the load and clone calls, this one is recorded and also carried out, because the
    // caller needs a real text node to attach.
    UIText* newText() override {
        calls.push_back("text");
        return real.newText();
    }
    // Style lookups go straight to the real scene and leave no entry, so the expected lists hold
    // only loading and building calls.
    const UIStyleImage* findImageStyle(const std::string& name) const override { return real.findImageStyle(name); }
    const UIStyleImageList* findImageListStyle(const std::string& name) const override {
        return real.findImageListStyle(name);
    }
    const UIStyleMenu* findMenuStyle(const std::string& name) const override { return real.findMenuStyle(name); }
    const UIStyleScrollBar* findScrollBarStyle(const std::string& name) const override {
        return real.findScrollBarStyle(name);
    }
    UIAnimSet& getAnimSet() override { return real.getAnimSet(); }

    UIDataBase real;
    // Entries stand in the order the calls arrive, and the test compares the whole list, so an
    // extra, missing or reordered call fails it.
    std::vector<std::string> calls;
};

} // namespace

// A node loads and builds itself through the scene it is handed: a further file, copies of other
// subtrees, its child elements and a text child all reach that scene, and the node names as its
// scene the one that scene answers for.
TEST(UINodeSceneTest, ANodeLoadsAndBuildsThroughTheSceneItIsHanded) {
    RecordingNodeScene scene;
    scene.real.reset(true);
    UINode* source = scene.real.createNodeOfKind(UI_NODE_KIND_NODE);
    source->setName("source");
    source->attachTo(scene.real.getRoot(), true);
    UINode* node = scene.real.createNodeOfKind(UI_NODE_KIND_NODE);
    node->attachTo(scene.real.getRoot(), true);
    // Constructed directly on the recorder instead of being made by the real scene, so its own
    // requests, such as the new text below, arrive at the recorder.
    UINode loose(&scene);
    EXPECT_EQ(loose.getNodeScene(), &scene);
    EXPECT_EQ(loose.getScene(), &scene.real);

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<node name=\"n\" load=\"more.xml\" clone_child_tree=\"source\" clone_tree=\"source\"/>"),
              tinyxml2::XML_SUCCESS);
    // The recorder is passed in explicitly, since this node was made by the real scene. The
    // expected order is load, child copies, whole-tree copy, then children. The build call carries
    // the node's own element and comes even though that element has no children.
    node->loadXml(scene, *doc.RootElement());
    EXPECT_EQ(node->getName(), "n");
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"load more.xml", "clone children", "clone tree", "build node"}));

    scene.calls.clear();
    UIText* text = loose.addTextChild("line", true);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(scene.calls, std::vector<std::string>{"text"});
    EXPECT_EQ(text->getParent(), &loose);
    // The text was made by the real scene but hangs under a local node, which is destroyed before
    // the scene. Deleting it here unlinks it while its parent still exists.
    scene.real.deleteNode(text);
}
