// The UI scene's node tree: nodes by element, names, kinds, paths, and the root's visible bit
// deciding whether the scene draws.
#include "ui/UINode.h"

#include <gtest/gtest.h>

#include <tinyxml2.h>

#include "ui/UIDataBase.h"

namespace {

TEST(UINodeTest, ElementsBecomeNodesFoundByPath) {
    tinyxml2::XMLDocument document;
    ASSERT_EQ(
        document.Parse("<scene name=\"window\"><group name=\"frame\"><image name=\"item_image\"/>"
                       "<text name=\"label\"/></group><text name=\"PocketMoneyValueText\"/><image/></scene>"),
        tinyxml2::XML_SUCCESS);
    std::unique_ptr<UINode> root = UINode::fromElement(*document.RootElement());
    EXPECT_EQ(root->getName(), "window");
    EXPECT_EQ(root->getChildCount(), 3u);
    UINode* image = root->find("item_image");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getKind(), UINode::KIND_IMAGE);
    EXPECT_EQ(root->find("frame/label")->getKind(), UINode::KIND_TEXT);
    EXPECT_EQ(root->find("frame/item_image"), image);
    EXPECT_EQ(root->find("label/frame"), nullptr);
    EXPECT_EQ(root->find(""), nullptr);
    EXPECT_EQ(root->find("missing"), nullptr);
    // An element without a name is named by its element.
    EXPECT_EQ(root->find("image")->getKind(), UINode::KIND_IMAGE);

    auto* text = static_cast<UIText*>(root->find("PocketMoneyValueText"));
    text->setNumber(-42, false);
    EXPECT_EQ(text->getText(), "-42");
    text->setNumber(7, true);
    EXPECT_EQ(text->getText(), "+7");
    EXPECT_EQ(text->getSetCount(), 2u);
}

TEST(UINodeTest, TheRootsVisibleBitDecidesWhetherTheSceneDraws) {
    UIDataBase scene;
    EXPECT_EQ(scene.findText("anything"), nullptr);
    scene.render(0, 0);
    scene.getRoot().setVisible(false);
    scene.render(0, 0);
    EXPECT_EQ(scene.getRenderCount(), 1u);
    scene.getRoot().setPosition(Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(scene.getRoot().getPosition().getY(), 2.0f);
}

} // namespace
