// The school map mode's requests: costume, travel inside and outside the field, a blocked place,
// cancel, and a screen without its menu.
#include "../SmallModeTestSupport.h"
#include "core/smallmode/GameModeSchoolMap.h"
#include "core/smallmode/SchoolMapMenu.h"

using namespace modetest;

namespace {

// What the stub menu answers. The defaults make a cancel: neither costume nor place, and entry -1.
struct Choice {
    bool costume = false;
    bool place = false;
    int32_t entry = -1;
};
Choice g_choice;
int g_fieldChanges = 0;
bool g_fieldRunning = false;

// Reports the choice after two updates, which are the two frames openAndChoose runs. The answers
// are read from g_choice when asked for, so a test sets them before it opens the screen.
struct ChoosingMenu final : SchoolMapMenu {
    int updates = 0;
    void update(float) override { ++updates; }
    bool isFinished() const override { return updates >= 2; }
    bool isCostumeChosen() const override { return g_choice.costume; }
    bool isPlaceChosen() const override { return g_choice.place; }
    int32_t getChosenEntry() const override { return g_choice.entry; }
};

class SchoolMapModeTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        g_choice = Choice();
        g_fieldChanges = 0;
        g_fieldRunning = false;
        SchoolMapMenu::setFactory(
            []() -> SchoolMapMenu* { return createGameObject<ChoosingMenu>(); });
        // School-map index 4 is blocked; others lead to map 100 + index.
        setMapLinkLookup([](MapLinkEntry& out, const int32_t key[3], bool) {
            // Entry 7 gives map 107. Entry 4, or a key of another kind, finds no link.
            if (key[0] != GameModeSchoolMap::kLinkKeyKind || key[1] == 4)
                return false;
            out.kind = 0;
            out.destination.mapNumber = 100 + key[1];
            return true;
        });
        GameModeSchoolMap::setFieldMapChanger([](const FieldMapDestination&) {
            // Counts a request while the field runs; otherwise the false result turns the change
            // down and the mode has to travel by itself.
            g_fieldChanges += g_fieldRunning ? 1 : 0;
            return g_fieldRunning;
        });
        // The field mode beneath the school map. Popping the screen brings it back to the top, and
        // the group counts in the tests start with it in place.
        manager->requestPush(0, data(GAME_MODE_TYPE_FIELDMAP, spec("field")));
        manager->processRequests();
    }
    void TearDown() override {
        SchoolMapMenu::setFactory(nullptr);
        setMapLinkLookup(nullptr);
        GameModeSchoolMap::setFieldMapChanger(nullptr);
        SmallModeTest::TearDown();
    }
    // g_choice and g_fieldRunning have to be set before this call, as the choice is acted on
    // within its two frames.
    void openAndChoose() {
        manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SCHOOL_MAP));
        manager->processRequests();
        ASSERT_NE(top<GameModeSchoolMap>(0), nullptr);
        frame(0.1f);
        frame(0.1f);
    }
    int32_t topType() { return manager->getTopMode(0) != nullptr ? manager->getTopMode(0)->getTypeId() : -1; }
};

} // namespace

TEST_F(SchoolMapModeTest, CancellingPopsTheScreenWithoutAnyFieldRequest) {
    const int32_t groups = manager->getGroupCount(0);
    openAndChoose();
    EXPECT_EQ(manager->getGroupCount(0), groups);
    EXPECT_EQ(topType(), GAME_MODE_TYPE_FIELDMAP);
    EXPECT_EQ(g_fieldChanges, 0);
}

TEST_F(SchoolMapModeTest, ThePlaceOutsideTheFieldReplacesLayerZeroWithTheFieldMapMode) {
    g_choice.place = true;
    g_choice.entry = 7;
    const int32_t groups = manager->getGroupCount(0);
    openAndChoose();
    // The change put a new field-map mode in the school map's group, and that group stays.
    EXPECT_EQ(manager->getGroupCount(0), groups + 1);
    EXPECT_EQ(topType(), GAME_MODE_TYPE_FIELDMAP);
    // SetUp's field mode was made from the spec "field", so the label "?" shows that another field
    // mode is on top.
    EXPECT_EQ(static_cast<RecordingMode*>(manager->getTopMode(0))->label(), "?") << "built from the request";
    EXPECT_EQ(top<GameModeSchoolMap>(0), nullptr);
    frame(0.1f);
    EXPECT_EQ(manager->getGroupCount(0), groups + 1);
}

TEST_F(SchoolMapModeTest, ThePlaceInsideTheFieldAsksTheFieldAndABlockedPlaceDoesNothing) {
    g_fieldRunning = true;
    g_choice.place = true;
    g_choice.entry = 7;
    openAndChoose();
    EXPECT_EQ(g_fieldChanges, 1);
    EXPECT_EQ(topType(), GAME_MODE_TYPE_FIELDMAP);
    // The lookup fails for entry 4, so the changer is not reached and the count keeps the 1 of the
    // first visit.
    g_choice.entry = 4;
    openAndChoose();
    EXPECT_EQ(g_fieldChanges, 1);
    EXPECT_EQ(topType(), GAME_MODE_TYPE_FIELDMAP);
}

TEST_F(SchoolMapModeTest, TheCostumeChoiceChangesLayerZeroAndAsksNothingMore) {
    g_choice.costume = true;
    openAndChoose();
    EXPECT_EQ(topType(), GAME_MODE_TYPE_COSTUME);
    // One more frame would carry out a leftover request, such as a pop of the costume mode.
    frame(0.1f);
    EXPECT_EQ(topType(), GAME_MODE_TYPE_COSTUME);
}

TEST_F(SchoolMapModeTest, WithoutItsMenuTheScreenLeavesOnItsFirstUpdate) {
    // Replaces the factory set by SetUp before the screen is made. One frame has to be enough
    // here, where a working menu takes two.
    SchoolMapMenu::setFactory([]() -> SchoolMapMenu* { return nullptr; });
    const int32_t groups = manager->getGroupCount(0);
    manager->requestPush(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_SCHOOL_MAP));
    manager->processRequests();
    frame(0.1f);
    EXPECT_EQ(manager->getGroupCount(0), groups);
}
