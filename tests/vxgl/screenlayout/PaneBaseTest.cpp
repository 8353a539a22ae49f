// Pane base: placement tolerance, anchors, the translation fast path and the full rebuild,
// hidden subtrees, effective alpha, animation values and bindings, re-parenting in place, and
// sub-texture coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "LayoutTestSupport.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"

using vxgl::scl::CFunctionCurve;
using vxgl::scl::CLayout;
using vxgl::scl::CPaneBase;
using vxgl::scl::CPicturePane;
using vxgl::scl::CWindowPane;
using vxgl::scl::S_FLOAT_VECTOR4;

namespace {

S_FLOAT_VECTOR4 paneVector(float x, float y, float z = 0.0f) {
    S_FLOAT_VECTOR4 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// A pane with one texture stage whose four corners keep their coordinates.
class OneStagePane final : public CPaneBase {
public:
    // The pane brings its own world and local matrices, so a test can keep it on the stack instead
    // of having a layout create it.
    explicit OneStagePane(const char* name)
        : CPaneBase(vxgl::scl::prvt::S_OBJECT_MEMORY_OWNER{}, name, KIND_PICTURE, &m_world, &m_local, true, 1,
                    nullptr) {}
    // Only part 0 has a stage. The base must ask this before it touches corners, which the
    // remapping test checks with stage 1.
    uint32_t getTextureStageCount(uint32_t part) const override { return part == 0 ? 1 : 0; }
    // On failure u and v are left as the caller set them.
    bool getTexCoord(uint32_t stage, uint32_t corner, uint32_t, float* u, float* v) const override {
        if (stage != 0 || corner > 3)
            return false;
        *u = m_uv[corner][0];
        *v = m_uv[corner][1];
        return true;
    }
    // Writes to other stages or corners are dropped, so a stray remap cannot run past the array.
    void setTexCoord(uint32_t stage, uint32_t corner, float u, float v, uint32_t) override {
        if (stage == 0 && corner < 4) {
            m_uv[corner][0] = u;
            m_uv[corner][1] = v;
        }
    }
    // The corners start as the unit square, in the order top left, top right, bottom left, bottom
    // right. The array is public so that tests can read the result directly.
    float m_uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};

private:
    Matrix4 m_world;
    Matrix4 m_local;
};

// The chain is root, child, grandchild. The root's size of 100 by 50 is what the anchor and design
// size tests calculate with.
struct PaneFixture : ::testing::Test {
    void SetUp() override {
        layout = scltest::makeTestLayout(heap.get(), false, 16);
        ASSERT_NE(layout, nullptr);
        root = layout->createPane("Root_p", CPaneBase::KIND_NULL, 100, 50, 4, 4);
        child = layout->createPane("Null_c", CPaneBase::KIND_NULL, 20, 10, 4, 4);
        grandchild = layout->createPane("Txt_g", CPaneBase::KIND_TEXT_BOX, 0, 0, 0, 4);
        ASSERT_NE(grandchild, nullptr);
        CPaneBase::attachTo(root, child, false);
        CPaneBase::attachTo(child, grandchild, false);
        // This first update brings the matrices up to date, so a flag that a test later finds
        // cleared or set comes from that test's own writes.
        layout->updatePanes(nullptr);
    }
    // This runs before the members are destroyed, so the layout is released while the heap and the
    // scoped resources still exist.
    void TearDown() override { layout->release(); }

    // The caller owns one reference to the curve and must release it. A pane that binds the curve
    // takes a reference of its own.
    CFunctionCurve* curve(std::initializer_list<std::pair<float, float>> keys) {
        return scltest::makeLinearCurve(layout, keys);
    }

    // The heap is declared before the scope that uses it, so it is also destroyed after it.
    scltest::TestHeap heap{4u << 20};
    scltest::ScopedLayoutResources scope{heap.get()};
    CLayout* layout = nullptr;
    CPaneBase* root = nullptr;
    CPaneBase* child = nullptr;
    CPaneBase* grandchild = nullptr;
};

} // namespace

