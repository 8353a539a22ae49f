// The extras debug tool driven by keys over its list windows: what its menus write into the
// system data, the cursors it keeps per menu depth, and how it and its sequence end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../core/MenuFilesSupport.h"
#include "../../core/SmallModeTestSupport.h"
#include "ambrix/file/PathAlias.h"
#include "menu/extra/catalogue/ExtraCatalog.h"
#include "menu/extra/debug/ExtraDebug.h"
#include "menu/extra/debug/SequenceExtraDebug.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/party/UserDataParty.h"
#include "ui/widgets/SimpleMenuCtrl.h"

using namespace modetest;

namespace {

// Runs the tool frame by frame with simulated keys and then reads the picture and movie bit sets,
// the current mode, the menu depth and the window cursors. The fixture attaches the tool to layer
// 0 of its manager, and press and choose turn a row number into the frames that select it. The
// window at index depth is the one in front, and a decision either writes to the system data or
// opens a menu one level deeper. System data and the running flag are global, so they are put back
// after each test. The last test gives a sequence its own manager and leaves the fixture's tool
// idle.
constexpr float kExtraDebugDt = 1.0f / 60.0f;

class ExtraDebugTest : public SmallModeTest {
protected:
    // The closing step runs one frame, so each test starts with the top menu already open.
    void SetUp() override {
        SmallModeTest::SetUp();
        startInput();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        menuFiles.install();
        SystemData::clearAll();
        debug = createGameObject<ExtraDebug>(manager);
        ASSERT_NE(debug, nullptr);
        manager->attachMode(0, debug);
        ASSERT_EQ(manager->getTopMode(0), debug);
        step();
    }
    // Clearing the layer is only a request until processRequests runs, so both come first, while
    // the data and path aliases the tool may use still exist. The running flag goes back to 1
    // because two of the tests leave it at 0, which would end the tool in the next one.
    void TearDown() override {
        manager->requestClear(0);
        manager->processRequests();
        AchievementManager::release();
        AchievementXml::release();
        SystemData::clearAll();
        extraDebugRunning = 1;
        ambrix::destroyPathAliasTable();
        SmallModeTest::TearDown();
    }
    // One frame of the mode; a mode change asks for a second update pass, as the manager gives it.
    void step() {
        debug->animate(kExtraDebugDt);
        debug->update(kExtraDebugDt);
        // The request is cleared before the second pass, and there is just one such pass: a
        // request raised during it is not served within the same frame.
        if (debug->isRepeatRequested()) {
            debug->clearRepeat();
            debug->update(kExtraDebugDt);
        }
        debug->render();
    }
    // Takes two frames, one with the key held and one with it released. The released frame lets
    // the same key count as a new press next time.
    void press(const char* key) {
        holdKeys({key});
        step();
        holdKeys({});
        step();
    }
    // Moves the front window's cursor to row and decides it.
    void choose(int32_t row) {
        // The row must be one the cursor can reach, since the loops run until the cursor stands on
        // it. A failed ASSERT leaves only this helper and the test goes on, which is why callers
        // check the mode afterwards.
        SimpleMenuCtrl* window = debug->getWindow(debug->getDepth());
        ASSERT_NE(window, nullptr);
        while (window->getCursor() < row)
            press("DOWN_ARROW");
        while (window->getCursor() > row)
            press("UP_ARROW");
        ASSERT_EQ(window->getCursor(), row);
        press("ENTER");
    }
    // Asks a freshly built catalogue instead of the bit set, because the two can disagree. A
    // picture the category does not list also gives false.
    static bool listedUnlocked(int32_t category, int32_t pictureId) {
        ExtraCatalog catalog;
        catalog.countCategories();
        std::vector<ExtraEntry> entries;
        catalog.listWallpapers(category, entries, false);
        for (const ExtraEntry& entry : entries)
            if (entry.id == pictureId)
                return entry.locked == 0;
        return false;
    }

    MenuFiles menuFiles;
    // Handed to the manager in SetUp; the fixture itself never deletes it.
    ExtraDebug* debug = nullptr;
};

} // namespace

TEST_F(ExtraDebugTest, TheTopMenuSetsTheClearFlagAndUnlocksEveryListedWallpaperAndMovie) {
    EXPECT_EQ(debug->getMode(), ExtraDebug::MODE_TOP);
    EXPECT_EQ(debug->getLabels(), ExtraDebug::getFixedLabels(ExtraDebug::MODE_TOP));
    ASSERT_EQ(debug->getWindow(0)->getEntryCount(), 4u);
    EXPECT_FALSE(SystemData::getFlagRecord0());
    choose(0);
    EXPECT_TRUE(SystemData::getFlagRecord0());
    // The clear flag alone unlocks no picture.
    EXPECT_EQ(SystemData::ipu().count(), 0u);
    choose(1);
    // 80 is the sum of the five category lists, 27 + 12 + 5 + 26 + 10, and 24 is the length of the
    // movie list.
    EXPECT_EQ(SystemData::ipu().count(), 80u);
    EXPECT_EQ(SystemData::movie().count(), 24u);
    // Rows 0 to 2 of the wallpaper table are not listed: their pictures stay unseen.
    for (int32_t picture : {4, 5, 6})
        EXPECT_FALSE(SystemData::ipu().test(picture)) << picture;
    for (int32_t picture : {154, 180, 233})
        EXPECT_TRUE(SystemData::ipu().test(picture)) << picture;
    // Movie ids 0, 3, 22 and 27 belong to no row.
    for (int32_t movie : {0, 3, 22, 27})
        EXPECT_FALSE(SystemData::movie().test(movie)) << movie;
    // The window stays in front and takes further decisions.
    EXPECT_EQ(debug->getMode(), ExtraDebug::MODE_TOP);
    EXPECT_EQ(debug->getDepth(), 0);
}

