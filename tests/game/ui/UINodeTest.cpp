// The UI node tree: path lookup with its special components, attaching and detaching, clones and
// deletion, built in code on an empty scene.
#include <gtest/gtest.h>

#include "ui/UIDataBase.h"
#include "ui/UIImage.h"
#include "ui/UINode.h"
#include "ui/UIText.h"

namespace {

// Fixture for a small tree: root holds a and d, a holds b and then c, and the text node t lies
// below b. In pre-order that is root, a, b, t, c, d, and the first-match expectations depend on
// this order. The tests keep plain pointers, while creation and deletion go through the scene.
class UINodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.reset(true);
        root = scene.getRoot();
        // The true passed to attachTo appends behind existing children, so the order of these
        // calls fixes the sibling order. Swapping the calls for b and c would make c the first
        // text in pre-order.
        a = add(root, UI_NODE_KIND_NODE, "a");
        b = add(a, UI_NODE_KIND_NODE, "b");
        text = add(b, UI_NODE_KIND_TEXT, "t");
        c = add(a, UI_NODE_KIND_TEXT, "c");
        d = add(root, UI_NODE_KIND_NODE, "d");
    }
    UINode* add(UINode* parent, int32_t kind, const char* name) {
        UINode* node = scene.createNodeOfKind(kind);
        node->setName(name);
        node->attachTo(parent, true);
        return node;
    }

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
    // A kind of -1 accepts nodes of different kinds. Levels may be skipped between path parts:
    // "a/t" finds t although b lies between them.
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
    };
    for (const Case& k : cases)
        EXPECT_EQ(UINode::findNode(k.from, k.path, k.kind), k.expected) << k.path;
    EXPECT_EQ(UINode::findNode(root, "..", -1), nullptr) << "a root has no parent";
    EXPECT_EQ(UINode::findNode(root, "ROOT", -1), nullptr) << "ROOT looks from the parent up";
    EXPECT_EQ(UINode::findNode(root, "b", UI_NODE_KIND_TEXT), nullptr) << "the first b is a plain node";
    EXPECT_EQ(UINode::findNode(root, "none", -1), nullptr) << "an unnamed node keeps hash 0";
    // The hash is compared as a signed 32-bit value. This constant has its top bit set, hence the
    // cast.
    EXPECT_EQ(uiNameHash("a"), int32_t(0xE40C292Cu));
}

TEST_F(UINodeTest, AttachingFirstOrLastUnlinksFromTheOldPlace) {
    // False puts the node first under the new parent. Taking c out of a must also clear b's link
    // to its next sibling.
    c->attachTo(d, false);
    EXPECT_EQ(a->getChildCount(), 1);
    EXPECT_EQ(b->getNextSibling(), nullptr);
    EXPECT_EQ(d->getFirstChild(), c);
    b->attachTo(d, false);
    EXPECT_EQ(d->getChild(0), b);
    EXPECT_EQ(d->getChild(1), c);
    // a moves below its own former sibling, so root is left with d alone.
    a->attachTo(d, true);
    EXPECT_EQ(d->getChild(2), a);
    EXPECT_EQ(root->getChildCount(), 1);
    // Before this call d holds b, c, a. Moving c behind a gives b, a, c, so the node is unlinked
    // from its old place under the same parent.
    c->insertAfter(a);
    EXPECT_EQ(d->getChild(1), a);
    EXPECT_EQ(d->getChild(2), c);
}

TEST_F(UINodeTest, CloneCopiesTheSubtreeButNeverIntoItself) {
    static_cast<UIText*>(text)->setString("words");
    // b lies inside a, so a clone placed there would become part of what is being copied. That
    // target and a itself are refused with a null result.
    EXPECT_EQ(scene.cloneTree(a, b), nullptr);
    EXPECT_EQ(scene.cloneTree(a, a), nullptr);
    UINode* copy = scene.cloneTree(a, d);
    ASSERT_NE(copy, nullptr);
    // d was empty, so the copy is its first child wherever cloneTree inserts.
    EXPECT_EQ(d->getFirstChild(), copy);
    UINode* copiedText = UINode::findNode(copy, "t", UI_NODE_KIND_TEXT);
    ASSERT_NE(copiedText, nullptr);
    EXPECT_NE(copiedText, text);
    EXPECT_EQ(copiedText->asText()->getString(), "words");
    EXPECT_EQ(copy->getChildCount(), 2);
}

TEST_F(UINodeTest, DeletingASubtreeKeepsTheSiblingsLinked) {
    // Deleting b takes t with it, which lowers the count by two. c then moves up to be the first
    // child of a.
    const size_t before = scene.getNodeCount();
    scene.deleteNode(b);
    EXPECT_EQ(scene.getNodeCount(), before - 2);
    EXPECT_EQ(a->getFirstChild(), c);
    EXPECT_EQ(UINode::findNode(root, "t", -1), nullptr);
}

TEST_F(UINodeTest, ColourChannelsTurnAndImagePlacementAreSetOneByOneAndCloned) {
    // Channel 0 is the highest byte of the word and channel 3 the lowest: 11 becomes FF and 44
    // becomes 80. Channels 4 and -1 are out of range and must change nothing.
    a->setColour(0x11223344u);
    a->setColourChannel(3, 0x80);
    a->setColourChannel(0, 0xFF);
    a->setColourChannel(4, 0x00);
    a->setColourChannel(-1, 0x00);
    EXPECT_EQ(a->getColour(), 0xFF223380u);
    a->setColourVectorComponent(2, 0.5f);
    // Component 7 is ignored. Component 3 still reads 1.0 although channel 3 of the colour word is
    // 0x80, so the vector is kept apart from the word.
    a->setColourVectorComponent(7, 0.0f);
    EXPECT_FLOAT_EQ(a->getColourVector()[2], 0.5f);
    EXPECT_FLOAT_EQ(a->getColourVector()[3], 1.0f);
    a->setRotationZ(1.25f);
    auto* image = static_cast<UIImage*>(add(a, UI_NODE_KIND_IMAGE, "img"));
    image->setSize(40.0f, 10.0f);
    // The offset is minus half the size, so 40 by 10 gives -20 and -5. The size therefore has to
    // be set first.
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

} // namespace
