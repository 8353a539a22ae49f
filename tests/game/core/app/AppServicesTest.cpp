// The application's small services: the frame's button captions, the pack archive of each slot
// and language, the screen-capture list's blit pass and the text table's name lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ambrix/input/Input.h"
#include "core/app/AppSteps.h"
#include "core/app/CharaAppSteps.h"
#include "core/picture/ScreenCaptureList.h"
#include "core/app/TernApp.h"
#include "data/text/TextTable.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"
#include "event/chara/CharaSpeakers.h"
#include "save/party/UserDataParty.h"
#include "ui/nodes/UIModel.h"

namespace {

// These tests check small application services through their global entry points: captions,
// archive paths, capture blits, start-up steps and name lookups. Much of the state they touch is
// process-wide, such as the blitter, the step table, the hooks and the speaker table. A test that
// installs something there takes it out again at its end, since later tests in the same run would
// otherwise see it. This one sets a button and a stick caption, then begins a frame, which must
// clear both.
TEST(TernAppFrame, EachFrameStartsWithoutTheLastFramesButtonCaptions) {
    TernApp app;
    ambrix::setButtonCaption(1, "decide");
    float x = 0.0f;
    float y = 0.0f;
    ambrix::getLeftStick(&x, &y, "move", 0.2f);
    ASSERT_STREQ(ambrix::getButtonCaption(1), "decide");
    app.beginFrame(0.016f);
    EXPECT_EQ(ambrix::getButtonCaption(1), nullptr);
    EXPECT_EQ(ambrix::getStickCaption(0), nullptr);
}

// Slots 3 and 5 depend on the language, and the other four paths are shared. Languages 1, 2 and 3
// use their own number as suffix, and every other value tried falls back to 3: language 0 in slot
// 5 gives ROOT:/Data/PACK02_3.PAK.
TEST(PackArchives, EachLanguageMountsItsOwnArchivesInSlotsThreeAndFive) {
    // The empty strings only hold the places of slots 3 and 5, which the loop fills in for each
    // language.
    const std::vector<std::string> common = {"ROOT:/Data/PACK00_01.PAK", "ROOT:/Data/PACK00_02.PAK",
                                             "ROOT:/Data/PACK00_03.PAK", "", "ROOT:/Data/PACK01.PAK", ""};
    struct Case {
        int32_t language;
        const char* suffix;
    };
    for (const Case& c : {Case{1, "1"}, Case{2, "2"}, Case{3, "3"}, Case{0, "3"}, Case{4, "3"}, Case{-1, "3"}}) {
        for (int32_t slot = 0; slot < kPackArchiveSlots; ++slot) {
            std::string expected = common[size_t(slot)];
            if (slot == 3)
                expected = std::string("ROOT:/Data/PACK00_04_") + c.suffix + ".PAK";
            if (slot == 5)
                expected = std::string("ROOT:/Data/PACK02_") + c.suffix + ".PAK";
            EXPECT_EQ(getPackArchivePath(slot, c.language), expected) << c.language << " slot " << slot;
        }
    }
    // A slot just outside either end of the range gives a null path, not an empty string, so
    // callers must test for null.
    EXPECT_EQ(getPackArchivePath(-1, 1), nullptr);
    EXPECT_EQ(getPackArchivePath(6, 1), nullptr);
}

// Logs the calls in order and lets a test make the push fail. Surfaces are opaque pointers to the
// list, so the tests pass ints and blit reads the number back to name the surface in the log.
struct RecordingBlitter : IScreenCaptureBlitter {
    bool canPush = true;
    std::vector<std::string> calls;
    bool pushTarget() override {
        calls.push_back("push");
        return canPush;
    }
    void blit(void* surface) override { calls.push_back("blit " + std::to_string(*static_cast<int*>(surface))); }
    void popTarget() override { calls.push_back("pop"); }
};

// A pass is push, one blit per surface, then pop, and it empties the list only if the push
// succeeded.
TEST(ScreenCaptureList, BlitsEveryListedSurfaceOnceInOrderOnlyWhenTheTargetPushes) {
    RecordingBlitter blitter;
    ScreenCaptureList::setBlitter(&blitter);
    int a = 1;
    int b = 2;
    int c = 3;
    // Before the list exists nothing is kept.
    ScreenCaptureList::add(&a);
    ScreenCaptureList::create();
    EXPECT_EQ(ScreenCaptureList::size(), 0u);

    ScreenCaptureList::blitAll();
    EXPECT_TRUE(blitter.calls.empty()); // an empty list pushes nothing

    ScreenCaptureList::add(&a);
    ScreenCaptureList::add(nullptr);
    ScreenCaptureList::add(&b);
    ScreenCaptureList::add(&c);
    ScreenCaptureList::remove(&b);
    blitter.canPush = false;
    ScreenCaptureList::blitAll();
    // After a failed push there is neither a blit nor a pop, and the entries stay listed for the
    // next pass.
    EXPECT_EQ(blitter.calls, (std::vector<std::string>{"push"}));
    // Four adds and one remove leave a count of 3 although only surfaces 1 and 3 are blitted
    // below, so the size can include an entry with nothing to blit.
    EXPECT_EQ(ScreenCaptureList::size(), 3u);

    blitter.canPush = true;
    blitter.calls.clear();
    ScreenCaptureList::blitAll();
    EXPECT_EQ(blitter.calls, (std::vector<std::string>{"push", "blit 1", "blit 3", "pop"}));
    EXPECT_EQ(ScreenCaptureList::size(), 0u);

    ScreenCaptureList::release();
    // Adding after the release is ignored and does not bring the list back.
    ScreenCaptureList::add(&a);
    EXPECT_FALSE(ScreenCaptureList::exists());
    // The blitter is a local of this test, so the list must not keep its address past the end.
    ScreenCaptureList::setBlitter(nullptr);
}

// The UI scenes' model nodes get their characters from the moment the registry is made until it
// is released.
TEST(CharaAppStepsTest, TheRegistrysStepsInstallAndTakeAwayTheUiModelCharacters) {
    // The steps in place are read before the install replaces them, because they are what gets put
    // back at the end.
    const AppStepFunction create = getAppStep(APP_STEP_CREATE_CHARA_LISTS);
    const AppStepFunction deactivate = getAppStep(APP_STEP_DEACTIVATE_EVENT_CHARA_LIST);
    const AppStepFunction release = getAppStep(APP_STEP_RELEASE_CHARA_LISTS);
    installCharaAppSteps();
    // Cleared first, so that a maker found after the create step can only have come from that
    // step.
    setUIModelCharacterMaker(nullptr);
    ASSERT_EQ(runAppStep(APP_STEP_CREATE_CHARA_LISTS), APP_STEP_DONE);
    EXPECT_NE(getUIModelCharacterMaker(), nullptr);
    EXPECT_EQ(runAppStep(APP_STEP_RELEASE_CHARA_LISTS), APP_STEP_DONE);
    EXPECT_EQ(getUIModelCharacterMaker(), nullptr);
    // Everything the install put in goes again, so a later test's start-up runs none of it (its
    // NPC list would be built into a heap that start-up takes down, and never released).
    setAppStep(APP_STEP_CREATE_CHARA_LISTS, create);
    setAppStep(APP_STEP_DEACTIVATE_EVENT_CHARA_LIST, deactivate);
    setAppStep(APP_STEP_RELEASE_CHARA_LISTS, release);
    UserDataParty::setSquadJoinedHook(nullptr);
    CharaDataTable::setEventPlayedQuery(nullptr);
    installCharaLoadedGameStep(false);
    installCharaNameLookups(false);
}

TEST(CharaNameLookups, TheTextTableNamesCharactersAndPartyMembersThroughTheDatabase) {
    // The speaker table names the characters of the three member records.
    std::vector<int32_t> members;
    // Indexed by slot below, so kSlotCount must not exceed these three entries.
    std::vector<SpeakerEntry> entries(3);
    std::vector<SpeakerPair> pairs;
    for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot) {
        ASSERT_NE(UserDataParty::getMember(slot), nullptr);
        members.push_back(UserDataParty::getMember(slot)->getCharaId());
        entries[size_t(slot)].nameTextId = 0x40100 + slot;
        // Links speaker number to character id, so a lookup goes from character to speaker to that
        // entry's text id; slot 2's character ends at 0x40102.
        pairs.push_back({slot, members.back()});
    }
    setSpeakerTable(entries, pairs);
    installCharaNameLookups(true);
    for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot) {
        const int32_t name = getCharaNameTextId(members[size_t(slot)]);
        // Without this check, a failed lookup could still match below, as -1 on both sides.
        ASSERT_NE(name, -1) << slot;
        EXPECT_EQ(TextTable::getCharaNameId(members[size_t(slot)]), name) << slot;
        EXPECT_EQ(TextTable::getPartyMemberNameId(slot), name) << slot;
    }
    // Slots run from 0 to kSlotCount - 1, so this is the first one without a member.
    EXPECT_EQ(TextTable::getPartyMemberNameId(UserDataParty::kSlotCount), -1);
    EXPECT_EQ(TextTable::getCharaNameId(655), -1) << "no character";

    installCharaNameLookups(false);
    // The speaker table is still set here; taking out the lookups alone is enough to make the text
    // table answer -1.
    EXPECT_EQ(TextTable::getCharaNameId(members[0]), -1);
    // The table set above is shared state, so the built-in one goes back for later tests.
    restoreBuiltInSpeakerTable();
}

} // namespace
