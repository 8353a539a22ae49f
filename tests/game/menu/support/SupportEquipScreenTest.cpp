// The support equipment screen driven through its game mode by scripted presses over small layout
// fixtures: the opening, party member switches, decisions on members in and out of teams, the
// list's scrolling and wrapping, the details and skill of the member under the cursor, the exit
// question and the teams stored in the party save section.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../MenuSheetFiles.h"
#include "../../../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "../../ui/UiLayoutFixtures.h"
#include "DemoTableNames.h"
#include "DemoTables.h"
#include "PackArchiveTestSupport.h"
#include "SectionTestSupport.h"
#include "SpriteSheetWriter.h"
#include "TableFiles.h"
#include "TableXml.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/language/LanguageSetting.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/smallmode/GameModeSupportEquip.h"
#include "core/rules/SupportCharge.h"
#include "core/dialog/SystemMessage.h"
#include "data/files/DataFileSystem.h"
#include "data/story/EventExecutedQuery.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadConStrID.h"
#include "data/battle/PartyData.h"
#include "data/battle/SkillData.h"
#include "data/battle/SupportMember.h"
#include "event/chara/CharaDataTable.h"
#include "menu/support/SupportEquipExit.h"
#include "menu/support/SupportEquipScreen.h"
#include "menu/support/SupportEquipTeamView.h"
#include "menu/support/SupportEquipWinBG.h"
#include "menu/support/SupportEquipWinFormation.h"
#include "menu/support/SupportEquipWinList.h"
#include "menu/support/SupportEquipWinSkill.h"
#include "menu/support/SupportEquipWinTab.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/widgets/CommonDialogWindow.h"

using namespace modetest;

