// Field icons: character icons shown by their distance to the player (nearer for enemies), kept
// panes for the kind already shown, activation one call late, placement above the character,
// and gimmick icons that show as their position asks; the icons' own copies of their kind's
// template panes and animations in the gimmick layout.
#include <gtest/gtest.h>

#include "../FieldBrains.h"
#include "../FieldIconLayout.h"
#include "HeapTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseBridge.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/notices/FMIconEmotion.h"
#include "field/notices/FMIconGimmick.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace {

// A field around the advertise core with a player in free movement; characters project to the
// middle of the screen when asked.
class PlayerOnlyAdvertiseHost final : public FMAdvertiseHost {
public:
    bool isNumberedEventRunning() const override { return false; }
    int32_t getFrontStateId() const override { return 0; }
    int32_t getCurrentAreaKind() const override { return 0; }
    bool hasPlayer() const override { return true; }
    int32_t getPlayerBrainState() const override { return 0; }
    const char* getAreaNameText(int32_t) const override { return nullptr; }
    bool projectCharacterByKey(int32_t, Vector3& pixels) const override {
        pixels = Vector3(960.0f, 540.0f, 0.5f);
        return projects;
    }
    bool projectCharacterByCharaId(int32_t, Vector3&) const override { return false; }
    bool projectLeadCharacter(Vector3&) const override { return false; }
    bool projectGimmick(int32_t, Vector3&, bool&) const override { return false; }
    float getScreenWidth() const override { return 1920.0f; }
    float getScreenHeight() const override { return 1080.0f; }
    const FMIconTarget* getLeadIconTarget() const override { return lead; }
    bool projects = false;
    const FMIconTarget* lead = nullptr;
};

// A player and two characters 1500 units from it, an NPC and an enemy, with ready models, and
// the gimmick layout the icons copy their panes in.
class FieldIconTest : public ::testing::Test {
protected:
    // Declared first: the characters below are made with the field's brains.
    const fieldtest::FieldBrains m_brains;
    void SetUp() override {
        icontest::addGimmickLayout();
        m_layout.load("05_field_gimmick");
        ASSERT_TRUE(m_layout.isReady());
        UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 0);
        m_player.setModel(&m_playerModel);
        m_npc.setModel(&m_npcModel);
        m_enemy.setModel(&m_enemyModel);
        for (FMICharacter* character : {&m_npc, &m_enemy}) {
            character->setPosition(Vector3(1500.0f, 0.0f, 0.0f));
            ASSERT_TRUE(character->setBrainMode(character == &m_npc ? BRAIN_MODE_NPC : BRAIN_MODE_ENEMY, true));
        }
        m_core.setPlayer(&m_player);
        FMGlobal::setCharacterCore(&m_core);
    }
    void TearDown() override {
        FMGlobal::clear();
        m_layout.release();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    // Steps the layout's animators by n frames of 1/60 s.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            m_layout.update(1.0f / 60.0f);
    }

    FMICharacter m_player{1, 0};
    FMICharacter m_npc{2, 30};
    FMICharacter m_enemy{3, 40};
    Chara m_playerModel{-1, 0};
    Chara m_npcModel{-1, 0};
    Chara m_enemyModel{-1, 0};
    FMCharacterCore m_core;
    testsupport::SmallFrameworkHeaps m_heaps;
    ambrix::AXLayout m_layout;
};

TEST_F(FieldIconTest, AnEnemyShowsItsIconNearerThanAnNpc) {
    FMIconEmotion npcIcon(&m_layout), enemyIcon(&m_layout);
    npcIcon.setIcon(EMOTION_ICON_TALK, &m_npc, "CharacterIcon_030_", 0);
    enemyIcon.setIcon(EMOTION_ICON_ENEMY_EX, &m_enemy, "EmotionIcon_040_", 0);
    for (int i = 0; i < 2; ++i) {
        npcIcon.update(0.1f, &m_player);
        enemyIcon.update(0.1f, &m_player);
    }
    EXPECT_TRUE(npcIcon.isActive());
    EXPECT_TRUE(npcIcon.getPane()->isVisible());
    EXPECT_FALSE(enemyIcon.isActive()) << "1500 is beyond an enemy's 1000";
    EXPECT_FALSE(enemyIcon.getPane()->isVisible());

    m_enemy.setPosition(Vector3(900.0f, 0.0f, 0.0f));
    enemyIcon.update(0.1f, &m_player);
    EXPECT_TRUE(enemyIcon.isActive());
    EXPECT_FALSE(enemyIcon.getPane()->isVisible()) << "an icon shows one call after it is activated";
    enemyIcon.update(0.1f, &m_player);
    EXPECT_TRUE(enemyIcon.getPane()->isVisible());

    // A model that was not drawn last frame hides the icon.
    m_npcModel.m_visibleThisFrame = false;
    npcIcon.update(0.1f, &m_player);
    EXPECT_FALSE(npcIcon.isActive());
}