TEST_F(PaneFixture, WritesWithinTheToleranceChangeNothing) {
    // The flag is cleared by hand first, since otherwise a flag left from the setup could hide
    // whether the write was dropped.
    child->setFlag(CPaneBase::kFlagTranslationChanged, false);
    child->setPosition(paneVector(0.001f, -0.001f));
    EXPECT_FALSE(child->testFlag(CPaneBase::kFlagTranslationChanged));
    // A write within the tolerance is dropped altogether: the stored value stays 0 instead of
    // taking the small difference.
    EXPECT_EQ(child->getPosition().x, 0.0f);
    child->setPosition(paneVector(0.002f, 0.0f));
    EXPECT_TRUE(child->testFlag(CPaneBase::kFlagTranslationChanged));
    // A move marks only the translation. The local scale and rotation stay valid, and that is what
    // lets the next update take the fast path.
    EXPECT_TRUE(child->testFlag(CPaneBase::kFlagLocalValid));
    child->setScale(1.001f, 1.0f);
    // Scale and rotation have a tolerance too: 1 to 1.001 and 0 to 0.0011 both count as unchanged.
    const float sameRotation[4] = {0.0011f, 0.0f, 0.0f, 0.0f};
    child->setRotation(sameRotation);
    EXPECT_TRUE(child->testFlag(CPaneBase::kFlagLocalValid));
    // A real scale change invalidates the local matrix, so the next update has to rebuild it.
    child->setScale(1.5f, 1.0f);
    EXPECT_FALSE(child->testFlag(CPaneBase::kFlagLocalValid));
}

TEST_F(PaneFixture, AnchorsPlaceChildrenOnTheParentsRectangle) {
    struct Case {
        uint8_t anchor;
        float x, y;
    };
    // The high half of the anchor picks left, centre or right over the width of 100, and the low
    // half top, middle or bottom over the height of 50, with y pointing up. So 0x00 gives (-50,
    // 25) and 0x20 gives (50, 25).
    const Case cases[] = {{0x00, -50.0f, 25.0f}, {0x11, 0.0f, 0.0f}, {0x22, 50.0f, -25.0f}, {0x20, 50.0f, 25.0f}};
    for (const Case& c : cases) {
        child->setAnchor(c.anchor);
        // Clearing the flag makes the update recompute the child for each case, whether or not
        // setting the anchor does so itself.
        child->setFlag(CPaneBase::kFlagWorldValid, false);
        layout->updatePanes(nullptr);
        const S_FLOAT_VECTOR4 world = child->getWorldPosition();
        EXPECT_FLOAT_EQ(world.x, c.x) << int(c.anchor);
        EXPECT_FLOAT_EQ(world.y, c.y) << int(c.anchor);
    }
}

TEST_F(PaneFixture, WorldPositionFollowsTheParentLinkAndAlwaysCarriesWOne) {
    EXPECT_FALSE(root->hasParentLink());
    EXPECT_TRUE(child->hasParentLink());
    root->setPosition(paneVector(30.0f, 0.0f));
    child->setPosition(paneVector(5.0f, 2.0f, 1.0f));
    layout->updatePanes(nullptr);
    // A pane without a parent answers its local position, with one its refreshed world translation.
    const S_FLOAT_VECTOR4 local = root->getWorldPosition();
    EXPECT_FLOAT_EQ(local.x, 30.0f);
    // There is no update after this move. The last one left the child at 30 + 5 = 35, so 36 can
    // only come from a refresh inside the getter.
    child->setPosition(paneVector(6.0f, 2.0f, 1.0f));
    const S_FLOAT_VECTOR4 world = child->getWorldPosition();
    EXPECT_FLOAT_EQ(world.x, 36.0f) << "the transform is refreshed before it is read";
    EXPECT_FLOAT_EQ(world.y, 2.0f);
    EXPECT_FLOAT_EQ(world.w, 1.0f);
    // The design size is the root pane's size.
    int32_t width = -1, height = -1;
    layout->getDesignSize(width, height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, 50);
}