namespace {

// Frames advance by a sixtieth of a second, so loop limits read as time: 30 frames are half a
// second and 120 frames are two seconds.
constexpr float kDt = 1.0f / 60.0f;
using Team = std::vector<int32_t>;
using Row = SupportEquipWinList::RowAnimation;

// Support member 0's charge time; the others have 1000.
constexpr int32_t kChargeTime = 3000;
// A member's skill is the first support skill plus the member's index; the first one is 96, hence
// 96 + 1 = 97 here.
constexpr int32_t kTechniqueSkillMember = 1; // skill 97 is of type TYPE_TEC

// Each UTF-16 unit is narrowed to a char, which suits the digits compared here. A missing pane and
// a pane without text both give "".
std::string textOf(const vxgl::scl::CPaneBase* pane) {
    std::string out;
    const char16_t* text = pane != nullptr ? pane->getText() : nullptr;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(char(*text));
    return out;
}

// Whether the pane's first texture stage shows the layout's texture of that name.
bool showsTexture(const ambrix::AXLayout* layout, const char* pane, const std::string& texture) {
    // The wanted texture is looked up in the same layout and compared by handle with the one on
    // the pane. A name the layout hasn't loaded gives false, even when the pane shows something,
    // so the sheets have to be written before the screen opens.
    const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
    const vxgl::scl::S_TEXTURE_STAGE* stage = p != nullptr ? p->getTextureStage(0, 0) : nullptr;
    const auto* wanted = layout != nullptr ? layout->findTexture(texture.c_str()) : nullptr;
    return wanted != nullptr && stage != nullptr && stage->property != nullptr &&
           stage->property->getTextureHandle() == wanted;
}

// A missing animator counts as not playing, as a stopped one does. A misspelt name therefore fails
// an EXPECT_TRUE but passes an EXPECT_FALSE, so check names with care when adding negative checks.
bool playing(const ambrix::AXLayout* layout, const char* animation) {
    const vxgl::scl::CAnimatorBase* a = layout != nullptr ? layout->findAnimator(animation) : nullptr;
    return a != nullptr && a->isPlaying();
}

bool visible(const ambrix::AXLayout* layout, const char* pane) {
    const vxgl::scl::CPaneBase* p = layout != nullptr ? layout->findPane(pane) : nullptr;
    return p != nullptr && p->isVisible();
}

// Builds the numbered layout names, for example "Tag_sub_slot_%02d_out" with 2 gives
// "Tag_sub_slot_02_out". The buffer holds 63 characters and the end mark; longer names would be
// cut.
std::string numbered(const char* format, int32_t n) {
    char name[64];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

// Builds a whole small game for each test: a device, a temporary data folder, tables, layouts,
// cleared save sections and the screen's registration. A test unlocks members and stores teams
// first, then calls open(), presses keys and reads the windows. Anything global that is set up
// here has to be undone in TearDown(), because the tests share one process.
class SupportEquipScreenTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        // Pictures are textures read from sprite sheets, which need a graphics device.
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_gpuAllocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        // The query is a global function pointer. Pointing it at the event section lets the events
        // that unlock() sets decide which members are available; TearDown() clears it again.
        setEventExecutedQuery(&UserDataEvent::isExecuted);
        m_folder = packtest::makeTempFolder();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        // The root alias leads to the temporary folder, so game paths below it reach the files
        // this fixture writes. The alias table has to exist before an alias can be registered.
        ambrix::registerPathAlias(packtest::drivePath(m_folder).c_str(), ambrix::kAliasRoot);
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        // Lists need the layout library's system, which drawing sets up.
        ambrix::AXLayoutSystem* layouts = ambrix::AXLayoutSystem::getInstance();
        layouts->initialize(nullptr, "ROOT:/layout/", ambrix::AXLayoutSystem::kCommonSheetName,
                            ambrix::AXLayoutSystem::kFontSetName);
        // Drawing needs the graphics device, so this step has to follow createDevice().
        ASSERT_TRUE(layouts->setupDrawing(m_device, nullptr));
        // A failed ASSERT inside a helper ends only that helper, and SetUp() runs on to the next
        // line. When several failures are reported, the first one is the one to look at.
        writeTables();
        addLayouts();
        // Teams, levels, flags and executed events live in static save sections. They are cleared
        // before the test so that it starts with empty teams and nothing unlocked.
        UserDataParty::reset();
        UserDataEvent::reset();
        startInput();
        installSupportEquipScreen(true);
        m_bar = std::make_unique<ButtonHelp>();
    }
    void TearDown() override {
        // Many tests end with the screen still open. Its mode is popped first, while the layouts,
        // tables and save sections it works with still exist.
        if (manager->getTopMode(0) != nullptr) {
            // requestPop() only queues the removal; processRequests() carries it out, and the same
            // holds for pushes.
            manager->requestPop(0);
            manager->processRequests();
        }
        installSupportEquipScreen(false);
        m_bar.reset();
        UserDataParty::reset();
        UserDataEvent::reset();
        SystemMessage::releaseInstance();
        SkillData::releaseInstance();
        PartyData::releaseInstance();
        CharaDataTable::destroy();
        LayoutList::releaseInstance();
        uninstallDataFileSystemAccess();
        ambrix::destroyPathAliasTable();
        setEventExecutedQuery(nullptr);
        SmallModeTest::TearDown();
        // SetUp() can stop at its first ASSERT without a device, and TearDown() still runs then,
        // hence the check.
        if (m_device != nullptr)
            m_device->release();
        platform::gpu::resetDisplayControls();
        // With an error code remove_all() doesn't throw, so a file that can't be deleted doesn't
        // fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Support data with member 0's charge time 3000, level rows whose first value is 1000 x member
    // + level, and support skills of the attack type except member 1's technique skill.
    void writeTables() {
        TableXml support, params, skills;
        for (int32_t m = 0; m < kSupportMemberCount; ++m)
            support.row()
                .set("charaTag", demoTagName(TagGroup::Chara, 20 + m))
                .set("charaFullNameTag", "")
                .set("recoveryTurn", 3)
                .set("chargeTime", m == 0 ? kChargeTime : 1000)
                .set("escapeMacro", "")
                .set("returnMacro", "");
        // Rows run by level from 1 and hold one column pair per member. Member 1 at level 7 gets
        // 1000 * 1 + 7 = 1007, so a displayed number tells both which member and which level was
        // read.
        for (int32_t level = 1; level <= kSupportParamRowCount; ++level) {
            params.row();
            for (int32_t m = 0; m < kSupportMemberCount; ++m)
                params.set(numbered("param00%02d", m), 1000 * m + level).set(numbered("param01%02d", m), 0);
        }
        // Rows carry no id of their own, their position is the id. The rows below the first
        // support skill are therefore needed as filler to bring member 1's skill to position 97.
        for (int32_t id = 0; id < SupportEquipWinSkill::kFirstSupportSkill + kSupportMemberCount; ++id) {
            const bool technique = id == SupportEquipWinSkill::kFirstSupportSkill + kTechniqueSkillMember;
            skills.row().set("icon", 0).set("type", technique ? "TYPE_TEC" : "TYPE_ATK");
        }
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable("Saves/party/support_data.xml", support.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/support_param.xml", params.text(), true));
        ASSERT_TRUE(sink.addTable(SkillData::kPath, skills.text(), true));
        // The loads read the files back, so they have to come after the sink has written all three
        // tables.
        ASSERT_TRUE(PartyData::getInstance()->loadSupportData());
        ASSERT_TRUE(PartyData::getInstance()->loadSupportParam());
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
    }

    // The sheet file in the layout folder's "External" folder.
    void writeSheet(const char* name, const std::vector<std::string>& textures) {
        menutest::writeSheetFile(m_folder, name, textures);
    }

    // The screen's layouts and sheets as the demo set writes them, the shared dialog, and the type
    // pictures a test adds to the skill slot.
    void addLayouts() {
        uitest::addDialogLayout();
        // Layouts go straight into the cache from their descriptions, while sheets are written as
        // files that the layouts load by name.
        for (const auto& [name, description] : demodata::supportEquipLayoutDescriptions())
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description)) << name;
        for (const auto& [name, textures] : demodata::supportEquipSheets())
            writeSheet(name.c_str(), textures);
        writeSheet("29_growth_types",
                   {"29_grw_skill_atk", "29_grw_skill_def", "29_grw_skill_spt", "29_grw_skill_tec"});
    }

    // Makes the members available through their unlock events (the fixed member table's).
    static void unlock(const std::vector<int32_t>& members) {
        // Indexed by member. Members 4 and 5 share event 194, so unlocking one of them sets the
        // event of the other too; a test that counts available members has to allow for that.
        static constexpr int32_t kUnlockEvents[12] = {32, 202, 7, 164, 194, 194, 183, 21, 54, 72, 172, 104};
        for (int32_t m : members) {
            UserDataEvent::setExecuted(kUnlockEvents[m], true, 0);
            // Asks the game's own rule, so a number here that no longer agrees with the member
            // table fails at once and not later as a puzzling list.
            ASSERT_TRUE(SupportMember::isUnlocked(m)) << m;
        }
    }
    // Writes the save section, not the screen. The screen takes its teams from there when it
    // opens, so call this before open().
    static void storeTeams(const support_team::Teams& teams) {
        for (int32_t n = 0; n < 3; ++n)
            UserDataParty::setEquipedSupporters(n, teams[size_t(n)]);
    }
    // Reads what the save section holds, which is checked apart from the screen's own teams in
    // getTeam().
    static Team stored(int32_t n) {
        Team team;
        UserDataParty::getEquipedSupporters(n, team);
        return team;
    }