TEST_F(ExtraDebugTest, GalleryAndMovieMenusUnlockTheirOwnSetsOnly) {
    choose(2);
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_GALLERY);
    choose(0);
    EXPECT_EQ(SystemData::ipu().count(), 80u);
    // Shows that the gallery's unlock row leaves the movies alone, unlike row 1 of the top menu.
    EXPECT_EQ(SystemData::movie().count(), 0u);
    press("ESC");
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_TOP);
    choose(3);
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_MOVIE);
    choose(0);
    EXPECT_EQ(SystemData::movie().count(), 24u);
}

TEST_F(ExtraDebugTest, LockingAWallpaperClearsItsBitWhileTheCatalogueStillListsItUnlocked) {
    choose(2);            // gallery
    choose(1);            // character gallery: category 0
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_CATEGORY_FIRST);
    EXPECT_EQ(debug->getListKind(), 0);
    ASSERT_EQ(debug->getEntries().size(), 27u);
    EXPECT_EQ(debug->getWindow(2)->getEntryCount(), 27u);
    choose(3);            // row 3 of the list: table row 6, picture 157
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_LOCK);
    // The selection is a row of the list, while the target id checked below is the picture that
    // row stands for.
    EXPECT_EQ(debug->getSelected(), 3);
    choose(0);            // UNLOCK
    EXPECT_EQ(debug->getTargetId(), 157);
    EXPECT_TRUE(SystemData::ipu().test(157));
    // Back on the list, rebuilt, with the cursor on the row it was left at.
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_CATEGORY_FIRST);
    EXPECT_EQ(debug->getWindow(2)->getCursor(), 3);
    EXPECT_FALSE(debug->getWindow(3)->isActive());
    // No cursor movement is needed: the restored cursor is still on row 3, so this opens the lock
    // menu for the same picture.
    press("ENTER");
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_LOCK);
    choose(1);            // LOCK
    EXPECT_FALSE(SystemData::ipu().test(157));
    EXPECT_EQ(SystemData::ipu().count(), 0u);
    // The catalogue does not go by the bit alone: an entry without an event is listed as unlocked
    // even when its bit is clear. That is why the bit and the listing are checked separately.
    EXPECT_TRUE(listedUnlocked(0, 157)) << "its event index is -1";
    // Cancel on the lock menu changes nothing.
    press("ENTER");
    // The lock menu was open with the picture locked, so a cancel that wrote an unlock would raise
    // the count to 1.
    press("ESC");
    EXPECT_EQ(debug->getMode(), ExtraDebug::MODE_CATEGORY_FIRST);
    EXPECT_EQ(SystemData::ipu().count(), 0u);
}

TEST_F(ExtraDebugTest, ReturningRestoresTheCursorOfEachMenuAbove) {
    choose(3);            // movie menu
    choose(1);            // movie list
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_MOVIE_LIST);
    EXPECT_EQ(debug->getListKind(), ExtraDebug::kListKindMovies);
    ASSERT_EQ(debug->getEntries().size(), 24u);
    // Row and id differ here, so the check on bit 4 proves that the table's id is written and not
    // the row number.
    choose(5);            // movie row 5: movie id 4
    choose(0);
    EXPECT_TRUE(SystemData::movie().test(4));
    EXPECT_EQ(SystemData::movie().count(), 1u);
    // One cancel goes up one level, from the list at depth 2 to the movie menu at depth 1, where
    // the cursor is still on the row that opened the list.
    press("ESC");
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_MOVIE);
    EXPECT_EQ(debug->getDepth(), 1);
    EXPECT_EQ(debug->getWindow(1)->getCursor(), 1);
    press("ESC");
    ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_TOP);
    EXPECT_EQ(debug->getDepth(), 0);
    EXPECT_EQ(debug->getWindow(0)->getCursor(), 3);
    EXPECT_EQ(debug->getLabels(), ExtraDebug::getFixedLabels(ExtraDebug::MODE_TOP));
    // Every category of the gallery menu opens its own list.
    const size_t expected[] = {27, 12, 5, 26, 10};
    choose(2);
    for (int32_t category = 0; category < ExtraDebug::kCategoryCount; ++category) {
        // Row 0 of the gallery menu unlocks everything, so category 0 sits on row 1 and category 4
        // on row 5.
        choose(category + 1);
        // Relies on the category modes being consecutive values in the same order as the
        // categories.
        ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_CATEGORY_FIRST + category);
        EXPECT_EQ(debug->getEntries().size(), expected[category]) << category;
        press("ESC");
        ASSERT_EQ(debug->getMode(), ExtraDebug::MODE_GALLERY);
        EXPECT_EQ(debug->getWindow(1)->getCursor(), category + 1);
    }
}

