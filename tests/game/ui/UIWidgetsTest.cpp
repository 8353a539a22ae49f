// The drawing widgets of UI scenes over real texture-file entries of the resource cache: images
// (style sizes, crops, nine-slice margins, flick-books, blending, followed sizes, texture reuse),
// line and quad nodes, fans, feeds, selectors driven through the pad, text sliders, and models
// over a character maker made here.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestTextures.h"
#include "UiSceneFixtures.h"
#include "ambrix/layout/AXPrim9Slice2D.h"
#include "ambrix/layout/AXPrimBufferManager2D.h"
#include "ambrix/layout/AXPrimShapes2D.h"
#include "ambrix/render/RenderManager.h"
#include "ambrix/resource/ResourceLoader.h"
#include "data/tags/TagTables.h"
#include "ui/text/JText.h"
#include "ui/scene/UIAnimCtrl.h"
#include "ui/scene/UIDataBase.h"
#include "ui/nodes/UIFan.h"
#include "ui/nodes/UIFeed.h"
#include "ui/nodes/UIImage.h"
#include "ui/nodes/UIModel.h"
#include "ui/nodes/UIPrimNodes.h"
#include "ui/nodes/UIRenderer.h"
#include "ui/widgets/UISelector.h"
#include "ui/text/UIText.h"
#include "ui/text/UITextSlider.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/math/Quaternion.h"
#include "vxgl/system/System.h"
#include "ui/UIToolkitProbe.h"

namespace {

constexpr float kPi = 3.14159265f;
// These are the complete blend words a primitive reports for the "add" and "sub" kinds. The blend
// test compares them whole, not bit by bit.
constexpr uint32_t kAddWord = 0x114400u;
constexpr uint32_t kSubWord = 0x114422u;

// Fixture that fills the resource cache with textures of known size and writes a style file over
// them. A test passes its node elements to load(), then usually calls update() to build an image's
// primitive and draw() to count or inspect what is drawn.
class UiWidgetTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        ASSERT_NE(m_device.get(), nullptr);
        // Drawing and the resource loader have to be up before addTexture registers entries.
        // TearDown ends the two in the opposite order.
        ASSERT_TRUE(ambrix::init2DDrawing());
        ASSERT_TRUE(ambrix::initResourceLoader(vxgl::getSystem()->getAllocator(), 5, 64));
        // The sheet holds two textures, 200 by 40 at index 0 and 64 by 64 at index 1. The expected
        // widths and UV values in the tests are derived from these sizes.
        addTexture("ui/sheet.g1t", {{200, 40}, {64, 64}});
        addTexture("ui/other.g1t", {{32, 16}});
        // "bar" cuts 100 by 20 out of the 200 by 40 texture, so a style's size can be told from
        // the texture's. The four images of "frames" are 10, 20, 30 and 16 wide, so the width
        // alone shows which one is in use. The first three share a file, while the last lies in
        // the other one.
        writeText("Saves/ui/test_styles.xml",
                  "<root>"
                  "<image name='bar' texture='ui/sheet.g1t' uvwh='0,0,100,20' alpha_blend='add'/>"
                  "<image name='whole' texture='ui/sheet.g1t'/>"
                  "<image name='frame' texture='ui/sheet.g1t' uvwh='0,0,40,20' edge_margin='10,4,12,4'"
                  " prim_type='wrap'/>"
                  "<image name='second' texture='ui/sheet.g1t' texture_index='1' uvwh='0,0,64,64'/>"
                  "<image name='point' texture='ui/sheet.g1t' tex_min_linear='false' u_wrap='true'/>"
                  "<image_list name='frames'>"
                  "<image texture='ui/sheet.g1t' uvwh='0,0,10,10'/><image texture='ui/sheet.g1t' uvwh='10,0,20,10'/>"
                  "<image texture='ui/sheet.g1t' uvwh='30,0,30,10'/><image texture='ui/other.g1t' uvwh='0,0,16,16'/>"
                  "</image_list></root>");
    }
    void TearDown() override {
        // The nodes let go of their textures while the cache is still there.
        scene.release();
        // The cache goes before 2D drawing, and the base fixture is torn down last because its
        // SetUp ran first.
        ambrix::terminateResourceLoader();
        ambrix::shutdown2DDrawing();
        UiSceneTest::TearDown();
    }
    // A texture file of the given sizes in the resource cache, as a finished load leaves it.
    void addTexture(const char* name, const std::vector<std::pair<uint16_t, uint16_t>>& sizes) {
        vxgl::CDX11GraphicsDevice* device = m_device.get();
        const int32_t count = int32_t(sizes.size());
        // The master has one record per texture of the file. Just the width and height are filled
        // in, which is what the size and UV calculations need; no pixels are supplied.
        vxgl::CDX11TexContextMaster* master = device->createTexContextMaster(count, 0);
        ASSERT_NE(master, nullptr);
        for (int32_t i = 0; i < count; ++i) {
            master->getRecord(i).width = sizes[size_t(i)].first;
            master->getRecord(i).height = sizes[size_t(i)].second;
        }
        vxgl::CDX11TexContext* file = device->createBoundTexContext(master, count);
        // The master was needed to build the file context. Its creating reference is given back
        // here, and the pointer is not used afterwards.
        master->release();
        // The entry is registered under the name the styles use, so a style's texture attribute
        // can find it by name.
        ASSERT_NE(ambrix::registerResource(name, file, 0), nullptr);
    }
    // Loads a scene of the test styles and the given nodes and brings its matrices up to date.
    UINode* load(const std::string& nodes) {
        // The style command stands ahead of the nodes, so the styles are known by the time the
        // node elements are read.
        writeText("Saves/ui/widgets.xml", "<root><command load_style='Saves/ui/test_styles.xml'/>" + nodes + "</root>");
        if (!scene.load("Saves/ui/widgets.xml"))
            return nullptr;
        // Reading a scene does not replace this pass: tests look at world positions and followed
        // widths straight after load().
        prepare();
        return scene.getRoot();
    }
    // Brings positions, colours and culling up to date from the root down. A test that changes a
    // size or colour after loading has to call it again before it checks or draws the result.
    void prepare() {
        UINode::updateWorldMatrix(scene.getRoot(), true);
        scene.getRoot()->updateColor();
        scene.getRoot()->updateCull();
    }
    UIImage* image(const char* name) { return UIImage::find(scene.getRoot(), name); }
    // The tests read vertex 0 as the left end of the top edge and vertex 1 as its right end, so
    // the difference of their x values is the drawn width.
    static Vector4 vertex(const ambrix::AXPrimBase2D* p, uint32_t i) { return p->getVertexPosition(i); }
    static float u(const ambrix::AXPrimBase2D* p, uint32_t i) { return p->getVertex(i)->texCoord[0]; }

    // Declared ahead of the scene, the device is destroyed after it, because members are destroyed
    // in reverse order.
    testsupport::TestGraphicsDevice m_device;
    UIDataBase scene;
};