    // Opens the screen as the event command does and runs it until the player may edit.
    SupportEquipScreen* open() {
        manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SUPPORT_EQUIP));
        manager->processRequests();
        auto* mode = top<GameModeSupportEquip>(0);
        m_screen = mode != nullptr ? dynamic_cast<SupportEquipScreen*>(mode->getScreen()) : nullptr;
        // EXPECT is used because ASSERT returns without a value, which a function with a result
        // doesn't allow. If the screen is null, settle() adds its own failure and null is
        // returned.
        EXPECT_NE(m_screen, nullptr);
        // m_screen has to be set by now, since settle() polls it.
        settle();
        return m_screen;
    }
    // The pointer came from the mode that is popped here, so it is cleared along with it. Layouts,
    // windows and references taken from the screen must not be used after this call.
    void close() {
        manager->requestPop(0);
        manager->processRequests();
        m_screen = nullptr;
    }
    // Frames until the screen edits with no window animating (at most two seconds).
    void settle() {
        // The state is tested before each frame, so a screen that is already at rest runs no
        // frame. All three conditions are needed: editing can have begun while windows still move
        // or the pad is still off.
        for (int i = 0; i < 120 && m_screen != nullptr; ++i) {
            if (m_screen->getMode() == SupportEquipScreen::kModeEditing &&
                !m_screen->isAnyWindowAnimating() && m_screen->isInputOn())
                return;
            frame(kDt);
        }
        ADD_FAILURE() << "the screen did not settle";
    }
    // The key is down for one frame. Letting go runs no further frame, so checks right after
    // press() see the state at the end of the frame that handled the key, with its animations just
    // started.
    void press(const char* key) {
        holdKeys({key});
        frame(kDt);
        holdKeys({});
    }
    // Counts the plays recorded in the sound list so far, not just those of the last frame.
    int32_t countEffect(int32_t id) const {
        int32_t n = 0;
        for (int32_t effect : sound.effects())
            n += effect == id ? 1 : 0;
        return n;
    }
    // Looked up anew on each call because every open() creates another screen. It needs an open
    // screen.
    ambrix::AXLayout* formation() const { return m_screen->getFormation()->getLayout(); }

    dx11test::CountingAllocator m_gpuAllocator;
    // Owned by the fixture through a raw pointer and released by hand at the end of TearDown(),
    // after everything that draws with it.
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::filesystem::path m_folder;
    std::unique_ptr<ButtonHelp> m_bar;
    // Not owned: the screen belongs to its mode. It is null while no screen is open, and it has to
    // be cleared when the mode goes away by itself.
    SupportEquipScreen* m_screen = nullptr;
};

TEST_F(SupportEquipScreenTest, OpensThroughTheModeAndShowsTheFirstTeam) {
    unlock({0, 2, 3});
    storeTeams({Team{2, 0, -1, -1}, Team{3, -1, -1, -1}, Team{-1, -1, -1, -1}});
    // The mode is pushed by hand here, because open() would run past the opening that this test
    // looks at.
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SUPPORT_EQUIP));
    manager->processRequests();
    m_screen = dynamic_cast<SupportEquipScreen*>(top<GameModeSupportEquip>(0)->getScreen());
    ASSERT_NE(m_screen, nullptr);
    // Locked members are left out, so a list position is not a member number: position 1 is member
    // 2. The cursor starts at position 0 whatever the team holds, which is why member 0 is shown
    // below while slot 0 shows member 2.
    EXPECT_EQ(m_screen->getAvailableMembers(), (Team{0, 2, 3}));
    frame(kDt);
    EXPECT_EQ(m_screen->getMode(), SupportEquipScreen::kModeOpening);
    EXPECT_TRUE(playing(m_screen->getSkill()->getItemLayout(), "Tag_growth_slot2_form_in"));
    settle();
    EXPECT_EQ(m_screen->getBackground()->getStep(), 1) << "the second arrangement";
    EXPECT_TRUE(playing(formation(), "Tag_arrow_u_loop"));
    EXPECT_TRUE(visible(formation(), "frm_sub_base1_00"));
    EXPECT_TRUE(visible(formation(), "frm_sub_base1_01"));
    EXPECT_FALSE(visible(formation(), "frm_sub_base1_02"));
    EXPECT_FALSE(visible(formation(), "Tex_frm_type"));
    EXPECT_TRUE(showsTexture(formation(), "Tex_btl_inf_thmb_00", "btl_sup_icon_05"))
        << "member 2, picture 2 + 3";
    // Team 0 is [2, 0], two members out of four slots, so the two number panes show 2 and 4.
    EXPECT_TRUE(showsTexture(formation(), "Tex_grw_pt_num_00", "grw_num_2"));
    EXPECT_TRUE(showsTexture(formation(), "Tex_pt_num_0", "grw_num_4"));
    EXPECT_TRUE(showsTexture(formation(), "Tex_frm_pic", "frm_pic_03")) << "member 0 under the cursor";
    EXPECT_TRUE(showsTexture(formation(), "Tex_frm_name", "frm_name_03"));
}

