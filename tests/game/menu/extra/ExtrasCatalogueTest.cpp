// The extras catalogue: what each list holds with the fixed tables, which rows are unlocked by the
// system data, and how the lists treat what the caller's array already holds.
#include <gtest/gtest.h>

#include <vector>

#include "menu/extra/catalogue/ExtraCatalog.h"
#include "save/systemdata/SystemData.h"

namespace {

// The system data is global state, so it is cleared on both sides of a test and no flag leaks into
// or out of it.
class ExtrasCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override { SystemData::clearAll(); }
    void TearDown() override { SystemData::clearAll(); }

    static std::vector<int32_t> ids(const std::vector<ExtraEntry>& entries) {
        std::vector<int32_t> out;
        for (const ExtraEntry& entry : entries)
            out.push_back(entry.id);
        return out;
    }
    // Both ends are included: range(193, 197) is five ids.
    static std::vector<int32_t> range(int32_t first, int32_t last) {
        std::vector<int32_t> out;
        for (int32_t i = first; i <= last; ++i)
            out.push_back(i);
        return out;
    }
};

TEST_F(ExtrasCatalogueTest, WallpapersAreListedByCategoryOnlyOnceTheCategoriesAreCounted) {
    ExtraCatalog catalog;
    // Three blank entries are put in first, so the empty check below proves that a refused call
    // clears the array and does not merely leave it alone.
    std::vector<ExtraEntry> entries(3);
    EXPECT_FALSE(catalog.listWallpapers(0, entries, true)) << "nothing is listed before the count";
    EXPECT_TRUE(entries.empty());

    catalog.countCategories();
    // Every row is counted, the three unlisted first pictures included.
    const int32_t counted[ExtraCatalog::kCategoryCount] = {30, 12, 5, 26, 10};
    struct Case {
        int32_t category;
        std::vector<int32_t> pictures;
        // Text ids follow the picture ids, at 0x1C0000 + picture - 150: picture 154 has text
        // 0x1C0004 and picture 208 has 0x1C003A. That is why category 4, with the lower pictures,
        // starts at a lower text than category 3.
        int32_t firstText;
    };
    const Case cases[] = {
        {0, range(154, 180), 0x1C0004},
        {1, range(181, 192), 0x1C001F},
        {2, range(193, 197), 0x1C002B},
        {3, range(208, 233), 0x1C003A},
        {4, range(198, 207), 0x1C0030},
    };
    for (const Case& c : cases) {
        // The size and the list differ for category 0: 30 rows are counted, but pictures 154 to
        // 180 are only 27.
        EXPECT_EQ(catalog.getCategorySize(c.category), counted[c.category]);
        ASSERT_TRUE(catalog.listWallpapers(c.category, entries, false)) << c.category;
        EXPECT_EQ(ids(entries), c.pictures) << "category " << c.category;
        for (size_t i = 0; i < entries.size(); ++i) {
            // With these tables every listed wallpaper is open from the start.
            EXPECT_EQ(entries[i].locked, 0) << c.category << " " << i;
            EXPECT_EQ(entries[i].textId, c.firstText + int32_t(i)) << c.category << " " << i;
            EXPECT_EQ(entries[i].a, c.category);
            EXPECT_EQ(entries[i].b, -1);
        }
    }
    // The list replaces what the array held.
    ASSERT_TRUE(catalog.listWallpapers(2, entries, false));
    ASSERT_TRUE(catalog.listWallpapers(2, entries, false));
    EXPECT_EQ(entries.size(), 5u);
    // Valid categories run from 0 to 4. One past the end and a negative one are refused, and the
    // five rows from the calls above are cleared.
    EXPECT_FALSE(catalog.listWallpapers(5, entries, true));
    EXPECT_FALSE(catalog.listWallpapers(-1, entries, true));
    EXPECT_TRUE(entries.empty());
}

