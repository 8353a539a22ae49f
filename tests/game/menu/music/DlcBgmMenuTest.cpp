// The music selection screen driven by scripted keys over the fixture catalogue and a fixture of
// its UI scenes: the pages and their marks, a track decided twice, an eleventh refused, a locked
// track, using a whole source, the question on leaving with changes ("no" restores the start),
// and the music of the start given back when the screen goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../core/SmallModeTestSupport.h"
#include "../../ui/UiSceneFixtures.h"
#include "DlcBgmCatalogueFixture.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/files/DataFileSystem.h"
#include "event/Balloon.h"
#include "menu/music/DLCBgm.h"
#include "menu/music/DLCBgmMenu.h"
#include "save/sections/UserDataDLCBgm.h"
#include "save/sections/UserDataEvent.h"
#include "ui/widgets/SimpleMenuCtrl.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"

namespace dlc_menu_test {

using namespace dlcfixture;

// The tests hold scripted keys, run frames of the menu, and check its mode, its list lines, the
// saved assignments and the music playing. The catalogue and the scenes are files, so SetUp writes
// them before it builds m_catalogue, and open() then builds and starts the screen on top. Most of
// the state checked lives outside the menu, in UserDataDLCBgm, UserDataEvent and the sound
// players, and is therefore reset around each test. The last test runs the screen through a
// GameModeManager instead of open().
constexpr float kDt = 1.0f / 30.0f;

// The exit animation is the same fade as enter, played in reverse. The name is built as "page0"
// plus the number, which fits one-digit pages.
std::string page(int n) {
    const std::string p = "page0" + std::to_string(n);
    return "<node name='" + p + "'><menu name='menu' style='default_menu' disp_lines='8'/>"
           "<anim_ctrl name='enter'><bind_node node='" + p + "' anim='fade'/></anim_ctrl>"
           "<anim_ctrl name='exit'><bind_node node='" + p + "' anim='fade' reverse='true'/></anim_ctrl></node>";
}

// The screen's main scene: three list pages, the line formats (kept hidden), the panel and its
// enter and exit animations.
std::string mainScene() {
    // Each page has a line format of its own, with differently named texts: category_text,
    // source_text and music_text. Tests pass those names to lineText.
    return "<root>" + page(1) + page(2) + page(3) +
           "<node name='formats' visible='false'>"
           "<node name='line_format01'><text name='category_text'/><image name='checked'/></node>"
           "<node name='line_format02'><text name='source_text'/><image name='checked'/></node>"
           "<node name='line_format03'><text name='music_text'/><image name='playicon'/><image name='repeaticon'/>"
           "<image name='checked'/></node></node>"
           "<node name='Info'><node name='pack'><image name='package_image'/><node name='name'>"
           "<text name='pack_text'/></node></node><node name='list'><text name='default_text'/>"
           "<image name='win' size='300,100'/></node></node>"
           "<anim_ctrl name='info_enter'><bind_node node='Info' anim='fade'/></anim_ctrl>"
           "<anim_ctrl name='info_exit'><bind_node node='Info' anim='fade' reverse='true'/></anim_ctrl></root>";
}

class DlcBgmMenuTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        sound.start();
        UserDataDLCBgm::reset();
        UserDataEvent::reset();
        m_sink = std::make_unique<FolderTableSink>(m_folder, std::vector<std::string>{"Saves_EN"});
        writeCatalogue(*m_sink);
        // A fatal assertion inside a called function ends just that function, so SetUp has to look
        // for it here before it goes on.
        ASSERT_FALSE(HasFatalFailure());
        writeText(DLCBgmMenu::kMainScene, mainScene());
        writeText(DLCBgmMenu::kBackgroundScene,
                  "<root><node name='bg'/><anim_ctrl name='get_in'><bind_node node='bg' anim='fade'/></anim_ctrl></root>");
        // With the English data readers installed the scenes load from the English folder.
        std::filesystem::create_directories(m_folder / "Saves_EN");
        // The copy comes after both scenes are written, or the English folder would lack them. Its
        // parent folder is made first because copy does not create missing parents.
        std::filesystem::copy(m_folder / "Saves" / "ui", m_folder / "Saves_EN" / "ui",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        m_catalogue = std::make_unique<DLCBgm>();
        ASSERT_EQ(m_catalogue->getTargetCount(), 3);
        sound.startMusic(0); // the field's tune
    }
    void TearDown() override {
        // The menu goes first: it was given a raw pointer to the catalogue, and its destruction
        // starts the earlier music again, which needs the sound players still running.
        m_menu.reset();
        m_catalogue.reset();
        UserDataDLCBgm::reset();
        UserDataEvent::reset();
        sound.stop();
        uninstallDataFileSystemAccess();
        UiSceneTest::TearDown();
    }
    DLCBgmMenu& open() {
        // The new screen is built before the old pointer is replaced, so a test that opens a
        // second one resets m_menu first to keep the two from overlapping.
        m_menu = std::make_unique<DLCBgmMenu>(nullptr, GAME_MODE_TYPE_SAVELOAD, m_catalogue.get());
        m_menu->start();
        for (int32_t p = 0; p < DLCBgmMenu::kPageCount; ++p)
            EXPECT_NE(m_menu->getPage(p), nullptr) << p << "\n" << m_menu->getMainScene().dump();
        // Three frames at 1/30 s, a tenth of a second, run before the first key is sent.
        frames(3);
        return *m_menu;
    }
    void frames(int count) {
        while (count-- > 0) {
            m_menu->update(kDt);
            m_menu->render();
        }
    }
    // The key is down for one frame and up for two, so pressing the same key twice in a row gives
    // two separate presses and not one long hold.
    void press(const char* key) {
        holdKeys({key});
        frames(1);
        holdKeys({});
        frames(2);
    }
    // Row 0 is "yes" and row 1 is "no". The helper moves down once at most and counts on the
    // cursor starting at row 0.
    void answer(int row) {
        if (row != 0)
            press("DOWN_ARROW");
        press("ENTER");
    }
    // A line or mark that does not exist counts as unchecked.
    bool checked(int32_t pageIndex, int32_t line) {
        UINode* node = m_menu->getPage(pageIndex)->getItemNode(line);
        UINode* mark = node != nullptr ? UINode::findNode(node, "checked") : nullptr;
        return mark != nullptr && mark->isVisible();
    }
    int32_t lineText(int32_t pageIndex, int32_t line, const char* name) {
        UINode* node = m_menu->getPage(pageIndex)->getItemNode(line);
        UIText* t = node != nullptr ? node->findText(name) : nullptr;
        // -2 tells a missing text node apart from -1, the id of an unknown text.
        return t != nullptr ? t->getTextId() : -2;
    }
    // From the targets page down to the tracks of the source at the sources page's row.
    void toTracks(int sourceRow) {
        // The target is the one under the cursor, which is target 0 right after open(). The
        // assertions here end just this helper, so callers check the track list themselves.
        press("ENTER");
        ASSERT_EQ(m_menu->getMode(), DLCBgmMenu::kModeSources);
        for (int i = 0; i < sourceRow; ++i)
            press("DOWN_ARROW");
        press("ENTER");
        ASSERT_EQ(m_menu->getMode(), DLCBgmMenu::kModeTracks);
    }
    static int32_t count(int32_t target) { return UserDataDLCBgm::countEntries(target); }

