// Field icons: character icons shown by their distance to the player (nearer for enemies), kept
// panes for the kind already shown, activation one call late, placement above the character,
// and gimmick icons that show as their position asks.
#include <gtest/gtest.h>

#include "event/chara/Chara.h"
#include "field/FMAdvertiseCore.h"
#include "field/FMBrainBase.h"
#include "field/FMCharacterCore.h"
#include "field/FMGlobal.h"
#include "field/FMICharacter.h"
#include "field/FMIconEmotion.h"
#include "field/FMIconGimmick.h"
#include "save/UserDataEvent.h"

namespace {

// A field around the advertise core with a player in free movement; characters project to the
// middle of the screen when asked.
class PlayerOnlyAdvertiseHost final : public FMAdvertiseHost {
public:
    // These answers are constant, so `projects` is the one thing a test can change in what the
    // core learns from this host.
    bool isNumberedEventRunning() const override { return false; }
    int32_t getFrontStateId() const override { return 0; }
    int32_t getCurrentAreaKind() const override { return 0; }
    bool hasPlayer() const override { return true; }
    int32_t getPlayerBrainState() const override { return 0; }
    const char* getAreaNameText(int32_t) const override { return nullptr; }
    // The point is written even when the answer is false, so a caller has to go by the return
    // value and not by whether `pixels` changed.
    bool projectCharacterByKey(int32_t, Vector3& pixels) const override {
        pixels = Vector3(960.0f, 540.0f, 0.5f);
        return projects;
    }
    bool projectCharacterByCharaId(int32_t, Vector3&) const override { return false; }
    bool projectLeadCharacter(Vector3&) const override { return false; }
    bool projectGimmick(int32_t, Vector3&, bool&) const override { return false; }
    float getScreenWidth() const override { return 1920.0f; }
    float getScreenHeight() const override { return 1080.0f; }
    // Off by default: a character key has no usable screen point until a test turns this on, which
    // it must do before it updates the core.
    bool projects = false;
};

// A player and two characters 1500 units from it, an NPC and an enemy, with ready models.
class FieldIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Event flags are static and outlive a test, so the lead is put back to a known value
        // first.
        UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, 0);
        m_player.setModel(&m_playerModel);
        m_npc.setModel(&m_npcModel);
        m_enemy.setModel(&m_enemyModel);
        for (FMICharacter* character : {&m_npc, &m_enemy}) {
            // At 1500 both stand beyond the enemy's range of 1000 but inside the NPC's longer one,
            // so one position tells the two ranges apart.
            character->setPosition(Vector3(1500.0f, 0.0f, 0.0f));
            ASSERT_TRUE(character->setBrainMode(character == &m_npc ? BRAIN_MODE_NPC : BRAIN_MODE_ENEMY, true));
        }
        m_core.setPlayer(&m_player);
        FMGlobal::setCharacterCore(&m_core);
    }
    // Runs while the fixture's members still exist, so the global never outlives `m_core`.
    void TearDown() override { FMGlobal::clear(); }

    FMICharacter m_player{1, 0};
    FMICharacter m_npc{2, 30};
    FMICharacter m_enemy{3, 40};
    Chara m_playerModel{-1, 0};
    Chara m_npcModel{-1, 0};
    Chara m_enemyModel{-1, 0};
    // Declared last and therefore destroyed first, before the characters it points to.
    FMCharacterCore m_core;
};

TEST_F(FieldIconTest, AnEnemyShowsItsIconNearerThanAnNpc) {
    FMIconEmotion npcIcon, enemyIcon;
    npcIcon.setIcon(EMOTION_ICON_TALK, &m_npc, "CharacterIcon_030_", 0);
    enemyIcon.setIcon(EMOTION_ICON_ENEMY_EX, &m_enemy, "EmotionIcon_040_", 0);
    // Two updates are needed: the first activates an icon in range, the second makes its pane
    // visible. One update would leave the NPC's pane hidden too and the comparison would show
    // nothing.
    for (int i = 0; i < 2; ++i) {
        npcIcon.update(0.1f);
        enemyIcon.update(0.1f);
    }
    EXPECT_TRUE(npcIcon.isActive());
    EXPECT_TRUE(npcIcon.getPane()->isVisible());
    EXPECT_FALSE(enemyIcon.isActive()) << "1500 is beyond an enemy's 1000";
    EXPECT_FALSE(enemyIcon.getPane()->isVisible());

    // No new setIcon follows the move. The distance is measured in each update, so 900 against
    // 1000 is enough for the same icon to become active.
    m_enemy.setPosition(Vector3(900.0f, 0.0f, 0.0f));
    enemyIcon.update(0.1f);
    EXPECT_TRUE(enemyIcon.isActive());
    EXPECT_FALSE(enemyIcon.getPane()->isVisible()) << "an icon shows one call after it is activated";
    enemyIcon.update(0.1f);
    EXPECT_TRUE(enemyIcon.getPane()->isVisible());

    // A model that was not drawn last frame hides the icon.
    m_npcModel.m_visibleThisFrame = false;
    npcIcon.update(0.1f);
    EXPECT_FALSE(npcIcon.isActive());
}

