// The costume tables, their lookups, the working selection against the save section, the
// substitution switch and the character registry's model substitution.
#include <gtest/gtest.h>

#include <vector>

#include "SectionTestSupport.h"
#include "event/chara/CharaRegistry.h"
#include "menu/costume/tables/CostumeData.h"
#include "save/sections/UserDataCostume.h"

using namespace costume;

TEST(CostumeTables, CharacterRowsHoldIdsDefaultsAndMotions) {
    struct Case {
        int32_t c, charaId, second, defaultCostume, idleSet, idle, reactionSet, reaction;
    };
    // In these rows the id is 5 * c + 6 and the second form is the id plus one: row 4 gives 26 and
    // 27. Row 0 is the exception, with ids 0 and 6.
    const Case cases[] = {
        {0, 0, 6, 0, 0, 0, 0, 5360},        {1, 11, 12, 10, -1, 0, -1, 4480},
        {4, 26, 27, 35, 0, 5004, 0, 5005},  {7, 41, 42, 56, 0, 5351, 0, 5216},
        {13, 71, 72, 98, 0, 5002, 0, 3},    {14, 76, 77, 105, -1, 1031, -1, 1032},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.c);
        const CostumeCharaRow* row = getCostumeCharaRow(k.c);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nameText, 0x40001 + k.c);
        EXPECT_EQ(row->charaId, k.charaId);
        EXPECT_EQ(row->secondFormId, k.second);
        EXPECT_EQ(row->defaultCostume, k.defaultCostume);
        EXPECT_EQ(row->idleMotionSet, k.idleSet);
        EXPECT_EQ(row->idleMotionNumber, k.idle);
        EXPECT_EQ(row->reactionMotionSet, k.reactionSet);
        EXPECT_EQ(row->reactionMotionNumber, k.reaction);
        EXPECT_EQ(row->startPosition[1], 0.0f);
        EXPECT_EQ(row->unusedWord, -1);
    }
    // The table has rows 0 to 14; a row number on either side gives null.
    EXPECT_EQ(getCostumeCharaRow(-1), nullptr);
    EXPECT_EQ(getCostumeCharaRow(15), nullptr);
}

TEST(CostumeTables, CostumeRowsHoldOwnersAndModelTriples) {
    struct Case {
        int32_t i, owner, normal, intermediate, full, ownerDefault;
    };
    // The sample takes first and last costumes of several owners. Costumes 112 to 117 belong to
    // character 0 again, so an owner's costumes need not be one unbroken run of rows.
    const Case cases[] = {
        {0, 0, 2, 4, 5, 2},          {1, 0, 573, 574, 574, 2},   {9, 0, 2, 5, 5, 2},
        {10, 1, 14, 15, 15, 14},     {18, 1, 619, 620, 620, 14}, {19, 2, 24, 25, 25, 24},
        {28, 3, 34, 35, 35, 34},     {63, 8, 75, 76, 76, 75},    {104, 13, 118, 119, 119, 116},
        {105, 14, 124, 125, 125, 124}, {111, 14, 126, 127, 127, 124}, {112, 0, 609, 610, 610, 2},
        {117, 0, 617, 618, 618, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.i);
        const CostumeRow* row = getCostumeRow(k.i);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->nameText, 0x60001 + k.i);
        EXPECT_EQ(row->owner, k.owner);
        EXPECT_EQ(row->normalModel, k.normal);
        EXPECT_EQ(row->intermediateModel, k.intermediate);
        EXPECT_EQ(row->fullModel, k.full);
        EXPECT_EQ(row->ownerDefaultModel, k.ownerDefault);
        EXPECT_EQ(row->zero, 0);
    }
    EXPECT_EQ(getCostumeRow(-1), nullptr);
    EXPECT_EQ(getCostumeRow(118), nullptr);

    // Whole-table rules: every owner's default costume is its own and carries the owner mark and
    // its normal model as the owner default; only costume 0 has different damp and wet models.
    std::vector<int32_t> perOwner(kCharaCount, 0);
    for (int32_t i = 0; i < kCostumeCount; ++i) {
        const CostumeRow& row = *getCostumeRow(i);
        // These are asserts because the owner indexes perOwner just below; a bad value has to end
        // the test before it is used.
        ASSERT_GE(row.owner, 0);
        ASSERT_LT(row.owner, kCharaCount);
        ++perOwner[size_t(row.owner)];
        EXPECT_EQ(row.intermediateModel != row.fullModel, i == 0) << i;
        const int32_t ownerDefault = getDefaultCostume(row.owner);
        EXPECT_EQ(row.ownerDefaultModel, getCostumeRow(ownerDefault)->normalModel) << i;
        // For character 0 the mark is 0 on its default and on its other costumes alike, so the
        // mark alone cannot single out costume 0. For character 14, row 105 holds 14 and row 106
        // holds 0.
        EXPECT_EQ(row.defaultOwnerMark, i == ownerDefault ? row.owner : 0) << i;
    }
    // The counts add up to 118: 16 + 9 + 9 + 12 * 7.
    EXPECT_EQ(perOwner, (std::vector<int32_t>{16, 9, 9, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}));

    std::vector<int32_t> order;
    collectCostumesOf(0, order);
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 112, 113, 114, 115, 116, 117}));
    // An owner outside the table leaves the passed list as it was, so the 16 entries of the call
    // before are still there.
    collectCostumesOf(15, order);
    EXPECT_EQ(order.size(), 16u);
}

