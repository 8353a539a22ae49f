// The pane maker: panes of every kind from a layout's object memory with flag 7 from the layout
// option, and clones compared with their source field by field (placement within the tolerance,
// part records, stages bound to the target layout's textures, curves of their own, window frames,
// text attributes and text controls).
#include <gtest/gtest.h>

#include <string>

#include "LayoutTestSupport.h"
#include "TextBoxTestSupport.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/PaneMaker.h"
#include "screenlayout/TextBoxPane.h"

using vxgl::scl::CLayout;
using vxgl::scl::CPaneBase;
using vxgl::scl::prvt::S_PANE_MAKER;

namespace {

// Source and target are separate layouts on one heap, so a clone that still points at the source's
// textures or curves can be told apart from a correct one.
struct PaneMakerFixture : ::testing::Test {
    void SetUp() override {
        source = scltest::makeTestLayout(heap.get(), false, 8);
        target = scltest::makeTestLayout(heap.get(), false, 8);
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        // The maker works from the target's object memory with option 1, which the clone tests set
        // against the source's own flag.
        maker.init(nullptr, &target->getObjectMemory(), nullptr, 1);
    }
    void TearDown() override {
        // The maker refers to memory that belongs to the target layout, so it is cleared before
        // that layout is released.
        maker.clear();
        source->release();
        target->release();
    }
    CPaneBase* cloneIntoTarget(CPaneBase* from, const char* name) {
        return maker.clonePane(target->getAllocatorRes(), from, target, name);
    }

    scltest::TestHeap heap{8u << 20};
    scltest::ScopedLayoutResources scope{heap.get()};
    CLayout* source = nullptr;
    CLayout* target = nullptr;
    S_PANE_MAKER maker;
};

using PaneMakerTextFixture = scltext::TextBoxFixture;

} // namespace

TEST_F(PaneMakerFixture, EveryKindComesFromTheObjectAllocatorWithFlag7FromTheOption) {
    for (int32_t option : {1, 0}) {
        // The option is read when a pane is created, so it can be changed between panes without a
        // new init.
        maker.layoutOption = option;
        for (uint8_t kind = 0; kind <= 3; ++kind) {
            CPaneBase* pane = maker.createPane(kind, "P_kind", 12, 34, true);
            ASSERT_NE(pane, nullptr) << int(kind);
            EXPECT_EQ(pane->getKind(), kind);
            EXPECT_EQ(pane->getSize()[1], 34);
            EXPECT_EQ(pane->testFlag(CPaneBase::kFlagLayoutMode), option == 1) << int(kind);
            // The last argument of the call sets this flag.
            EXPECT_TRUE(pane->testFlag(CPaneBase::kFlagGrowable));
            // The caller gets the only reference and must release the pane itself, since no layout
            // lists it.
            EXPECT_EQ(pane->getRefCount(), 1);
            pane->release();
        }
    }
    // Kinds run from 0 to 3, and any other gives null instead of a default pane.
    EXPECT_EQ(maker.createPane(4, "P_bad", 1, 1, false), nullptr);
    maker.clear();
    // Clearing sets the option to -1, a value distinct from both 0 and 1, and drops the allocator,
    // so even a valid kind gives null until the next init.
    EXPECT_EQ(maker.layoutOption, -1);
    EXPECT_EQ(maker.createPane(0, "P_none", 1, 1, false), nullptr) << "no allocator after clearing";
}

