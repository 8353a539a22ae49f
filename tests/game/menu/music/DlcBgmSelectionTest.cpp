// The music selection's rules over a fixture catalogue (three targets, one hidden by its event; a
// pack of two sources and a locked track, and a pack of eleven tracks of one source) with the
// real music player: deciding a track assigns it and previews it, deciding it again removes it,
// an eleventh track and a locked one change nothing, using a whole source clears every target
// first, a cancelled change is put back, and leaving gives back the music of the start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../core/SmallModeTestSupport.h"
#include "DlcBgmCatalogueFixture.h"
#include "data/sound/BgmTable.h"
#include "data/sound/SoundUtil.h"
#include "data/text/TextTable.h"
#include "menu/music/DLCBgm.h"
#include "menu/music/DLCBgmSelection.h"
#include "save/sections/UserDataDLCBgm.h"
#include "save/sections/UserDataEvent.h"

namespace dlc_selection_test {

using namespace dlcfixture;

class DlcBgmSelectionTest : public tabletest::TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        sound.start();
        UserDataDLCBgm::reset();
        UserDataEvent::reset();
        writeCatalogue(demoSink());
        ASSERT_FALSE(HasFatalFailure());
        m_catalogue = std::make_unique<DLCBgm>();
        ASSERT_EQ(m_catalogue->getTargetCount(), 3);
        sound.startMusic(0); // the field's tune
    }
    void TearDown() override {
        m_catalogue.reset();
        UserDataDLCBgm::reset();
        UserDataEvent::reset();
        sound.stop();
        TableFileTest::TearDown();
    }
    static int32_t count(int32_t target) { return UserDataDLCBgm::countEntries(target); }

    modetest::SoundPlayers sound;
    std::unique_ptr<DLCBgm> m_catalogue;
};

TEST_F(DlcBgmSelectionTest, DecidingATrackTwiceAssignsAndPreviewsItThenRemovesIt) {
    DLCBgmSelection selection(*m_catalogue);
    EXPECT_EQ(selection.listTargets(), (std::vector<int32_t>{0, 2})) << "target 1 waits for its event";
    selection.begin();
    EXPECT_EQ(selection.getSavedMusic(), kFieldMusic);
    EXPECT_EQ(selection.targetMusic(0), kTargetMusic);
    EXPECT_EQ(selection.targetMusic(2), -1) << "a target without files has no music";

    ASSERT_TRUE(selection.decideTrack(0, {0, 0}));
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 0));
    EXPECT_EQ(selection.getPreview(), (DLCBgmTrackRef{0, 0}));
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kTargetMusic) << "the target's music plays for the preview";
    EXPECT_TRUE(selection.hasChanges());

    ASSERT_TRUE(selection.decideTrack(0, {0, 0}));
    EXPECT_EQ(count(0), 0) << "the second decision removes it";
    EXPECT_EQ(selection.getPreview(), DLCBgmSelection::kNoPair);

    // A locked track and a track outside the catalogue change nothing.
    EXPECT_FALSE(selection.decideTrack(0, {0, 3}));
    UserDataEvent::setExecuted(kLockedEvent, true, 0);
    EXPECT_TRUE(selection.decideTrack(0, {0, 3})) << "its event has run";
    EXPECT_FALSE(selection.decideTrack(0, {5, 0}));
    EXPECT_FALSE(selection.decideTrack(0, {0, 99}));
}

TEST_F(DlcBgmSelectionTest, APreviewPlaysATrackWithoutKeepingIt) {
    DLCBgmSelection selection(*m_catalogue);
    selection.begin();
    ASSERT_TRUE(selection.previewTrack(0, {0, 2}));
    EXPECT_EQ(count(0), 0) << "listening does not assign";
    EXPECT_EQ(selection.getPreview(), (DLCBgmTrackRef{0, 2}));
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kTargetMusic);
    UserDataDLCBgm::addEntry(0, 0, 0);
    ASSERT_TRUE(selection.previewTrack(0, {0, 0}));
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 0)) << "an assigned track stays assigned";
    EXPECT_FALSE(selection.previewTrack(0, {0, 3})) << "locked";
    EXPECT_EQ(selection.getPreview(), (DLCBgmTrackRef{0, 0}));
}

TEST_F(DlcBgmSelectionTest, AnEleventhTrackIsNeitherAddedNorRemoved) {
    DLCBgmSelection selection(*m_catalogue);
    selection.begin();
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_TRUE(selection.decideTrack(0, {1, i})) << i;
    EXPECT_EQ(count(0), 10);
    EXPECT_FALSE(selection.decideTrack(0, {1, 10}));
    EXPECT_EQ(count(0), 10);
    EXPECT_FALSE(UserDataDLCBgm::containsEntry(0, 1, 10));
}

TEST_F(DlcBgmSelectionTest, AWholeSourceClearsEveryTargetFirstAndACancelledChangeIsPutBack) {
    UserDataDLCBgm::addEntry(0, 0, 2); // source B on target 0
    UserDataDLCBgm::addEntry(2, 1, 4);
    DLCBgmSelection selection(*m_catalogue);
    selection.begin();
    ASSERT_TRUE(selection.decideTrack(0, {0, 0}));
    ASSERT_NE(source(kSourceA), -1);
    selection.useWholeSource(source(kSourceA));
    EXPECT_FALSE(UserDataDLCBgm::containsEntry(0, 0, 2)) << "source B went";
    EXPECT_FALSE(UserDataDLCBgm::containsEntry(2, 1, 4));
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 0));
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(2, 0, 1)) << "each track to the target it belongs to";
    EXPECT_FALSE(UserDataDLCBgm::containsEntry(0, 0, 3)) << "the locked track stays out";
    EXPECT_EQ(count(1), 0) << "the hidden target gets nothing";
    EXPECT_EQ(selection.getPreview(), DLCBgmSelection::kNoPair);
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kFieldMusic) << "the preview gave way to the music of the start";

    // Removing a source from a target.
    selection.removeSource(2, source(kSourceA));
    EXPECT_EQ(count(2), 0);

    selection.finish(false);
    EXPECT_FALSE(selection.hasChanges());
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 2)) << "the assignments of the start are back";
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(2, 1, 4));
    EXPECT_EQ(count(0), 1);
}

TEST_F(DlcBgmSelectionTest, LeavingGivesBackTheMusicOfTheStart) {
    DLCBgmSelection selection(*m_catalogue);
    selection.begin();
    ASSERT_TRUE(selection.decideTrack(0, {0, 2}));
    ASSERT_EQ(SoundUtil::getCurrentBgm(0), kTargetMusic);
    selection.finish(true);
    selection.leave(false);
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kFieldMusic);
    EXPECT_TRUE(SoundUtil::isBgmPlaying(0));
    EXPECT_TRUE(UserDataDLCBgm::containsEntry(0, 0, 2)) << "kept";

    // An empty catalogue: nothing to list, nothing to decide.
    m_catalogue.reset();
    ASSERT_TRUE(writeDlcBgmTargets(demoSink(), {}));
    DLCBgm empty;
    DLCBgmSelection none(empty);
    EXPECT_TRUE(none.listTargets().empty());
    EXPECT_FALSE(none.decideTrack(0, {0, 0}));
    EXPECT_EQ(none.targetMusic(0), -1);
    none.playTarget(0, {0, 0});
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), kFieldMusic) << "no target: the preview does nothing";
    EXPECT_TRUE(SoundUtil::isBgmPlaying(0));
}

} // namespace dlc_selection_test