TEST(CostumeTables, LookupsAnswerTheirRangesAndMisses) {
    // This lookup goes from a character id to a row number, the reverse of getCostumeCharaId. Id
    // 77 misses because it is the second form of row 14, not its main id.
    EXPECT_EQ(findCostumeChara(0), 0);
    EXPECT_EQ(findCostumeChara(76), 14);
    EXPECT_EQ(findCostumeChara(77), -1);
    EXPECT_EQ(findCostumeChara(-1), -1);
    EXPECT_EQ(getCostumeCharaId(3), 21);
    EXPECT_EQ(getCostumeCharaId(15), -1);
    EXPECT_EQ(getDefaultCostume(14), 105);
    EXPECT_EQ(getDefaultCostume(-1), -1);
    EXPECT_EQ(getCostumeModel(5), 655);
    EXPECT_EQ(getCostumeModel(-1), -1);
    EXPECT_EQ(getCostumeModel(118), -1);
    EXPECT_EQ(getCostumeFullModel(0), 5);
    EXPECT_EQ(getCostumeFullModel(117), 618);
    EXPECT_EQ(getCostumeFullModel(-1), -1);
    // The first row with the model names the owner: model 6 is costume 2's (character 0), model
    // 17 costume 12's (character 1, CHARA 11).
    EXPECT_EQ(findCostumeOwnerByModel(6), 0);
    EXPECT_EQ(findCostumeOwnerByModel(17), 11);
    EXPECT_EQ(findCostumeOwnerByModel(124), 76);
    EXPECT_EQ(findCostumeOwnerByModel(4), -1); // an intermediate model only
    // Model 5 is the full model of both costume 0 and costume 9, and both belong to character 0.
    // Model 2 misses below because it is only a normal model.
    EXPECT_EQ(findCostumeOwnerByFullModel(5), 0);
    EXPECT_EQ(findCostumeOwnerByFullModel(618), 0);
    EXPECT_EQ(findCostumeOwnerByFullModel(2), -1);
    EXPECT_TRUE(costume::isCostumeChara(0));
    EXPECT_TRUE(costume::isCostumeChara(71));
    EXPECT_FALSE(costume::isCostumeChara(72));
    EXPECT_FALSE(costume::isCostumeChara(-1));
    // 655 is the normal model of costume 5; model numbers and character ids are separate number
    // ranges.
    EXPECT_FALSE(costume::isCostumeChara(655));
    EXPECT_TRUE(isCostumeCharaSecondForm(6));
    EXPECT_TRUE(isCostumeCharaSecondForm(77));
    EXPECT_FALSE(isCostumeCharaSecondForm(76));
    // Takes a character id, not a row number, and returns the table's own row: 66 is row 12. Its
    // second form 67 finds nothing.
    EXPECT_EQ(getCostumeCharaRowOf(66), getCostumeCharaRow(12));
    EXPECT_EQ(getCostumeCharaRowOf(67), nullptr);
}