TEST_F(SupportEquipScreenTest, ShoulderButtonsSwitchPartyMembersInALoop) {
    unlock({0, 1});
    storeTeams({Team{0, -1, -1, -1}, Team{-1, -1, -1, -1}, Team{1, -1, -1, -1}});
    open();
    ambrix::AXLayout* bg = m_screen->getBackground()->getLayout();
    press("Q"); // L1 from party member 0
    // One step back from 0 wraps to the last of the three party members: (0 + 2) % 3 = 2.
    EXPECT_EQ(m_screen->getPartyIndex(), 2);
    EXPECT_EQ(countEffect(SupportEquipScreen::kSwitchSe), 1);
    EXPECT_EQ(m_screen->getTab()->getSelected(), 2);
    EXPECT_TRUE(playing(bg, "Tag_2nd_pc_l_out")) << "backwards in the second arrangement";
    EXPECT_TRUE(visible(bg, "ctrl_chara_00")) << "the old panel stays until the out animation ends";
    // The index, the tab and the team label change in the frame of the key press; the background
    // panel follows only when its out animation has ended.
    EXPECT_EQ(m_screen->getFormation()->getTeamLabel(), 2);
    // A second switch and a cancel while the first switch runs are ignored.
    press("Q");
    EXPECT_EQ(m_screen->getPartyIndex(), 2);
    press("ESC");
    // The question would appear a frame after its key, so one more frame is run before checking
    // that it didn't.
    frame(kDt);
    EXPECT_EQ(m_screen->getMode(), SupportEquipScreen::kModeEditing);
    EXPECT_EQ(m_screen->getExitDialog(), nullptr);
    // The new panel comes in from the side opposite to the one the old panel left by. That
    // animation runs only for part of the switch, so it is looked for after each frame.
    bool rightInSeen = false;
    for (int i = 0; i < 30 && m_screen->getBackground()->isSwitching(); ++i) {
        frame(kDt);
        rightInSeen = rightInSeen || playing(bg, "Tag_2nd_pc_r_in");
    }
    EXPECT_TRUE(rightInSeen);
    EXPECT_FALSE(visible(bg, "ctrl_chara_00"));
    EXPECT_TRUE(visible(bg, "ctrl_chara_02"));
    settle();
    // Team 2 holds only member 1, so the count is 1.
    EXPECT_TRUE(showsTexture(formation(), "Tex_grw_pt_num_00", "grw_num_1"));
    EXPECT_TRUE(showsTexture(formation(), "Tex_frm_txt_team", "frm_txt_team_02"));
    press("Q");
    settle();
    EXPECT_EQ(m_screen->getFormation()->getTeamLabel(), 1) << "two steps back from label 0";
    press("E"); // R1 from 1 to 2
    settle();
    press("E"); // R1 from 2 to 0
    EXPECT_EQ(m_screen->getPartyIndex(), 0);
    EXPECT_EQ(m_screen->getFormation()->getTeamLabel(), 0);
    EXPECT_TRUE(playing(bg, "Tag_2nd_pc_r_out")) << "forwards";
}