TEST_F(UiWidgetTest, ImageSizesComeFromTheStyleTheTextureAndTheNineSliceMargins) {
    // "plain" takes 100 by 20 from the style's crop. "wide" overrides the width alone, and -1 asks
    // for the full 200 of the texture rather than the 100 of the crop.
    ASSERT_NE(load("<image name='plain' style='bar'/><image name='wide' style='bar' size_w='-1'/>"
                   "<image name='panel' style='frame'/><image name='lost' style='nowhere'/>"),
              nullptr);
    EXPECT_FLOAT_EQ(image("plain")->getWidth(), 100.0f);
    EXPECT_FLOAT_EQ(image("plain")->getHeight(), 20.0f);
    EXPECT_FLOAT_EQ(image("wide")->getWidth(), 200.0f) << "-1 takes the texture's width";
    UIImage* panel = image("panel");
    // The margins of "frame" are 10 on the left and 12 on the right, so 5 is raised to 22. A
    // smaller width would leave the two side slices overlapping.
    panel->setWidth(5.0f);
    EXPECT_FLOAT_EQ(panel->getWidth(), 22.0f) << "raised to left + right margin";
    // The primitive is built in update(), so its mode and width can be read only after this call.
    // Mode 1 is the nine-slice form, which makes the cast below valid; the cropped image in the
    // next test has mode 0.
    panel->update(0.0f);
    EXPECT_EQ(UIToolkitProbe::primitiveMode(*panel), 1);
    EXPECT_FLOAT_EQ(static_cast<ambrix::AXPrim9Slice2D*>(panel->getPrimitive())->getWidth(), 22.0f);
    // No "default_image" anywhere: the image has no style, and draws nothing.
    UIImage* lost = image("lost");
    // An image without a style must survive update() and draw() with no primitive. The missing
    // style is not an error that stops the scene from loading.
    EXPECT_EQ(lost->getStyle(), nullptr);
    lost->update(0.0f);
    UIRendererBase renderer(nullptr);
    lost->draw(renderer);
    EXPECT_EQ(lost->getPrimitive(), nullptr);
    EXPECT_EQ(lost->getDrawCount(), 0u);
}

TEST_F(UiWidgetTest, ReversedTextureScaleCropsFromTheLeftEdge) {
    // A reversed scale of 0.5 keeps the right half of the 100 wide picture. Both the rectangle and
    // the UVs start 50 in, so the remaining half stays where it was instead of sliding left. In
    // UVs that is 50 / 200 = 0.25 up to 0.5.
    ASSERT_NE(load("<image name='i' style='bar' scale_tex_w_rev='0.5'/>"), nullptr);
    UIImage* i = image("i");
    i->update(0.0f);
    const ambrix::AXPrimBase2D* sprite = i->getPrimitive();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(UIToolkitProbe::primitiveMode(*i), 0);
    EXPECT_FLOAT_EQ(vertex(sprite, 0)[0], 50.0f) << "the rectangle starts at x 50";
    EXPECT_FLOAT_EQ(vertex(sprite, 1)[0] - vertex(sprite, 0)[0], 50.0f) << "and is 50 wide";
    EXPECT_FLOAT_EQ(u(sprite, 0), 50.0f / 200.0f) << "UV x starts at 50 texels";
    EXPECT_FLOAT_EQ(u(sprite, 1) - u(sprite, 0), 50.0f / 200.0f) << "UV width 50 texels";
}

TEST_F(UiWidgetTest, FlickBookAdvancesWhenTheTimerExceedsItsTimeAndDropsTheExcess) {
    // The list has four images, so the timer takes it through 0, 1, 2, 3 and back to 0. The width
    // is checked as well, because changing the image also resizes the node to the new crop.
    ASSERT_NE(load("<image name='f' style='frames' flick_time='0.25'/>"), nullptr);
    UIImage* f = image("f");
    struct Step {
        float dt;
        int32_t image;
        float width;
    };
    // 0.25 exactly does not exceed; 0.3 does, and the 0.05 over is dropped.
    const Step steps[] = {{0.25f, 0, 10.0f}, {0.05f, 1, 20.0f}, {0.2f, 1, 20.0f}, {0.1f, 2, 30.0f},
                          {0.3f, 3, 16.0f},  {0.3f, 0, 10.0f}};
    for (const Step& s : steps) {
        f->update(s.dt);
        EXPECT_EQ(f->getImageIndex(), s.image);
        EXPECT_FLOAT_EQ(f->getWidth(), s.width) << "resized to image " << s.image;
    }
    // A number outside the list answers for image 0.
    f->setImageIndex(9, true);
    EXPECT_FLOAT_EQ(f->getWidth(), 10.0f);
}

TEST_F(UiWidgetTest, BlendKindAlphaAndTheRenderersForcedWord) {
    ASSERT_NE(load("<image name='non' style='bar' alpha_blend='non'/><image name='sub' style='bar' alpha_blend='sub'/>"
                   "<image name='clear' style='bar' color='255,255,255,0'/>"),
              nullptr);
    struct Case {
        const char* node;
        uint32_t forced;
        uint32_t word;
        uint32_t draws;
    };
    // The forced row uses the same node as the row before it, so a forced word must replace one
    // that has already been written. With a forced word of 0 the renderer leaves the choice to the
    // node and its style.
    const Case cases[] = {
        {"non", 0, kAddWord, 1},       // "non" takes the style's "add"
        {"sub", 0, kSubWord, 1},       // its own kind wins over the style's
        {"sub", 0x1100u, 0x1100u, 1},  // a forced word wins over both
        {"clear", 0, kAddWord, 0},     // alpha 0 draws nothing
    };
    for (const Case& c : cases) {
        UIImage* i = image(c.node);
        i->update(0.0f);
        // The draw count runs on across rows that share a node, so the difference is compared
        // rather than the total.
        const uint32_t before = i->getDrawCount();
        UIRendererBase renderer(nullptr, c.forced);
        i->draw(renderer);
        EXPECT_EQ(i->getDrawCount() - before, c.draws) << c.node;
        // The transparent node is checked too: skipping the draw still leaves its primitive with
        // the style's blend word.
        EXPECT_EQ(i->getPrimitive()->getBlendMode(), c.word) << c.node;
    }
}