TEST_F(PaneMakerFixture, APictureCloneCopiesItsSourceFieldByField) {
    vxgl::scl::S_TEXTURE_HANDLE handles[2];
    // Both layouts register the same names in the same order, so an id means the same texture in
    // each. The clone's stages are bound by id and rely on this.
    for (CLayout* layout : {source, target}) {
        layout->registerTextureHandle("Tex_a", &handles[0], false);
        layout->registerTextureHandle("Tex_b", &handles[1], false);
    }
    auto* picture = static_cast<vxgl::scl::CPicturePane*>(
        source->createPane("Pic_src", CPaneBase::KIND_PICTURE, 64, 32, 0, 2));
    ASSERT_NE(picture, nullptr);
    // The stages must exist before stage 1 can be bound and scaled below.
    picture->setTextureStageCount(2);
    vxgl::scl::S_FLOAT_VECTOR4 position;
    position.x = 10.0f;
    position.y = -4.0f;
    picture->setPosition(position);
    const float rotation[4] = {0.0f, 0.0f, 45.0f, 0.0f};
    picture->setRotation(rotation);
    picture->setScale(2.0f, 0.5f);
    picture->setOrigin(0x02);
    picture->setAnchor(0x20);
    picture->setVertexColour(2, 0x11223344u);
    picture->getBlendInfo(0)->alpha = 77;
    picture->getInterpolationColours(0)[1] = 0xABCDEF01u;
    picture->getIndirectTextureScale(0)[0] = 3.0f;
    picture->setFlag(CPaneBase::kFlagBlendOff, true);
    picture->setVisible(false);
    // All eight bits are set on the source to show which of them reach the clone.
    picture->setMaskWord(0xFF);
    picture->setMaskIndex(5);
    // Stage 1 is used, not stage 0, so a copy that handled just the first stage would be noticed.
    picture->getTextureStageProperty(1, 0)->setTextureHandle(source->findTexture("Tex_b"));
    picture->getTextureStage(1, 0)->transform.scaleU = 4.0f;
    vxgl::scl::CFunctionCurve* curve = scltest::makeLinearCurve(source, {{0.0f, 0.0f}, {10.0f, 20.0f}});
    ASSERT_TRUE(picture->bindCurve(0, curve, false, 0));
    curve->release();

    CPaneBase* clone = cloneIntoTarget(picture, "Pic_copy");
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->getName(), "Pic_copy");
    EXPECT_EQ(clone->getSize()[0], 64);
    EXPECT_FLOAT_EQ(clone->getPosition().x, 10.0f);
    // The position goes in as a change, so the next update of the target places the clone.
    EXPECT_TRUE(clone->testFlag(CPaneBase::kFlagTranslationChanged));
    EXPECT_FLOAT_EQ(clone->getRotation()[2], 45.0f);
    EXPECT_FLOAT_EQ(clone->getScale()[1], 0.5f);
    EXPECT_EQ(clone->getOrigin(), 0x02);
    EXPECT_EQ(clone->getAnchor(), 0x20);
    EXPECT_EQ(clone->getVertexColour(2), 0x11223344u);
    EXPECT_EQ(clone->getBlendInfo(0)->alpha, 77);
    EXPECT_EQ(clone->getInterpolationColours(0)[1], 0xABCDEF01u);
    EXPECT_FLOAT_EQ(clone->getIndirectTextureScale(0)[0], 3.0f);
    EXPECT_TRUE(clone->testFlag(CPaneBase::kFlagBlendOff));
    EXPECT_FALSE(clone->isVisible());
    // The source comes from a layout made without the option and the maker has it on. The source's
    // flag is copied after creation and therefore wins.
    EXPECT_FALSE(clone->testFlag(CPaneBase::kFlagLayoutMode))
        << "the source's flag 7 over the maker's option";
    EXPECT_TRUE(clone->testFlag(CPaneBase::kFlagTextureEvents));
    EXPECT_EQ(clone->getMaskWord(), 3u) << "only the two low bits of the secondary word";
    EXPECT_EQ(clone->getMaskIndex(), 5);
    EXPECT_EQ(clone->getTextureStageCount(0), 2u);
    EXPECT_EQ(clone->getTextureStageProperty(1, 0)->getTextureHandle(), target->findTexture("Tex_b"))
        << "the texture of the same id in the target layout";
    EXPECT_FLOAT_EQ(clone->getTextureStage(1, 0)->transform.scaleU, 4.0f);
    vxgl::scl::CFunctionCurve* copied = clone->getBoundCurve(0, 0);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, picture->getBoundCurve(0, 0)) << "a clone gets its own curve";
    // The copied curve has the source's keys: 0 to 20 over ten frames gives 10 at frame 5.
    EXPECT_EQ(copied->evaluate(5.0), 10.0);
    clone->release();
}

TEST_F(PaneMakerFixture, APositionWithinTheToleranceLeavesFlag4AsItWas) {
    CPaneBase* pane = source->createPane("Null_near", CPaneBase::KIND_NULL, 0, 0, 0);
    vxgl::scl::S_FLOAT_VECTOR4 position;
    // 0.001 lies within the tolerance of setPosition, so the source itself still holds 0 and the
    // clone has no move to mark.
    position.x = 0.001f;
    pane->setPosition(position);
    CPaneBase* clone = cloneIntoTarget(pane, "Null_copy");
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->testFlag(CPaneBase::kFlagTranslationChanged));
    EXPECT_FLOAT_EQ(clone->getPosition().x, 0.0f);
    clone->release();
}