    modetest::SoundPlayers sound;
    std::unique_ptr<FolderTableSink> m_sink;
    std::unique_ptr<DLCBgm> m_catalogue;
    std::unique_ptr<DLCBgmMenu> m_menu;
};

TEST_F(DlcBgmMenuTest, TheTargetsPageListsTheVisibleTargetsAndTheSourcesTheirTracks) {
    DLCBgmMenu& menu = open();
    EXPECT_EQ(menu.getMode(), DLCBgmMenu::kModeTargets);
    EXPECT_EQ(menu.getTargets(), (std::vector<int32_t>{0, 2})) << "target 1 waits for its event";
    ASSERT_EQ(menu.getPage(DLCBgmMenu::kPageTargets)->getItemCount(), 2);
    // Rows index getTargets(), not the catalogue: with target 1 hidden, row 1 is target 2.
    EXPECT_EQ(lineText(DLCBgmMenu::kPageTargets, 1, "category_text"), m_catalogue->getTarget(2)->explain);
    // A source is listed again after another one comes between its tracks.
    EXPECT_EQ(menu.getSources(), (std::vector<int32_t>{source(kSourceA), source(kSourceB), source(kSourceA),
                                                        source(kSourceMany)}));

    toTracks(0);
    ASSERT_EQ(menu.getTracks().size(), 4u) << "source A's tracks, the locked one included";
    ASSERT_EQ(menu.getPage(DLCBgmMenu::kPageTracks)->getItemCount(), 4);
    // Rows are not track numbers either: the locked track is track 3 of pack 0 but stands at row
    // 2.
    EXPECT_EQ(lineText(DLCBgmMenu::kPageTracks, 2, "music_text"), TextTable::nameToId("STR_EXTRA_DEFINE_000"))
        << "a locked track shows no title";
    EXPECT_NE(lineText(DLCBgmMenu::kPageTracks, 0, "music_text"), TextTable::nameToId("STR_EXTRA_DEFINE_000"));

    // The locked track cannot be decided; the first one is assigned, marked and previewed.
    press("DOWN_ARROW");
    press("DOWN_ARROW");
    press("ENTER");
    EXPECT_EQ(count(0), 0);
    press("UP_ARROW");
    press("UP_ARROW");
    press("ENTER");
    // The arguments are target, pack and track.
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 0));
    EXPECT_TRUE(checked(DLCBgmMenu::kPageTracks, 0));
    EXPECT_FALSE(checked(DLCBgmMenu::kPageTracks, 1));
    EXPECT_EQ(menu.getSelection().getPreview(), (DLCBgmTrackRef{0, 0}));
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kTargetMusic);
    // Decided again: removed.
    press("ENTER");
    EXPECT_EQ(count(0), 0);
    EXPECT_FALSE(checked(DLCBgmMenu::kPageTracks, 0));

    // Back to the sources, then the targets.
    press("ESC");
    EXPECT_EQ(menu.getMode(), DLCBgmMenu::kModeSources);
    press("ESC");
    EXPECT_EQ(menu.getMode(), DLCBgmMenu::kModeTargets);
}