TEST_F(ExtraDebugTest, LockWritesNeedATargetAndAKindAndStayInsideTheBitSets) {
    // Nothing chosen yet: no target.
    debug->setEntryLock(0, 1);
    debug->setEntryLock(ExtraDebug::kListKindMovies, 1);
    EXPECT_EQ(SystemData::ipu().count(), 0u);
    EXPECT_EQ(SystemData::movie().count(), 0u);
    // Category 4 is the list of ten pictures, and it can be unlocked directly, without a chosen
    // entry.
    debug->unlockCategory(4);
    EXPECT_EQ(SystemData::ipu().count(), 10u);
    EXPECT_TRUE(SystemData::ipu().test(198));
    EXPECT_TRUE(SystemData::ipu().test(207));
    // Neither -1 nor 6 is a list kind. Ten bits are set by now, so a write that cleared one of
    // them would lower the count.
    debug->setEntryLock(-1, 0);
    debug->setEntryLock(6, 0);
    EXPECT_EQ(SystemData::ipu().count(), 10u);
}

TEST_F(ExtraDebugTest, CancellingTheTopMenuEndsTheToolOnTheNextFrame) {
    // The press covers two frames: the cancel lowers the running flag, and the tool then asks for
    // its own removal. The layer is empty only once the manager has processed that request.
    press("ESC");
    EXPECT_EQ(extraDebugRunning, 0);
    manager->processRequests();
    EXPECT_TRUE(manager->isLayerEmpty(0));
}

TEST_F(ExtraDebugTest, TheServiceRoutinesCopyAndRaiseTheRecordedValues) {
    ExtraDebug::setAllKnowledge();
    // Samples from the knowledge tables. These values must be in the system data before the copy
    // below, which takes its levels from there.
    for (int32_t i : {0, 264})
        EXPECT_EQ(SystemData::getItem(i), ExtraDebug::kKnowledgeAll) << i;
    EXPECT_EQ(SystemData::getMonster(145), ExtraDebug::kKnowledgeAll);
    EXPECT_EQ(SystemData::getEff(38), ExtraDebug::kKnowledgeAll);
    EXPECT_EQ(SystemData::getPotential(1), ExtraDebug::kKnowledgeAll);

    // Resets the game side first, so that the levels read afterwards can only come from the copy.
    UserDataEvent::reset();
    UserDataKnowledge::reset();
    ExtraDebug::copySystemDataToGame();
    EXPECT_EQ(UserDataKnowledge::getItemLevel(264), ExtraDebug::kKnowledgeAll);
    EXPECT_EQ(UserDataKnowledge::getMonsterLevel(145), ExtraDebug::kKnowledgeAll);
    EXPECT_TRUE(UserDataParty::isMemberActive(0));
}

TEST_F(ExtraDebugTest, TheSequenceEndsWithTheToolOrOnR3OverAnEmptyLayer) {
    {
        // The factory builds nothing for the tool's type: layer 0 stays empty and R3 ends it.
        SequenceExtraDebug sequence;
        sequence.animate(kExtraDebugDt);
        EXPECT_TRUE(sequence.getManager().isLayerEmpty(0));
        sequence.update(kExtraDebugDt);
        // An empty layer does not end the sequence by itself; the key is needed as well.
        EXPECT_EQ(sequence.getRequest(), ambrix::AXSequenceBase::REQUEST_NONE);
        // The left control key acts as R3 on the keyboard.
        holdKeys({"CTRL_L"});
        sequence.update(kExtraDebugDt);
        EXPECT_EQ(sequence.getRequest(), ambrix::AXSequenceBase::REQUEST_POP);
        holdKeys({});
    }
    {
        // With the tool on its layer R3 does nothing; the tool's end ends the sequence.
        SequenceExtraDebug sequence;
        GameModeManager& own = sequence.getManager();
        // Attached by hand to the sequence's own manager, since the factory would leave the layer
        // empty.
        own.attachMode(0, createGameObject<ExtraDebug>(&own));
        ASSERT_FALSE(own.isLayerEmpty(0));
        holdKeys({"CTRL_L"});
        sequence.update(kExtraDebugDt);
        EXPECT_EQ(sequence.getRequest(), ambrix::AXSequenceBase::REQUEST_NONE);
        holdKeys({});
        // Stands in for cancelling the top menu. The key is already released, so the pop that
        // follows can only come from this flag.
        extraDebugRunning = 0;
        sequence.update(kExtraDebugDt);
        EXPECT_EQ(sequence.getRequest(), ambrix::AXSequenceBase::REQUEST_POP);
        // Gives the tool one more frame, in which it sees the lowered flag and requests its
        // removal; processRequests then carries it out.
        sequence.animate(kExtraDebugDt);
        own.processRequests();
        EXPECT_TRUE(own.isLayerEmpty(0)) << "the tool removed itself";
    }
}
