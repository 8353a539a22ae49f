// The downloadable music catalogue: targets and the packs found on disk, the track look-ups and
// the source list, over plain files written by the catalogue writers into the game folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuTables.h"
#include "TableTestSupport.h"
#include "data/text/TextTable.h"
#include "menu/music/DLCBgm.h"

namespace {

using tabletest::tag;

// The tests write target and pack files, build a DLCBgm, and compare what it read with the ids of
// known texts. Files must be written before the catalogue is built, since its constructor does the
// reading; a later change needs a new object. Tracks are tied to targets and sources through
// texts: a track's category is its target's title, and its product names its source. Texts are
// numbered with three digits, so 7 gives STR_DLC_BGM_007 and 50 gives STR_DLC_BGM_050.
std::string text(int n) { return "STR_DLC_BGM_" + std::string(n < 10 ? "00" : n < 100 ? "0" : "") + std::to_string(n); }
int32_t textId(int n) { return TextTable::findTextId(text(n).c_str()); }

class DlcBgmTest : public tabletest::TableFileTest {
protected:
    void writeTargets(int count) {
        std::vector<DlcBgmFileTarget> targets;
        // Target t gets text t as its title, so a title tells which target was read.
        for (int t = 0; t < count; ++t)
            targets.push_back({"", "", "", text(t), {}});
        ASSERT_TRUE(writeDlcBgmTargets(demoSink(), targets));
    }
    // An empty name writes a pack without a package element, and its name then reads as -1.
    void writePack(int number, const std::vector<DlcBgmFileTrack>& tracks, const std::string& name = text(50)) {
        ASSERT_TRUE(writeDlcBgmPack(demoSink(), number, {name, tracks}));
    }
    // The default category 0 is the title of target 0, so such a track belongs to the first
    // target.
    static DlcBgmFileTrack track(int product, int order, int category = 0) {
        DlcBgmFileTrack t;
        t.product = text(product);
        t.order = order;
        t.category = text(category);
        return t;
    }
};

TEST_F(DlcBgmTest, TargetsAndPacksReadTheirAttributes) {
    // Unknown names give -1. Without this check a missing text table would make the comparisons
    // below pass as -1 against -1.
    ASSERT_NE(textId(0), -1);
    ASSERT_TRUE(writeDlcBgmTargets(demoSink(), {{tag(TagGroup::Event, 12), text(1), text(2), text(3), {"a.ogg", "b.ogg"}},
                                                {"EVENT_NOT_ONE", "STR_NOT_A_NAME", "", "", {}}}));
    DlcBgmFileTrack full;
    full.device = "DLC";
    full.loop = 2;
    full.event = tag(TagGroup::Event, 40);
    full.order = 7;
    full.icon = 3;
    full.image = 4;
    full.title = text(5);
    full.product = text(6);
    full.file = "bgm/song.ogg";
    full.category = text(3);
    writePack(0, {full, DlcBgmFileTrack{}});

    DLCBgm catalogue;
    ASSERT_EQ(catalogue.getTargetCount(), 2);
    const DLCBgmTarget* target = catalogue.getTarget(0);
    EXPECT_EQ(target->event, 12);
    EXPECT_EQ(target->category, textId(1));
    EXPECT_EQ(target->explain, textId(2));
    EXPECT_EQ(target->title, textId(3));
    EXPECT_EQ(target->files, (std::vector<std::string>{"a.ogg", "b.ogg"}));
    EXPECT_EQ(catalogue.getTarget(1)->event, -1);
    EXPECT_EQ(catalogue.getTarget(1)->category, -1);
    EXPECT_EQ(catalogue.getTarget(1)->title, -1);
    EXPECT_EQ(catalogue.getTarget(2), nullptr);

    DLCBgmTrack read;
    ASSERT_TRUE(catalogue.getTrack(0, 0, read));
    // The file says "DLC"; the colon is added when it is read.
    EXPECT_EQ(read.device, "DLC:");
    EXPECT_TRUE(read.loop) << "loop=\"2\"";
    EXPECT_EQ(read.event, 40);
    EXPECT_EQ(read.order, 7);
    EXPECT_EQ(read.icon, 3);
    EXPECT_EQ(read.image, 4);
    EXPECT_EQ(read.title, textId(5));
    EXPECT_EQ(read.product, textId(6));
    EXPECT_EQ(read.file, "bgm/song.ogg");
    EXPECT_EQ(read.category, target->title) << "a track names its target by the target's title";
    // The same object is filled again, so the checks below also show that loop, event and product
    // of the first track do not linger.
    ASSERT_TRUE(catalogue.getTrack(0, 1, read));
    EXPECT_FALSE(read.loop) << "no loop attribute";
    EXPECT_EQ(read.order, 0);
    EXPECT_EQ(read.event, -1);
    EXPECT_EQ(read.product, -1);
    EXPECT_FALSE(catalogue.getTrack(0, 2, read));
    EXPECT_FALSE(catalogue.getTrack(0, -1, read));
}

TEST_F(DlcBgmTest, PacksAreFoundByTheirFileNumbers) {
    writeTargets(1);
    writePack(0, {track(1, 0)});
    writePack(3, {track(2, 0), track(1, 1, 4)}, "");
    writePack(32, {track(9, 0)});  // past the numbers looked for

    DLCBgm catalogue;
    // The missing numbers 1 and 2 do not end the search, so pack 3 is still found.
    ASSERT_EQ(catalogue.getPacks().size(), 2u);
    EXPECT_EQ(catalogue.getPacks()[0].number, 0);
    EXPECT_EQ(catalogue.getPacks()[1].number, 3);
    EXPECT_TRUE(catalogue.hasPack(3));
    EXPECT_FALSE(catalogue.hasPack(1));
    DLCBgmTrack read;
    // Packs are addressed by file number, not by position: pack 3 is second in the list, yet
    // number 1 finds nothing.
    EXPECT_FALSE(catalogue.getTrack(1, 0, read));
    EXPECT_EQ(catalogue.getPackName(0), textId(50));
    EXPECT_EQ(catalogue.getPackName(3), -1) << "no package element";
    EXPECT_EQ(catalogue.getPackName(1), -1);

    std::vector<DLCBgmTrackRef> refs;
    catalogue.collectTracksOfProduct(textId(1), refs);
    // Each reference is a pack number and a track index. Source 1 is track 0 of pack 0 and track 1
    // of pack 3.
    EXPECT_EQ(refs, (std::vector<DLCBgmTrackRef>{{0, 0}, {3, 1}}));
    catalogue.collectTracksOfCategory(textId(4), refs);
    // The two earlier references are gone, so each call replaces the list instead of adding to it.
    EXPECT_EQ(refs, (std::vector<DLCBgmTrackRef>{{3, 1}}));
    catalogue.collectTracksOfCategory(textId(44), refs);
    EXPECT_TRUE(refs.empty());
    ASSERT_TRUE(catalogue.findTrackByProduct(textId(2), read));
    EXPECT_EQ(read.product, textId(2));
    // Text 9 is used in pack 32 alone, which was not read.
    EXPECT_FALSE(catalogue.findTrackByProduct(textId(9), read));
}

TEST_F(DlcBgmTest, SourcesFollowTheOrderWithRepeatsOfTheSameSourceDropped) {
    writeTargets(1);
    // A at orders 1 and 3, B at 2; C and D share order 5 (file order decides), E follows A twice.
    writePack(0, {track(10, 3), track(20, 2), track(30, 5)});
    writePack(1, {track(10, 1), track(40, 5), track(50, 6), track(50, 7)});
    DLCBgm catalogue;
    // The 99 must not appear in the result, which shows that the list is cleared first.
    std::vector<int32_t> sources{99};
    catalogue.collectSources(sources);
    // Just neighbours are merged: source 10 stays twice because 20 stands between, while the two
    // tracks of 50 become one, so seven tracks give six entries.
    EXPECT_EQ(sources, (std::vector<int32_t>{textId(10), textId(20), textId(10), textId(30), textId(40), textId(50)}));
}

TEST_F(DlcBgmTest, WithoutTargetsNoPackIsRead) {
    writePack(0, {track(1, 0)});
    {
        DLCBgm catalogue;
        EXPECT_EQ(catalogue.getTargetCount(), 0);
        EXPECT_TRUE(catalogue.getPacks().empty()) << "no target file";
        EXPECT_EQ(DLCBgm::getInstance(), &catalogue);
    }
    EXPECT_EQ(DLCBgm::getInstance(), nullptr);
    writeTargets(0);
    DLCBgm catalogue;
    EXPECT_TRUE(catalogue.getPacks().empty()) << "a target file without targets";
}

TEST_F(DlcBgmTest, AQuitStopsTheLoadingAfterThePackJustRead) {
    writeTargets(1);
    writePack(2, {track(1, 0)});
    writePack(5, {track(1, 0)});
    // The callback says quit from the start, yet pack 2 is kept and pack 5 is not, so it takes
    // effect after a pack has been read.
    DLCBgm catalogue([] { return true; });
    ASSERT_EQ(catalogue.getPacks().size(), 1u);
    EXPECT_EQ(catalogue.getPacks()[0].number, 2);
}

TEST_F(DlcBgmTest, TargetsPastTheSaveSectionsHundredAreNotRead) {
    // Three targets too many are written. The surplus is dropped, the last one kept is number 99,
    // and the packs are still read.
    writeTargets(DLCBgm::kMaxTargets + 3);
    writePack(0, {track(1, 0)});
    DLCBgm catalogue;
    EXPECT_EQ(catalogue.getTargetCount(), DLCBgm::kMaxTargets);
    EXPECT_EQ(catalogue.getTarget(99)->title, textId(99));
    EXPECT_EQ(catalogue.getPacks().size(), 1u);
}

} // namespace