TEST_F(PaneMakerFixture, AWindowCloneCopiesItsFrameWidths) {
    auto* window = static_cast<vxgl::scl::CWindowPane*>(
        source->createPane("Win_src", CPaneBase::KIND_WINDOW, 100, 80, 0));
    *window->getWindowFrame() = {4.0f, 5.0f, 6.0f, 7.0f, 1};
    // A part other than the first is marked, to show that colours are copied for every window part
    // and not only for part 0.
    window->getPart(5)->colours[3] = 0x55667788u;
    auto* clone = static_cast<vxgl::scl::CWindowPane*>(cloneIntoTarget(window, "Win_copy"));
    ASSERT_NE(clone, nullptr);
    const vxgl::scl::CWindowPane::S_WINDOW_FRAME* frame = clone->getWindowFrame();
    EXPECT_EQ(frame->top, 4.0f);
    EXPECT_EQ(frame->bottom, 5.0f);
    EXPECT_EQ(frame->left, 6.0f);
    EXPECT_EQ(frame->right, 7.0f);
    EXPECT_EQ(frame->mode, 1);
    EXPECT_EQ(clone->getPart(5)->colours[3], 0x55667788u);
    clone->release();
}

TEST_F(PaneMakerTextFixture, ATextBoxCloneKeepsItsOwnOffsetsEdgeModeAndFormattingFlags) {
    CLayout* target = scltest::makeTestLayout(&heap, true, 2);
    S_PANE_MAKER maker;
    // This maker also gets a text converter, which the makers for the other pane kinds do without.
    maker.init(nullptr, &target->getObjectMemory(), system->getTextConverter(), 1);
    auto* box = vxgl::scl::CTextBoxPane::asTextBoxPane(
        layout->createPane("Txt_src", CPaneBase::KIND_TEXT_BOX, 40, 40, 0));
    ASSERT_NE(box, nullptr);
    box->setText(u"scrolling", 0);
    // The marquee is an add-on that a text box does not have until it is asked for, so it is
    // created here, and a failure leaves a null pointer for the assertion to catch.
    vxgl::scl::S_TEXT_MARQUEE* marquee =
        box->ensureTextAddonOfLayout(vxgl::scl::CTextBoxPane::kAddonMarquee) ? box->getMarquee() : nullptr;
    ASSERT_NE(marquee, nullptr);
    marquee->setDirection(2);
    // The clone is expected to hold 3: the sign is not carried over, and the direction is copied
    // as a value of its own.
    marquee->speed = -3.0f;
    marquee->startDelay = 7;
    marquee->gap = 9;
    marquee->onlyWhenOverflowing = 0;
    // The source must really be running, because the clone's marquee is started only to match it.
    ASSERT_TRUE(marquee->start(true));
    // The fields set here fall in two groups: scale, spacing, edge width, fit mode and line
    // alignment are copied, while edge mode, offset and formatting flags must stay the clone's
    // own. Each value differs from what an uncopied field would hold.
    vxgl::scl::S_TEXT_ATTRIBUTES* attributes = box->getTextAttributesRecord(0);
    attributes->scaleX = 2.0f;
    attributes->charSpacing = 2;
    attributes->edgeWidth = 2.0f;
    attributes->edgeMode = 1;
    attributes->fitMode = 1;
    attributes->offsetX = 12.0f;
    attributes->lineAlignment = 2;
    attributes->formattingFlags = 0x1F;

    auto* clone = vxgl::scl::CTextBoxPane::asTextBoxPane(
        maker.clonePane(target->getAllocatorRes(), box, target, "Txt_copy"));
    // The clone does not need the maker any more once it has been made, so the maker can be
    // cleared before the checks.
    maker.clear();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::u16string(clone->getText()), u"scrolling");
    const vxgl::scl::S_TEXT_ATTRIBUTES* copied = clone->getTextAttributesRecord(0);
    EXPECT_EQ(copied->scaleX, 2.0f);
    EXPECT_EQ(copied->charSpacing, 2);
    EXPECT_EQ(copied->edgeWidth, 2.0f);
    EXPECT_EQ(copied->fitMode, 1);
    EXPECT_EQ(copied->lineAlignment, 2);
    EXPECT_EQ(copied->edgeMode, 0) << "the edge mode stays the clone's";
    EXPECT_EQ(copied->formattingFlags, 0u);
    EXPECT_EQ(copied->offsetX, 0.0f);
    // The clone has a marquee although the test never asked for one on it, so cloning creates the
    // add-on as well as copying its settings.
    const vxgl::scl::S_TEXT_MARQUEE* copiedMarquee = clone->getMarquee();
    ASSERT_NE(copiedMarquee, nullptr);
    EXPECT_EQ(copiedMarquee->direction, 2);
    EXPECT_EQ(copiedMarquee->speed, 3.0f);
    EXPECT_EQ(copiedMarquee->startDelay, 7);
    EXPECT_EQ(copiedMarquee->gap, 9);
    EXPECT_NE(copiedMarquee->running, 0) << "a running source starts its copy (its text measured)";
    // The clone lives in the target's object memory, so it is released before the target.
    clone->release();
    target->release();
}
