// UI scene files: the document element, the camera, commands, skipped elements, the common node
// attributes, templates, clones and nested loads, animation controllers and the frame-time clamp.
#include "../UiSceneFixtures.h"
#include "ambrix/language/LanguageSetting.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIAnimSet.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UINode.h"
#include "ui/nodes/UIImage.h"
#include "ui/text/UIText.h"

#include <cmath>

namespace {

using uitest::UiSceneTest;

// The XML is well formed, but its document element is scene instead of root, so the load fails and
// builds nothing.
TEST_F(UiSceneTest, AFileWhoseDocumentIsNotRootLeavesTheSceneEmpty) {
    writeText("Saves/ui/scene.xml", "<scene><node name='n'/></scene>");
    UIDataBase scene;
    EXPECT_FALSE(scene.load("Saves/ui/scene.xml"));
    EXPECT_EQ(scene.getRoot(), nullptr);
    EXPECT_EQ(scene.getNodeCount(), 0u);
    // A scene without a root must accept the per-frame calls; these three lines check only that
    // they return.
    scene.update(0.1f);
    scene.handleInputs(0.1f);
    scene.render(0, 0);
    EXPECT_EQ(scene.findAnimCtrl("n"), nullptr);
    EXPECT_FALSE(scene.load("Saves/ui/missing.xml"));
}

// The commands name nodes that stand earlier in the same file. One command may carry several
// settings, as the one for hidden does with visibility and position.
TEST_F(UiSceneTest, CommandsAndUnknownElements) {
    writeText("Saves/ui/scene.xml",
              "<root><node name='shown'/><node name='hidden'/><text name='label'/>"
              "<unknown><node name='lost'/></unknown>"
              "<command target_node='shown' set_visible='True'/>"
              "<command target_node='hidden' set_visible='true' set_pos='1,2,3'/>"
              "<command target_node='label' set_text='hello'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UINode* root = scene.getRoot();
    // Nodes start visible, so the command really switched this one off: 'True' with a capital is
    // read as false.
    EXPECT_FALSE(UINode::findNode(root, "shown")->isVisible()) << "only exactly true shows";
    EXPECT_TRUE(UINode::findNode(root, "hidden")->isVisible());
    EXPECT_EQ(UINode::findNode(root, "hidden")->getPosition().getZ(), 3.0f);
    EXPECT_EQ(root->findText("label")->getString(), "hello");
    // An unknown element is skipped with everything inside it, so lost was never built and the
    // root has just shown, hidden and label.
    EXPECT_EQ(UINode::findNode(root, "lost"), nullptr);
    EXPECT_EQ(root->getChildCount(), 3);
}

TEST_F(UiSceneTest, AControllerEndsAfterItsDelayAndLongestBinding) {
    writeText("Saves/ui/scene.xml",
              "<root><node name='target'/><anim_ctrl name='ctrl' delay='0.5'>"
              "<bind_node node='target' anim='fade'/><bind_node node='target' anim='missing'/></anim_ctrl></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UIAnimCtrl* ctrl = scene.findAnimCtrl("ctrl");
    ASSERT_NE(ctrl, nullptr);
    // The delay is not part of the duration, and the binding to an animation that does not exist
    // adds nothing.
    EXPECT_FLOAT_EQ(ctrl->getDuration(), 0.5f) << "the common animation lasts 0.5 s";
    EXPECT_EQ(ctrl->getBinding(0)->getTarget(), UINode::findNode(scene.getRoot(), "target"));
    // Time starts at -0.5, the negated delay. Seven steps of 0.125 s bring it to 0.375 and the
    // eighth to 0.5, the end. The step is exact in binary, so no rounding blurs the last frame,
    // and it is short enough to escape the long-frame clamp.
    ctrl->play();
    // 0.5 s of delay and 0.5 s of animation: playing after 0.875 s, ended at 1.0 s and rewound.
    for (int i = 0; i < 7; ++i)
        scene.update(0.125f);
    EXPECT_TRUE(ctrl->isPlaying());
    scene.update(0.125f);
    EXPECT_FALSE(ctrl->isPlaying());
    EXPECT_FLOAT_EQ(ctrl->getTime(), -0.5f);
    EXPECT_EQ(ctrl->getFinishCount(), 1);
}

// A frame that is too long is not cut to the limit but replaced by 1/60 s: 0.2 s becomes about
// 0.0167 s, while 0.16 s passes whole. The limit therefore lies between those two.
TEST_F(UiSceneTest, ALongFrameAdvancesAnimationsByASixtiethOfASecond) {
    writeText("Saves/ui/scene.xml", "<root><node name='t'/><anim_ctrl name='c'><bind_node node='t' anim='fade'/>"
                                    "</anim_ctrl></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UIAnimCtrl* ctrl = scene.findAnimCtrl("c");
    ctrl->play();
    scene.update(0.2f);
    EXPECT_FLOAT_EQ(ctrl->getTime(), 1.0f / 60.0f);
    scene.update(0.16f);
    EXPECT_FLOAT_EQ(ctrl->getTime(), 1.0f / 60.0f + 0.16f);
}

TEST_F(UiSceneTest, TheUnclampedFrameTimeFlagPassesLongFramesThrough) {
    writeText("Saves/ui/scene.xml", "<root><node name='t'/><anim_ctrl name='c'><bind_node node='t' anim='fade'/>"
                                    "</anim_ctrl></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UIAnimCtrl* ctrl = scene.findAnimCtrl("c");
    ctrl->play();
    // The flag is static and shared by the scenes, so it is cleared right after the one update and
    // before the check. Left set, it would make the long-frame test above depend on the order in
    // which tests run.
    UIDataBase::setUnclampedFrameTime(true);
    scene.update(0.2f);
    UIDataBase::setUnclampedFrameTime(false);
    EXPECT_FLOAT_EQ(ctrl->getTime(), 0.2f);
}

TEST_F(UiSceneTest, TheCameraTakesTheRootsValues) {
    struct Case {
        const char* attributes;
        float fovDegrees;
        bool ortho;
        float nearPlane;
    };
    // The field of view is held at 1 degree or more, so 0.5 and -4 both give 1. FALSE leaves ortho
    // off, while '0' and 'yes' both turn it on, so a zero does not mean off here.
    const Case cases[] = {
        {"", 30.0f, false, 1000.0f},
        {"camera_fov='0.5' ortho='FALSE'", 1.0f, false, 1000.0f},
        {"camera_fov='-4' ortho='0'", 1.0f, true, 1000.0f},
        {"camera_fov='60' ortho='yes' proj_to_near='10'", 60.0f, true, 10.0f},
    };
    for (const Case& c : cases) {
        writeText("Saves/ui/camera.xml", std::string("<root ") + c.attributes + "/>");
        UIDataBase scene;
        ASSERT_TRUE(scene.load("Saves/ui/camera.xml")) << c.attributes;
        const vxgl::CCamera& camera = scene.getCamera();
        // The file gives degrees and the camera holds radians; 0.017453292 is pi / 180.
        EXPECT_NEAR(camera.fov, c.fovDegrees * 0.017453292f, 1e-6f) << c.attributes;
        EXPECT_EQ(camera.isOrthographic(), c.ortho) << c.attributes;
        EXPECT_FLOAT_EQ(camera.nearPlane, c.nearPlane) << c.attributes;
        // The eye stands back so the 720-unit screen height fills the view.
        EXPECT_NEAR(camera.eye.getZ(), -360.0f / std::tan(camera.fov * 0.5f), 0.05f) << c.attributes;
        // The depth checked above is half the height over the tangent of half the angle: at 60
        // degrees 360 / 0.57735, about 623.5 units back, and at 1 degree about 41252. Its
        // tolerance is loose because float error grows with that distance. The x position does not
        // depend on the angle.
        EXPECT_FLOAT_EQ(camera.eye.getX(), 640.0f);
    }
    UIDataBase code;
    code.reset(true);
    EXPECT_TRUE(code.getCamera().isOrthographic()) << "a scene built in code is orthographic";
    // This is the same 30 degree view that an empty root gets: 360 / tan(15 degrees) is about
    // 1343.538.
    EXPECT_NEAR(code.getCamera().eye.getZ(), -1343.5383f, 0.01f);
}

TEST_F(UiSceneTest, CommonAttributesAreReadIntoTheNode) {
    // The four switches are written as 'x', 'true', 'TRUE' and '1', and each of them turns its
    // flag on. Several other values are short, out of range or unknown on purpose.
    writeText("Saves/ui/scene.xml",
              "<root><node name='n' pos='1,2' rot='0,0,90' scale='2,3,4' color='300,-5,127.4,255.6' cull='ccw'"
              " viewer_visible='x' parent_rot_cancel='true' pos_ratio_x='0.25' pos_ratio='0.5' pivot_enable='TRUE'"
              " pivot_pos='7,8,9' alpha_mask='masked' stencil_mask='create' alpha_masked_properly='1'/>"
              "<node name='plain' cull='bogus' alpha_mask='bogus'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    const UINode* n = UINode::findNode(scene.getRoot(), "n");
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->getPosition().getY(), 2.0f);
    EXPECT_FLOAT_EQ(n->getPosition().getZ(), 0.0f) << "a component that does not parse keeps its value";
    EXPECT_FLOAT_EQ(n->getRotation().getZ(), 1.5707964f);
    EXPECT_FLOAT_EQ(n->getScale().getZ(), 4.0f);
    // 127.4 rounds down to 127, and 255.6 must end at 255 rather than round up to 256 and wrap to
    // 0.
    EXPECT_EQ(n->getColor(), ColorRGBA8(255, 0, 127, 255)) << "colours outside 0..255 are held at the ends";
    EXPECT_EQ(n->getCullMode(), UI_CULL_CCW);
    // The plain node below has 0x7, so the lowest three bits are defaults and the other four come
    // from the attributes. The mask leaves higher bits out of this check, whereas plain is
    // compared as a whole.
    EXPECT_EQ(n->getFlags() & 0x7Fu, 0x7Fu) << "visible, animate, input, viewer, rot cancel, pivot, masked properly";
    EXPECT_FLOAT_EQ(n->getPosRatio().x(), 0.5f) << "the vector form comes last";
    // pos_ratio='0.5' gives a single number, so y keeps its 0.
    EXPECT_FLOAT_EQ(n->getPosRatio().y(), 0.0f);
    EXPECT_FLOAT_EQ(n->getPivot().getY(), 8.0f);
    EXPECT_EQ(n->getAlphaMask(), UI_MASK_MASKED);
    EXPECT_EQ(n->getStencilMask(), UI_MASK_CREATE);
    const UINode* plain = UINode::findNode(scene.getRoot(), "plain");
    // An unknown name leaves the node without culling or mask instead of failing the load.
    EXPECT_EQ(plain->getCullMode(), UI_CULL_NONE);
    EXPECT_EQ(plain->getAlphaMask(), UI_MASK_NONE);
    EXPECT_EQ(plain->getFlags(), 0x7u);
}

// Covers four ways to reuse a node: copy takes a template's attributes, child_copy hands a
// template to the children, clone_child_tree brings in the source's children, and clone_tree
// brings in the source itself.
TEST_F(UiSceneTest, TemplatesAndClones) {
    writeText("Saves/ui/scene.xml",
              "<root><node name='templates' visible='false'>"
              "<image name='tpl_image' color='1,2,3,4' size='10,20'/><node name='tpl_row' pos='5,6,7'>"
              "<text name='cell'/></node></node>"
              "<image name='copied' copy='templates/tpl_image'/>"
              "<node name='wrong_kind' copy='templates/tpl_image'/>"
              "<node name='rows' child_copy='templates/tpl_row'><node name='r0'/><image name='r1'/></node>"
              "<node name='list' clone_child_tree='templates/tpl_row'/>"
              "<node name='self' clone_child_tree='self'><node name='kid'/></node>"
              "<node name='up'><node name='down' clone_tree='up'/></node>"
              "<node name='nothing' clone_tree='missing'/>"
              "<node name='deep' clone_tree='templates/tpl_row'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UINode* root = scene.getRoot();
    UINode* copied = UINode::findNode(root, "copied");
    EXPECT_EQ(copied->getColor(), ColorRGBA8(1, 2, 3, 4));
    EXPECT_TRUE(copied->testFlags(UINode::kFlagTemplateCopy));
    EXPECT_FLOAT_EQ(copied->asImage()->getWidth(), 10.0f);
    // The template is an image and this is a plain node, so nothing is copied. The load still
    // succeeds; the unset flag is what shows it.
    EXPECT_FALSE(UINode::findNode(root, "wrong_kind")->testFlags(UINode::kFlagTemplateCopy));
    // The parent's child template applies to children of its kind and keeps their own names.
    UINode* r0 = UINode::findNode(root, "rows/r0");
    EXPECT_FLOAT_EQ(r0->getPosition().getZ(), 7.0f);
    EXPECT_TRUE(r0->testFlags(UINode::kFlagTemplateCopy));
    // r1 is an image while tpl_row is a plain node, so the parent's template passes it by.
    EXPECT_FALSE(UINode::findNode(root, "rows/r1")->testFlags(UINode::kFlagTemplateCopy));

    // cell hangs directly under list, with no tpl_row between them.
    EXPECT_NE(UINode::findNode(root, "list/cell", UI_NODE_KIND_TEXT), nullptr);
    // A node that names itself as its source would grow while it is being cloned, so the request
    // is refused and marked by a flag.
    UINode* self = UINode::findNode(root, "self");
    EXPECT_TRUE(self->testFlags(UINode::kFlagCloneChildrenRefused));
    EXPECT_EQ(self->getChildCount(), 1) << "its own children are not cloned into it";
    // The same danger one level up: up contains down, so a copy of up placed in down would have to
    // contain itself.
    UINode* down = UINode::findNode(root, "down");
    EXPECT_TRUE(down->testFlags(UINode::kFlagCloneTreeRefused));
    EXPECT_EQ(down->getChildCount(), 0);
    // A source that cannot be found sets the same flag as a refused ancestor, so the flag alone
    // does not tell the two apart.
    EXPECT_TRUE(UINode::findNode(root, "nothing")->testFlags(UINode::kFlagCloneTreeRefused));
    UINode* deep = UINode::findNode(root, "deep");
    // Unlike list, deep gets tpl_row itself as its one child, with cell below it. The check is
    // fatal because the next line uses the first child.
    ASSERT_EQ(deep->getChildCount(), 1);
    EXPECT_EQ(deep->getFirstChild()->getName(), "tpl_row");
    EXPECT_NE(UINode::findNode(deep, "cell", UI_NODE_KIND_TEXT), nullptr);
}

// The root of a loaded file does not become a node of its own: its attributes go onto the loading
// node, and its children become that node's first children.
TEST_F(UiSceneTest, NestedLoadsAreReadButAFileNeverLoadsItself) {
    writeText("Saves/ui/part.xml", "<root pos='4,5,6'><node name='from_part'/></root>");
    writeText("Saves/ui/self.xml", "<root><node name='again' load='Saves/ui/self.xml'/></root>");
    writeText("Saves/ui/ping.xml", "<root><node name='ping_node' load='Saves/ui/pong.xml'/></root>");
    writeText("Saves/ui/pong.xml", "<root><node name='pong_node' load='Saves/ui/ping.xml'/></root>");
    writeText("Saves/ui/scene.xml",
              "<root><node name='host' load='Saves/ui/part.xml'><node name='own'/></node>"
              "<node name='lost' load='Saves/ui/missing.xml' pos='1,1,1'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UINode* host = UINode::findNode(scene.getRoot(), "host");
    EXPECT_EQ(host->getChild(0)->getName(), "from_part");
    EXPECT_EQ(host->getChild(1)->getName(), "own") << "the element's children follow the loaded ones";
    EXPECT_FLOAT_EQ(host->getPosition().getZ(), 6.0f) << "the file's attributes apply after the element's";
    // A missing nested file neither fails the load of the scene nor costs the node its own
    // attributes.
    EXPECT_FLOAT_EQ(UINode::findNode(scene.getRoot(), "lost")->getPosition().getX(), 1.0f);

    // Loading into the same scene replaces what it held, otherwise host and its children would
    // still be in the count.
    ASSERT_TRUE(scene.load("Saves/ui/self.xml"));
    EXPECT_EQ(scene.getNodeCount(), 2u) << "root and one node: the file is not read into itself";
    // pong asks for ping while ping is still being read, so the cycle has to be caught across
    // files and not only where a file names itself directly.
    ASSERT_TRUE(scene.load("Saves/ui/ping.xml"));
    EXPECT_EQ(scene.getNodeCount(), 3u) << "ping, pong, and no second ping";
}

TEST_F(UiSceneTest, EveryLoadReadsTheCommonAnimationsAgain) {
    writeText("Saves/ui/scene.xml", "<root><command load_anim='Saves/ui/uia_common.xml'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    EXPECT_NE(scene.getAnimSet().find("fade"), nullptr);
    EXPECT_EQ(scene.getAnimSet().find("later"), nullptr);
    // The path stays the same and only the contents change. later can turn up only if the reload
    // forgets which files were read as well as their animations.
    writeText("Saves/ui/uia_common.xml", "<root><anim name='later'/></root>");
    ASSERT_TRUE(scene.reload());
    EXPECT_NE(scene.getAnimSet().find("later"), nullptr);
    EXPECT_EQ(scene.getAnimSet().find("fade"), nullptr) << "the table was cleared first";
}

TEST_F(UiSceneTest, CommandsSetTransformsColoursAndImages) {
    writeText("Saves/ui/scene.xml",
              "<root><image name='img' size='8,9'/><node name='n'/>"
              "<command target_node='img' set_image_no='3' set_size_w='50' set_pos_ratio='0.5,0.25,0'/>"
              "<command target_node='n' set_rot='0,0,90' set_scale='2,2,2' set_color='10,20,30,40'"
              " set_image_no='7'/>"
              "<command set_visible='false'/></root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UIImage* image = UINode::findNode(scene.getRoot(), "img")->asImage();
    EXPECT_EQ(image->getImageIndex(), 3);
    EXPECT_TRUE(image->keepsSize());
    EXPECT_FLOAT_EQ(image->getWidth(), 50.0f);
    // set_size_w changes the width alone; the height stays at the 9 given by the size attribute.
    EXPECT_FLOAT_EQ(image->getHeight(), 9.0f);
    EXPECT_FLOAT_EQ(image->getPosRatio().y(), 0.25f);
    // n is not an image, so the set_image_no in its command has nothing to act on, yet the other
    // settings of that command still apply.
    const UINode* n = UINode::findNode(scene.getRoot(), "n");
    EXPECT_FLOAT_EQ(n->getRotation().getZ(), 1.5707964f);
    EXPECT_FLOAT_EQ(n->getScale().getX(), 2.0f);
    EXPECT_EQ(n->getColor(), ColorRGBA8(10, 20, 30, 40));
    // The last command of the file names no target. Had it fallen back to the root, the root would
    // now be hidden.
    EXPECT_TRUE(scene.getRoot()->isVisible()) << "a command without a target ends early";
}

TEST_F(UiSceneTest, AnAnimationFileIsReadOnceForEachLanguageItIsNamedIn) {
    writeText("Saves/ui/uia_extra.xml", "<root><anim name='first'/></root>");
    UIAnimSet set;
    ASSERT_TRUE(set.load("Saves/ui/uia_extra.xml"));
    writeText("Saves/ui/uia_extra.xml", "<root><anim name='second'/></root>");
    ASSERT_TRUE(set.load("Saves/ui/uia_extra.xml"));
    EXPECT_EQ(set.find("second"), nullptr) << "read once in one language";
    // The language is a global setting. It is put back before the ASSERT, which leaves the test at
    // once on failure and would otherwise let Japanese leak into later tests.
    const int32_t language = ambrix::getLanguage();
    ambrix::setLanguage(ambrix::kLanguageJapanese);
    // The set remembers a file by its name in the current language, so under Japanese this path
    // counts as unread and the rewritten contents come in.
    const bool loaded = set.load("Saves/ui/uia_extra.xml");
    ambrix::setLanguage(language);
    ASSERT_TRUE(loaded);
    EXPECT_NE(set.find("second"), nullptr) << "the other language's name is another file";
}

// Width and height are switched on separately, each with its own offset. TRUE in capitals counts
// here, unlike for set_visible.
TEST_F(UiSceneTest, CommandsMakeAnImageFollowItsParentsSize) {
    writeText("Saves/ui/scene.xml",
              "<root><image name='frame' size='200,60'><image name='fill' size='10,10'/></image>"
              "<command target_node='frame/fill' set_parent_size_copy_w='true' set_size_copy_w_offset='-20'/>"
              "<command target_node='frame/fill' set_parent_size_copy_h='TRUE' set_size_copy_h_offset='4'/>"
              "</root>");
    UIDataBase scene;
    ASSERT_TRUE(scene.load("Saves/ui/scene.xml"));
    UIImage* frame = UINode::findNode(scene.getRoot(), "frame")->asImage();
    UIImage* fill = UINode::findNode(scene.getRoot(), "frame/fill")->asImage();
    // The sizes are checked after this call, which has to bring the copy up to date: 200 - 20 =
    // 180 wide and 60 + 4 = 64 high, in place of the fill's own 10 by 10.
    scene.prepareRender();
    EXPECT_FLOAT_EQ(fill->getWidth(), 180.0f);
    EXPECT_FLOAT_EQ(fill->getHeight(), 64.0f);
    frame->setSize(300.0f, 60.0f);
    // The width is worked out afresh from the frame, 300 - 20 = 280, not from the fill's earlier
    // 180, so the offset does not pile up from one call to the next.
    scene.prepareRender();
    EXPECT_FLOAT_EQ(fill->getWidth(), 280.0f) << "the copy follows the parent";
}

} // namespace