TEST_F(FieldIconTest, TheKindAlreadyShownKeepsItsPanesAndKindMinusOneReleasesThem) {
    FMIconEmotion icon(&m_layout);
    icon.setIcon(EMOTION_ICON_EXCLAMATION, &m_npc, "EmotionIcon_030_", 0);
    FMIconPane* pane = icon.getPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->getPane(), nullptr);
    EXPECT_TRUE(pane->isVisible());
    EXPECT_TRUE(icon.isInPlaying());
    frames(2);
    icon.setIcon(EMOTION_ICON_EXCLAMATION, &m_npc, "EmotionIcon_030_", 0);
    EXPECT_EQ(icon.getPane(), pane);
    EXPECT_FLOAT_EQ(pane->getInAnim()->getCurrentFrame(), 2.0f) << "no restart of the in animation";
    icon.setIcon(EMOTION_ICON_ENEMY_QUESTION, &m_npc, "EmotionIcon_030_", 0);
    ASSERT_NE(icon.getPane(), nullptr);
    EXPECT_EQ(icon.getKind(), EMOTION_ICON_ENEMY_QUESTION);
    EXPECT_FALSE(m_layout.findPane("EmotionIcon_030_fld_gim_01")->isVisible())
        << "the old kind's copy is hidden";
    icon.close(1);
    EXPECT_TRUE(icon.isClosing());
    EXPECT_FALSE(icon.isFinished());
    frames(int(icontest::kOutFrames) + 1);
    EXPECT_FALSE(icon.isClosing());
    EXPECT_TRUE(icon.isFinished()) << "closed and its out animation over";
    icon.setIcon(-1, &m_npc, "EmotionIcon_030_", 0);
    EXPECT_EQ(icon.getPane(), nullptr);
    EXPECT_FALSE(icon.isClosing());
}

TEST_F(FieldIconTest, IconsSitAboveTheirPoint) {
    FMIconEmotion icon(&m_layout);
    icon.setIcon(EMOTION_ICON_TALK, &m_npc, "CharacterIcon_030_", 0);
    icon.updatePosition(Vector3(100.0f, 200.0f, 0.5f));
    EXPECT_FLOAT_EQ(icon.getPane()->getPosition().getY(), 140.0f);
    EXPECT_FLOAT_EQ(icon.getPane()->getPosition().getX(), 100.0f);

    // A character asks the advertise core for its icon by its map-symbol value; the core places
    // it 60 pixels above the character's point, the middle of the screen.
    PlayerOnlyAdvertiseHost host;
    host.projects = true;
    host.lead = &m_player;
    FMAdvertiseCore core(&host);
    core.load();
    FMGlobal::setAdvertiseCore(&core);
    m_npcModel.getFieldId() = 30;
    FMIconEmotion* shown = m_npc.setEmotionIcon(EMOTION_ICON_GATHER);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTarget(), &m_npc);
    EXPECT_EQ(shown->getKind(), EMOTION_ICON_GATHER);
    EXPECT_EQ(core.findCharacterIcon(30), shown);
    core.update(0.1f);
    EXPECT_FLOAT_EQ(shown->getPane()->getPosition().getY(), 60.0f);
    EXPECT_FLOAT_EQ(shown->getPane()->getPosition().getX(), 0.0f);
    m_npc.unsetEmotionIcon();
    EXPECT_TRUE(shown->isClosing());
    EXPECT_EQ(shown->getTarget(), &m_npc) << "it closes above the character, which stays";

    // A character that goes while its icon shows leaves the icon closing on its own.
    {
        FMICharacter passing(4, 50);
        Chara model(-1, 0);
        passing.setModel(&model);
        model.getFieldId() = 51;
        ASSERT_NE(passing.setEmotionIcon(EMOTION_ICON_TALK), nullptr);
    }
    FMIconEmotion* orphan = core.findCharacterIcon(51);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getTarget(), nullptr);
    EXPECT_TRUE(orphan->isClosing());
    orphan->update(0.1f, &m_player);
}