TEST_F(PaneFixture, TranslationOnlyChangesTakeTheFastPathUnlessForced) {
    // With a scaled root the fast path must still multiply the child's offset: (10, 5) becomes
    // (20, 10) in the world.
    root->setScale(2.0f, 2.0f);
    layout->updatePanes(nullptr);
    // A mark in the rotation rows survives the fast path and is overwritten by a full rebuild.
    const float mark = 7.0f;
    // In an unrotated matrix this element is 0, so the 7 can stay only if the update leaves the
    // rotation rows alone.
    child->getWorldMatrix()->at(0, 1) = mark;
    child->setPosition(paneVector(10.0f, 5.0f));
    layout->updatePanes(nullptr);
    EXPECT_FLOAT_EQ(child->getWorldMatrix()->at(0, 1), mark);
    // Row 3 holds the translation.
    EXPECT_FLOAT_EQ(child->getWorldMatrix()->at(3, 0), 20.0f);
    EXPECT_FLOAT_EQ(grandchild->getWorldMatrix()->at(3, 1), 10.0f) << "the move reaches the grandchild";

    // The flag overrides the choice even though only the position changes. The full product then
    // clears the mark and places the child at 11 * 2 = 22.
    child->setFlag(CPaneBase::kFlagFullRebuild, true);
    child->setPosition(paneVector(11.0f, 5.0f));
    layout->updatePanes(nullptr);
    EXPECT_FLOAT_EQ(child->getWorldMatrix()->at(0, 1), 0.0f) << "bit 9 forces the full product";
    EXPECT_FLOAT_EQ(child->getWorldMatrix()->at(3, 0), 22.0f);
}