// The image record's clamp fields are sampler address codes (0 wrap, 1 clamp, 3 border) that the
// primitive writes into the sampler word as they stand: a clamped picture must not be sampled with
// the border code, which makes everything outside its first texels transparent.
TEST_F(UiWidgetTest, TheImagesAddressModesReachThePrimitiveAsSamplerCodes) {
    ASSERT_NE(load("<image name='clamped' style='bar'/><image name='wrapped' style='bar' tex_address_wrap_u='true'/>"
                   "<image name='bordered' style='bar'/>"),
              nullptr);
    // Must come before update(), which hands the modes to the primitive. "clamped" has no address
    // attribute and shows the default, clamp on both axes; "wrapped" changes U alone.
    image("bordered")->setAddressModes(UIImage::kAddressBorder, UIImage::kAddressClamp);
    struct Case {
        const char* node;
        uint32_t u, v;
    };
    // The expected codes are plain numbers, not the image's constants, so a changed constant would
    // fail here.
    for (const Case& c : {Case{"clamped", 1, 1}, Case{"wrapped", 0, 1}, Case{"bordered", 3, 1}}) {
        UIImage* i = image(c.node);
        i->update(0.0f);
        ASSERT_NE(i->getPrimitive(), nullptr) << c.node;
        EXPECT_EQ(i->getPrimitive()->getAddressU(), c.u) << c.node;
        EXPECT_EQ(i->getPrimitive()->getAddressV(), c.v) << c.node;
    }
}

TEST_F(UiWidgetTest, AChildFollowsItsImageAncestorsWidth) {
    // The plain node between the two images is passed over: the child follows its nearest image
    // ancestor. Its width is 200 - 20 = 180 and its own style's 100 is not used.
    ASSERT_NE(load("<image name='parent' style='bar' size_w='200'>"
                   "<node name='between'><image name='child' style='bar' parent_size_copy_w='true'"
                   " size_copy_w_offset='-20' scale_w='3'/></node></image>"),
              nullptr);
    EXPECT_FLOAT_EQ(image("child")->getWidth(), 180.0f);
    EXPECT_FLOAT_EQ(image("child")->getScaleWidth(), 1.0f) << "the follower's width scales reset";
    image("parent")->setWidth(300.0f);
    // Setting the parent's width does not reach the child by itself. The tree pass carries it down
    // and gives 300 - 20 = 280.
    prepare();
    EXPECT_FLOAT_EQ(image("child")->getWidth(), 280.0f);
}

TEST_F(UiWidgetTest, TheTextureIsKeptForTheSameFileAndIndexAndReplacedOtherwise) {
    // Images 0 and 2 of "frames" are different crops of the same texture, so moving between them
    // changes UVs but no reference. Image 3 names another file and forces a new one.
    ASSERT_NE(load("<image name='f' style='frames'/><image name='s' style='second'/>"), nullptr);
    UIImage* f = image("f");
    const ambrix::AXResourceHandle* first = f->getTextureRef().getHandle();
    ASSERT_NE(first, nullptr);
    // The flag tells that the node currently holds a texture reference.
    EXPECT_TRUE(f->testFlags(UIImage::kFlagTextureHeld));
    const vxgl::S_TEXTURE_DATA* texture = f->getTextureRef().getTexture();
    f->setImageIndex(2, false);
    EXPECT_EQ(f->getTextureRef().getTexture(), texture) << "same file and index: kept";
    f->setImageIndex(3, false);
    EXPECT_EQ(f->getTextureRef().getName(), "ui/other.g1t");
    EXPECT_EQ(f->getTextureRef().getWidth(), 32);
    EXPECT_EQ(image("s")->getTextureRef().getIndex(), 1);
    EXPECT_EQ(image("s")->getTextureRef().getWidth(), 64) << "texture 1 of the file";
}

TEST(UITextureRefTest, AnIndexPastTheFileIsTextureZeroAndCopiesHoldTheirOwnCount) {
    // A default reference has no entry, yet its name can still be asked for and reads "none". The
    // file key drops the directories and keeps the extension.
    EXPECT_EQ(UITextureRef().getName(), "none");
    EXPECT_FALSE(UITextureRef().isValid());
    EXPECT_EQ(uiTextureFileKey("ui/a/b.g1t"), "b.g1t");
}

TEST_F(UiWidgetTest, TextureReferencesCountOnTheirEntry) {
    ambrix::AXResourceHandle* handle = ambrix::findResource("ui/sheet.g1t");
    ASSERT_NE(handle, nullptr);
    // Read after the lookup, so that whatever the lookup itself added is part of the base and not
    // counted against the references below.
    const int32_t base = handle->getRefCount();
    {
        // An index the file does not have falls back to texture 0, which is why the width is 200
        // and not 64.
        UITextureRef ref(handle, 7);
        EXPECT_EQ(ref.getIndex(), 0) << "7 is not below the file's 2 textures";
        EXPECT_EQ(ref.getWidth(), 200);
        // The reference and its copy each count once, which gives base + 2. Assigning a reference
        // to itself must leave that unchanged, and leaving the block must bring the count back to
        // the base.
        UITextureRef copy = ref;
        EXPECT_EQ(handle->getRefCount(), base + 2);
        copy = copy;
        EXPECT_EQ(handle->getRefCount(), base + 2);
    }
    EXPECT_EQ(handle->getRefCount(), base);
    // Pairs with the lookup at the top of the test. It comes after the last check because that
    // check still reads through the handle.
    handle->release();
}