TEST_F(FieldIconTest, TheCoreMeasuresCharacterIconsFromTheLeadItsHostNames) {
    // The field's bridge names the character of the lead id among the field's characters.
    FMAdvertiseBridge bridge;
    EXPECT_EQ(bridge.getLeadIconTarget(), &m_player);
    UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 77);
    EXPECT_EQ(bridge.getLeadIconTarget(), nullptr) << "no character has the lead id";
    UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 0);

    PlayerOnlyAdvertiseHost host;
    host.projects = true;
    host.lead = &m_player;
    FMAdvertiseCore core(&host);
    core.load();
    FMGlobal::setAdvertiseCore(&core);
    m_npcModel.getFieldId() = 30;
    FMIconEmotion* icon = m_npc.setEmotionIcon(EMOTION_ICON_TALK);
    ASSERT_NE(icon, nullptr);
    m_npc.setPosition(Vector3(2500.0f, 0.0f, 0.0f));
    core.update(0.1f);
    EXPECT_FALSE(icon->isActive()) << "2500 from the lead is beyond an NPC's 2000";
    m_npc.setPosition(Vector3(1500.0f, 0.0f, 0.0f));
    core.update(0.1f);
    EXPECT_TRUE(icon->isActive());

    // Without a lead the distance decides nothing: the icon keeps what it has.
    host.lead = nullptr;
    m_npc.setPosition(Vector3(2500.0f, 0.0f, 0.0f));
    core.update(0.1f);
    EXPECT_TRUE(icon->isActive());
}

TEST_F(FieldIconTest, AccessNeedsThePlayerCloseAndFacingTheCharacter) {
    PlayerOnlyAdvertiseHost host;
    FMAdvertiseCore core(&host);
    FMGlobal::setAdvertiseCore(&core);
    struct Case {
        Vector3 npc;
        bool possible;
    };
    // The player stands at the origin facing +z.
    for (const Case& c : {Case{Vector3(0.0f, 0.0f, 99.0f), true}, Case{Vector3(0.0f, 0.0f, 101.0f), false},
                          Case{Vector3(90.0f, 0.0f, 30.0f), true}, Case{Vector3(95.0f, 0.0f, 20.0f), false},
                          Case{Vector3(0.0f, 0.0f, -50.0f), false}}) {
        m_npc.setPosition(c.npc);
        EXPECT_FALSE(m_npc.checkAccess(&m_player, 0, false)) << "nothing pressed";
        EXPECT_EQ(core.getAccessOwner(), c.possible ? FMAdvertiseCore::kAccessOwnerNearPerson : -1)
            << c.npc.getX() << " " << c.npc.getZ();
    }
    m_npc.setPosition(Vector3(0.0f, 0.0f, 50.0f));
    m_npcModel.m_viewExcluded = true;
    m_npc.checkAccess(&m_player, 0, false);
    EXPECT_EQ(core.getAccessOwner(), -1) << "a character fading out cannot be used";
    // Forced, the icon shows whatever the distance and a later miss leaves it.
    m_npc.setPosition(Vector3(0.0f, 0.0f, 500.0f));
    m_npc.checkAccess(&m_player, 0, true);
    EXPECT_EQ(core.getAccessOwner(), FMAdvertiseCore::kAccessOwnerForcedTalk);
    ASSERT_NE(core.getAccessIcon(), nullptr);
    EXPECT_EQ(core.getAccessIcon()->getPrefix(), "PlayerGimmickAccess_first_");
    m_npc.checkAccess(&m_player, 0, false);
    EXPECT_EQ(core.getAccessOwner(), FMAdvertiseCore::kAccessOwnerForcedTalk);
}

TEST_F(FieldIconTest, GimmickIconsShowAsTheirPositionAsks) {
    FMIconGimmick icon(&m_layout);
    EXPECT_FLOAT_EQ(icon.getPanePosition().getX(), 0.0f);
    icon.setPosition(Vector3(5.0f, 6.0f, 0.0f), false);
    EXPECT_TRUE(icon.getWantVisible()) << "without panes nothing is asked";
    icon.setIcon(3, "GimmickIcon_004_");
    icon.getBlink().set(0, 1.0f, 1.25f, 0.0f, 0.5f);
    icon.setPosition(Vector3(5.0f, 6.0f, 0.0f), false);
    icon.update(0.25f);
    EXPECT_FLOAT_EQ(icon.getBlink().value(), 1.125f) << "the pulse runs with the icon";
    EXPECT_FALSE(icon.isActive());
    EXPECT_FLOAT_EQ(icon.getPanePosition().getY(), 6.0f);
    icon.setPosition(Vector3(5.0f, 6.0f, 0.0f), true);
    icon.update(0.25f);
    EXPECT_TRUE(icon.isActive());
    EXPECT_FALSE(icon.getPane()->isVisible()) << "one call late";
    icon.update(0.25f);
    EXPECT_TRUE(icon.getPane()->isVisible());
    icon.setActive(false, true);
    EXPECT_FALSE(icon.getPane()->isVisible()) << "force hides at once";
}

} // namespace

