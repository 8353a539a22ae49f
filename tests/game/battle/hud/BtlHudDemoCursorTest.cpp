// The battle's three menus on the demo set's own layouts: the command menu, the skill list and the
// target list each light the entry under their cursor and no other, and the light follows the
// cursor when it moves. A cursor animation that drives no pane, a cursor pane the layout lacks, or
// a look left on the entry the cursor left fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "DemoDataTables.h"
#include "DemoTables.h"
#include "LayoutDrawingSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/presentation/hud/BtlHudAnim.h"
#include "battle/presentation/hud/BtlHudCommand.h"
#include "battle/presentation/hud/BtlHudLive.h"
#include "battle/presentation/hud/BtlHudSkill.h"
#include "battle/presentation/hud/BtlHudTargetMonster.h"
#include "data/battle/SupportMember.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextDataXml.h"
#include "data/text/TextTable.h"
#include "DemoDataSet.h"
#include "screenlayout/PaneBase.h"

namespace {

// A character with three attack skills it can pay for.
class ThreeSkillsChara final : public BtlChara {
public:
    explicit ThreeSkillsChara(GameModeBattle* battle) : BtlChara(contextOf(battle)) {}
    int32_t getSkillCount() const override { return 3; }
    int32_t getSkillId(int32_t index) const override { return 40 + index; }
    bool canUseSkill(int32_t index, int32_t category) override { return category == 0 && index < 3; }
    int32_t getSkillCost(int32_t) const override { return 0; }
};

// The alpha a pane is drawn with: -1 when it or a parent up to its layout's root is hidden.
int shownAlpha(const ambrix::AXLayout* layout, const std::string& name) {
    vxgl::scl::CPaneBase* pane = layout != nullptr ? layout->findPane(name.c_str()) : nullptr;
    EXPECT_NE(pane, nullptr) << name;
    for (const vxgl::scl::CPaneBase* p = pane; p != nullptr; p = p->getParent())
        if (!p->isVisible())
            return -1;
    return pane != nullptr && pane->getBlendInfo(0) != nullptr ? int(pane->getBlendInfo(0)->alpha) : -1;
}

// Lit at full strength, or drawn at all (shown and not clear).
bool lit(const ambrix::AXLayout* layout, const std::string& name) { return shownAlpha(layout, name) >= 200; }
bool drawn(const ambrix::AXLayout* layout, const std::string& name) { return shownAlpha(layout, name) > 8; }

class BtlHudDemoCursorTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        const auto& layouts = demodata::hudLayoutDescriptions();
        for (int32_t index = 0; index < BtlHudMgr::kLayoutCount; ++index) {
            const auto found = std::find_if(layouts.begin(), layouts.end(), [&](const auto& entry) {
                return entry.first == BtlHudMgr::getLayoutName(index);
            });
            if (found != layouts.end())
                btlhudtest::addLayout(index, found->second);
        }
        ASSERT_TRUE(drawing.setUp()) << "the skill list's view needs the layout system's drawing";
        makeBattle();
        battle->getPartyList()->addActions(1);
        battle->getHudMgr()->load();
        hud = battle->getHudMgr();
    }
    void TearDown() override {
        destroyGameObject(battle);
        battle = nullptr;
        drawing.tearDown();
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    void settle() {
        for (int i = 0; i < 60; ++i)
            hud->update(1.0f / 60.0f);
    }

    testsupport::LayoutDrawing drawing;
    BtlHudMgr* hud = nullptr;
};

} // namespace

TEST_F(BtlHudDemoCursorTest, TheCommandMenuLightsTheSlotUnderItsCursorAndDimsTheDecidedOne) {
    auto* menu = static_cast<BtlHudCommand*>(hud->getPart(BTL_HUD_COMMAND));
    const ambrix::AXLayout* layout = hud->getLayout(1);
    menu->setSlotKind(0, BtlHudCommand::kCommandSkill);
    menu->setSlotKind(4, BtlHudCommand::kCommandEscape);
    menu->selectFirstOffered();
    hud->openPart(BTL_HUD_COMMAND);
    settle();
    for (const char* pane : {"Pic_mm_cursor_atk", "Pic_mm_mark_atk"})
        EXPECT_TRUE(lit(layout, pane)) << pane << ": the cursor stands on ATTACK as the menu opens";
    for (const char* pane : {"Pic_mm_cursor_esc", "Pic_mm_mark_esc"})
        EXPECT_FALSE(drawn(layout, pane)) << pane;
    menu->moveCursor(4);
    settle();
    EXPECT_TRUE(lit(layout, "Pic_mm_cursor_esc"));
    EXPECT_FALSE(drawn(layout, "Pic_mm_cursor_atk")) << "the slot the cursor left keeps no light";
    // Decided, the slot keeps its bar dimmed while the next menu takes the input.
    menu->hide(0.0f);
    menu->playEnter();
    settle();
    EXPECT_TRUE(drawn(layout, "Pic_mm_cursor_esc"));
    EXPECT_FALSE(lit(layout, "Pic_mm_cursor_esc"));
    EXPECT_FALSE(drawn(layout, "Pic_mm_cursor_atk"));
}