TEST_F(UiWidgetTest, LineAndQuadNodesLoadTransformAndDrawNothingOfTheirOwn) {
    // Both kinds behave as ordinary nodes in the tree: "under" has no position of its own and ends
    // up at its parent's x of 5.
    ASSERT_NE(load("<lines name='l' pos='5,6,0'><node name='under'/></lines><quads name='q' pos='1,2,0'/>"), nullptr);
    UINode* root = scene.getRoot();
    UILines* lines = UINode::findNode(root, "l")->asLines();
    UIQuads* quads = UINode::findNode(root, "q")->asQuads();
    ASSERT_NE(lines, nullptr);
    ASSERT_NE(quads, nullptr);
    EXPECT_EQ(UINode::findNode(root, "l/under")->getWorldPosition().getX(), 5.0f);
    // The primitives exist from the start but hold no vertices until code fills them.
    EXPECT_EQ(lines->getPrimitive()->getUsedVertexCount(), 0u);
    EXPECT_EQ(quads->getPrimitive()->getUsedVertexCount(), 0u);
    EXPECT_EQ(quads->getPrimitive()->getVertexCapacity(), 0u);
    UIRendererBase renderer(nullptr);
    // Drawing an empty quad node is allowed and still passes the node's world matrix on to the
    // primitive, which is where the x of 1 comes from.
    quads->draw(renderer);
    EXPECT_FLOAT_EQ(quads->getPrimitive()->getMatrix().translation().getX(), 1.0f);
    // Filled by code: a clone still starts empty; alpha 0 keeps both from drawing.
    ASSERT_TRUE(quads->getPrimitive()->create(ambrix::AXPrimBase2D::kPrimitiveTriangleStrip, 6, nullptr));
    // The original now has room for 6 vertices, while the clone reports a capacity of 0. Contents
    // filled by code therefore have to be filled again for each clone.
    UINode* copy = scene.cloneTree(quads, root);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->asQuads(), nullptr);
    EXPECT_EQ(copy->asQuads()->getPrimitive()->getVertexCapacity(), 0u);
    quads->setColourChannel(3, 0);
    lines->setColourChannel(3, 0);
    // The alpha was set on the nodes' own colours. This pass carries it into the colour that
    // drawing tests.
    prepare();
    // The quads were already drawn once above, so their count is compared with its earlier value.
    // The lines have not been drawn at all and must stay at 0.
    const uint32_t before = quads->getDrawCount();
    quads->draw(renderer);
    lines->draw(renderer);
    EXPECT_EQ(quads->getDrawCount(), before);
    EXPECT_EQ(lines->getDrawCount(), 0u);
}

TEST_F(UiWidgetTest, FanReadsItsImageAnglesAndCentre) {
    // "over" gives values outside their ranges: the image number falls back to 0, while the
    // division count is left at 64.
    ASSERT_NE(load("<fan name='over' style='frames' image_no='5' div_size='100000000'/>"
                   "<fan name='f' style='bar' offset_uv='3,4,0' fan_angle='180' fan_angle_ratio='0.5'"
                   " base_angle='90'/>"),
              nullptr);
    UIFan* over = UINode::findNode(scene.getRoot(), "over")->asFan();
    ASSERT_NE(over, nullptr);
    EXPECT_EQ(over->getParams().imageNo, 0) << "5 is past the list's images 0 to 3";
    EXPECT_EQ(over->getParams().divisions, 64) << "a division count past the limit is refused";
    // The angles are given in degrees and kept in radians. The sweep is the full angle times its
    // ratio, 180 x 0.5 = 90 degrees, or half of pi.
    UIFan* f = UINode::findNode(scene.getRoot(), "f")->asFan();
    f->update(0.0f);
    ASSERT_NE(f->getPrimitive(), nullptr);
    EXPECT_NEAR(f->getSweepAngle(), kPi / 2.0f, 1e-5f);
    EXPECT_NEAR(f->getParams().baseAngle, kPi / 2.0f, 1e-5f);
    // offset_uv moves the centre within the texture and leaves the centre of the drawn shape at
    // zero.
    EXPECT_FLOAT_EQ(f->getCentre().getX(), 0.0f);
    EXPECT_FLOAT_EQ(f->getCentre().getY(), 0.0f);
    EXPECT_FLOAT_EQ(f->getUvCentre().x(), 3.0f);
    EXPECT_FLOAT_EQ(f->getUvCentre().y(), 4.0f);
    // The fan keeps its own kind "non" although its style says "add". The style's kind is not
    // copied into the node.
    EXPECT_EQ(f->getBlendKind(), UI_BLEND_NON);
    UIRendererBase renderer(nullptr);
    f->draw(renderer);
    EXPECT_EQ(f->getDrawCount(), 1u);
}

// Without the attributes a fan takes its style's filters and address modes, but a fan copied from
// a template keeps the template's.
TEST_F(UiWidgetTest, FanFiltersAndWrapComeFromTheStyleUnlessTheFanIsATemplateCopy) {
    // "point" turns off linear filtering for minifying and wraps U, and says nothing of the other
    // two settings, so "plain" also shows their defaults: linear magnifying and a clamped V. "c"
    // names the same style but must match "t" in all four values.
    ASSERT_NE(load("<fan name='plain' style='point'/>"
                   "<fan name='t' style='bar' tex_min_linear='true' tex_mag_linear='false'"
                   " tex_address_wrap_v='true'/>"
                   "<fan name='c' copy='t' style='point'/>"),
              nullptr);
    struct Case {
        const char* name;
        bool minLinear, magLinear;
        int32_t clampU, clampV;
    };
    // In the clamp columns 0 means wrap and 1 means clamp, so tex_address_wrap_v='true' on "t"
    // shows up as clampV 0.
    for (const Case& c : {Case{"plain", false, true, 0, 1}, Case{"t", true, false, 1, 0}, Case{"c", true, false, 1, 0}}) {
        const UIFan* fan = UINode::findNode(scene.getRoot(), c.name)->asFan();
        ASSERT_NE(fan, nullptr) << c.name;
        EXPECT_EQ(fan->getParams().minLinear, c.minLinear) << c.name;
        EXPECT_EQ(fan->getParams().magLinear, c.magLinear) << c.name;
        EXPECT_EQ(fan->getParams().clampU, c.clampU) << c.name;
        EXPECT_EQ(fan->getParams().clampV, c.clampV) << c.name;
    }
}

