// The constant sound tables: music rows and their lookup by name, the effect kinds, run table,
// local indices and slot paths, and the voice bank list.
#include <gtest/gtest.h>

#include <string>

#include "data/sound/BgmTable.h"
#include "data/sound/SeTable.h"
#include "data/tags/TagTables.h"
#include "data/sound/VoiceRequest.h"

using namespace SoundUtil;

// Checks the constant tables against hand-written values, without a fixture, a framework or files
// on disk. Music is looked up by row, tag or part of a path. Effect ids are resolved through the
// run table to a kind and a local index, and the streamed and environment kinds have a path table
// of their own. Voice ids map to a bank by thousands. The run table has to be computed before ids
// are looked up in it.
TEST(BgmTable, RowsGiveStreamAndAlternativePathsAndBaseVolumes) {
    // Rows 14 and 29 name the same file, so a file name does not identify a single row.
    const struct {
        int32_t id;
        const char* file;
        float volume;
    } rows[] = {{0, "sy_title01", 0.7f},   {1, "bt_normal04", 0.45f}, {5, "bt_normal01", 0.45f},
                {13, "ev_08", 0.6f},       {14, "fm_ura01", 0.6f},    {29, "fm_ura01", 0.6f},
                {30, "bt_boss01_a", 0.45f}, {44, "bt_boss05_c", 0.48f}, {48, "fm_school03", 0.57f},
                {57, "fm_ura05", 0.48f},   {66, "me_trans03", 0.5f},  {68, "ev_23eff", 0.7f},
                {69, "dummy01", 0.85f}};
    for (const auto& r : rows) {
        const BgmRow* row = getBgmRow(r.id);
        ASSERT_NE(row, nullptr) << r.id;
        EXPECT_EQ(std::string(row->streamPath), std::string("DISC:Sound/BGM/") + r.file + ".vvs") << r.id;
        EXPECT_EQ(std::string(row->altPath), std::string("DISC:Sound/BGM/") + r.file + ".cmp") << r.id;
        EXPECT_FLOAT_EQ(row->baseVolume, r.volume) << r.id;
    }
    EXPECT_EQ(getBgmRow(-1), nullptr);
    // Row 69 is the last, so 70 is the first index to answer null.
    EXPECT_EQ(getBgmRow(70), nullptr);
}

TEST(BgmTable, TagValuesAreTheRowsOfTheirMusic) {
    EXPECT_EQ(findBgmTag("BGM_SY_TITLE01"), 0);
    EXPECT_EQ(findBgmTag("BGM_BT_BOSS01_A"), 30);
    EXPECT_EQ(findBgmTag("BGM_DUMMY01"), 69);
    // Tag values double as row numbers, so adding a music row means adding its tag as well.
    EXPECT_EQ(getTagTable(TagGroup::Bgm).count, kBgmCount);
}

// The search takes part of the alternative path and answers the lowest matching row. "fm_ura01" is
// in rows 14 and 29 and gives 14; "fm_school03" gives 47 although row 48 has it too.
TEST(BgmTable, FindByNameAnswersTheFirstRowContainingIt) {
    EXPECT_EQ(findBgmByName("bt_boss01"), 30);
    EXPECT_EQ(findBgmByName("fm_ura01"), 14);
    EXPECT_EQ(findBgmByName("fm_school03"), 47);
    EXPECT_EQ(findBgmByName(".cmp"), 0);
    EXPECT_EQ(findBgmByName("no_such_music"), -1);
    EXPECT_EQ(findBgmByName(".vvs"), -1); // only the alternative path is searched
    EXPECT_EQ(findBgmByName(nullptr), -1);
    EXPECT_TRUE(isDummyBgm(69));
    EXPECT_FALSE(isDummyBgm(0));
    EXPECT_FALSE(isDummyBgm(-1));
}