TEST_F(BtlHudDemoCursorTest, TheSkillListLightsOnlyTheRowUnderItsCursorOverItsPanel) {
    auto* skills = static_cast<BtlHudSkill*>(hud->getPart(BTL_HUD_SKILL));
    auto* menu = static_cast<BtlHudCommand*>(hud->getPart(BTL_HUD_COMMAND));
    ambrix::AXLayoutList* list = hud->getLayoutList(1);
    ThreeSkillsChara chara(battle);
    menu->setSlotKind(0, BtlHudCommand::kCommandSkill);
    menu->selectFirstOffered();
    ASSERT_EQ(skills->setupSkillList(&chara, 0), 3);
    PadConStrID pad;
    pad.setSize(1, 3, "");
    skills->bindPad(&pad);
    hud->openPart(BTL_HUD_SKILL);
    skills->selectSkill(0);
    settle();
    const ambrix::AXLayout* second = hud->getLayout(2);
    EXPECT_TRUE(drawn(second, "Pic_Null_menu_attack_panel")) << "the list stands on its panel";
    const auto rowLit = [&](int32_t item) {
        const int32_t slot = list->findSlotOfItem(item);
        return slot >= 0 && lit(list->getItemLayout(slot), "btl_2nd_cursor1");
    };
    const auto rowDrawn = [&](int32_t item) {
        const int32_t slot = list->findSlotOfItem(item);
        return slot >= 0 && drawn(list->getItemLayout(slot), "btl_2nd_cursor1");
    };
    EXPECT_TRUE(rowLit(0));
    EXPECT_FALSE(rowDrawn(1)) << "a row the cursor never came to shows no bar";
    EXPECT_FALSE(rowDrawn(2));
    skills->selectSkill(1);
    settle();
    EXPECT_TRUE(rowLit(1));
    EXPECT_FALSE(rowDrawn(0)) << "the row the cursor left keeps no light";
    // Cancelled back to the first menu, the panel goes with the list.
    skills->backToFirstMenu();
    settle();
    EXPECT_FALSE(drawn(second, "Pic_Null_menu_attack_panel"));
}

TEST_F(BtlHudDemoCursorTest, TheTargetListLightsTheRowUnderItsCursorAndFollowsIt) {
    std::vector<BtlChara*> monsters = {addMonster(5), addMonster(5)};
    BtlCmdSelect* select = battle->getCmdSelect();
    for (BtlChara* m : monsters) {
        ASSERT_NE(m, nullptr);
        select->addCandidate(m);
    }
    auto* part = static_cast<BtlHudTargetMonster*>(hud->getPart(BTL_HUD_TARGET_MONSTER));
    const ambrix::AXLayout* layout = hud->getLayout(BtlHudTargetMonster::kLayout);
    part->open(hud);
    // The cursor comes in once the list's in animation has ended.
    settle();
    EXPECT_TRUE(lit(layout, "3rd_cursor_00"));
    EXPECT_TRUE(lit(layout, "Pic_3rd_cursor_mark_00"));
    EXPECT_FALSE(drawn(layout, "3rd_cursor_01"));
    EXPECT_FALSE(drawn(layout, "Pic_3rd_cursor_mark_01"));
    select->moveCursorTo(monsters[1]->getBattleId());
    part->updateCursor();
    settle();
    EXPECT_TRUE(lit(layout, "3rd_cursor_01"));
    EXPECT_TRUE(lit(layout, "Pic_3rd_cursor_mark_01"));
    EXPECT_FALSE(drawn(layout, "3rd_cursor_00")) << "the row the cursor left keeps no light";
    EXPECT_FALSE(drawn(layout, "Pic_3rd_cursor_mark_00"));
}