TEST_F(SupportEquipScreenTest, DecisionsEditTheTeamsAndTheListMarks) {
    unlock({0, 1, 2, 3, 4, 5, 6, 7});
    // Each case opens a fresh screen on the teams in "before" and makes one decision. All eight
    // members are unlocked, so the number of DOWN presses is also the member under the cursor.
    struct Case {
        const char* what;
        support_team::Teams before;
        int32_t party;  // R1 presses before the decision
        int32_t cursor; // DOWN presses to the member (available members 0..7)
        support_team::Teams after;
        bool windowsReact;
    } cases[] = {
        {"a member of the edited team leaves and the gap closes",
         {Team{3, 5, 7, -1}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         0,
         5,
         {Team{3, 7, -1, -1}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         true},
        {"a free member fills the first free slot",
         {Team{1, 2, 3, -1}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         0,
         6,
         {Team{1, 2, 3, 6}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         true},
        {"a full team ignores a free member",
         {Team{1, 2, 3, 4}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         0,
         6,
         {Team{1, 2, 3, 4}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}},
         false},
        {"a member of another team moves to the edited team",
         {Team{-1, -1, -1, -1}, Team{0, 5, -1, -1}, Team{7, -1, -1, -1}},
         2,
         0,
         {Team{-1, -1, -1, -1}, Team{5, -1, -1, -1}, Team{7, 0, -1, -1}},
         true},
        {"a member of another team only leaves when the edited team is full",
         {Team{1, 2, 3, 4}, Team{0, 5, -1, -1}, Team{-1, -1, -1, -1}},
         0,
         5,
         {Team{1, 2, 3, 4}, Team{0, -1, -1, -1}, Team{-1, -1, -1, -1}},
         true},
    };
    for (const Case& c : cases) {
        storeTeams(c.before);
        open();
        for (int32_t i = 0; i < c.party; ++i) {
            press("E");
            settle();
        }
        for (int32_t i = 0; i < c.cursor; ++i) {
            press("DOWN_ARROW");
            settle();
        }
        ASSERT_EQ(m_screen->getCursorMember(), c.cursor) << c.what;
        press("ENTER");
        // Comparing with windowsReact checks both directions: a full team must leave the list
        // undecided and all windows at rest.
        EXPECT_EQ(m_screen->getList()->getState() == SupportEquipWinList::kDecided, c.windowsReact) << c.what;
        EXPECT_EQ(m_screen->isAnyWindowAnimating(), c.windowsReact) << c.what;
        for (int32_t n = 0; n < 3; ++n)
            EXPECT_EQ(m_screen->getTeam(n), c.after[size_t(n)]) << c.what << ", team " << n;
        // The decided member's row shows the mark of the team it is in now, and no other.
        const int32_t row = c.cursor - m_screen->getList()->getTop();
        // Six rows are visible, so with the cursor at 6 the list has scrolled to top 1 and the
        // member is in row 6 - 1 = 5. With the cursor at 5 or less top is still 0, and row and
        // member agree.
        for (int32_t k = 0; k < 3; ++k) {
            // A member that left every team, such as 5 in the first case, must show none of the
            // three marks.
            const bool in = support_team::findSlot(c.after[size_t(k)], c.cursor) >= 0;
            for (const char* suffix : {"_s", ""})
                EXPECT_EQ(visible(m_screen->getList()->getRowLayout(row),
                                  (numbered("Swt_equip_icon_01_%02d", k) + suffix).c_str()),
                          in)
                    << c.what << ", mark " << k << suffix;
        }
        settle();
        close();
        // Read after closing, so it proves that the decision reached the save section and didn't
        // stay in the screen.
        for (int32_t n = 0; n < 3; ++n)
            EXPECT_EQ(stored(n), c.after[size_t(n)]) << c.what << ", stored team " << n;
    }
}

// The windows read the teams only through the view they are handed: a list on a view that is no
// screen marks each member's row with the teams the view names.
TEST_F(SupportEquipScreenTest, AListMarksTheTeamsOfTheViewItIsHanded) {
    // A minimal view with fixed teams. It is declared before the list that is given its address,
    // so it outlives that list.
    struct View final : SupportEquipTeamView {
        int32_t getPartyIndex() const override { return 0; }
        const Team& getAvailableMembers() const override { return available; }
        int32_t getCursorMember() const override { return available.front(); }
        const Team& getCurrentTeam() const override { return teams[0]; }
        // An index outside 0..2 gives the empty team, so a caller always gets a valid reference.
        const Team& getTeam(int32_t n) const override { return n >= 0 && n < 3 ? teams[size_t(n)] : empty; }
        Team available{0, 1, 2};
        support_team::Teams teams{Team{1, -1, -1, -1}, Team{-1, -1, -1, -1}, Team{2, 1, -1, -1}};
        Team empty;
    } view;
    SupportEquipWinList list(&view);
    list.initialize();
    EXPECT_EQ(list.getTop(), 0);
    for (int32_t member : view.available)
        for (int32_t k = 0; k < 3; ++k) {
            // With top 0 and members 0, 1 and 2 available, the row number equals the member
            // number.
            ASSERT_NE(list.getRowLayout(member), nullptr) << member;
            // Member 0 shows no mark, member 2 shows mark 2, and member 1 shows marks 0 and 2. The
            // list repeats what the view says and doesn't insist on one team per member.
            EXPECT_EQ(visible(list.getRowLayout(member), numbered("Swt_equip_icon_01_%02d", k).c_str()),
                      support_team::findSlot(view.teams[size_t(k)], member) >= 0)
                << "member " << member << ", team " << k;
        }
}

TEST_F(SupportEquipScreenTest, FormationSlotsFollowSwitchesAndRemovals) {
    unlock({2, 4, 6, 7});
    storeTeams({Team{2, 4, 6, -1}, Team{7, -1, -1, -1}, Team{-1, -1, -1, -1}});
    open();
    // Removing member 2 from [2, 4, 6]: slot 0 shows 4, slot 1 shows 6, slot 2 plays out.
    press("ENTER");
    EXPECT_EQ(m_screen->getCurrentTeam(), (Team{4, 6, -1, -1}));
    // Pictures are member + 3: member 4 shows 07 and member 6 shows 09.
    EXPECT_TRUE(showsTexture(formation(), "Tex_btl_inf_thmb_00", "btl_sup_icon_07"));
    EXPECT_TRUE(showsTexture(formation(), "Tex_btl_inf_thmb_01", "btl_sup_icon_09"));
    EXPECT_TRUE(playing(formation(), "Tag_sub_slot_00_in"));
    EXPECT_TRUE(playing(formation(), "Tag_sub_slot_01_in"));
    EXPECT_TRUE(playing(formation(), "Tag_sub_slot_02_out"));
    // Slot 3 was empty before and after the removal, so it must not move.
    EXPECT_FALSE(playing(formation(), "Tag_sub_slot_03_out"));
    settle();
    // Switching from [4, 6] to [7]: slot 0 replays its in animation, slot 1 plays out, slot 2 (empty
    // on both sides) does nothing.
    for (int32_t j = 0; j < 4; ++j)
        ASSERT_FALSE(playing(formation(), numbered("Tag_sub_slot_%02d_out", j).c_str()));
    frame(kDt * 10);
    press("E");
    EXPECT_TRUE(playing(formation(), "Tag_sub_slot_00_in"));
    // Team 1 is [7], and 7 + 3 = 10.
    EXPECT_TRUE(showsTexture(formation(), "Tex_btl_inf_thmb_00", "btl_sup_icon_10"));
    EXPECT_TRUE(playing(formation(), "Tag_sub_slot_01_out"));
    EXPECT_FALSE(playing(formation(), "Tag_sub_slot_02_out"));
    EXPECT_FALSE(playing(formation(), "Tag_sub_slot_02_in"));
    EXPECT_TRUE(showsTexture(formation(), "Tex_grw_pt_num_00", "grw_num_1"));
}

TEST_F(SupportEquipScreenTest, TheListScrollsAndWrapsWithTheCursor) {
    struct Move {
        // The cursor is a position in the list and top the position shown in row 0. For UP from 0
        // with eight members the cursor becomes 7, top becomes 8 - 6 = 2 and the lit row is 7 - 2
        // = 5.
        const char* key;
        int32_t cursor, top;
        int32_t inRow;  // row playing the cursor-in animation
        // When the list scrolls, the cursor stays in its row and the members move under it: from 5
        // to 6 top goes from 0 to 1 and the row stays 5, so no row plays its out animation.
        int32_t outRow; // row playing the cursor-out animation; -1 none
    };
    struct Case {
        const char* what;
        std::vector<int32_t> members;
        std::vector<Move> moves;
    } cases[] = {
        {"eight members, up from the first wraps to the last",
         {0, 1, 2, 3, 4, 5, 6, 7},
         {{"UP_ARROW", 7, 2, 5, 0}, {"DOWN_ARROW", 0, 0, 0, 5}}},
        {"eight members, down from the sixth scrolls by one",
         {0, 1, 2, 3, 4, 5, 6, 7},
         {{"DOWN_ARROW", 1, 0, 1, 0},
          {"DOWN_ARROW", 2, 0, 2, 1},
          {"DOWN_ARROW", 3, 0, 3, 2},
          {"DOWN_ARROW", 4, 0, 4, 3},
          {"DOWN_ARROW", 5, 0, 5, 4},
          {"DOWN_ARROW", 6, 1, 5, -1}}},
        {"four members wrap between the last and the first row",
         {0, 1, 2, 3},
         {{"UP_ARROW", 3, 0, 3, 0}, {"DOWN_ARROW", 0, 0, 0, 3}}},
    };
    for (const Case& c : cases) {
        // Without the reset the four-member case would still have the eight members of the cases
        // before it.
        UserDataEvent::reset();
        unlock(c.members);
        open();
        // Refers into the open screen, so it is valid only until close() at the end of the case.
        const SupportEquipWinList& list = *m_screen->getList();
        EXPECT_EQ(list.getVisibleRows(), std::min<int32_t>(int32_t(c.members.size()), 6)) << c.what;
        for (const Move& move : c.moves) {
            // The animations are checked in the frame that starts them; settle() at the end of the
            // loop lets them finish before the next move.
            press(move.key);
            EXPECT_EQ(list.getCursor(), move.cursor) << c.what << ", " << move.key;
            EXPECT_EQ(list.getTop(), move.top) << c.what << ", " << move.key;
            for (int32_t r = 0; r < list.getVisibleRows(); ++r) {
                EXPECT_EQ(list.getRowAnimator(r, SupportEquipWinList::kCursorIn)->isPlaying(),
                          r == move.inRow)
                    << c.what << ", cursor " << move.cursor << ", row " << r;
                EXPECT_EQ(list.getRowAnimator(r, SupportEquipWinList::kCursorOut)->isPlaying(),
                          r == move.outRow)
                    << c.what << ", cursor " << move.cursor << ", row " << r;
            }
            // Rows show members top .. top + rows - 1; pictures are numbered member + 3.
            for (int32_t r = 0; r < list.getVisibleRows(); ++r)
                EXPECT_TRUE(
                    showsTexture(list.getRowLayout(r), "Tex_frm_chr_thmb",
                                 numbered("btl_sup_icon_%02d", c.members[size_t(list.getTop() + r)] + 3)))
                    << c.what << ", row " << r;
            settle();
        }
        close();
    }
}

TEST_F(SupportEquipScreenTest, DetailsAndSkillFollowTheCursor) {
    unlock({0, 1});
    // Set before open(), so the first details shown already use the row of level 7.
    UserDataParty::getMember(0)->setLevel(7);
    // The flag lowers the charge time: 3000 - 300 = 2700 shows as 27, and 3000 - 450 = 2550 shows
    // as 25. The display counts in hundreds and drops the rest, so 25.5 isn't rounded up.
    for (int32_t flag : {0, 50}) {
        UserDataEvent::setFlagValue(kSupportChargeFlagBase + 0, flag);
        // The rule the battle applies to the same charge time.
        EXPECT_EQ(getSupportChargeReduction(kChargeTime, 0), flag == 0 ? 300 : 450);
        open();
        EXPECT_EQ(textOf(formation()->findPane("Num_frm_stt_mp")), flag == 0 ? "27" : "25");
        EXPECT_EQ(textOf(formation()->findPane("Num_frm_stt_hp")), "7") << "member 0's row of level 7";
        EXPECT_EQ(m_screen->getSkill()->getShownSkill(), 96);
        close();
    }
    // Opened once more because the loop closed its screens; the pictures have to be loaded into
    // the layout of the screen that is open now.
    open();
    // The type pictures are textures of the slot's own layout.
    ASSERT_TRUE(m_screen->getSkill()->getItemLayout()->loadExternal("29_growth_types"));
    press("DOWN_ARROW");
    EXPECT_EQ(m_screen->getSkill()->getShownSkill(), 97);
    EXPECT_TRUE(showsTexture(m_screen->getSkill()->getItemLayout(), "Tex_grw_skill_00", "29_grw_skill_tec"));
    // Member 1 is read at the same level 7: 1000 + 7. This shows that the level belongs to the
    // party member and not to the support member.
    EXPECT_EQ(textOf(formation()->findPane("Num_frm_stt_hp")), "1007");
    EXPECT_TRUE(showsTexture(formation(), "Tex_frm_pic", "frm_pic_04"));
}

TEST_F(SupportEquipScreenTest, TheExitQuestionAnswersAndTheTeamsAreStored) {
    unlock({0, 1});
    // A damaged stored team: an index outside the members, a member in two teams and a gap.
    storeTeams({Team{1, 40, -1, 0}, Team{0, -1, -1, -1}, Team{-1, 1, -1, -1}});
    // Seventeen entries are the fewest that contain index 16, the message the question uses.
    std::vector<SystemMessage::Entry> messages(17);
    messages[16].textId = TextTable::nameToId("STR_MENU_DEFINE_070");
    SystemMessage::getInstance()->setEntries(messages);
    open();
    // Earlier places win. In team 0 the index 40 is dropped and the gap closes, giving [1, 0].
    // Member 0 in team 1 and member 1 in team 2 are then already taken, so both teams end up
    // empty.
    EXPECT_EQ(m_screen->getTeam(0), (Team{1, 0, -1, -1}));
    EXPECT_EQ(m_screen->getTeam(1), (Team{-1, -1, -1, -1}));
    EXPECT_EQ(m_screen->getTeam(2), (Team{-1, -1, -1, -1}));
    EXPECT_EQ(stored(0), (Team{1, 0, -1, -1})) << "written back repaired";

    // The answers run one after another on the same screen, so the one that leaves has to be last.
    // The cursor starts on the item that stays, which is why deciding at once doesn't close the
    // screen.
    struct Answer {
        const char* what;
        std::vector<const char*> keys;
        bool leaves;
    } answers[] = {
        {"an immediate decide stays", {"ENTER"}, false},
        {"cancel stays wherever the cursor is", {"UP_ARROW", "ESC"}, false},
        {"moving to the first item and deciding leaves", {"UP_ARROW", "ENTER"}, true},
    };
    for (const Answer& a : answers) {
        press("ESC");
        frame(kDt); // the question's enter step runs with the mode's first update
        ASSERT_EQ(m_screen->getMode(), SupportEquipScreen::kModeExitQuestion) << a.what;
        EXPECT_FALSE(m_screen->isInputOn());
        SupportEquipExit* exit = m_screen->getExitDialog();
        ASSERT_NE(exit, nullptr);
        // The dialog takes an answer only in mode 1, after its opening. Keys pressed earlier would
        // not test the answer.
        for (int i = 0; i < 30 && exit->getMode() != 1; ++i)
            frame(kDt);
        for (const char* key : a.keys) {
            press(key);
            frame(kDt);
        }
        // The answer was taken; the dialog finishes only once its close animation has ended.
        ASSERT_EQ(m_screen->getExitDialog(), exit) << a.what;
        EXPECT_EQ(exit->getMode(), 2) << a.what;
        EXPECT_FALSE(exit->isFinished()) << a.what;
        // Bounded at half a second, so a dialog that never finishes fails the checks below and
        // doesn't hang the run.
        for (int i = 0; i < 30 && m_screen->getMode() == SupportEquipScreen::kModeExitQuestion; ++i)
            frame(kDt);
        if (!a.leaves) {
            EXPECT_EQ(m_screen->getMode(), SupportEquipScreen::kModeEditing) << a.what;
            frame(kDt); // editing's enter step turns the pad on again
            EXPECT_TRUE(m_screen->isInputOn()) << a.what;
            EXPECT_TRUE(playing(formation(), "Tag_arrow_d_loop")) << a.what;
            settle();
        }
    }
    EXPECT_EQ(m_screen->getMode(), SupportEquipScreen::kModeClosing);
    // From here on only the manager is asked, because the screen can vanish with its mode during
    // any of these frames.
    for (int i = 0; i < 60 && top<GameModeSupportEquip>(0) != nullptr; ++i)
        frame(kDt);
    EXPECT_EQ(top<GameModeSupportEquip>(0), nullptr) << "the mode removed itself once the windows closed";
    // The mode removed itself, so close() was not called and the pointer has to be cleared by
    // hand.
    m_screen = nullptr;
    EXPECT_EQ(stored(0), (Team{1, 0, -1, -1}));
    EXPECT_EQ(stored(2), (Team{-1, -1, -1, -1}));
}

TEST_F(SupportEquipScreenTest, WithoutAvailableMembersNothingReadsTheEmptyList) {
    storeTeams({Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}, Team{-1, -1, -1, -1}});
    open();
    // No member is marked by -1, as is a free slot in a team.
    EXPECT_EQ(m_screen->getCursorMember(), -1);
    EXPECT_EQ(m_screen->getList()->getVisibleRows(), 0);
    // Deciding and moving both work from the cursor's list position, which doesn't exist here.
    // They must change nothing.
    press("ENTER");
    press("DOWN_ARROW");
    EXPECT_EQ(m_screen->getTeam(0), (Team{-1, -1, -1, -1}));
    EXPECT_EQ(m_screen->getSkill()->getShownSkill(), -1);
    EXPECT_EQ(textOf(formation()->findPane("Num_frm_stt_mp")), "");
    // Missing system message 16: the question is asked with an empty message and still answers.
    press("ESC");
    frame(kDt);
    ASSERT_NE(m_screen->getExitDialog(), nullptr);
    EXPECT_EQ(m_screen->getExitDialog()->getDialog()->getMessage(), "");
    // The dialog is fetched anew in each round and tested for null, so a question that closes
    // early ends the loop without being read.
    for (int i = 0;
         i < 30 && m_screen->getExitDialog() != nullptr && m_screen->getExitDialog()->getMode() != 1; ++i)
        frame(kDt);
    press("ESC");
    for (int i = 0; i < 30 && m_screen->getMode() == SupportEquipScreen::kModeExitQuestion; ++i)
        frame(kDt);
    // Getting back to editing shows that the question also works with no member to return the
    // cursor to.
    EXPECT_EQ(m_screen->getMode(), SupportEquipScreen::kModeEditing);
}

} // namespace

namespace {

TEST_F(SupportEquipScreenTest, BackgroundStepsStopAtTheEndsAndTabsLightAlone) {
    unlock({0});
    open();
    SupportEquipWinBG& bg = *m_screen->getBackground();
    // Waits for the background alone; the steps are called on the window directly and the screen's
    // mode doesn't change.
    auto settleBackground = [&] {
        for (int i = 0; i < 30 && bg.isAnimating(); ++i)
            frame(kDt);
    };
    // The screen opens in arrangement 1, so a single step back reaches arrangement 0, the first
    // one.
    bg.stepBack();
    EXPECT_TRUE(playing(bg.getLayout(), "Tag_status_bg_2nd_to_1st"));
    settleBackground();
    ASSERT_EQ(bg.getStep(), 0);
    bg.stepBack();
    EXPECT_EQ(bg.getStep(), 0) << "no step back from the first arrangement";
    // A refused step must not start an animation either, or the screen would wait for it.
    EXPECT_FALSE(bg.isAnimating());
    // Goes through all arrangements from 0 to 3, each step beginning only after the one before has
    // ended.
    for (int32_t step = 1; step <= 3; ++step) {
        bg.stepForward();
        settleBackground();
        EXPECT_EQ(bg.getStep(), step);
    }
    bg.stepForward();
    EXPECT_EQ(bg.getStep(), 3) << "no step forward from the fourth arrangement";
    EXPECT_FALSE(bg.isAnimating());
    bg.switchCharacter(1, false);
    EXPECT_FALSE(bg.isSwitching()) << "the fourth arrangement has no character switch";

    SupportEquipWinTab& tab = *m_screen->getTab();
    tab.select(0);
    // This frame gives tab 0's animation a head start, which the comparison at the end relies on.
    frame(kDt);
    tab.select(1);
    EXPECT_TRUE(playing(tab.getLayout(), "Tag_tab_pc_00_on")) << "tab 0's animation runs on";
    EXPECT_TRUE(playing(tab.getLayout(), "Tag_tab_pc_01_on"));
    // Each tab's animation has a frame range of its own: how far each has come is from its start.
    const auto played = [&](const char* name) {
        const vxgl::scl::CAnimatorBase* animator = tab.getLayout()->findAnimator(name);
        return animator->getCurrentFrame() - animator->getStartFrame();
    };
    // If selecting tab 1 had restarted tab 0, both would have come equally far.
    EXPECT_GT(played("Tag_tab_pc_00_on"), played("Tag_tab_pc_01_on")) << "and is not rewound";
}

TEST_F(SupportEquipScreenTest, TeamsRoundTripThroughTheSavedPartyRecord) {
    unlock({0, 1, 2});
    // The section object reads and writes the same static party data that stored() and the screen
    // use, so reading a record here changes what open() finds.
    UserDataParty section;
    ByteBuffer buffer;
    // A damaged record: an index past the members, member 2 twice, member 0 in two teams.
    savetest::buildSectionRecord(buffer, "party", [](UserDataBase& out) {
        const int32_t count = 0;
        out.writeBytes(&count, 4, 4);
        // Three teams of four in a row. [2, 99, 2, 0] loses 99 and the second 2 and becomes [2,
        // 0]; [1] stays; in [0, -5] member 0 is already in team 0 and -5 is no member, so that
        // team becomes empty.
        const int32_t supporters[12] = {2, 99, 2, 0, 1, -1, -1, -1, 0, -5, -1, -1};
        out.writeArray("m_m_equipedSupporter", supporters, sizeof supporters, 4);
    });
    ASSERT_TRUE(savetest::readSection(section, buffer));
    open();
    EXPECT_EQ(m_screen->getTeam(0), (Team{2, 0, -1, -1}));
    EXPECT_EQ(m_screen->getTeam(1), (Team{1, -1, -1, -1}));
    EXPECT_EQ(m_screen->getTeam(2), (Team{-1, -1, -1, -1}));
    press("ENTER"); // member 0 leaves team 0
    settle();
    close();
    // Writing, resetting and reading again proves that the teams come out of the buffer; without
    // the reset the values still in memory would pass the checks too.
    savetest::writeSection(section, buffer);
    UserDataParty::reset();
    ASSERT_TRUE(savetest::readSection(section, buffer));
    EXPECT_EQ(stored(0), (Team{2, -1, -1, -1}));
    EXPECT_EQ(stored(1), (Team{1, -1, -1, -1}));
    EXPECT_EQ(stored(2), (Team{-1, -1, -1, -1}));
}

} // namespace