TEST_F(DlcBgmMenuTest, AnEleventhTrackIsRefusedAndTheTargetIsMarked) {
    DLCBgmMenu& menu = open();
    // Row 3 of the sources {A, B, A, Many} is the source with eleven tracks.
    toTracks(3);
    ASSERT_EQ(menu.getTracks().size(), size_t(kManyTracks));
    for (int i = 0; i < kManyTracks; ++i) {
        press("ENTER");
        // The last round leaves out the move down, so the cursor ends on the eleventh track and
        // not beyond the list.
        if (i + 1 < kManyTracks)
            press("DOWN_ARROW");
    }
    EXPECT_EQ(count(0), 10);
    // Tracks count from 0, so the eleventh is track 10 of pack 1.
    EXPECT_FALSE(UserDataDLCBgm::containsEntry(0, 1, 10)) << "the eleventh is neither added nor removed";
    press("ESC");
    EXPECT_TRUE(checked(DLCBgmMenu::kPageSources, 3)) << "the source holds tracks of the target";
    EXPECT_FALSE(checked(DLCBgmMenu::kPageSources, 0));
    press("ESC");
    EXPECT_TRUE(checked(DLCBgmMenu::kPageTargets, 0));
    EXPECT_FALSE(checked(DLCBgmMenu::kPageTargets, 1));

    // TRIANGLE clears the target at the cursor.
    press("TAB");
    EXPECT_EQ(count(0), 0);
    EXPECT_FALSE(checked(DLCBgmMenu::kPageTargets, 0));
}

TEST_F(DlcBgmMenuTest, UsingAWholeSourceAsksFirstAndClearsEveryTarget) {
    UserDataDLCBgm::addEntry(0, 0, 2); // source B on target 0
    DLCBgmMenu& menu = open();
    press("SPACE");
    ASSERT_EQ(menu.getMode(), DLCBgmMenu::kModeWholeSource);
    press("ENTER"); // source A
    ASSERT_EQ(menu.getMode(), DLCBgmMenu::kModeAskWholeSource);
    EXPECT_TRUE(menu.getQuestionMenu()->isEnabled());
    // "No" goes back to the sources and changes nothing.
    answer(1);
    EXPECT_EQ(menu.getMode(), DLCBgmMenu::kModeWholeSource);
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 2));

    // The cursor is still on source A after the "no", so one key asks the same question again.
    press("ENTER");
    ASSERT_EQ(menu.getMode(), DLCBgmMenu::kModeAskWholeSource);
    // Source A's tracks are spread by the target they belong to: track 0 goes to target 0 and
    // track 1 to target 2.
    answer(0);
    EXPECT_EQ(menu.getMode(), DLCBgmMenu::kModeTargets);
    EXPECT_FALSE(UserDataDLCBgm::containsEntry(0, 0, 2)) << "source B went";
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 0));
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(2, 0, 1));
    EXPECT_FALSE(UserDataDLCBgm::containsEntry(0, 0, 3)) << "the locked track stays out";
}