TEST_F(ExtrasCatalogueTest, MoviesAndMusicAreAllOpenAndAppendToTheCallersArray) {
    ExtraCatalog catalog;
    std::vector<ExtraEntry> movies;
    ASSERT_TRUE(catalog.listMovies(movies, false));
    // The order of the rows is part of the check. Text ids follow the position and not the movie
    // id: movie 2 comes first with 0x1D0001, movie 1 last with 0x1D0018.
    EXPECT_EQ(ids(movies), (std::vector<int32_t>{2, 21, 23, 24, 25, 4, 26, 11, 6, 13, 7, 15, 8, 17, 16, 14, 18, 5, 12,
                                                 9, 19, 20, 10, 1}));
    for (size_t i = 0; i < movies.size(); ++i) {
        EXPECT_EQ(movies[i].locked, 0) << i;
        EXPECT_EQ(movies[i].textId, 0x1D0001 + int32_t(i));
    }
    // A second list into the same array doubles it.
    ASSERT_TRUE(catalog.listMovies(movies, false));
    // Twice 24 rows: unlike the wallpapers, this list appends, so a caller that reuses an array
    // must clear it first.
    EXPECT_EQ(movies.size(), 48u);

    std::vector<ExtraEntry> music;
    ASSERT_TRUE(catalog.listMusic(music, false));
    ASSERT_EQ(music.size(), 7u);
    // The rows share one id and differ in their texts alone. Row 6 has name 0x1B0007 and
    // description 0x1B0076.
    for (int32_t r = 0; r < 7; ++r) {
        const ExtraEntry& entry = music[size_t(r)];
        EXPECT_EQ(entry.id, 69) << r;
        EXPECT_EQ(entry.locked, 0);
        EXPECT_EQ(entry.loop, 1);
        EXPECT_EQ(entry.textId, 0x1B0001 + r);
        EXPECT_EQ(entry.descriptionId, 0x1B0070 + r);
    }
}

TEST_F(ExtrasCatalogueTest, TheVoiceRowNeedsTheClearFlagOrShowAll) {
    ExtraCatalog catalog;
    struct Case {
        bool flag;
        bool showAll;
        bool unlocked;
    };
    // Either the flag or showAll is enough to unlock the row, and with neither it is locked.
    for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
        SystemData::setFlagRecord0(c.flag);
        // The array is new for each case, which keeps the size check at one row whether the list
        // appends or replaces.
        std::vector<ExtraEntry> voices;
        ASSERT_TRUE(catalog.listVoices(voices, c.showAll));
        ASSERT_EQ(voices.size(), 1u);
        const ExtraEntry& voice = voices[0];
        EXPECT_EQ(voice.locked, c.unlocked ? 0 : 1) << c.flag << c.showAll;
        // A locked row hides its name behind the shared locked text, while its track and condition
        // below are filled in either way.
        EXPECT_EQ(voice.textId, c.unlocked ? 0x1E0001 : kExtraLockedText) << c.flag << c.showAll;
        EXPECT_EQ(voice.e, 69) << "the track";
        EXPECT_EQ(voice.a, 1) << "the flag condition";
    }
    // The seen bits unlock nothing of the voice row.
    SystemData::setFlagRecord0(false);
    // This marks the voice row's own track, 69, so the row would open here if a seen bit were
    // enough.
    SystemData::bgm().set(69);
    std::vector<ExtraEntry> voices;
    catalog.listVoices(voices, false);
    EXPECT_EQ(voices[0].locked, 1);
}

TEST_F(ExtrasCatalogueTest, TheModelTableHoldsTheViewersOnlyRow) {
    ExtraCatalog catalog;
    std::vector<ExtraEntry> models;
    ASSERT_TRUE(catalog.listModels(models, false));
    ASSERT_EQ(models.size(), 1u);
    EXPECT_EQ(models[0].locked, 0);
    EXPECT_EQ(models[0].textId, 0x1F0001);
    EXPECT_EQ(models[0].a, 0) << "character 0";
    EXPECT_EQ(models[0].b, -1) << "no monster rule";

    ASSERT_EQ(getExtraModelEntryCount(), 1);
    // Row indices are checked at both ends: with one row, 1 and -1 give null instead of a pointer
    // outside the table.
    EXPECT_EQ(getExtraModelEntry(1), nullptr);
    EXPECT_EQ(getExtraModelEntry(-1), nullptr);
    const ExtraModelRow* row = getExtraModelEntry(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->baseMotion, 47);
    int32_t motions = 0;
    // The motions end at the first negative id or at the full array. The bound is tested first, so
    // a full array is not read past its end.
    while (motions < ExtraModelRow::kMotionCount && row->motions[motions].motion >= 0)
        ++motions;
    EXPECT_EQ(motions, 7);
    // Index 6 is the last of the seven, so this ties the count to the table's final motion.
    EXPECT_EQ(row->motions[6].motion, 90);
    // Equal limits of zero leave no pitch range for this row.
    EXPECT_EQ(row->pitchMin, 0.0f);
    EXPECT_EQ(row->pitchMax, 0.0f);
    EXPECT_EQ(row->rangeY[0], -130.0f);
    EXPECT_EQ(row->fovMax, 35.0f);
}

} // namespace