// The number panes of both menus (the actions left of an overdriven turn over the command menu,
// the level being chosen in the overdrive's list) take their digits from their own layouts: each
// digit the battle's number list names is a picture there, and each a picture of its own. A
// digit the layout lacks leaves the pane on its bare placeholder, an empty box.
TEST_F(BtlHudDemoCursorTest, TheMenusNumberPanesShowADigitOfTheirOwnLayoutForEveryNumber) {
    struct ReleaseLists {
        ~ReleaseLists() { LayoutList::releaseInstance(); }
    } releaseLists;
    ASSERT_TRUE(writeDemoLayoutLists(demoSink()));
    ASSERT_TRUE(LayoutList::getInstance()->load());
    auto* menu = static_cast<BtlHudCommand*>(hud->getPart(BTL_HUD_COMMAND));
    auto* skills = static_cast<BtlHudSkill*>(hud->getPart(BTL_HUD_SKILL));
    const struct {
        int32_t layout;
        const char* pane;
        std::function<void(int32_t)> show;
    } menus[] = {{1, "Tex_btl_num", [&](int32_t n) { menu->showOverdriveNumber(n); }},
                 {2, "Tex_btl_num_m", [&](int32_t n) { skills->showOverdriveNumber(n); }}};
    for (const auto& m : menus) {
        const ambrix::AXLayout* layout = hud->getLayout(m.layout);
        ASSERT_NE(layout, nullptr);
        vxgl::scl::CPaneBase* pane = layout->findPane(m.pane);
        ASSERT_NE(pane, nullptr) << m.pane;
        std::set<const void*> digits;
        for (int32_t n = 0; n < 10; ++n) {
            m.show(n);
            const void* shown = btlhud::getStageTexture(pane, 0);
            EXPECT_NE(shown, nullptr) << m.pane << " shows no picture for " << n;
            EXPECT_EQ(shown, layout->findTexture(LayoutList::getInstance()->findPath("battle_number_m", n)))
                << m.pane << ", " << n;
            digits.insert(shown);
        }
        EXPECT_EQ(digits.size(), 10u) << m.pane << ": every number its own digit";
    }
}

// The overdrive's level choice stands on a panel of its own with the level's digit while the
// player picks a level (without one the choice showed nothing at all), and leaves once a level is
// bought, rather than standing over the flare that follows.
TEST_F(BtlHudDemoCursorTest, TheOverdriveLevelPanelShowsWhileALevelIsChosenAndLeavesOnceBought) {
    auto* menu = static_cast<BtlHudCommand*>(hud->getPart(BTL_HUD_COMMAND));
    auto* skills = static_cast<BtlHudSkill*>(hud->getPart(BTL_HUD_SKILL));
    const ambrix::AXLayout* second = hud->getLayout(2);
    menu->setSlotKind(3, BtlHudCommand::kCommandOverDrive);
    menu->moveCursor(3);
    ASSERT_EQ(menu->getCursor(), 3);
    hud->openPart(BTL_HUD_SKILL);
    settle();
    for (const char* pane : {"Pic_Null_menu_overdrive_panel", "Tex_btl_num_m", "Txt_ovd_level"})
        EXPECT_TRUE(drawn(second, pane)) << pane << " while a level is chosen";
    skills->playOverdriveEnter();
    settle();
    for (const char* pane : {"Pic_Null_menu_overdrive_panel", "Tex_btl_num_m", "Txt_ovd_level"})
        EXPECT_FALSE(drawn(second, pane)) << pane << " once the level is bought";
}

