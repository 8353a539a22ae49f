// Null, picture and window panes: the window frame's layout of parts, corner colours, texture
// coordinates, stage counts and the drawing gate of picture panes.
#include <gtest/gtest.h>

#include "LayoutTestSupport.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/Layout.h"

using namespace vxgl::scl;

namespace {

class BasicPanesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        baseline = heap.usedBlocks();
        layout = scltest::makeTestLayout(heap.get(), true, 8);
        ASSERT_NE(layout, nullptr);
    }
    void TearDown() override {
        layout->release();
        EXPECT_EQ(heap.usedBlocks(), baseline) << "pane memory left behind";
    }
    CWindowPane* window(int16_t w, int16_t h) {
        return static_cast<CWindowPane*>(layout->createPane("Win", CPaneBase::KIND_WINDOW, w, h, 2, 0));
    }

    scltest::TestHeap heap{1u << 22};
    scltest::ScopedLayoutResources resources{heap.get()};
    CLayout* layout = nullptr;
    int64_t baseline = 0;
};

struct PartPlace {
    uint32_t part;
    float x, y;
    int16_t w, h;
};

} // namespace

TEST_F(BasicPanesFixture, WindowPartsTileThePaneInBothModes) {
    CWindowPane* pane = window(100, 60);
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->layoutParts());
    for (const PartPlace& c : {PartPlace{1, -50, 30, 16, 16}, PartPlace{2, -50, 0, 16, 28},
                               PartPlace{5, 0, 0, 68, 28}, PartPlace{6, 0, -30, 68, 16},
                               PartPlace{9, 50, -30, 16, 16}}) {
        const CWindowPane::CParts* part = pane->getPart(c.part);
        EXPECT_FLOAT_EQ(part->position[0], c.x) << c.part;
        EXPECT_FLOAT_EQ(part->position[1], c.y) << c.part;
        EXPECT_EQ(part->size[0], c.w) << c.part;
        EXPECT_EQ(part->size[1], c.h) << c.part;
    }
    // Three-part mode checks the widths only: 32 rows of border in a pane 20 high still lay out.
    pane->setSize(100, 20);
    pane->getWindowFrame()->mode = 1;
    ASSERT_TRUE(pane->layoutParts());
    for (uint32_t i = 1; i <= 9; ++i)
        EXPECT_EQ(pane->getPart(i)->enabled != 0, i == 2 || i == 5 || i == 8) << i;
    EXPECT_EQ(pane->getPart(5)->size[1], 20);
    EXPECT_FLOAT_EQ(pane->getPart(8)->position[1], 0.0f);
}

TEST_F(BasicPanesFixture, BordersThatDoNotFitKeepThePreviousLayout) {
    CWindowPane* pane = window(100, 60);
    ASSERT_TRUE(pane->layoutParts());
    pane->getWindowFrame()->left = 50;
    pane->getWindowFrame()->right = 50;
    EXPECT_FALSE(pane->layoutParts());
    EXPECT_EQ(pane->getPart(5)->size[0], 68);
    pane->getWindowFrame()->left = 16;
    pane->getWindowFrame()->right = 16;
    pane->getWindowFrame()->top = 30;
    pane->getWindowFrame()->bottom = 30;
    EXPECT_FALSE(pane->layoutParts()) << "heights must fit in nine-part mode";
}

TEST_F(BasicPanesFixture, WindowCornerColourReachesEveryPartCornerThatTouchesIt) {
    CWindowPane* pane = window(100, 60);
    const uint32_t c = 0x11223344u;
    pane->setVertexColour(1, c);
    EXPECT_EQ(pane->getVertexColour(1), c);
    for (uint32_t corner = 0; corner < 4; ++corner)
        EXPECT_EQ(pane->getPart(7)->colours[corner], c);
    EXPECT_EQ(pane->getPart(8)->colours[0], c);
    EXPECT_EQ(pane->getPart(8)->colours[1], c);
    EXPECT_EQ(pane->getPart(8)->colours[2], 0xFFFFFFFFu);
    EXPECT_EQ(pane->getPart(4)->colours[1], c);
    EXPECT_EQ(pane->getPart(4)->colours[3], c);
    EXPECT_EQ(pane->getPart(4)->colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(pane->getPart(5)->colours[1], c);
    EXPECT_EQ(pane->getPart(5)->colours[0], 0xFFFFFFFFu);
    EXPECT_EQ(pane->getPart(1)->colours[1], 0xFFFFFFFFu);
}

// A window part draws with its window's effective alpha (from the window's own blend block), not
// with its own block's alpha on top.
TEST_F(BasicPanesFixture, WindowPartsDrawWithTheWindowsEffectiveAlpha) {
    CWindowPane* pane = window(100, 60);
    pane->getBlendInfo(0)->alpha = 128;
    pane->getPart(1)->blend.alpha = 64;
    pane->updateDrawState(nullptr);
    ASSERT_EQ(pane->getEffectiveAlpha(), 128);
    vxgl::scl::S_DRAW_BLEND_INFO blend;
    pane->getPart(1)->drawInfo->getBlendInfo(&blend);
    EXPECT_EQ(blend.alpha, 128);
}

TEST_F(BasicPanesFixture, WindowPartMatricesFollowThePaneOrigin) {
    CWindowPane* pane = window(100, 60);
    pane->setOrigin(0x00);  // top left
    pane->updateWorldMatrix(nullptr);
    // Part 1 sits at the pane's top-left corner, which is the pane's own position here.
    EXPECT_FLOAT_EQ(pane->getPart(1)->world->at(3, 0), 0.0f);
    EXPECT_FLOAT_EQ(pane->getPart(1)->world->at(3, 1), 0.0f);
    EXPECT_FLOAT_EQ(pane->getPart(9)->world->at(3, 0), 100.0f);
    EXPECT_FLOAT_EQ(pane->getPart(9)->world->at(3, 1), -60.0f);
}

TEST_F(BasicPanesFixture, TextureCoordinatesBeyondTheStageCountAreTheCornerDefaults) {
    auto* picture = static_cast<CPicturePane*>(layout->createPane("Tex", CPaneBase::KIND_PICTURE, 10, 10, 0, 0));
    ASSERT_NE(picture, nullptr);
    picture->setTextureStageCount(5);
    EXPECT_EQ(picture->getTextureStageCount(0), 3u) << "at most three stages";
    EXPECT_EQ(picture->getAllocatedStageCount(), 3u);
    picture->setTexCoord(1, 3, 0.25f, 0.75f, 0);
    float u = 0, v = 0;
    ASSERT_TRUE(picture->getTexCoord(1, 3, 0, &u, &v));
    EXPECT_FLOAT_EQ(u, 0.25f);
    picture->setTextureStageCount(1);
    ASSERT_TRUE(picture->getTexCoord(1, 3, 0, &u, &v));
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    ASSERT_TRUE(picture->getTexCoord(2, 1, 0, &u, &v));
    EXPECT_FLOAT_EQ(u, 1.0f);
    EXPECT_FLOAT_EQ(v, 0.0f);
    CWindowPane* pane = window(40, 40);
    pane->setTextureStageCount(2, 5);
    EXPECT_EQ(pane->getTextureStageCount(5), 2u);
    EXPECT_NE(pane->getTextureStage(1, 5), nullptr);
    EXPECT_EQ(pane->getTextureStageCount(0), 0u);
    ASSERT_TRUE(pane->getTexCoord(0, 3, 0, &u, &v));
    EXPECT_FLOAT_EQ(u, 0.0f) << "part 0 answers (0, 0)";
}