TEST_F(PaneFixture, AParentMovedAndTurnedInOneFrameRebuildsItsChildrenWhole) {
    // A move with a scale or rotation change in the same frame takes the parent's full rebuild,
    // so the children must take it too: a translation-only update would keep their old scale
    // and turn.
    root->setPosition(paneVector(5.0f, 0.0f));
    // The root now has both a translation and a scale change pending. The children did not change
    // themselves, so they depend on the parent to pass on which kind of update it took.
    root->setScale(2.0f, 2.0f);
    layout->updatePanes(nullptr);
    EXPECT_FLOAT_EQ(child->getWorldMatrix()->at(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(grandchild->getWorldMatrix()->at(1, 1), 2.0f);

    // Angles are in degrees, and the third component turns about z.
    const float quarterTurn[4] = {0.0f, 0.0f, 90.0f, 0.0f};
    root->setPosition(paneVector(6.0f, 0.0f));
    root->setRotation(quarterTurn);
    layout->updatePanes(nullptr);
    EXPECT_NEAR(child->getWorldMatrix()->at(0, 0), 0.0f, 1e-4f);
    // After 90 degrees the root's scale of 2 moves from the diagonal to the neighbouring element.
    // The sign is left open, and the tolerance allows for the sine and cosine not being exact in
    // floats.
    EXPECT_NEAR(std::fabs(child->getWorldMatrix()->at(0, 1)), 2.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(grandchild->getWorldMatrix()->at(0, 1)), 2.0f, 1e-4f);
}

TEST_F(PaneFixture, ARotatedParentForcesTheFullRebuildOfItsDescendants) {
    const float quarterTurn[4] = {0.0f, 0.0f, 90.0f, 0.0f};
    root->setRotation(quarterTurn);
    layout->updatePanes(nullptr);
    // The child was never turned itself. The update hands the flag down, and the child's later
    // moves use it to avoid the fast path.
    EXPECT_TRUE(child->testFlag(CPaneBase::kFlagRotated));
    child->setPosition(paneVector(10.0f, 0.0f));
    layout->updatePanes(nullptr);
    const S_FLOAT_VECTOR4 world = child->getWorldPosition();
    // A move of 10 along the child's x comes out along the world's y. Merely scaling the offset,
    // as for an unrotated parent, would leave it on x.
    EXPECT_NEAR(std::fabs(world.y), 10.0f, 1e-4f) << "the move turns with the parent";
    EXPECT_NEAR(world.x, 0.0f, 1e-4f);
}

TEST_F(PaneFixture, HiddenSubtreesWithValidMatricesAreSkipped) {
    // Hiding affects the subtree without touching the descendants' own flags: the grandchild still
    // reports itself visible, only not in the tree.
    child->setVisible(false);
    EXPECT_FALSE(grandchild->isVisibleInTree());
    EXPECT_TRUE(grandchild->isVisible());
    grandchild->setPosition(paneVector(3.0f, 0.0f));
    layout->updatePanes(nullptr);
    // The update skips the hidden subtree, so the matrix keeps its old translation while the new
    // position waits in the pane.
    EXPECT_FLOAT_EQ(grandchild->getWorldMatrix()->at(3, 0), 0.0f);
    // The change flag must survive the skipped update, or the grandchild would stay at 0 once it
    // is shown again.
    child->setVisible(true);
    layout->updatePanes(nullptr);
    EXPECT_FLOAT_EQ(grandchild->getWorldMatrix()->at(3, 0), 3.0f);
}

TEST_F(PaneFixture, EffectiveAlphaMultipliesOnlyUnderParentsThatPassItOn) {
    // Both panes are at half alpha. Without the flag on the child, the grandchild's effective
    // alpha is just its own 128.
    child->getBlendInfo(0)->alpha = 128;
    grandchild->getBlendInfo(0)->alpha = 128;
    layout->updatePanes(nullptr);
    EXPECT_EQ(grandchild->getEffectiveAlpha(), 128);
    child->setFlag(CPaneBase::kFlagAlphaToChildren, true);
    layout->updatePanes(nullptr);
    // 128 * 128 / 255 is about 64.25, which is stored as 64.
    EXPECT_EQ(grandchild->getEffectiveAlpha(), 64);
}

TEST_F(PaneFixture, AnimationValuesFollowTheKindTable) {
    struct Visibility {
        double value;
        bool visible;
    };
    // A value just short of 1, such as 0.99999, still counts as 1 and shows the pane, while 0.9999
    // does not.
    for (const Visibility& c : {Visibility{0.0, false}, Visibility{0.9999, false}, Visibility{1.0, true},
                                Visibility{0.99999, true}}) {
        // The first argument is the part, the third the kind and the last the value read from a
        // curve.
        child->applyAnimationValue(0, 6, 54, c.value);
        EXPECT_EQ(child->isVisible(), c.visible) << c.value;
    }
    child->applyAnimationValue(0, 1, 8, 33.9);
    // Sizes are whole numbers and truncate, so 33.9 gives 33, not 34.
    EXPECT_EQ(child->getSize()[0], 33);
    // Values a damaged curve gives truncate as the processor does: to INT32_MIN, whose low bits
    // are 0 (a size of 0, hidden).
    for (const double damaged : {std::nan(""), 1e12, -1e300}) {
        child->applyAnimationValue(0, 1, 9, damaged);
        EXPECT_EQ(child->getSize()[1], 0) << damaged;
        // The pane is shown again in each round. Otherwise the hidden state left by the previous
        // value would satisfy the check.
        child->setVisible(true);
        child->applyAnimationValue(0, 6, 54, damaged);
        EXPECT_FALSE(child->isVisible()) << damaged;
    }
    child->setVisible(true);
    // Alpha clamps to the range 0 to 1 before it is scaled to a byte, so 2.0 gives 255 and -1.0
    // gives 0 instead of wrapping.
    child->applyAnimationValue(0, 2, 10, 2.0);
    EXPECT_EQ(child->getBlendInfo(0)->alpha, 255);
    child->applyAnimationValue(0, 2, 10, -1.0);
    EXPECT_EQ(child->getBlendInfo(0)->alpha, 0);
    grandchild->applyAnimationValue(0, 3, 21, 0.5);  // corner 0, green (null panes have no corners)
    // Half of 255 is 127.5, which truncates to 0x7F in the green byte, and the other three
    // channels stay at full.
    EXPECT_EQ(grandchild->getVertexColour(0), 0xFFFF7FFFu);
    child->applyAnimationValue(3, 0, 0, 50.0);  // a part the pane does not have
    child->applyAnimationValue(0, 0, 60, 50.0);  // a kind outside the table
    // Kind 0 is the x position, so a value of 50 that got past the part or kind check would show
    // up here.
    EXPECT_EQ(child->getPosition().x, 0.0f);
}

TEST_F(PaneFixture, BindingsRespectOverwriteAndTheEnables) {
    CFunctionCurve* move = curve({{0.0f, 0.0f}, {10.0f, 100.0f}});
    CFunctionCurve* empty = curve({});
    EXPECT_TRUE(child->bindCurve(0, move, false, 0));
    // Kind 0 already has a curve, so without overwrite the second bind is refused and the first
    // curve stays.
    EXPECT_FALSE(child->bindCurve(0, empty, false, 0)) << "no overwrite";
    EXPECT_FALSE(child->bindCurve(57, move, true, 0));
    EXPECT_FALSE(child->bindCurve(1, move, true, 1)) << "a null pane has one part";
    EXPECT_TRUE(child->bindCurve(54, empty, false, 0));
    // One reference belongs to the test and one to the binding. The refused binds of the same
    // curve took none.
    EXPECT_EQ(move->getRefCount(), 2);

    // All groups start disabled, so the first call must leave the position alone although a curve
    // is bound.
    bool enables[12] = {};
    child->applyAnimation(5.0, enables);
    EXPECT_EQ(child->getPosition().x, 0.0f) << "group 0 disabled";
    enables[0] = true;
    enables[11] = true;
    child->applyAnimation(5.0, enables);
    // The curve runs from 0 to 100 over ten frames, so frame 5 gives 50.
    EXPECT_FLOAT_EQ(child->getPosition().x, 50.0f);
    EXPECT_TRUE(child->isVisible()) << "a curve without keys is skipped";
    child->applyAnimation(20.0, enables);
    EXPECT_FLOAT_EQ(child->getPosition().x, 100.0f) << "frames clamp to the curve's range";

    EXPECT_TRUE(grandchild->copyBindings(child, false, true, 0));
    // The same curve object is now bound to both panes, so its count is three: the test, the child
    // and the grandchild.
    EXPECT_EQ(grandchild->getBoundCurve(0, 0), move);
    EXPECT_EQ(move->getRefCount(), 3);
    move->release();
    empty->release();
}

TEST_F(PaneFixture, AttachToKeepingPlacementUndoesTheNewParentsScale) {
    // Both new panes have size 0, so an anchor adds no offset and the result depends only on
    // position and scale.
    CPaneBase* parent = layout->createPane("Null_scaled", CPaneBase::KIND_NULL, 0, 0, 2, 0);
    CPaneBase* loose = layout->createPane("Null_loose", CPaneBase::KIND_NULL, 0, 0, 0, 0);
    parent->setScale(2.0f, 2.0f);
    parent->setPosition(paneVector(10.0f, 0.0f));
    loose->setPosition(paneVector(30.0f, 8.0f));
    // The world matrices must be current before the attach, because the placement to keep is the
    // one the pane has now.
    layout->updatePanes(nullptr);
    ASSERT_EQ(CPaneBase::attachTo(parent, loose, true), loose);
    EXPECT_EQ(loose->getParent(), parent);
    // The new parent doubles everything below it, so the pane halves its own scale to look the
    // same.
    EXPECT_NEAR(loose->getScale()[0], 0.5f, 1e-5f);
    EXPECT_NEAR(loose->getScale()[1], 0.5f, 1e-5f);
    layout->updatePanes(nullptr);
    const S_FLOAT_VECTOR4 world = loose->getWorldPosition();
    // The kept placement corresponds to a local offset of ((30 - 10) / 2, 8 / 2) = (10, 4), which
    // the parent maps back to (30, 8).
    EXPECT_NEAR(world.x, 30.0f, 1e-4f);
    EXPECT_NEAR(world.y, 8.0f, 1e-4f);
}

TEST_F(PaneFixture, TextureIdEventsRemapCornersIntoAndOutOfSubTextures) {
    OneStagePane pane("Pic_stage");
    // The pane was not created by the layout, so it needs this link before texture ids can be
    // resolved.
    pane.setLayout(layout);
    auto* sheet = new vxgl::scl::CTextureObject(nullptr);
    // The cell covers u from 0.5 to 1 and v from 0.25 to 0.75, so a full corner (1, 1) maps to (1,
    // 0.75) and (0, 0) to (0.5, 0.25).
    auto* sub = scltest::makeSubTexture(0.5f, 0.25f, 1.0f, 0.75f, false, sheet);
    ASSERT_NE(layout->registerSubTexture("sub", sub, false), nullptr);
    const int32_t none = -1, subId = 0, pastEnd = 5;
    // The two pointers give the old and the new id. Corners are mapped out of the old cell and
    // into the new one.
    pane.onTextureStageChanged("TextureHandleByID", 0, 0, &none, &pastEnd);
    EXPECT_FLOAT_EQ(pane.m_uv[3][0], 1.0f) << "ids past the texture count are ignored";
    pane.onTextureStageChanged("TextureHandleByID", 1, 0, &none, &subId);
    EXPECT_FLOAT_EQ(pane.m_uv[3][0], 1.0f) << "a stage the pane does not have";
    pane.onTextureStageChanged("TextureHandleByID", 0, 0, &none, &subId);
    EXPECT_FLOAT_EQ(pane.m_uv[0][0], 0.5f);
    EXPECT_FLOAT_EQ(pane.m_uv[0][1], 0.25f);
    EXPECT_FLOAT_EQ(pane.m_uv[3][0], 1.0f);
    EXPECT_FLOAT_EQ(pane.m_uv[3][1], 0.75f);
    // Going back inverts the mapping: v = 0.75 becomes (0.75 - 0.25) / 0.5 = 1. If this step were
    // lost, the next mapping would be applied on top of the old one.
    pane.onTextureStageChanged("TextureHandleByID", 0, 0, &subId, &none);
    EXPECT_FLOAT_EQ(pane.m_uv[0][0], 0.0f) << "-1 resolves to no handle and still maps back";
    EXPECT_FLOAT_EQ(pane.m_uv[3][1], 1.0f);
    // The corners are back at the unit square here, so an event that still got through would show
    // as v = 0.75.
    pane.setFlag(CPaneBase::kFlagTextureEvents, false);
    pane.onTextureStageChanged("TextureHandleByID", 0, 0, &none, &subId);
    EXPECT_FLOAT_EQ(pane.m_uv[3][1], 1.0f) << "events are off";
    sub->release();
}

TEST_F(PaneFixture, OnlyFactoryMadePanesReleaseTheirContents) {
    const int32_t childRefs = grandchild->getRefCount();
    // Without this flag the release clears the pane's own state, such as kind, parent and layout,
    // but keeps its hold on the children.
    child->setFlag(CPaneBase::kFlagFactoryMade, false);
    child->releaseResources();
    EXPECT_EQ(grandchild->getRefCount(), childRefs) << "children are kept";
    EXPECT_EQ(child->getKind(), CPaneBase::KIND_RESET) << "the pane is still reset";
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getLayout(), nullptr);
    // Factory-made again, its release gives the child back.
    child->setFlag(CPaneBase::kFlagFactoryMade, true);
    // The child list outlived the first release, so this second one drops exactly one reference to
    // the grandchild and empties the list.
    child->releaseResources();
    EXPECT_EQ(grandchild->getRefCount(), childRefs - 1);
    EXPECT_EQ(child->getChildCount(), 0u);
}

TEST_F(PaneFixture, SubTexturesArrivingLastMapTheStagesThatWaitForThem) {
    // Two stages wait for a pending name: stage 0 of a picture and stage 1 of a window's part 7;
    // a third is bound to a sub-texture that the renderer maps, and keeps unit corners.
    ASSERT_NE(layout->registerTextureHandle("Pending", nullptr, false), nullptr);
    auto* sheet = new vxgl::scl::CTextureObject(nullptr);
    sheet->addRef();
    // This sub-texture is marked as mapped while drawing. Changing the corners as well would apply
    // its rectangle twice.
    auto* atDraw = scltest::makeSubTexture(0.0f, 0.0f, 0.5f, 0.5f, true, sheet);
    ASSERT_NE(layout->registerSubTexture("AtDraw", atDraw, false), nullptr);
    auto* picture = static_cast<CPicturePane*>(layout->createPane("Pic_wait", CPaneBase::KIND_PICTURE, 8, 8, 0));
    auto* window = static_cast<CWindowPane*>(layout->createPane("Win_wait", CPaneBase::KIND_WINDOW, 64, 64, 0));
    auto* drawMapped = static_cast<CPicturePane*>(layout->createPane("Pic_draw", CPaneBase::KIND_PICTURE, 8, 8, 0));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(drawMapped, nullptr);
    picture->setTextureStageCount(1);
    window->setTextureStageCount(2, 7);
    drawMapped->setTextureStageCount(1);
    picture->getTextureStageProperty(0, 0)->setTextureHandle(layout->findTexture("Pending"));
    window->getTextureStageProperty(1, 7)->setTextureHandle(layout->findTexture("Pending"));
    drawMapped->getTextureStageProperty(0, 0)->setTextureHandle(layout->findTexture("AtDraw"));
    float u = 0.0f, v = 0.0f;
    picture->getTexCoord(0, 3, 0, &u, &v);
    EXPECT_FLOAT_EQ(u, 1.0f) << "nothing to map before the texture arrives";

    auto* cell = scltest::makeSubTexture(0.5f, 0.25f, 1.0f, 0.75f, false, sheet);
    // Registering under the waiting name fills the existing entry, and the layout then has to
    // visit every pane, part and stage bound to it, not just the first.
    ASSERT_NE(layout->registerSubTexture("Pending", cell, false), nullptr);
    struct Case {
        CPaneBase* pane;
        uint32_t stage, part, corner;
        float u, v;
    };
    // The cell takes (0, 0) to (0.5, 0.25) and (1, 1) to (1, 0.75). The last two rows guard
    // against mapping stages that are not waiting for this name.
    const Case cases[] = {
        {picture, 0, 0, 0, 0.5f, 0.25f},    {picture, 0, 0, 3, 1.0f, 0.75f},
        {window, 1, 7, 0, 0.5f, 0.25f},     {window, 1, 7, 3, 1.0f, 0.75f},
        {window, 0, 7, 3, 1.0f, 1.0f},      // the part's other stage has no texture
        {drawMapped, 0, 0, 3, 1.0f, 1.0f},  // mapped by the renderer instead
    };
    for (const Case& c : cases) {
        c.pane->getTexCoord(c.stage, c.corner, c.part, &u, &v);
        EXPECT_FLOAT_EQ(u, c.u) << c.pane->getName() << " stage " << c.stage << " corner " << c.corner;
        EXPECT_FLOAT_EQ(v, c.v) << c.pane->getName() << " stage " << c.stage << " corner " << c.corner;
    }
    // A texture id binds the element of that id and maps the corners back out of the cell.
    vxgl::scl::CTextureStageProperty* stage = picture->getTextureStageProperty(0, 0);
    // The stage leaves the cell, so v returns from 0.75 to 1. It is not mapped into the new
    // sub-texture, because the renderer handles that one.
    stage->setTextureHandleByID(layout->findTexture("AtDraw")->index);
    EXPECT_EQ(stage->getTextureHandle(), layout->findTexture("AtDraw"));
    picture->getTexCoord(0, 3, 0, &u, &v);
    EXPECT_FLOAT_EQ(v, 1.0f);
    cell->release();
    atDraw->release();
    sheet->release();
}