TEST_F(BtlHudDemoCursorTest, TheOverdriveLevelArrowsStandDimAndTheStepsArrowLights) {
    auto* menu = static_cast<BtlHudCommand*>(hud->getPart(BTL_HUD_COMMAND));
    auto* skills = static_cast<BtlHudSkill*>(hud->getPart(BTL_HUD_SKILL));
    const ambrix::AXLayout* second = hud->getLayout(2);
    menu->setSlotKind(3, BtlHudCommand::kCommandOverDrive);
    menu->moveCursor(3);
    hud->openPart(BTL_HUD_SKILL);
    settle();
    // Both arrows are there to press while a level is chosen, neither lit.
    for (const char* arrow : {"Pic_ovd_arrow_up", "Pic_ovd_arrow_down"}) {
        EXPECT_TRUE(drawn(second, arrow)) << arrow;
        EXPECT_FALSE(lit(second, arrow)) << arrow;
    }
    // A step lights its own arrow at once and the other stays dim; then it fades back.
    const struct {
        void (BtlHudSkill::*step)();
        const char* lights;
        const char* stays;
    } kSteps[] = {{&BtlHudSkill::playArrowUp, "Pic_ovd_arrow_up", "Pic_ovd_arrow_down"},
                  {&BtlHudSkill::playArrowDown, "Pic_ovd_arrow_down", "Pic_ovd_arrow_up"}};
    for (const auto& s : kSteps) {
        (skills->*s.step)();
        for (int frame = 0; frame < 3; ++frame)
            hud->update(1.0f / 60.0f);
        EXPECT_TRUE(lit(second, s.lights)) << s.lights;
        EXPECT_FALSE(lit(second, s.stays)) << s.stays;
        settle();
        EXPECT_FALSE(lit(second, s.lights)) << s.lights << " fades back once the step has shown";
        EXPECT_TRUE(drawn(second, s.lights)) << s.lights;
    }
    // Bought, the level's panel leaves with its arrows.
    skills->playOverdriveEnter();
    settle();
    for (const char* arrow : {"Pic_ovd_arrow_up", "Pic_ovd_arrow_down"})
        EXPECT_FALSE(drawn(second, arrow)) << arrow;
}


TEST_F(BtlHudDemoCursorTest, TheCommentaryPanelStandsAboveTheButtonHelpHoldingItsLineClearOfTheScreensMiddle) {
    // A target shot frames the chosen monster in the screen's middle and the action's name stands
    // at the top: the commentary's panel, as the battle fits it to a line, stands in the band
    // above the button help (layout units, y up from the screen's middle, the bottom edge at -540)
    // and holds its line.
    auto* live = static_cast<BtlHudLive*>(hud->getPart(BTL_HUD_LIVE));
    const ambrix::AXLayout* layout = hud->getLayout(BtlHudLive::kLayout);
    ASSERT_NE(live, nullptr);
    vxgl::scl::CPaneBase* base = layout->findPane("btl_live_txt_base");
    vxgl::scl::CPaneBase* text = layout->findPane("Txt_live_com");
    ASSERT_NE(base, nullptr) << "the line stands on a panel of its own";
    ASSERT_NE(text, nullptr);
    live->fitWindow();
    const auto placed = [](const vxgl::scl::CPaneBase* pane) {
        float x = 0.0f, y = 0.0f;
        for (const vxgl::scl::CPaneBase* p = pane; p != nullptr; p = p->getParent()) {
            x += p->getPosition().x;
            y += p->getPosition().y;
        }
        struct Box {
            float left, right, bottom, top;
        };
        const float w = float(pane->getSize()[0]) / 2.0f, h = float(pane->getSize()[1]) / 2.0f;
        return Box{x - w, x + w, y - h, y + h};
    };
    const auto panel = placed(base), line = placed(text);
    constexpr float kMiddleBandBottom = -250.0f, kButtonHelpTop = -470.0f;
    EXPECT_LT(panel.top, kMiddleBandBottom);
    EXPECT_GE(panel.bottom, kButtonHelpTop);
    EXPECT_LE(panel.left, line.left);
    EXPECT_GE(panel.right, line.right);
    EXPECT_LE(panel.bottom, line.bottom);
    EXPECT_GE(panel.top, line.top);
}