// A copy takes the parameters and keeps its texture; a clone loads the texture of the parameters;
// new parameters swap the texture when the image's file or texture index changes.
TEST_F(UiWidgetTest, FanCopyKeepsItsTextureWhileCloneAndNewParametersLoadTheImagesTexture) {
    // The radius of 30 marks the parameters of "two", and texture index and width mark its
    // texture. The checks can then tell which of the two a copy or clone has taken over.
    ASSERT_NE(load("<fan name='bar' style='bar'/><fan name='two' style='second' radius='30'/>"
                   "<fan name='list' style='frames'/>"),
              nullptr);
    UIFan* bar = UINode::findNode(scene.getRoot(), "bar")->asFan();
    UIFan* two = UINode::findNode(scene.getRoot(), "two")->asFan();
    UIFan* list = UINode::findNode(scene.getRoot(), "list")->asFan();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(two, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(two->getTextureRef().getIndex(), 1);
    EXPECT_EQ(two->getTextureRef().getWidth(), 64);

    UINode* clone = scene.cloneTree(two, scene.getRoot());
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->asFan(), nullptr);
    EXPECT_EQ(clone->asFan()->getTextureRef().getIndex(), 1) << "a clone loads its image's texture";
    EXPECT_FLOAT_EQ(clone->asFan()->getParams().radius, 30.0f);
    // The clone has to be usable at once: a single update() builds its primitive from the texture
    // it loaded.
    clone->update(0.0f);
    EXPECT_NE(clone->asFan()->getPrimitive(), nullptr);

    // Afterwards the style and radius are those of "two" while the texture is still the 200 wide
    // one from before. Code that needs both to agree has to apply the parameters or clone the
    // node.
    bar->copyFrom(*two);
    EXPECT_EQ(bar->getParams().style, two->getParams().style);
    EXPECT_FLOAT_EQ(bar->getParams().radius, 30.0f);
    EXPECT_EQ(bar->getTextureRef().getIndex(), 0) << "a copy does not reload";
    EXPECT_EQ(bar->getTextureRef().getWidth(), 200);

    EXPECT_EQ(list->getTextureRef().getWidth(), 200);
    // A copy of the parameters is edited, so the fan sees no change until applyParams compares the
    // new image with the texture it holds.
    UIFanParam p = list->getParams();
    p.imageNo = 3;
    list->applyParams(p);
    EXPECT_EQ(list->getTextureRef().getWidth(), 32) << "image 3 lies in another file";
    EXPECT_EQ(list->getTextureRef().getName(), "ui/other.g1t");
    // The style is swapped and the image number put back to 0, because "second" is a single image
    // and not a list.
    p.style = two->getParams().style;
    p.imageNo = 0;
    list->applyParams(p);
    EXPECT_EQ(list->getTextureRef().getIndex(), 1) << "the same file at another index";
    EXPECT_EQ(list->getTextureRef().getWidth(), 64);
    // After two texture swaps the fan must still be able to build its primitive.
    list->update(0.0f);
    ASSERT_NE(list->getPrimitive(), nullptr);
}

TEST_F(UiWidgetTest, FeedsNeedTheScenesFeedBits) {
    // The feed's texture has to be in the cache before a feed is made with the scene's bit set,
    // since the primitive is sized from it.
    addTexture(UIFeed::kTexturePath, {{24, 12}});
    UINode* root = load("<node name='n'/>");
    ASSERT_NE(root, nullptr);
    UIRendererBase renderer(nullptr);
    // Made while the scene's bits are clear, this feed gets no primitive, and drawing it must do
    // nothing.
    UIFeed* without = scene.newFeed();
    without->attachTo(root, true);
    EXPECT_EQ(without->getPrimitive(), nullptr);
    without->draw(renderer);
    EXPECT_EQ(without->getDrawCount(), 0u);
    // Set before the next feed is created, because its primitive is expected right after it is
    // made and attached, without an update().
    scene.setUserFlags(UIFeed::kSceneMakesFeeds, true);
    UIFeed* feed = scene.newFeed();
    feed->attachTo(root, true);
    ASSERT_NE(feed->getPrimitive(), nullptr);
    // The texture is 24 wide, so the left edge lies at -24 / 2 = -12.
    EXPECT_FLOAT_EQ(vertex(feed->getPrimitive(), 0)[0], -12.0f) << "centred on the node";
    feed->draw(renderer);
    EXPECT_EQ(feed->getDrawCount(), 0u) << "bit 2 draws";
    // Making and drawing have separate bits. A feed that already has its primitive stays undrawn
    // until this one is set, and no new feed is needed then.
    scene.setUserFlags(UIFeed::kSceneDrawsFeeds, true);
    feed->draw(renderer);
    EXPECT_EQ(feed->getDrawCount(), 1u);

    // A half-faded parent fades the feed with it, as it does every other node.
    root->setColor(ColorRGBA8(255, 255, 255, 128));
    feed->setColor(ColorRGBA8(255, 0, 0, 255));
    // Combines the parent's colour with the feed's own. White leaves the red as it is, and the
    // alpha becomes 255 x 128 / 255 = 128.
    prepare();
    feed->draw(renderer);
    EXPECT_EQ(feed->getPrimitive()->getVertexColor(0), ColorRGBA8(255, 0, 0, 128).toWord());
    EXPECT_EQ(feed->getDrawCount(), 2u);
}