TEST(CostumeTables, VoiceRowsFollowKindAndCharacter) {
    struct Case {
        int32_t c, kind, a, b;
    };
    // The voices run in pairs by character within each kind, 15 pairs to a kind: voiceA is 8612 +
    // 30 * kind + 2 * c. Kind 2 with character 7 gives 8612 + 60 + 14 = 8686, and voiceB is the
    // next number.
    const Case cases[] = {{0, 0, 8612, 8613}, {14, 0, 8640, 8641}, {3, 1, 8648, 8649},
                          {7, 2, 8686, 8687}, {14, 3, 8730, 8731}};
    for (const Case& k : cases) {
        const CostumeVoiceRow* row = findCostumeVoice(k.c, k.kind);
        ASSERT_NE(row, nullptr) << k.c << "," << k.kind;
        EXPECT_EQ(row->chara, k.c);
        EXPECT_EQ(row->voiceA, k.a);
        EXPECT_EQ(row->voiceB, k.b);
    }
    EXPECT_EQ(findCostumeVoice(15, 0), nullptr);
    EXPECT_EQ(findCostumeVoice(-1, 0), nullptr);
    EXPECT_EQ(findCostumeVoice(0, 4), nullptr);
    EXPECT_EQ(findCostumeVoice(0, -1), nullptr);
}

namespace {

// The real save sections with the costume services installed, from a new game.
class CostumeSelectionTest : public savetest::SectionTest {
protected:
    // The base fixture comes first, then the costume services, and the sections are reset last, so
    // the new game state is built with the services in place.
    void SetUp() override {
        SectionTest::SetUp();
        installCostumeServices();
        resetGameSections(true);
    }
    // Suppression and the player reader are set through free functions and would outlast the
    // fixture, so they are put back here before the services go and the base class tears down.
    void TearDown() override {
        setCostumeSuppressed(false);
        setCostumePlayerReader(nullptr);
        removeCostumeServices();
        SectionTest::TearDown();
    }
};

} // namespace

TEST_F(CostumeSelectionTest, ANewGameWearsTheDefaultsWithEveryCostumeAvailableAndNew) {
    for (int32_t c = 0; c < kCharaCount; ++c) {
        EXPECT_EQ(getSelection(c), getDefaultCostume(c)) << c;
        EXPECT_TRUE(hasNewCostume(c)) << c;
    }
    EXPECT_FALSE(isSelectionChanged());
    for (int32_t i = 0; i < kCostumeCount; ++i)
        EXPECT_TRUE(isCostumeAvailable(i)) << i;
    EXPECT_FALSE(isCostumeAvailable(118));
    EXPECT_FALSE(isCostumeAvailable(-1));
    // This check takes a character id: 21 is row 3. An id without a costume row counts as wearing
    // its default.
    EXPECT_TRUE(isDefaultCostumeSelected(21));
    EXPECT_TRUE(isDefaultCostumeSelected(500)); // no costume character
    EXPECT_TRUE(isCostumeApplied());
    EXPECT_EQ(getSelection(15), -1);
    EXPECT_EQ(setSelection(15, 3), 15);
    // 1 is a valid row number but not a character id (row 1 has id 11), so the lookup by id
    // misses.
    EXPECT_EQ(getSelectionOfChara(1), -1);
}

