// Drawing a scene on a recording device: the order and blend of each node's draw, the alpha-mask
// and stencil-mask subtrees as recorded context states and commands, and depth sorting.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "ui/scene/UIDataBase.h"
#include "ui/scene/UIDrawDevice.h"
#include "ui/nodes/UINode.h"
#include "ui/nodes/UIRenderer.h"
#include "ui/nodes/UITraverser.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace {

// Colour-write masks of render target 0 as the recording context keeps them.
constexpr uint8_t kWriteRgb = 0x7;
// Together with kWriteRgb this covers the full mask: 0x7 | 0x8 = 0xF, which is kWriteAll.
constexpr uint8_t kWriteAlpha = 0x8;
constexpr uint8_t kWriteAll = 0xF;

// One draw as a probe saw it. The defaulted comparison takes in name, blend and mask, so a test
// can compare a whole list of draws in one expectation, order included.
struct DrawRecord {
    std::string name;
    uint32_t forcedBlend;
    uint8_t writeMask;
    bool operator==(const DrawRecord&) const = default;
};

// gtest finds this overload by argument-dependent lookup, so it has to stay in the namespace of
// DrawRecord; without it a failed comparison prints raw bytes. The cast to int is needed because a
// uint8_t would go to the stream as a character.
void PrintTo(const DrawRecord& r, std::ostream* os) {
    *os << "{" << r.name << ", 0x" << std::hex << r.forcedBlend << ", 0x" << int(r.writeMask) << "}";
}

// A drawable node that writes down each draw with the renderer's forced blend and the colour
// writes the context holds at that moment.
class DrawProbe final : public UINode {
public:
    DrawProbe(UIDataBase* owner, std::vector<DrawRecord>* log, int32_t blendKind)
        : UINode(owner), m_log(log), m_blend(blendKind) {}
    // Probes pass for sprites. The depth-sorting test counts on them being collected, while its
    // group node of kind UI_NODE_KIND_NODE is left out.
    int32_t getKind() const override { return UI_NODE_KIND_SPRITE; }
    int32_t getBlendKind() const override { return m_blend; }
    void draw(UIRendererBase& renderer) override {
        // Blend and write mask have to be read while the draw runs: the renderer changes both
        // between passes, so one node can leave a record with kWriteAlpha and another with
        // kWriteAll.
        m_log->push_back({getName(), renderer.getForcedBlend(), renderer.getContext()->getRecordCache().writeMask[0]});
    }

private:
    // Borrowed from the fixture, which declares draws before m_probes and so destroys the probes
    // first.
    std::vector<DrawRecord>* m_log;
    int32_t m_blend;
};

class UIRendererTest : public scldraw::LayoutDeviceFixture {
protected:
    // The base set-up has to come first, because the shader states are created on its m_device and
    // m_allocator. A failed assertion here returns before the scene is built, and gtest then skips
    // the test body.
    void SetUp() override {
        LayoutDeviceFixture::SetUp();
        m_states = vxgl::CShaderStateManager::create(m_device, &m_allocator);
        ASSERT_NE(m_states, nullptr);
        scene = std::make_unique<UIDataBase>();
        // reset(true) gives the scene the root that getRoot() answers; the test of a scene without
        // root uses a UIDataBase that never had this call.
        scene->reset(true);
    }
    // The scene goes while the probes linked into its tree still exist, so it meets no freed
    // nodes. The states are released before the base teardown because they were created on the
    // base fixture's device and allocator.
    void TearDown() override {
        scene.reset();
        m_probes.clear();
        m_states->release();
        LayoutDeviceFixture::TearDown();
    }
    // The fixture keeps ownership and hands out a raw pointer, which stays valid when m_probes
    // grows because the vector holds unique_ptrs. The expected lists count on siblings being drawn
    // in the order of these calls.
    UINode* probe(UINode* parent, const char* name, int32_t blendKind = UI_BLEND_AVE) {
        m_probes.push_back(std::make_unique<DrawProbe>(scene.get(), &draws, blendKind));
        m_probes.back()->setName(name);
        m_probes.back()->attachTo(parent, true);
        return m_probes.back().get();
    }

    std::unique_ptr<UIDataBase> scene;
    std::vector<DrawRecord> draws;
    std::vector<std::unique_ptr<DrawProbe>> m_probes;
    vxgl::CShaderStateManager* m_states = nullptr;
};