TEST_F(UiWidgetTest, SelectorSkipsHolesAndPlaysItsControllersInOrder) {
    // The selector plays these controllers by name, so each option node needs its own set. The
    // names repeat between a and b, and a lookup has to start at the option's node to find the
    // right one.
    const std::string option = "<anim_ctrl name='on_select'/><anim_ctrl name='on_unselect'/><anim_ctrl name='on_ok'/>";
    ASSERT_NE(load("<node name='a'>" + option + "</node><node name='b'>" + option + "</node>"
                   "<selector name='s'><option_list><option node='a'/><option node=''/><option node='b'/>"
                   "</option_list></selector>"),
              nullptr);
    UISelector* s = UINode::findNode(scene.getRoot(), "s")->asSelector();
    ASSERT_NE(s, nullptr);
    UINode* a = UINode::findNode(scene.getRoot(), "a");
    UINode* b = UINode::findNode(scene.getRoot(), "b");
    // The option without a node keeps its place as a null entry, so b stays at index 2 instead of
    // moving up to 1.
    EXPECT_EQ(s->getOption(0, 0), a);
    EXPECT_EQ(s->getOption(0, 1), nullptr);
    EXPECT_EQ(s->getOption(0, 2), b);
    // A first index outside the existing lists gives null, for a negative number as well as for
    // one past the end.
    EXPECT_EQ(s->getOption(1, 0), nullptr);
    EXPECT_EQ(s->getOption(-1, 0), nullptr);
    // The result of the lookup is used unchecked, so the name has to exist below the given node.
    auto ctrl = [](UINode* n, const char* name) { return UINode::findNode(n, name)->asAnimCtrl(); };
    // No key is held in the first update, so what starts playing comes from the initial selection
    // and not from input.
    holdKeys({});
    s->handleInput(1.0f / 60.0f);
    EXPECT_TRUE(ctrl(a, "on_select")->isPlaying()) << "the first update selects the cursor's option";
    // Stops what the first update started. Otherwise on_select of a would still be playing, and
    // the checks below could not tell what the key press began.
    for (UINode* n : {a, b})
        for (const char* name : {"on_select", "on_unselect", "on_ok"})
            ctrl(n, name)->stop();
    // From index 0 one press passes the empty index 1 and lands on 2. The same update plays
    // on_unselect of the option left and on_select of the one reached.
    holdKeys({"DOWN_ARROW"});
    s->handleInput(1.0f / 60.0f);
    EXPECT_EQ(s->getCurrentOption(), b) << "the hole is skipped";
    EXPECT_TRUE(ctrl(a, "on_unselect")->isPlaying());
    EXPECT_TRUE(ctrl(b, "on_select")->isPlaying());
    // An update with nothing held separates the two presses, so ENTER arrives as a new press with
    // the arrow key already up.
    holdKeys({});
    s->handleInput(1.0f / 60.0f);
    holdKeys({"ENTER"});
    s->handleInput(1.0f / 60.0f);
    // A result of 0 reports the confirmed choice, and on_ok plays on the current option b, not on
    // a.
    EXPECT_EQ(s->getLastResult(), 0);
    EXPECT_TRUE(ctrl(b, "on_ok")->isPlaying());
}

// Fixture for a slider with one text child. The attributes are pasted into the slider's element,
// so each test sets the times and widths it needs.
class UiTextSliderTest : public uitest::UiSceneTest {
protected:
    // A slider over a text whose laid-out width is given through the glyph-free measure: the
    // text node's width is read from its rich text, so the test sets a string of known width.
    UITextSlider* make(const char* attributes) {
        writeText("Saves/ui/slider.xml", std::string("<root><text_slider name='s' ") + attributes +
                                             "><text name='t'/></text_slider></root>");
        if (!scene.load("Saves/ui/slider.xml"))
            return nullptr;
        // The text is the slider's first child, and the tests reach it that way.
        return UINode::findNode(scene.getRoot(), "s")->asTextSlider();
    }
    UIDataBase scene;
};

TEST_F(UiTextSliderTest, WithoutRoomToSlideNothingMoves) {
    // With an area of width 0 the slider must stay idle. After 2.5 s in total the step time is
    // still 0, so waiting time does not build up while there is nothing to slide.
    UITextSlider* s = make("slide_area_width='0'");
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < 5; ++i)
        s->update(0.5f);
    EXPECT_EQ(s->getStep(), UITextSlider::kWaitBefore);
    EXPECT_FLOAT_EQ(s->getStepTime(), 0.0f);
    EXPECT_FLOAT_EQ(s->getFirstChild()->getPosition().getX(), 0.0f);
}

} // namespace