TEST(SeTable, KindsRunTableAndLocalIndices) {
    // Fills the run starts that the lookups below read.
    computeSeRunTable();
    const int32_t starts[kSeKindCount] = {0, 128, 256, 384, 784, 840};
    for (int32_t kind = 0; kind < kSeKindCount; ++kind)
        EXPECT_EQ(getSeRunStart(kind), starts[kind]) << kind;
    EXPECT_EQ(getSeRunStart(6), -1);
    // The cases sit on both edges of the runs. Id 783 is the last streamed effect, 783 - 384 =
    // 399, and 784 starts the next kind at 0. Ids outside 0 to 840 answer -1 for both values.
    const struct {
        int32_t id, kind, local;
    } cases[] = {{0, 0, 0},     {127, 0, 127}, {128, 1, 0},   {255, 1, 127}, {256, 2, 0},  {383, 2, 127},
                 {384, 3, 0},   {783, 3, 399}, {784, 4, 0},   {839, 4, 55},  {840, 5, 0},  {841, -1, -1},
                 {-1, -1, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(getSeKind(c.id), c.kind) << c.id;
        EXPECT_EQ(getLocalIndex(c.id), c.local) << c.id;
    }
    EXPECT_EQ(findSeTag("SE_AURA01"), 0);
    // 384 is 3 * 128, the size of the three bank runs together.
    EXPECT_EQ(getTagTable(TagGroup::Se).count, 384);
}

TEST(SeTable, SourcesAndSlotPaths) {
    EXPECT_STREQ(getSeSource(0).headerPath, "DISC:Sound/SE/bank_se.wh2");
    EXPECT_STREQ(getSeSource(2).dataPath, "DISC:Sound/SE/bank_se03.wb2");
    // The three banks share mode 0, and the other kinds have a mode each.
    const int32_t modes[kSeKindCount] = {0, 0, 0, 1, 2, 3};
    for (int32_t kind = 0; kind < kSeKindCount; ++kind)
        EXPECT_EQ(getSeSource(kind).loadMode, modes[kind]) << kind;
    EXPECT_STREQ(getStreamSePath(0), "RES:Sound/SE/stream/000_SHOE_RACK_CLOSE.vvs");
    EXPECT_STREQ(getStreamSePath(91), "RES:Sound/SE/stream/091_LOVE.vvs");
    // Unused slots and slots past the end both answer an empty string rather than null, so callers
    // have to test for empty.
    EXPECT_STREQ(getStreamSePath(92), "");
    EXPECT_STREQ(getStreamSePath(150), "");
    EXPECT_STREQ(getStreamSePath(211), "RES:Sound/SE/stream/211_rezuraz_voice03.vvs");
    EXPECT_STREQ(getStreamSePath(212), "");
    EXPECT_STREQ(getStreamSePath(400), "");
    EXPECT_STREQ(getEnvSePath(0), "RES:Sound/SE/env/00_SCHOOL_CORRIDOR01.vvs");
    // Environment slots 44 and 55 point at a shared dummy file, unlike the unused streamed slots,
    // which have no path.
    EXPECT_STREQ(getEnvSePath(44), "RES:Sound/SE/env/zzz_dummy.vvs");
    EXPECT_STREQ(getEnvSePath(49), "RES:Sound/SE/env/49_ura05ENV.vvs");
    EXPECT_STREQ(getEnvSePath(55), "RES:Sound/SE/env/zzz_dummy.vvs");
    EXPECT_STREQ(getEnvSePath(56), "");
    // Every named streamed slot begins with its own number.
    for (int32_t slot = 0; slot < kStreamSeSlotCount; ++slot) {
        const std::string path = getStreamSePath(slot);
        // Unnamed slots must be skipped: substr throws when its start lies beyond the end of the
        // string.
        if (!path.empty()) {
            // stoi reads base 10 by default, so "091" gives 91 despite the leading zero.
            EXPECT_EQ(std::stoi(path.substr(std::string("RES:Sound/SE/stream/").size(), 3)), slot);
        }
    }
}

// The bank is the id divided by 1000, so 3999 is in bank 3 and 4000 in bank 4. Sixteen banks make
// 15999 the highest id. The file name is the bank number followed by three zeros.
TEST(VoiceBanks, BankListAndNumbering) {
    EXPECT_STREQ(getVoiceBankPath(0), "RES:Sound/Voice/Series0000.fp");
    EXPECT_STREQ(getVoiceListPath(0), "RES:Sound/Voice/Series0000.fpl");
    EXPECT_STREQ(getVoiceBankPath(3), "RES:Sound/Voice/Series3000.fp");
    EXPECT_STREQ(getVoiceListPath(15), "RES:Sound/Voice/Series15000.fpl");
    EXPECT_STREQ(getVoiceBankPath(16), "");
    EXPECT_EQ(getVoiceBank(3999), 3);
    EXPECT_EQ(getVoiceBank(4000), 4);
    EXPECT_EQ(getVoiceChannelCount(), 4);
    EXPECT_EQ(getMaxVoiceId(), 15999);
}