TEST_F(CostumeSelectionTest, SelectionSurvivesASaveAndChangesCountAgainstTheSavedCopy) {
    // Both choices belong to their owners: 113 is one of character 0's extra costumes, and 47 lies
    // in character 5's run from 42 to 48.
    setSelection(0, 113);
    setSelection(5, 47);
    EXPECT_TRUE(isSelectionChanged());
    EXPECT_TRUE(isCharaSelectionChanged(0));
    EXPECT_FALSE(isCharaSelectionChanged(1));
    EXPECT_FALSE(isCharaSelectionChanged(15));
    EXPECT_FALSE(isDefaultCostumeSelected(31));
    EXPECT_EQ(getSelectedCostumeRowOfChara(31), getCostumeRow(47));

    UserDataCostume section;
    ByteBuffer buffer;
    savetest::writeSection(section, buffer); // the section stores the working selection first
    // Back to a new game, so that the 113 and 47 read below can only come from the buffer.
    resetGameSections(true);
    EXPECT_EQ(getSelection(0), 0);
    ASSERT_TRUE(savetest::readSection(section, buffer));
    EXPECT_EQ(getSelection(0), 113);
    EXPECT_EQ(getSelection(5), 47);
    // Reading fills the working selection and the saved copy alike, so nothing counts as changed
    // although both costumes differ from the defaults.
    EXPECT_FALSE(isSelectionChanged());

    storeSelection();
    EXPECT_EQ(UserDataCostume::getCurrentCostume(5), 47);
}

TEST_F(CostumeSelectionTest, SelectionsOutsideTheTableOrUnavailableAreRepairedToTheDefault) {
    ByteBuffer buffer;
    // Builds the record by hand, so values that no costume has can reach the reading code. Default
    // + 1 is a valid costume of the same owner and must be kept; 118 is the first number past the
    // table.
    savetest::buildSectionRecord(buffer, "costume", [](UserDataBase& out) {
        int32_t current[kCharaCount];
        for (int32_t c = 0; c < kCharaCount; ++c)
            current[c] = getDefaultCostume(c) + 1;
        current[2] = 118;
        current[3] = -7;
        current[4] = 100000;
        out.writeArray("currentCostume", current, sizeof current, 4);
    });
    UserDataCostume section;
    ASSERT_TRUE(savetest::readSection(section, buffer));
    EXPECT_EQ(getSelection(0), 1);
    EXPECT_EQ(getSelection(2), 19);
    EXPECT_EQ(getSelection(3), 28);
    EXPECT_EQ(getSelection(4), 35);
    EXPECT_EQ(getSelection(14), 106);

    // A costume made unavailable later is repaired by the next repair.
    EXPECT_TRUE(unsetCostumeAvailable(106));
    EXPECT_FALSE(unsetCostumeAvailable(118));
    // Only character 14 wears the costume that was taken away, so 106 falls back to its default
    // 105, while character 0 keeps costume 1, which is still available.
    repairSelection();
    EXPECT_EQ(getSelection(14), 105);
    EXPECT_EQ(getSelection(0), 1);
}

TEST_F(CostumeSelectionTest, FlagsFeedTheNewMarksAndTheCostumeOrder) {
    for (int32_t i = 0; i < kCostumeCount; ++i)
        setCostumeNew(i, false);
    EXPECT_FALSE(hasNewCostume(3));
    // Costume 30 lies in character 3's run from 28 to 34, so only that character gets the mark.
    setCostumeNew(30, true);
    EXPECT_TRUE(hasNewCostume(3));
    EXPECT_FALSE(hasNewCostume(4));
    unsetCostumeAvailable(30); // an unavailable new costume marks nothing
    EXPECT_FALSE(hasNewCostume(3));
    EXPECT_FALSE(hasNewCostume(15));
    // Losing availability hides the mark from hasNewCostume but does not clear the costume's own
    // new flag.
    EXPECT_TRUE(isCostumeNew(30));
    EXPECT_FALSE(isCostumeNew(118));

    std::vector<int32_t> order;
    // Costume 30 is already unavailable from the step above, so character 3 has five of its seven
    // costumes left. Character 0 loses 112 and keeps 15 of 16.
    unsetCostumeAvailable(29);
    unsetCostumeAvailable(112);
    collectAvailableCostumesOf(3, order);
    EXPECT_EQ(order, (std::vector<int32_t>{28, 31, 32, 33, 34}));
    order.clear();
    collectAvailableCostumesOf(0, order);
    EXPECT_EQ(order.size(), 15u);
    EXPECT_EQ(order.back(), 117);

    // The refresh makes the costumes taken away above available again.
    refreshCostumeFlags();
    EXPECT_TRUE(isCostumeAvailable(29));
    EXPECT_TRUE(isCostumeAvailable(112));
    unsetCostumeAvailable(5);
    setAllCostumesAvailable();
    EXPECT_TRUE(isCostumeAvailable(5));
    EXPECT_FALSE(setCostumeAvailable(-1));
}