// A masked node is drawn twice: first with kUIBlendMaskMultiply into alpha alone, then with the
// masked form of its own blend into all channels, so UI_BLEND_ADD ends as kUIBlendMaskedAdd.
// Children without a mask setting follow the node above them, as mask_part and first_child show.
// That makes 2 mask draws, 4 for first and its child, 2 redraws, 2 for second and 1 for after: 11
// records.
TEST_F(UIRendererTest, AnAlphaMaskIsSharedByTheMaskedSiblingsThatFollowIt) {
    UINode* root = scene->getRoot();
    UINode* mask = probe(root, "mask");
    mask->setAlphaMask(UI_MASK_CREATE);
    probe(mask, "mask_part");
    UINode* first = probe(root, "first", UI_BLEND_ADD);
    first->setAlphaMask(UI_MASK_MASKED);
    probe(first, "first_child", UI_BLEND_SUB);
    UINode* second = probe(root, "second");
    second->setAlphaMask(UI_MASK_MASKED);
    // This flag is what brings the mask back: first lacks it, so the two kUIBlendMaskRedraw
    // records stand ahead of second alone.
    second->setFlags(UINode::kFlagAlphaMaskedProperly, true);
    // An unmasked sibling at the end shows that the mask state stops with the subtree of second:
    // one draw, no forced blend, all channels.
    probe(root, "after");

    scene->render(false, false);
    const std::vector<DrawRecord> expected = {
        {"mask", kUIBlendMaskCreate, kWriteAlpha},
        {"mask_part", kUIBlendMaskCreate, kWriteAlpha},
        {"first", kUIBlendMaskMultiply, kWriteAlpha},
        {"first", kUIBlendMaskedAdd, kWriteAll},
        {"first_child", kUIBlendMaskMultiply, kWriteAlpha},
        {"first_child", kUIBlendMaskedSub, kWriteAll},
        // The second masked node asks for the mask again: it is redrawn with source-replace.
        {"mask", kUIBlendMaskRedraw, kWriteAlpha},
        {"mask_part", kUIBlendMaskRedraw, kWriteAlpha},
        {"second", kUIBlendMaskMultiply, kWriteAlpha},
        {"second", kUIBlendMaskedAve, kWriteAll},
        {"after", 0, kWriteAll},
    };
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(m_device->getRecordCache().writeMask[0], kWriteAll) << "colour writes all on after the render";
}

TEST_F(UIRendererTest, AStencilCreateSubtreeEndsWithColourOnAndAlphaOff) {
    UINode* root = scene->getRoot();
    UINode* shape = probe(root, "shape");
    shape->setStencilMask(UI_MASK_CREATE);
    UINode* masked = probe(root, "masked");
    masked->setStencilMask(UI_MASK_MASKED);

    // Only the mask walk: the render itself puts all colour writes back at its end.
    scene->prepareRender();
    UINormalRenderer renderer(m_device);
    // Has to be taken before the walk: the commands read back are those between this cursor and
    // the one after it, so anything recorded earlier cannot add to the count of clears.
    const uint32_t* from = m_device->getCursor();
    UIRendererTraverser createWalk(&renderer, scene.get());
    shape->traverse(createWalk);
    const auto created = scldraw::readRecordedCommands(from, m_device->getCursor());
    EXPECT_EQ(scldraw::countCommands(created, vxgl::DLCMD_CLEAR), 1u) << "the stencil is cleared for the new mask";
    // The shape itself is drawn with write mask 0, so it leaves no colour. After its subtree rgb
    // is on again but alpha stays off, 0x7 and not 0xF.
    EXPECT_EQ(draws.back(), (DrawRecord{"shape", 0, 0}));
    EXPECT_EQ(m_device->getRecordCache().writeMask[0], kWriteRgb);
    EXPECT_FALSE(m_device->getRecordCache().stencil) << "the stencil test ends with the subtree";

    // The traverser is new but the renderer and device are the same, so this walk starts from what
    // the create walk left: the masked node is drawn with colour writes 0x7 and they are still 0x7
    // afterwards.
    UIRendererTraverser maskedWalk(&renderer, scene.get());
    masked->traverse(maskedWalk);
    EXPECT_EQ(draws.back(), (DrawRecord{"masked", 0, kWriteRgb}));
    EXPECT_EQ(m_device->getRecordCache().writeMask[0], kWriteRgb);
}

TEST_F(UIRendererTest, HiddenTransparentAndFlatNodesAreNotDrawn) {
    UINode* root = scene->getRoot();
    UINode* hidden = probe(root, "hidden");
    hidden->setVisible(false);
    // Visible in itself; it is missing from both results because the walk does not go below its
    // hidden parent.
    probe(hidden, "under_hidden");
    UINode* faded = probe(root, "faded");
    faded->setAnimColor(ColorRGBA8(255, 255, 255, 0));
    UINode* flat = probe(root, "flat");
    // A small positive, a zero and a small negative factor: the base renderer counts a node scaled
    // like this as flat.
    flat->setScale(Vector3(0.001f, 0.0f, -0.001f));
    probe(root, "plain");
    scene->render(false, true);
    // The normal renderer hands transparent and flat nodes to their draw as well.
    const std::vector<std::string> names = {"faded", "flat", "plain"};
    std::vector<std::string> drawn;
    for (const DrawRecord& r : draws)
        drawn.push_back(r.name);
    EXPECT_EQ(drawn, names);

    // The base renderer leaves them out.
    draws.clear();
    // The same tree walked by hand with the base class: of the three nodes drawn above, plain
    // alone remains, so whether a transparent or flat node is drawn depends on the renderer and
    // not on the tree.
    UIRendererBase base(m_device);
    UIRendererTraverser walk(&base, scene.get());
    root->traverse(walk);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].name, "plain");
}