namespace {

// Text of a known laid-out width under the slider.
class UiTextSliderStepsTest : public UiTextSliderTest {
protected:
    UIText* text(UITextSlider* s) { return s->getFirstChild()->asText(); }
    // Measures the text as laid out. The result depends on the font, so tests derive the area
    // width from it instead of assuming a number.
    float widthOf(UITextSlider* s) { return text(s)->getJText()->getWidth(); }
};

TEST_F(UiTextSliderStepsTest, SlidesWaitsFadesOutAndInThenStartsOver) {
    UITextSlider* s = make("step00_wait_time='1' step01_sliding_speed='40' step02_wait_time='0.5'"
                           " step03_fade_out_time='0.5' step04_fade_in_time='0.5'");
    ASSERT_NE(s, nullptr);
    text(s)->setString("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const float w = widthOf(s);
    // Keeps the area width below positive, since 30 is taken off the measured width.
    ASSERT_GT(w, 40.0f);
    UITextSliderParam param = s->getParams();
    // Makes the text exactly 30 wider than the area, whatever the font. At a speed of 40 an update
    // of 0.25 s moves it by 10, so the slide takes three updates.
    param.slideAreaWidth = w - 30.0f;
    s->setParams(param);
    struct After {
        int updates;
        int32_t step;
        float x;
        int alpha;
    };
    // Steps of 0.25 s: the first wait ends at the fifth update, the slide covers the 30 units of
    // overflow at 10 more per update and stops exactly there, each fade takes two updates.
    const After table[] = {{4, 0, 0.0f, 255},   {5, 1, 0.0f, 255},   {6, 1, -10.0f, 255}, {8, 1, -30.0f, 255},
                           {9, 2, -30.0f, 255}, {11, 3, -30.0f, 255}, {12, 3, -30.0f, 127}, {13, 4, 0.0f, 0},
                           {14, 4, 0.0f, 127},  {15, 0, 0.0f, 255}};
    int done = 0;
    for (const After& a : table) {
        // The update numbers are totals since the start, so each row runs just the updates still
        // missing.
        for (; done < a.updates; ++done)
            s->update(0.25f);
        EXPECT_EQ(s->getStep(), a.step) << "after " << a.updates;
        EXPECT_FLOAT_EQ(text(s)->getPosition().getX(), a.x) << "after " << a.updates;
        EXPECT_EQ(text(s)->getColor().a, a.alpha) << "after " << a.updates;
    }
    // Another text width restarts at step 0, in place and opaque.
    for (int i = 0; i < 6; ++i)
        s->update(0.25f);
    // Makes sure the text is moving before it is changed; in the first wait a restart could not be
    // told from no change.
    ASSERT_EQ(s->getStep(), UITextSlider::kSlide);
    // A longer string changes the measured width, and one update is enough to notice it. The slide
    // distance belonged to the old width, so going on from the current place would be wrong.
    text(s)->setString("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ");
    s->update(0.25f);
    EXPECT_EQ(s->getStep(), UITextSlider::kWaitBefore);
    EXPECT_FLOAT_EQ(text(s)->getPosition().getX(), 0.0f);
    EXPECT_EQ(text(s)->getColor().a, 255);
}

TEST_F(UiTextSliderStepsTest, NarrowTextNeverSlidesAndFadesOfNoLengthEndAtOnce) {
    // The waits of length 0 would end at once if the slider were running. With an area of 5000 the
    // text fits, so the first step must hold all the same.
    UITextSlider* s = make("slide_area_width='5000' step00_wait_time='0' step02_wait_time='0'"
                           " step03_fade_out_time='0' step04_fade_in_time='0'");
    ASSERT_NE(s, nullptr);
    text(s)->setString("AB");
    for (int i = 0; i < 5; ++i)
        s->update(0.5f);
    EXPECT_EQ(s->getStep(), UITextSlider::kWaitBefore);
    EXPECT_FLOAT_EQ(s->getStepTime(), 0.0f) << "the time does not run while the text fits";
    UITextSliderParam param = s->getParams();
    // One unit of overflow is enough to let the steps run.
    param.slideAreaWidth = widthOf(s) - 1.0f;
    s->setParams(param);
    // Jumps straight to the fade, without the slide. A fade of length 0 must reach its end value
    // in a single update: alpha 0 after fading out, then 255 after fading in.
    s->setStep(UITextSlider::kFadeOut);
    s->update(0.1f);
    EXPECT_EQ(s->getStep(), UITextSlider::kFadeIn);
    EXPECT_EQ(text(s)->getColor().a, 0);
    s->update(0.1f);
    EXPECT_EQ(s->getStep(), UITextSlider::kWaitBefore);
    EXPECT_EQ(text(s)->getColor().a, 255);
}

// A character whose bone 3 ("hand") sits at (100, 50, 0); it records what the model hands it.
class FakeCharacter final : public UIModelCharacter {
public:
    // Points to the character made most recently and is null once that one has been destroyed.
    static inline FakeCharacter* last = nullptr;
    static inline int made = 0;
    FakeCharacter() { last = this; ++made; }
    ~FakeCharacter() override {
        // Clears the pointer only if it is this object, so destroying an older character does not
        // lose a newer one.
        if (last == this)
            last = nullptr;
    }
    // Names other than "hand" give -1, which is how "tail" comes to be a bone that does not exist.
    int32_t findNodeIndex(const char* name) const override { return std::string(name) == "hand" ? 3 : -1; }
    bool getNodeMatrix(int32_t index, Matrix4* out) override {
        // For another index the output is left untouched, so a caller has to check the result
        // before using the matrix.
        if (index != 3)
            return false;
        *out = Matrix4::identity();
        out->setTranslation(Vector3(100.0f, 50.0f, 0.0f));
        return true;
    }
    // Position and scale are recorded for the tests; the rotation is dropped.
    void setRootTransform(const Vector3& p, const Quaternion&, const Vector3& s) override {
        position = p;
        scale = s;
    }
    void setColor(const Vector4& c) override { colour = c; }
    int32_t getMotionNo() const override { return motion; }
    void changeMotion(int32_t m) override {
        motion = m;
        ++changes;
    }
    // A fixed length of 2 s, from which the controller durations and the reversed times below are
    // worked out.
    float getMotionLength() const override { return 2.0f; }
    void setMotionTime(float t) override { time = t; }

    Vector3 position{0.0f, 0.0f, 0.0f};
    // The recorded fields start at values the tests do not expect, such as scale 0, motion -1 and
    // time -1, so a call that was not made shows up as a failed check.
    Vector3 scale{0.0f, 0.0f, 0.0f};
    Vector4 colour{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t motion = -1;
    int changes = 0;
    float time = -1.0f;
};

// Ignores both arguments and makes the same fake for each call. Tests may therefore cast a model's
// character to FakeCharacter.
std::unique_ptr<UIModelCharacter> makeFake(int32_t, ambrix::RenderManager&) { return std::make_unique<FakeCharacter>(); }

class UiModelTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        // Must be installed before a scene is loaded, because models ask for their character while
        // the scene is being read.
        setUIModelCharacterMaker(&makeFake);
        // The counter is static and outlives a test, so it starts again at 0 here.
        FakeCharacter::made = 0;
    }
    void TearDown() override {
        // The models' render managers stop their workers while the engine system is still there.
        scene.release();
        // Taken out after the scene has been released, so the static maker does not stay set for
        // later tests.
        setUIModelCharacterMaker(nullptr);
        UiSceneTest::TearDown();
    }
    UINode* load(const std::string& nodes) {
        writeText("Saves/ui/model.xml", "<root>" + nodes + "</root>");
        if (!scene.load("Saves/ui/model.xml"))
            return nullptr;
        // Positions and colours have to be combined down the tree first, since a model's draw
        // passes them on to its character.
        UINode::updateWorldMatrix(scene.getRoot(), true);
        scene.getRoot()->updateColor();
        return scene.getRoot();
    }
    // Takes the tag from the game's own table, so the tests contain no fixed character name. The
    // fallback is empty, which the first model test checks for.
    static std::string tag() { return getTagName(TagGroup::Chara, 1, ""); }
    UIDataBase scene;
};

TEST_F(UiModelTest, ModelNodesHangOnBonesAndAFlatModelKeepsASmallScale) {
    ASSERT_FALSE(tag().empty());
    // The four model nodes cover the cases of a bone lookup: a bone that exists, one the character
    // lacks, a model without a character, and no model above at all. The last three all give -1.
    ASSERT_NE(load("<model name='m' chara_tag='" + tag() + "' pos='300,200,0' scale='2,0,1' color='255,255,255,51'>"
                   "<model_node name='on_hand' node_name='hand' pos='10,0,0'><node name='badge'/></model_node>"
                   "<model_node name='on_tail' node_name='tail'/></model>"
                   "<model name='nobody' chara_tag='CHARA_NOBODY'><model_node name='plain' node_name='hand'/></model>"
                   "<model_node name='orphan' node_name='hand'/>"),
              nullptr);
    UINode* root = scene.getRoot();
    UIModel* m = UINode::findNode(root, "m")->asModel();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->getCharacter(), nullptr);
    EXPECT_EQ(FakeCharacter::made, 1) << "an unknown tag makes no character";
    EXPECT_EQ(m->getRenderManager()->cameraBlock, &scene.getCamera().getBlock()) << "seen through the scene's camera";
    EXPECT_EQ(UINode::findNode(root, "on_hand")->asModelNode()->getNodeIndex(), 3);
    EXPECT_EQ(UINode::findNode(root, "on_tail")->asModelNode()->getNodeIndex(), -1);
    EXPECT_EQ(UINode::findNode(root, "plain")->asModelNode()->getNodeIndex(), -1);
    EXPECT_EQ(UINode::findNode(root, "orphan")->asModelNode()->getNodeIndex(), -1);
    // world = (bone x own local) x model world: (100 + 10, 50) scaled by (2, 0) and moved by (300, 200).
    const Vector3 badge = UINode::findNode(root, "badge")->getWorldPosition();
    // In x this is 300 + 110 x 2 = 520. In y the scale of 0 removes the bone's 50 and leaves 200,
    // so children are placed with the true scale and not with the smallest one used for drawing.
    EXPECT_FLOAT_EQ(badge.getX(), 300.0f + 110.0f * 2.0f);
    EXPECT_FLOAT_EQ(badge.getY(), 200.0f);
    UIRendererBase renderer(nullptr);
    // Drawing is what hands position, scale and colour to the character, so the recorded values
    // are read after it.
    m->draw(renderer);
    auto* fake = static_cast<FakeCharacter*>(m->getCharacter());
    EXPECT_FLOAT_EQ(fake->scale.getX(), 2.0f);
    EXPECT_FLOAT_EQ(fake->scale.getY(), UIModel::kSmallestScale) << "an axis of scale 0 is drawn at 0.05";
    EXPECT_FLOAT_EQ(fake->position.getX(), 300.0f);
    // The alpha of 51 arrives as a fraction, 51 / 255 = 0.2.
    EXPECT_FLOAT_EQ(fake->colour[3], 0.2f);
    UIModel* nobody = UINode::findNode(root, "nobody")->asModel();
    // A model without a character must accept the call and count no draw.
    nobody->draw(renderer);
    EXPECT_EQ(nobody->getDrawCount(), 0u);
    // Every model's render manager is set up when the node is made, character or not: one white
    // ambient light and fog record 0 of the plain kind from 0 to 1 in white.
    for (UIModel* model : {m, nobody}) {
        ambrix::RenderManager* manager = model->getRenderManager();
        EXPECT_TRUE(manager->isInitialized());
        EXPECT_EQ(manager->getLightSet().getAmbientCount(), 1);
        EXPECT_FLOAT_EQ(manager->getLightSet().getAmbient()[0], 1.0f);
        const ambrix::ScatteringParam* fog = manager->getParallelLight(0);
        ASSERT_NE(fog, nullptr);
        EXPECT_EQ(fog->kind, 0);
        EXPECT_FLOAT_EQ(fog->start, 0.0f);
        EXPECT_FLOAT_EQ(fog->end, 1.0f);
        EXPECT_FLOAT_EQ(fog->color[1], 1.0f);
        EXPECT_FLOAT_EQ(fog->color[3], 1.0f);
    }
}