TEST_F(CostumeSelectionTest, SubstitutionFollowsTheSelectionUnlessSuppressedOrSwitchedOff) {
    setSelection(0, 1);  // normal 573, full-variant 574
    setSelection(1, 13); // normal 623
    // Model 2 is costume 0's normal model, so its owner is character 0, whose selected costume 1
    // supplies 573. In the same way 14 leads through costume 10 to character 1 and its costume 13.
    EXPECT_EQ(resolveCostumeBase(2), 573);
    EXPECT_EQ(resolveCostumeBase(14), 623);
    EXPECT_EQ(resolveCostumeBase(4), 4); // no costume's normal model
    // The partner lookup matches the full model instead and answers with a full model: 5 belongs
    // to character 0, whose costume 1 has 574.
    EXPECT_EQ(resolveCostumeBaseByPartner(5), 574);
    // The leading :: picks the registry's function over the one of the same name in namespace
    // costume. The registry answers through the installed services, which is why it says false
    // once they are removed at the end.
    EXPECT_TRUE(::isCostumeChara(11));
    EXPECT_TRUE(isCostumePartner(12));

    // Suppression and the applied setting are separate switches, and either one turns substitution
    // off. Lifting suppression brings 573 back without applying the costumes again.
    setCostumeSuppressed(true);
    EXPECT_FALSE(isCostumeApplied());
    EXPECT_EQ(resolveCostumeBase(2), 2);
    setCostumeSuppressed(false);
    EXPECT_EQ(resolveCostumeBase(2), 573);
    setCostumeApplied(false);
    EXPECT_FALSE(isCostumeApplied());
    EXPECT_EQ(resolveCostumeBaseByPartner(5), 5);
    setCostumeApplied(true);

    // A selection outside the table leaves the requested model.
    setSelection(0, 200);
    EXPECT_EQ(resolveCostumeBase(2), 2);
    removeCostumeServices();
    EXPECT_FALSE(::isCostumeChara(11));
}

TEST_F(CostumeSelectionTest, PlayerStateComesFromTheFieldReaderOrTheDefaults) {
    // No reader is installed yet, so storing gives the defaults: -1 for the character and the
    // motion, and speed 1.
    storePlayerState();
    EXPECT_EQ(getPlayerState().charaId, -1);
    EXPECT_EQ(getPlayerState().motionNumber, -1);
    EXPECT_EQ(getPlayerState().motionSpeed, 1.0f);

    setCostumePlayerReader([](CostumePlayerState& out) {
        out.position = Vector3(1.0f, 2.0f, 3.0f);
        out.charaId = 0;
        out.motionTag = 4;
        out.motionNumber = 12;
        out.motionSpeed = 0.5f;
        return true;
    });
    storePlayerState();
    EXPECT_EQ(getPlayerState().charaId, 0);
    EXPECT_EQ(getPlayerState().position.getY(), 2.0f);
    EXPECT_EQ(getPlayerState().motionSpeed, 0.5f);

    // A reader that finds no player leaves the defaults, whatever it wrote.
    setCostumePlayerReader([](CostumePlayerState& out) {
        out.charaId = 9;
        return false;
    });
    // The defaults replace the state stored before as well: character 0 and x = 1 from the first
    // reader are gone, not just the 9 written by this one.
    storePlayerState();
    EXPECT_EQ(getPlayerState().charaId, -1);
    EXPECT_EQ(getPlayerState().position.getX(), 0.0f);
}