TEST_F(UIRendererTest, DepthSortingDrawsFarthestFirstAndKeepsWalkOrderForEqualDepths) {
    UINode* root = scene->getRoot();
    UINode* group = scene->createNodeOfKind(UI_NODE_KIND_NODE);
    group->attachTo(root, true);
    group->setPosition(Vector3(0.0f, 0.0f, 2.0f));
    // Depth adds up along the parents: 2 from the group and 3 here make 5, the same as near_b
    // directly under the root. The tie has to be settled by walk order, and near_a is walked
    // first.
    probe(group, "near_a")->setPosition(Vector3(0.0f, 0.0f, 3.0f));
    probe(root, "far")->setPosition(Vector3(0.0f, 0.0f, 10.0f));
    probe(root, "near_b")->setPosition(Vector3(0.0f, 0.0f, 5.0f));
    // The 80 fillers and the 3 named probes make the 83 draws expected below. At z -1 they sort
    // behind the depths 10 and 5, so the first of them stands at index 3.
    for (int i = 0; i < 80; ++i)
        probe(root, "filler")->setPosition(Vector3(0.0f, 0.0f, -1.0f));
    scene->renderDepthSorted();
    ASSERT_EQ(draws.size(), 83u) << "the plain group node is not collected; the list grows past 64";
    EXPECT_EQ(draws[0].name, "far");
    EXPECT_EQ(draws[1].name, "near_a");
    EXPECT_EQ(draws[2].name, "near_b");
    EXPECT_EQ(draws[3].name, "filler");
}

// Setting a program, even a null one, leaves its stage unmarked, which the assertions confirm
// before the render. A mark found afterwards must therefore come from the render.
TEST_F(UIRendererTest, ARenderMarksEveryStateGroupOfTheShaderStatesForReapplication) {
    for (int stage = 0; stage < 6; ++stage)
        m_states->setStageProgram(stage, nullptr);
    for (int stage = 0; stage < 6; ++stage)
        ASSERT_FALSE(m_states->getStageChanged(stage));
    scene->render(false, true);
    for (int stage = 0; stage < 6; ++stage)
        EXPECT_TRUE(m_states->getStageChanged(stage)) << "stage " << stage;
    // Compares addresses: the states must point at the scene's own parameter object, and a copy
    // with equal values would fail.
    EXPECT_EQ(m_states->getStateTable(), &scene->getRenderParams());
}

TEST_F(UIRendererTest, ASceneWithoutRootDrawsNothingAndRestoresNothing) {
    UIDataBase empty;
    const uint32_t* from = m_device->getCursor();
    empty.render(true, true);
    empty.renderDepthSorted();
    // An equal cursor means that no command was recorded, neither a draw nor one that puts a state
    // back after a render.
    EXPECT_EQ(m_device->getCursor(), from);
}

} // namespace

namespace {
// The source is registered as a plain function, so the device it answers travels through this
// global, which the test changes between its steps.
vxgl::CDX11GraphicsDevice* g_handedDevice = nullptr;
vxgl::CDX11GraphicsDevice* handedDevice() { return g_handedDevice; }
} // namespace

TEST_F(UIRendererTest, AStepDrawsWithTheDeviceTheRegisteredSourceHandsOverNotTheEnginesOwn) {
    probe(scene->getRoot(), "drawn");
    // The destructor runs however the body is left, also when the ASSERT_EQ below returns early,
    // so neither the registered source nor the engine's missing device reaches TearDown or the
    // next test.
    struct Restore {
        vxgl::CDX11GraphicsDevice* engine;
        ~Restore() {
            setUIDrawDeviceSource(nullptr);
            vxgl::setGraphicsDevice(engine);
        }
    } restore{vxgl::getGraphicsDevice()};

    // The source answers null (no frame): nothing is drawn, though the engine has a device.
    g_handedDevice = nullptr;
    setUIDrawDeviceSource(&handedDevice);
    scene->render(false, true);
    EXPECT_TRUE(draws.empty());

    // The engine without a device: the scene still draws on the one handed over.
    vxgl::setGraphicsDevice(nullptr);
    g_handedDevice = m_device;
    scene->render(false, true);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].name, "drawn");

    // Unregistered, a step takes the engine's device again.
    setUIDrawDeviceSource(nullptr);
    // Checked while the engine still has no device: null proves that the handed-over device is no
    // longer used. With the engine's device already back, both ways would answer m_device and the
    // check could tell nothing.
    EXPECT_EQ(getUIDrawDevice(), nullptr);
    vxgl::setGraphicsDevice(m_device);
    EXPECT_EQ(getUIDrawDevice(), m_device);
}