TEST_F(BtlHudDemoCursorTest, TheCommentaryPanelHoldsTheDemosShortestAndLongestLinesInTheBandAboveTheButtonHelp) {
    // The demo's own commentary texts.
    demodata::DemoDataSet demo;
    demodata::writeTextTables(demo);
    const auto table = std::find_if(demo.entries().begin(), demo.entries().end(), [](const auto& entry) {
        return entry.input.name.ends_with("\\strcombineall.xml");
    });
    ASSERT_NE(table, demo.entries().end());
    writePlain("Saves/Text/strCombineAll.xml", std::string(table->input.data.begin(), table->input.data.end()));
    struct Texts {
        ~Texts() { TextDataXml::releaseInstance(); }
    } texts;
    ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
    auto* live = static_cast<BtlHudLive*>(hud->getPart(BTL_HUD_LIVE));
    const ambrix::AXLayout* layout = hud->getLayout(BtlHudLive::kLayout);
    ASSERT_NE(live, nullptr);
    vxgl::scl::CPaneBase* base = layout->findPane("btl_live_txt_base");
    vxgl::scl::CPaneBase* text = layout->findPane("Txt_live_com");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(text, nullptr);
    struct Box {
        float left, right, bottom, top;
    };
    // A pane's box in layout units, through its parents' positions and scales.
    const auto placed = [](const vxgl::scl::CPaneBase* pane) {
        std::vector<const vxgl::scl::CPaneBase*> chain;
        for (const vxgl::scl::CPaneBase* p = pane; p != nullptr; p = p->getParent())
            chain.push_back(p);
        float x = 0.0f, y = 0.0f, sx = 1.0f, sy = 1.0f;
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            x += sx * (*it)->getPosition().x;
            y += sy * (*it)->getPosition().y;
            sx *= (*it)->getScale()[0];
            sy *= (*it)->getScale()[1];
        }
        const float w = sx * float(pane->getSize()[0]) / 2.0f, h = sy * float(pane->getSize()[1]) / 2.0f;
        return Box{x - w, x + w, y - h, y + h};
    };
    struct Row {
        const char* name;
        int32_t textId;
        int32_t columns, rows;
    };
    // The shortest line and the longest, which wraps onto the window's second row.
    const Row rows[] = {{"shortest", 0x550001, 14, 1}, {"longest", 0x55000A, BtlHudLive::kMaxColumns, 2}};
    std::vector<float> heights;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t columns = 0, lines = 0;
        BtlHudLive::measureText(TextTable::getText(row.textId), &columns, &lines);
        EXPECT_EQ(std::min(columns, BtlHudLive::kMaxColumns), row.columns);
        EXPECT_EQ(lines, row.rows);
        live->setText(row.textId);
        EXPECT_EQ(live->getTextId(), row.textId);
        const Box panel = placed(base), line = placed(text);
        constexpr float kMiddleBandBottom = -250.0f, kButtonHelpTop = -470.0f;
        EXPECT_LT(panel.top, kMiddleBandBottom);
        EXPECT_GE(panel.bottom, kButtonHelpTop);
        EXPECT_LE(panel.left, line.left);
        EXPECT_GE(panel.right, line.right);
        EXPECT_LE(panel.bottom, line.bottom);
        EXPECT_GE(panel.top, line.top);
        heights.push_back(panel.top - panel.bottom);
    }
    EXPECT_GT(heights[1], heights[0]) << "the second row makes the panel taller";
}

TEST_F(BtlHudDemoCursorTest, TheCommentaryShowsEachSupportMembersFaceFromTheFaceList) {
    struct ReleaseLists {
        ~ReleaseLists() { LayoutList::releaseInstance(); }
    } releaseLists;
    ASSERT_TRUE(writeDemoLayoutLists(demoSink()));
    ASSERT_TRUE(LayoutList::getInstance()->load());
    // The support members' records (the fixture releases the party data).
    ASSERT_TRUE(PartyData::getInstance()->loadSupportData());
    auto* live = static_cast<BtlHudLive*>(hud->getPart(BTL_HUD_LIVE));
    const ambrix::AXLayout* layout = hud->getLayout(BtlHudLive::kLayout);
    ASSERT_NE(live, nullptr);
    vxgl::scl::CPaneBase* face = layout->findPane("Tex_live_face");
    ASSERT_NE(face, nullptr);
    EXPECT_GT(face->getSize()[0], 0) << "the face has room beside the panel";
    // The demo's commentary speaks as support members 0 and 1 (characters 20 and 21), four faces each.
    std::set<const void*> faces;
    for (int32_t member = 0; member < 2; ++member) {
        ASSERT_EQ(SupportMember::findByChara(20 + member), member);
        for (int32_t expression = 0; expression < 4; ++expression) {
            live->setFace(20 + member, expression);
            const void* shown = btlhud::getStageTexture(face, 0);
            EXPECT_NE(shown, nullptr) << member << ", " << expression;
            EXPECT_EQ(shown, layout->findTexture(
                                 LayoutList::getInstance()->findPath("battle_live_icon", 12 + member * 4 + expression)));
            faces.insert(shown);
        }
    }
    EXPECT_EQ(faces.size(), 8u) << "every member and expression its own picture";
}