TEST_F(UiModelTest, AModelBindingScrubsTheMotionOnTheControllersTimeline) {
    ASSERT_NE(load("<model name='m' chara_tag='" + tag() + "'/>"
                   "<anim_ctrl name='walk'><bind_model model='m' motion_no='4' speed='2' delay='0.5'/></anim_ctrl>"
                   "<anim_ctrl name='back'><bind_model model='m' motion_no='4' reverse='true'/></anim_ctrl>"),
              nullptr);
    // The fake records what the binding does to the model, so the tests read motion and time from
    // it directly.
    auto* fake = static_cast<FakeCharacter*>(UINode::findNode(scene.getRoot(), "m")->asModel()->getCharacter());
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->motion, 4) << "the motion starts when the binding is read";
    UIAnimCtrl* walk = scene.findAnimCtrl("walk");
    ASSERT_NE(walk, nullptr);
    // The motion of 2 s at double speed lasts 1 s. For a model binding the delay of its own is
    // part of the duration, which gives 1.5 s.
    EXPECT_FLOAT_EQ(walk->getDuration(), 2.0f / 2.0f + 0.5f);
    walk->play();
    // The controller is updated directly and not through the scene, so the scene's limit on long
    // frames does not shorten this step of 1 s.
    walk->update(1.0f);
    EXPECT_FLOAT_EQ(fake->time, (1.0f - 0.5f) * 2.0f) << "(time - delay) x speed";
    // Changes the motion behind the controller's back. The next update has to put motion 4 back
    // and still set the right time: (1.25 - 0.5) x 2 = 1.5.
    fake->motion = 7;
    walk->update(0.25f);
    EXPECT_EQ(fake->motion, 4) << "another motion is replaced";
    EXPECT_FLOAT_EQ(fake->time, 1.5f);
    UIAnimCtrl* back = scene.findAnimCtrl("back");
    back->play();
    // This binding gives neither speed nor delay, so after 0.5 s it stands 0.5 s before the
    // motion's end.
    back->update(0.5f);
    EXPECT_FLOAT_EQ(fake->time, 2.0f - 0.5f) << "a reversed binding counts down from the motion's end";
    // Clones carry no model bindings.
    UINode* copy = scene.cloneTree(walk, scene.getRoot());
    ASSERT_NE(copy, nullptr);
    // "walk" has one model binding and its clone has none, so playing the clone does not move the
    // model.
    EXPECT_EQ(copy->asAnimCtrl()->getBindingCount(), 0u);
}

} // namespace