TEST_F(FieldIconTest, TheKindAlreadyShownKeepsItsPanesAndKindMinusOneReleasesThem) {
    FMIconEmotion icon;
    // The panes are made and the in animation is started inside setIcon, so both can be checked
    // without an update.
    icon.setIcon(EMOTION_ICON_EXCLAMATION, &m_npc, "EmotionIcon_030_", 0);
    FMIconPane* pane = icon.getPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isInPlaying());
    EXPECT_EQ(pane->getInStarts(), 1);
    // Asking for the same kind must keep the pane and also leave its animation alone. The pointer
    // alone would miss a restart on the kept pane, so the start count is compared as well.
    icon.setIcon(EMOTION_ICON_EXCLAMATION, &m_npc, "EmotionIcon_030_", 0);
    EXPECT_EQ(icon.getPane(), pane);
    EXPECT_EQ(pane->getInStarts(), 1) << "no restart of the in animation";
    // A new kind may replace the panes, so the old `pane` pointer is not used from here on.
    icon.setIcon(EMOTION_ICON_ENEMY_QUESTION, &m_npc, "EmotionIcon_030_", 0);
    ASSERT_NE(icon.getPane(), nullptr);
    EXPECT_EQ(icon.getKind(), EMOTION_ICON_ENEMY_QUESTION);
    // The icon is put into its closing state first, so that the call with kind -1 has to clear
    // that state along with the panes.
    icon.close(1);
    EXPECT_TRUE(icon.isClosing());
    icon.setIcon(-1, &m_npc, "EmotionIcon_030_", 0);
    EXPECT_EQ(icon.getPane(), nullptr);
    EXPECT_FALSE(icon.isClosing());
    // The kind is padded to two digits, 9 giving "fld_gim_09". The names have to match those
    // addGimmickLayout registers, or the panes are not found.
    EXPECT_EQ(FMIconPane::paneName(9), "fld_gim_09");
    EXPECT_EQ(FMIconPane::animationName(3, "loop"), "Tag_fld_gim_03_loop");
}