TEST_F(DlcBgmMenuTest, LeavingWithChangesAsksAndNoRestoresTheStart) {
    // Added before open(), so it belongs to the starting assignments and has to survive the "no"
    // further down.
    UserDataDLCBgm::addEntry(2, 0, 1);
    DLCBgmMenu& menu = open();
    toTracks(1);
    press("ENTER"); // source B's track on target 0
    ASSERT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 2));
    // The three cancels lead from the tracks to the sources, to the targets, and then to the
    // question.
    press("ESC");
    press("ESC");
    press("ESC");
    ASSERT_EQ(menu.getMode(), DLCBgmMenu::kModeAskLeave);
    // A cancel goes back to the targets with the change kept for now.
    press("ESC");
    EXPECT_EQ(menu.getMode(), DLCBgmMenu::kModeTargets);
    EXPECT_TRUE(menu.isScreenActive());
    press("ESC");
    ASSERT_EQ(menu.getMode(), DLCBgmMenu::kModeAskLeave);
    answer(1);
    EXPECT_FALSE(menu.isScreenActive());
    EXPECT_FALSE(UserDataDLCBgm::containsEntry(0, 0, 2)) << "the assignments of the start are back";
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(2, 0, 1));
    // The screen turns inactive at once, but update goes on until the closing animation ends.
    // Thirty frames at 1/30 s give it one second.
    frames(30);
    EXPECT_FALSE(menu.update(kDt)) << "gone once the panel's enter animation is over";

    // The value is copied before the menu is destroyed, as the counter may already include screens
    // closed by earlier tests. Just the step of one is checked.
    const int32_t ended = dlcBgmRunRecord().ended;
    m_menu.reset();
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kFieldMusic) << "the music of the start plays again";
    EXPECT_TRUE(SoundUtil::isBgmPlaying(0));
    // The run's record notes the screen as it goes, with the assignments it left.
    const DLCBgmRunRecord& record = dlcBgmRunRecord();
    EXPECT_EQ(record.ended, ended + 1);
    EXPECT_EQ(record.openerType, GAME_MODE_TYPE_SAVELOAD);
    // The count is taken after the restore, so the track that was tried on target 0 is not in it.
    EXPECT_EQ(record.targetTracks[0], 0);
    // A find result of 0 means that the description starts with this text.
    EXPECT_EQ(describeDLCBgmRun(record).find("music selection: ended "), 0u);
}

TEST_F(DlcBgmMenuTest, WithoutChangesLeavingAsksNothingAndAnEmptyCatalogueOpensEmpty) {
    DLCBgmMenu& menu = open();
    press("ESC");
    EXPECT_FALSE(menu.isScreenActive());
    EXPECT_NE(menu.getMode(), DLCBgmMenu::kModeAskLeave);

    // The menu goes before the catalogue it points to, and the old catalogue before the new one,
    // so two are never alive together. A new one is needed because the files are read on
    // construction.
    m_menu.reset();
    m_catalogue.reset();
    ASSERT_TRUE(writeDlcBgmTargets(*m_sink, {}));
    m_catalogue = std::make_unique<DLCBgm>();
    DLCBgmMenu& empty = open();
    EXPECT_EQ(empty.getPage(DLCBgmMenu::kPageTargets)->getItemCount(), 0);
    EXPECT_EQ(empty.getCurrentTarget(), -1);
    press("ENTER");
    press("TAB");
    EXPECT_EQ(empty.getMode(), DLCBgmMenu::kModeTargets) << "nothing to decide";
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kFieldMusic);
    press("ESC");
    EXPECT_FALSE(empty.isScreenActive());
}

TEST_F(DlcBgmMenuTest, TheFactoryMakesTypeTwentyFourAndTheScreenRemovesItselfWhenLeft) {
    installDLCBgmMode(true);
    auto* manager = createGameObject<GameModeManager>();
    ASSERT_NE(manager, nullptr);
    GAMEMODE_CREATE_DATA request(GAME_MODE_TYPE_DLCBGM);
    // The argument carries the type of the mode that opens the screen, the same value open()
    // passes to the constructor.
    request.m_dlcBgmArg = GAME_MODE_TYPE_SAVELOAD;
    manager->requestPush(0, request);
    manager->processRequests();
    auto* menu = dynamic_cast<DLCBgmMenu*>(manager->getTopMode(0));
    ASSERT_NE(menu, nullptr);
    menu->start();
    const auto step = [&] {
        manager->animate(kDt);
        manager->update(kDt);
        manager->render();
    };
    for (int i = 0; i < 3; ++i)
        step();
    // press() would drive m_menu, which is empty in this test, so the key is held and released by
    // hand around one manager step.
    holdKeys({"ESC"});
    step();
    holdKeys({});
    // Leaving without a change: the screen goes once its panel's animation is over.
    for (int i = 0; i < 60 && manager->getTopMode(0) != nullptr; ++i)
        step();
    EXPECT_EQ(manager->getTopMode(0), nullptr) << "the mode keeps being updated after its screen closed";
    destroyGameObject(manager);
    installDLCBgmMode(false);
}

} // namespace dlc_menu_test