TEST(FieldGimmickIconTest, ABlinkPulsesOverItsPeriodAndStopsAtASteadyOne) {
    FMIconGimmick icon;
    icon.startBlink(1.0f);
    icon.update(0.25f);
    EXPECT_NEAR(icon.getBlink().value(), 0.75f, 1e-5f) << "starts at the top, falling";
    icon.startBlink(4.0f);  // already pulsing: the period stays
    icon.update(0.25f);
    EXPECT_NEAR(icon.getBlink().value(), 0.5f, 1e-5f);
    icon.update(0.75f);
    EXPECT_NEAR(icon.getBlink().value(), 0.0f, 1e-5f);
    icon.update(0.25f);
    EXPECT_NEAR(icon.getBlink().value(), 0.25f, 1e-5f) << "turns at 0 and rises";
    icon.stopBlink();
    EXPECT_FALSE(icon.isBlinking());
    icon.update(0.5f);
    EXPECT_FLOAT_EQ(icon.getBlink().value(), 1.0f);
}

namespace {

using IconPaneTest = FieldIconTest;

TEST_F(IconPaneTest, EachPrefixGetsItsOwnCopyAndASecondIconOfAPrefixSharesIt) {
    FMIconPane a(&m_layout, 3, "EmotionIcon_001_");
    FMIconPane b(&m_layout, 3, "EmotionIcon_002_");
    ASSERT_NE(a.getPane(), nullptr);
    ASSERT_NE(b.getPane(), nullptr);
    EXPECT_NE(a.getPane(), b.getPane());
    EXPECT_EQ(a.getGroupPane(), m_layout.findPane("EmotionIcon_001_Null_gim_03"));
    EXPECT_STREQ(a.getPane()->getName(), "EmotionIcon_001_fld_gim_03");
    EXPECT_EQ(a.getGroupPane()->getParent(), m_layout.findPane("Null_gim_03")->getParent())
        << "the copy hangs where its template hangs";
    ASSERT_NE(a.getInAnim(), nullptr);
    EXPECT_NE(a.getInAnim(), b.getInAnim());
    EXPECT_EQ(m_layout.findAnimator("EmotionIcon_001_Tag_fld_gim_03_loop"), a.getLoopAnim());

    // Independent: one comes in and loops while the other has not started.
    a.in();
    frames(icontest::kInFrames + 1);
    a.updateLoop();
    b.updateLoop();
    EXPECT_EQ(a.getAnimState(), FMIconPane::kLooping);
    EXPECT_EQ(b.getAnimState(), FMIconPane::kNone);
    EXPECT_FALSE(vxgl::scl::steps::isPlaying(b.getInAnim()));

    FMIconPane again(&m_layout, 3, "EmotionIcon_001_");
    EXPECT_EQ(again.getPane(), a.getPane());
    EXPECT_EQ(again.getInAnim(), a.getInAnim());
    EXPECT_EQ(again.getOutAnim(), a.getOutAnim());
    EXPECT_EQ(again.getLoopAnim(), a.getLoopAnim());
}

// An icon given back and one of the same prefix made after it (the access icon over the player,
// gone when the player leaves a thing's reach and back at the next one): the new icon shows on the
// copy the first gave back, which the layout's pool hid.
TEST_F(IconPaneTest, AnIconOfAPrefixMadeAfterAnotherWasGivenBackShows) {
    vxgl::scl::CPaneBase* copy = nullptr;
    {
        FMIconPane first(&m_layout, 1, "PlayerGimmickAccess_first_");
        ASSERT_NE(first.getPane(), nullptr);
        first.setVisible(true);
        copy = first.getGroupPane();
        first.release();
        EXPECT_FALSE(copy->isVisible()) << "given back, hidden";
    }
    FMIconPane next(&m_layout, 1, "PlayerGimmickAccess_first_");
    ASSERT_EQ(next.getGroupPane(), copy);
    next.setVisible(true);
    EXPECT_TRUE(next.isVisible());
    EXPECT_TRUE(copy->isVisible()) << "the copy shows again";
}

TEST_F(IconPaneTest, ScreenPixelsBecomeLayoutUnitsFromTheMiddle) {
    FMIconPane icon(&m_layout, 0, "GimmickIcon_001_");
    struct Case {
        float x, y, lx, ly;
    };
    // The configured screen is 1280 x 720 here.
    for (const Case& c : {Case{640.0f, 360.0f, 0.0f, 0.0f}, Case{0.0f, 0.0f, -960.0f, 540.0f},
                          Case{1280.0f, 180.0f, 960.0f, 270.0f}}) {
        icon.setScreenPosition(Vector3(c.x, c.y, 0.25f));
        EXPECT_FLOAT_EQ(icon.getPosition().getX(), c.lx) << c.x;
        EXPECT_FLOAT_EQ(icon.getPosition().getY(), c.ly) << c.y;
        EXPECT_FLOAT_EQ(icon.getPosition().getZ(), 0.25f);
    }
    icon.getPane()->setSize(48, 40);
    EXPECT_EQ(icon.getWidth(), 48);
}

TEST_F(IconPaneTest, OutDuringTheInAnimationJumpsItToItsEndAndIsDoneWithTheOutValue) {
    FMIconPane icon(&m_layout, 2, "CharacterIcon_007_");
    icon.in();
    frames(1);
    EXPECT_EQ(icon.isOutDone(), 0) << "coming in";
    icon.out(0x1FF);
    EXPECT_FALSE(vxgl::scl::steps::isPlaying(icon.getInAnim()));
    EXPECT_FLOAT_EQ(icon.getInAnim()->getCurrentFrame(), icon.getInAnim()->getEndFrame());
    EXPECT_TRUE(icon.isOutPlaying());
    EXPECT_EQ(icon.getAnimState(), FMIconPane::kGoingOut);
    EXPECT_EQ(icon.isOutDone(), 0);
    icon.out(5);  // not shown any more: only the value changes
    EXPECT_TRUE(icon.isOutPlaying());
    frames(icontest::kOutFrames + 1);
    EXPECT_EQ(icon.isOutDone(), 5);
    icon.out(0x1FF);
    EXPECT_EQ(icon.isOutDone(), 0xFF) << "the low byte";

    // In again: the out value is cleared and the in animation plays from its start.
    icon.in();
    EXPECT_EQ(icon.getOutValue(), 0);
    EXPECT_TRUE(icon.isInPlaying());
    EXPECT_FLOAT_EQ(icon.getInAnim()->getCurrentFrame(), icon.getInAnim()->getStartFrame());
    icon.updateLoop();
    EXPECT_EQ(icon.getAnimState(), FMIconPane::kComingIn) << "no loop before the in animation ends";

    // Released, the copy is hidden and the icon has no pane.
    vxgl::scl::CPaneBase* pane = icon.getPane();
    icon.setVisible(true);
    icon.release();
    EXPECT_EQ(icon.getPane(), nullptr);
    EXPECT_FALSE(pane->isVisible());
    icon.setScreenPosition(Vector3(1.0f, 1.0f, 0.0f));
    EXPECT_FLOAT_EQ(icon.getPosition().getX(), 0.0f);
}

TEST_F(IconPaneTest, WithoutALayoutOrATemplateAnIconStillComesInGoesOutAndFinishes) {
    FMIconPane none(nullptr, 1, "X_");
    FMIconPane missing(&m_layout, 12, "X_");
    for (FMIconPane* icon : {&none, &missing}) {
        EXPECT_EQ(icon->getPane(), nullptr);
        icon->setVisible(true);
        EXPECT_FALSE(icon->isVisible());
        icon->in();
        icon->updateLoop();
        EXPECT_EQ(icon->getAnimState(), FMIconPane::kLooping);
        icon->out(1);
        EXPECT_EQ(icon->isOutDone(), 1);
        EXPECT_EQ(icon->getWidth(), 0);
    }
    FMIconGimmick gimmick(nullptr);
    gimmick.setIcon(4, "GimmickIcon_009_");
    gimmick.close(1);
    EXPECT_TRUE(gimmick.isFinished());
}

} // namespace