TEST_F(FieldIconTest, IconsSitAboveTheirPoint) {
    FMIconEmotion icon;
    icon.setIcon(EMOTION_ICON_TALK, &m_npc, "CharacterIcon_030_", 0);
    // In these coordinates y grows downward, so 60 above the point is 200 - 60 = 140, while x
    // stays at 100.
    icon.updatePosition(Vector3(100.0f, 200.0f, 0.5f));
    EXPECT_FLOAT_EQ(icon.getPane()->getPosition().getY(), 140.0f);
    EXPECT_FLOAT_EQ(icon.getPane()->getPosition().getX(), 100.0f);

    // A character asks the advertise core for its icon by its map-symbol value; the core places
    // it 60 pixels above the character's point, the middle of the screen.
    PlayerOnlyAdvertiseHost host;
    host.projects = true;
    FMAdvertiseCore core(&host);
    FMGlobal::setAdvertiseCore(&core);
    // getFieldId returns a reference, so this writes the model's id, the key under which the core
    // files the icon.
    m_npcModel.getFieldId() = 30;
    FMIconEmotion* shown = m_npc.setEmotionIcon(EMOTION_ICON_GATHER);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTarget(), &m_npc);
    EXPECT_EQ(shown->getKind(), EMOTION_ICON_GATHER);
    EXPECT_EQ(core.findCharacterIcon(30), shown);
    // The point (960, 540) on the 1920 by 1080 screen becomes (0, 0) in pane coordinates, where y
    // grows upward. Raising the icon therefore adds 60 here, where the direct call above took 60
    // away.
    core.update(0.1f);
    EXPECT_FLOAT_EQ(shown->getPane()->getPosition().getY(), 60.0f);
    EXPECT_FLOAT_EQ(shown->getPane()->getPosition().getX(), 0.0f);
    // The icon lets go of its character at once but stays with the core while it closes, so
    // `shown` can still be read.
    m_npc.unsetEmotionIcon();
    EXPECT_TRUE(shown->isClosing());
    EXPECT_EQ(shown->getTarget(), nullptr);

    // A character that goes while its icon shows leaves the icon closing on its own.
    {
        FMICharacter passing(4, 50);
        Chara model(-1, 0);
        passing.setModel(&model);
        // The id differs from the 50 given to the character, so finding the icon under 51 shows
        // that the key comes from the model.
        model.getFieldId() = 51;
        ASSERT_NE(passing.setEmotionIcon(EMOTION_ICON_TALK), nullptr);
    }
    FMIconEmotion* orphan = core.findCharacterIcon(51);
    ASSERT_NE(orphan, nullptr);
    EXPECT_EQ(orphan->getTarget(), nullptr);
    EXPECT_TRUE(orphan->isClosing());
    // One more update with no target: the icon has to finish closing without reaching for the
    // character that is gone.
    orphan->update(0.1f);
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
        // The cases bracket reach and facing. Straight ahead, 99 is in and 101 is out. (90, 30) is
        // about 95 away and 72 degrees off the facing, and passes; (95, 20) is about 97 away,
        // still within reach, but 78 degrees off, and fails.
        m_npc.setPosition(c.npc);
        // The return value tells whether the character was used; whether it could be used is read
        // from the core's access owner. Hits and misses alternate here, so a miss also has to give
        // up the ownership the hit before it took.
        EXPECT_FALSE(m_npc.checkAccess(&m_player, 0, false)) << "nothing pressed";
        EXPECT_EQ(core.getAccessOwner(), c.possible ? FMAdvertiseCore::kAccessOwnerNearPerson : -1)
            << c.npc.getX() << " " << c.npc.getZ();
    }
    m_npc.setPosition(Vector3(0.0f, 0.0f, 50.0f));
    // At 50 straight ahead the character would pass both tests, so this flag alone causes the
    // refusal.
    m_npcModel.m_viewExcluded = true;
    m_npc.checkAccess(&m_player, 0, false);
    EXPECT_EQ(core.getAccessOwner(), -1) << "a character fading out cannot be used";
    // Forced, the icon shows whatever the distance and a later miss leaves it.
    m_npc.setPosition(Vector3(0.0f, 0.0f, 500.0f));
    // `m_viewExcluded` is still set and 500 is far out of reach, so the forced call overrides both
    // conditions.
    m_npc.checkAccess(&m_player, 0, true);
    EXPECT_EQ(core.getAccessOwner(), FMAdvertiseCore::kAccessOwnerForcedTalk);
    ASSERT_NE(core.getAccessIcon(), nullptr);
    EXPECT_EQ(core.getAccessIcon()->getPrefix(), "PlayerGimmickAccess_first_");
    // The same miss would clear a near-person owner, as in the cases above; a forced owner is
    // kept.
    m_npc.checkAccess(&m_player, 0, false);
    EXPECT_EQ(core.getAccessOwner(), FMAdvertiseCore::kAccessOwnerForcedTalk);
}

TEST(FieldGimmickIconTest, GimmickIconsShowAsTheirPositionAsks) {
    FMIconGimmick icon;
    // No panes exist before setIcon, and the getter has to answer with zeros.
    EXPECT_FLOAT_EQ(icon.getPanePosition().getX(), 0.0f);
    icon.setPosition(Vector3(5.0f, 6.0f, 0.0f), false);
    EXPECT_TRUE(icon.getWantVisible()) << "without panes nothing is asked";
    icon.setIcon(3, "GimmickIcon_004_");
    // The value moves from 1.0 toward 1.25 in 0.5 seconds, so after 0.25 seconds it is halfway:
    // 1.0 + 0.25 / 2 = 1.125.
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
    // At a period of 4 the next quarter second would take off only 0.0625; the drop of 0.25 to 0.5
    // shows that the first period is still in force.
    icon.startBlink(4.0f);  // already pulsing: the period stays
    icon.update(0.25f);
    EXPECT_NEAR(icon.getBlink().value(), 0.5f, 1e-5f);
    // Only 0.5 is left to fall, so the value stops at 0 and the remaining 0.25 seconds are
    // dropped. Carried over into the rise, they would give 0.25 already.
    icon.update(0.75f);
    EXPECT_NEAR(icon.getBlink().value(), 0.0f, 1e-5f);
    icon.update(0.25f);
    EXPECT_NEAR(icon.getBlink().value(), 0.25f, 1e-5f) << "turns at 0 and rises";
    // Stopping drops the pulse wherever it stands, and later updates leave the value at a steady
    // 1.
    icon.stopBlink();
    EXPECT_FALSE(icon.isBlinking());
    icon.update(0.5f);
    EXPECT_FLOAT_EQ(icon.getBlink().value(), 1.0f);
}
