// The field world's event executor against a recording world: which codes it takes, what each
// does with its words and defaults, the light and colour arithmetic, and the position queries.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ambrix/curve/CurveData.h"
#include "ambrix/curve/Easing.h"
#include "field/world/FMWorldEvent.h"
#include "field/world/FMWorldEventHost.h"

namespace {

// Drives a real executor against a host that writes each state change into a text log. A test
// hands run a code with its argument words; run checks that the code is taken, executes it,
// updates it once and returns the log, so order, values and filled-in defaults are compared as
// strings. Some commands write through references the host hands out, such as the live environment
// and the colour curve; those results are read from the world's fields instead. Queries skip run
// and fill an EventQueryResult, with the host's fixed answers making the expected numbers
// computable by hand.
std::string fmt(const Vector3& v) {
    std::ostringstream out;
    out << v.getX() << "," << v.getY() << "," << v.getZ();
    return out.str();
}
std::string fmt(const Vector4& v) {
    std::ostringstream out;
    out << v.getX() << "," << v.getY() << "," << v.z() << "," << v.w();
    return out.str();
}

// Setters log their arguments, and getters answer from public fields that a test can change before
// a command. The log holds plain text, so a renamed entry or a changed argument order here breaks
// the expected strings in the tests.
class RecordingWorld : public FMWorldEventHost {
public:
    std::vector<std::string> log;
    void note(const std::string& s) { log.push_back(s); }
    // Joins the name and the values with single spaces. The stream keeps its default format, so a
    // bool prints as 0 or 1 and 0.5f as 0.5; the expected logs depend on that.
    template <class... A>
    void note(const char* name, A... values) {
        std::ostringstream out;
        out << name;
        ((out << " " << values), ...);
        log.push_back(out.str());
    }

    // Shows up as the return map of a dungeon entry that takes the current map, "setReturnMap 40".
    int32_t mapNumber = 40;
    FMStage stage;
    FMEnvironmentRecord live;
    FMEnvironmentRecord sky;
    bool hasSky = true;
    // The start value of a colour move, and distinct from both targets used, so a move that began
    // elsewhere would show.
    Vector4 fieldColor{0.5f, 0.5f, 0.5f, 1.0f};
    ambrix::AXCurve<Vector4> colorCurve;
    bool hasCharacter = true;
    // Only the address matters: the effect manager query must hand back exactly this pointer.
    int effectToken = 0;

    int32_t getFieldMapNumber() const override { return mapNumber; }
    void changeFieldMap(int32_t map) override { note("changeFieldMap", map); }
    void clearMapChangeFlags() override { note("clearMapChangeFlags"); }
    void resetNpcsAndEnemies(bool sync) override { note("resetNpcsAndEnemies", sync); }
    void setMapVisible(int32_t entry, bool visible, bool store) override { note("setMapVisible", entry, visible, store); }
    // The one case that sends the group animation code expects an empty log, so this must log even
    // though its answer is always true.
    bool startGroupAnimation(int32_t group, float a, float b, float c, bool d, bool e) override {
        note("startGroupAnimation", group, a, b, c, d, e);
        return true;
    }
    void setCurrentMission(int32_t mission) override { note("setCurrentMission", mission); }
    void enterDungeonRecord(int32_t dungeon, int32_t mission) override { note("enterDungeonRecord", dungeon, mission); }
    void setReturnMap(int32_t map) override { note("setReturnMap", map); }
    void setInDungeon(bool in) override { note("setInDungeon", in); }
    void resetPartyModifiers() override { note("resetPartyModifiers"); }
    void setDungeonStateFlag() override { note("setDungeonStateFlag"); }
    void requestEncounter(int32_t record) override { note("requestEncounter", record); }
    void setModeEventFlag() override { note("setModeEventFlag"); }
    void deleteAllCharacters() override { note("deleteAllCharacters"); }
    void stopEnemies(bool stop) override { note("stopEnemies", stop); }
    bool setCharacterShadow(int32_t c, bool show) override {
        note("setCharacterShadow", c, show);
        return hasCharacter;
    }
    // Leaves out untouched when there is no character, as do the rotation and move position below.
    // The queries test relies on that to see an old position survive. The three answers differ, so
    // a query wired to the wrong getter fails.
    bool getCharacterPosition(int32_t, Vector3& out) const override {
        if (hasCharacter)
            out = Vector3(1.0f, 2.0f, 3.0f);
        return hasCharacter;
    }
    bool getCharacterRotation(int32_t, Vector3& out) const override {
        if (hasCharacter)
            out = Vector3(0.0f, 90.0f, 0.0f);
        return hasCharacter;
    }
    bool getCharacterMovePosition(int32_t, Vector3& out) const override {
        if (hasCharacter)
            out = Vector3(7.0f, 8.0f, 9.0f);
        return hasCharacter;
    }
    bool projectCharacterJoint(int32_t, int32_t joint, const Vector3& offset, Vector3& projected) const override {
        if (!hasCharacter)
            return false;
        // Puts each input in its own component: the offset moves x, the joint number moves z, and
        // y stays at -0.5. Joint 1 with no offset gives (0.5, -0.5, 1.25).
        projected = Vector3(0.5f + offset.getX(), -0.5f, 0.25f + float(joint));
        return true;
    }
    float getScreenWidth() const override { return 1280.0f; }
    float getScreenHeight() const override { return 720.0f; }
    const FMStage& getLoadedStage() const override { return stage; }
    Vector4 getFieldColor() const override { return fieldColor; }
    // Stores the colour as well as logging it, so a later getFieldColor sees what a command set.
    void setFieldColor(const Vector4& color) override {
        fieldColor = color;
        note("setFieldColor " + fmt(color));
    }
    ambrix::AXCurve<Vector4>& getFieldColorCurve() override { return colorCurve; }
    FMEnvironmentRecord& getLiveEnvironment() override { return live; }
    // Null stands for a world with no sky environment, in which case the restoring command must do
    // nothing.
    const FMEnvironmentRecord* getSkyEnvironment() const override { return hasSky ? &sky : nullptr; }
    void applyEnvironment() override { note("applyEnvironment"); }
    void setScattering(const FMScatteringBlock& b) override {
        std::ostringstream out;
        out << "setScattering " << b.kind << " " << b.start << " " << b.end << " " << b.mieG << " " << b.rayleighPow
            << " " << b.ambient << " " << fmt(b.mieRGB) << " " << fmt(b.rayleighRGB) << " " << fmt(b.third);
        note(out.str());
    }
    // The direction stays out of the log because it comes from sines and cosines; tests compare
    // lastDirection with a tolerance instead.
    void setDirectionalLight(int32_t index, const Vector3& d, const Vector4& c) override {
        note("setDirectionalLight " + std::to_string(index) + " " + fmt(c));
        lastDirection = d;
    }
    void setAmbientColor(const Vector4& c) override { note("setAmbientColor " + fmt(c)); }
    void setCharaLightDir(const Vector3& d) override { note("setCharaLightDir " + fmt(d)); }
    void setRimLightDir(const Vector3& d) override { note("setRimLightDir " + fmt(d)); }
    // The range is cut to an integer to keep the text short, so a fraction in it would not be
    // noticed.
    void setOnlyPointLight(const FMEventPointLight& l) override {
        note("setOnlyPointLight " + fmt(l.position) + " " + std::to_string(int(l.range)) + " " + fmt(l.color));
    }
    void showFeeling(int32_t flag) override { note("showFeeling", flag); }
    void addFeeling(int32_t amount) override { note("addFeeling", amount); }
    void hideFeeling() override { note("hideFeeling"); }
    // The code is logged in decimal, so 0x73000026 reads 1929379878.
    void execEffectCommand(const EventCmdArgList& cmd) override { note("execEffectCommand", cmd.getCode()); }
    // Reports that one effect code as still running and the rest as finished, which shows that the
    // executor passes this answer on.
    bool updateEffectCommand(const EventCmdArgList& cmd) override { return cmd.getCode() != 0x73000026; }
    void* getEffectManager() override { return &effectToken; }

    Vector3 lastDirection{0.0f};
};

EventCmdArgList words(std::vector<uint32_t> w) { return EventCmdArgList(std::move(w)); }

class FMWorldEventTest : public ::testing::Test {
protected:
    // The shadow parameter table is a shared instance that outlives the fixture; releasing it
    // keeps one test's values out of the next.
    void TearDown() override { EventShadowParamTable::releaseInstance(); }
    RecordingWorld world;
    // Declared after world because it holds a pointer to it: members are built in this order and
    // destroyed in reverse.
    FMWorldEvent exec{&world};

    // Only the log is cleared. Lights, colours and the curve carry over from one run to the next,
    // and several tests build on that. The update must report the end on its first step, so this
    // helper suits only commands that finish at once.
    std::vector<std::string> run(std::vector<uint32_t> w) {
        world.log.clear();
        const EventCmdArgList cmd = words(std::move(w));
        EXPECT_TRUE(exec.isMyCommand(cmd)) << std::hex << cmd.getCode();
        EXPECT_TRUE(exec.execCommand(cmd));
        EXPECT_TRUE(exec.updateCommand(0.016f, cmd));
        return world.log;
    }
};

using Log = std::vector<std::string>;

TEST_F(FMWorldEventTest, ExactlyTheFieldCodesAreTaken) {
    std::vector<uint32_t> taken;
    // A code with no argument words is enough, since the decision rests on the code alone. The
    // count of 47 covers this sweep and the list after it; that list mixes taken codes with close
    // neighbours, so a neighbour taken by mistake raises the count.
    for (uint32_t code = 0x71000000; code <= 0x71000050; ++code)
        if (exec.isMyCommand(words({code})))
            taken.push_back(code);
    for (uint32_t code : {0x74300003u, 0x77160002u, 0x77160014u, 0x7800000du, 0x74300002u, 0x77160001u, 0x7800000cu,
                          0x73000026u})
        if (exec.isMyCommand(words({code})))
            taken.push_back(code);
    EXPECT_EQ(taken.size(), 47u);
    // The first four are gaps or edges inside the swept range, and the last belongs to the
    // effects. The count alone would miss one code swapped for another.
    for (uint32_t code : {0x71000024u, 0x7100003fu, 0x71000001u, 0x71000041u, 0x73000026u})
        EXPECT_FALSE(exec.isMyCommand(words({code}))) << std::hex << code;
    EXPECT_FALSE(exec.isMyWaitCommand(words({0x71000024u})));
    // The map change is taken by execCommand but refused as an immediate command, even with its
    // argument present.
    EXPECT_FALSE(exec.execImmediate(words({0x71000002u, 3})));

    std::vector<uint32_t> queries;
    // Compares the whole list, so an extra query code fails as surely as a missing one.
    for (uint32_t code = 0x76000000; code <= 0x76000020; ++code)
        if (exec.isMyQueryCommand(words({code})))
            queries.push_back(code);
    EXPECT_EQ(queries, (std::vector<uint32_t>{0x76000001, 0x76000009, 0x7600000a, 0x7600000b, 0x7600000c, 0x76000013,
                                              0x76000017}));
}

TEST_F(FMWorldEventTest, CommandsReachTheWorldWithTheirWordsAndDefaults) {
    // Scales the rows rely on: colour words count 128 as 1, so 64 gives 0.5; directions and
    // scattering words are hundredths, so 300 gives 3. A negative word is its unsigned bit
    // pattern, so uint32_t(-300) gives -3. The point light's position and range are taken
    // unscaled.
    struct Case {
        std::vector<uint32_t> words;
        Log log;
    };
    // In the two dungeon rows the third word after the code decides whether mission 33 is used or
    // -1, and the fifth whether the return map is 61 or the current map 40; the 7 in the second
    // row is ignored. The map change comes last there, after the return map and the dungeon flag
    // are set. Rows with fewer words pin the defaults, for example 10000 for the point light's
    // range.
    const Case cases[] = {
        {{0x71000002, 12}, {"changeFieldMap 12"}},
        {{0x71000006}, {"deleteAllCharacters"}},
        {{0x7100000b}, {"resetNpcsAndEnemies 0"}},
        {{0x7100003c}, {"resetNpcsAndEnemies 1"}},
        {{0x7100000c, 9}, {"clearMapChangeFlags", "changeFieldMap 9"}},
        {{0x71000010}, {"setMapVisible -1 0 1"}},
        {{0x71000010, 4, 1, 0}, {"setMapVisible 4 1 0"}},
        {{0x71000011, 3}, {}},  // no map-animation table: no group
        {{0x71000015, 20, 2, 1, 33, 1, uint32_t(-1), 0},
         {"setCurrentMission 33", "enterDungeonRecord 2 33", "clearMapChangeFlags", "setReturnMap 61",
          "setInDungeon 1", "changeFieldMap 20"}},
        {{0x71000015, 20, 2, 0, 33, 0, 7, 0},
         {"setCurrentMission -1", "enterDungeonRecord 2 -1", "clearMapChangeFlags", "setReturnMap 40",
          "setInDungeon 1", "changeFieldMap 20"}},
        {{0x71000016, 5},
         {"setCurrentMission -1", "resetPartyModifiers", "clearMapChangeFlags", "setReturnMap -1", "setInDungeon 0",
          "changeFieldMap 5", "setDungeonStateFlag"}},
        {{0x71000019}, {"setCharacterShadow 0 1"}},
        {{0x71000019, 6, 0}, {"setCharacterShadow 6 0"}},
        {{0x71000022, 128, 64, 0, 128}, {"setFieldColor 1,0.5,0,1"}},
        {{0x71000022}, {"setFieldColor 0,0,0,0"}},
        {{0x71000029},
         {"setScattering 4 0 1 1 0 1 0,0,0,1 0,0,0,1 0,0,0,0"}},
        {{0x71000029, 50, 300, 80, 20, 90, 128, 64, 32, 0, 0, 128},
         {"setScattering 4 0.5 3 0.8 0.2 0.9 1,0.5,0.25,1 0,0,1,1 0,0,0,0"}},
        {{0x7100002d, 64, 128, 32}, {"setAmbientColor 0.5,1,0.25,1"}},
        {{0x7100002f, 100, 200, uint32_t(-300)}, {"setCharaLightDir 1,2,-3"}},
        {{0x71000030}, {"setCharaLightDir 2,-1,-1"}},
        {{0x71000031, 100, 0, 0}, {"setRimLightDir 1,0,0"}},
        {{0x71000032}, {"setRimLightDir 2.56,-2.67,1"}},
        {{0x71000037, 9, 100, 200, 300, 128, 0, 64, 1, 2, 3, 4, 5, 6, 250},
         {"setOnlyPointLight 100,200,300 250 1,0,0.5"}},
        {{0x71000037, 9, 100, 200, 300}, {"setOnlyPointLight 100,200,300 10000 0,0,0"}},
        {{0x7100003b, 1}, {"stopEnemies 1"}},
        {{0x7100003b}, {"stopEnemies 0"}},
        {{0x7100003d, 40}, {"showFeeling 40"}},
        {{0x7100003e, 15}, {"addFeeling 15"}},
        {{0x71000040}, {"hideFeeling"}},
        {{0x7800000d}, {"setModeEventFlag"}},
        {{0x77160002}, {"requestEncounter -1"}},  // no encounter row for the key
        {{0x71000017, 4}, {"applyEnvironment"}},
        // Taken with no effect, so no later executor runs them.
        {{0x7100000a}, {}},
        {{0x7100001a, 3}, {}},
        {{0x7100001b}, {}},
        {{0x71000033}, {}},
        {{0x74300003, 1, 2}, {}},
        {{0x77160014}, {}},
    };
    // All rows run in order on one world, so a row must not depend on state that an earlier one
    // may have changed.
    for (const Case& c : cases)
        EXPECT_EQ(run(c.words), c.log) << std::hex << c.words[0] << " with " << std::dec << c.words.size() << " words";
}

TEST_F(FMWorldEventTest, KeyLightKeepsTheFillLightsOffsetAndOrgRestoresTheKeyOnly) {
    world.live.lights[0].horizontal = 10.0f;
    // The fill light starts 5 degrees further round and 30 degrees higher than the key light;
    // those two differences are what the command must keep.
    world.live.lights[0].elevation = 20.0f;
    world.live.lights[1].horizontal = 15.0f;
    world.live.lights[1].elevation = 50.0f;
    // Words are hundredths of a degree, horizontal first: the key light goes to 30 and 45, and the
    // fill light follows to 30 + 5 = 35 and 45 + 30 = 75.
    EXPECT_EQ(run({0x7100001f, 3000, 4500}), Log{"applyEnvironment"});
    EXPECT_FLOAT_EQ(world.live.lights[0].horizontal, 30.0f);
    EXPECT_FLOAT_EQ(world.live.lights[0].elevation, 45.0f);
    EXPECT_FLOAT_EQ(world.live.lights[1].horizontal, 35.0f);
    EXPECT_FLOAT_EQ(world.live.lights[1].elevation, 75.0f);

    // In this initialiser the elevation (5) comes before the horizontal angle (6), the reverse of
    // the command's word order.
    world.sky.lights[0] = {Vector4(0.1f, 0.2f, 0.3f, 1.0f), 5.0f, 6.0f, 2};
    world.sky.lights[1] = {Vector4(1.0f), 99.0f, 99.0f, 1};
    EXPECT_EQ(run({0x71000020}), Log{"applyEnvironment"});
    EXPECT_FLOAT_EQ(world.live.lights[0].horizontal, 6.0f);
    EXPECT_FLOAT_EQ(world.live.lights[0].elevation, 5.0f);
    EXPECT_EQ(world.live.lights[0].kind, 2);
    // The sky's second light holds 99 in both angles, so these values show that it was not copied.
    EXPECT_FLOAT_EQ(world.live.lights[1].horizontal, 35.0f);
    EXPECT_FLOAT_EQ(world.live.lights[1].elevation, 75.0f);

    world.sky.shadow[3] = 42.0f;
    EXPECT_EQ(run({0x71000018}), Log{"applyEnvironment"});
    EXPECT_EQ(world.live.shadow[3], 42.0f);
    // Without a sky there is nothing to copy, and the environment is not applied again either.
    world.hasSky = false;
    EXPECT_EQ(run({0x71000018}), Log{});
}

TEST_F(FMWorldEventTest, ParallelLightsTurnAboutXThenYAndRestoreOnlyLoadedOnes) {
    // After the light index and three colour words come the turns about x and y in hundredths of a
    // degree. The unturned direction is +z, so 9000 about x points it straight down.
    EXPECT_EQ(run({0x7100002b, 2, 128, 64, 0, 9000, 0}), Log{"setDirectionalLight 2 1,0.5,0,1"});
    EXPECT_NEAR(world.lastDirection.getX(), 0.0f, 1e-6f);
    EXPECT_NEAR(world.lastDirection.getY(), -1.0f, 1e-6f);  // z turned 90 degrees about x
    EXPECT_NEAR(world.lastDirection.getZ(), 0.0f, 1e-6f);
    run({0x7100002b, 0, 0, 0, 0, 0, 9000});
    EXPECT_NEAR(world.lastDirection.getX(), 1.0f, 1e-6f);  // then 90 degrees about y
    EXPECT_NEAR(world.lastDirection.getZ(), 0.0f, 1e-6f);
    // Shows the order of the turns. Turning about x first gives y = -sin 45, about -0.707, which
    // the y turn leaves alone; the other order would give -sin 45 * cos 30, about -0.612.
    const Vector3 both = fieldEventLightDirection(45.0f, 30.0f);
    EXPECT_NEAR(both.length(), 1.0f, 1e-6f);
    EXPECT_NEAR(both.getY(), -std::sin(45.0f * kDegToRad), 1e-6f);

    // Only index 0 exists in the loaded stage. With no word the index defaults to 0; 1 and -1 fall
    // outside and must set no light.
    world.stage.directionalLights.resize(1);
    world.stage.directionalLights[0].color = Vector4(0.25f, 0.5f, 0.75f, 1.0f);
    EXPECT_EQ(run({0x7100002c}), Log{"setDirectionalLight 0 0.25,0.5,0.75,1"});
    EXPECT_EQ(run({0x7100002c, 1}), Log{});
    EXPECT_EQ(run({0x7100002c, uint32_t(-1)}), Log{});
}

TEST_F(FMWorldEventTest, FieldColourMoveDefaultsToOneSecondOfTheLinearCurve) {
    // The command ends at once, as run checks, while the curve goes on playing; the test then
    // advances the curve by hand.
    run({0x71000023, 128, 0, 0, 128});
    const ambrix::AXCurve<Vector4>& curve = world.colorCurve;
    EXPECT_TRUE(curve.isPlaying());
    EXPECT_EQ(curve.getKind(), 30);  // curve id 0
    EXPECT_EQ(fmt(curve.getStart()), "0.5,0.5,0.5,1");
    EXPECT_EQ(fmt(curve.getTarget()), "1,0,0,1");
    // Half of the default second takes red halfway from 0.5 to 1, which is 0.75.
    world.colorCurve.update(0.5f);
    EXPECT_NEAR(curve.getValue().getX(), 0.75f, 1e-5f);
    world.colorCurve.update(0.5f);
    EXPECT_NEAR(curve.getValue().getX(), 1.0f, 1e-5f);

    // The sixth word is the time in hundredths of a second, so 200 means two seconds. The finished
    // curve stands at 1, but the host's field colour is still 0.5, and the new move starts there:
    // 0.5 down to 0 is 0.25 at half time.
    run({0x71000023, 0, 0, 0, 0, 200});
    world.colorCurve.update(1.0f);
    EXPECT_NEAR(curve.getValue().getX(), 0.25f, 1e-5f);  // from the field colour, halfway through two seconds
}

TEST_F(FMWorldEventTest, OtherCodesGoToTheEffectsWhichDecideWhenTheyEnd) {
    const EventCmdArgList effect = words({0x73000026, 1});
    // execCommand accepts a code that isMyCommand refuses and forwards it to the host.
    EXPECT_TRUE(exec.execCommand(effect));
    EXPECT_EQ(world.log, Log{"execEffectCommand 1929379878"});
    EXPECT_FALSE(exec.updateCommand(0.016f, effect));
}

TEST_F(FMWorldEventTest, PositionQueries) {
    EventQueryResult r;
    ASSERT_TRUE(exec.execQuery(words({0x76000001}), r));
    EXPECT_EQ(r.data, int64_t(reinterpret_cast<intptr_t>(&world.effectToken)));

    // Cleared so that a position left by an earlier query cannot pass for the new one.
    r = {};
    ASSERT_TRUE(exec.execQuery(words({0x76000009, 3, 1}), r));
    // The projected (0.5, -0.5, 1.25) becomes pixels: x is (0.5 + 1) / 2 * 1280 = 960, y is
    // flipped to (1 + 0.5) / 2 * 720 = 540, and z changes sign.
    EXPECT_EQ(fmt(r.position), "960,540,-1.25");
    r = {};
    // The words after the joint are an offset in hundredths: 50 adds 0.5, so x projects to 1 and
    // lands on the right edge, 1280.
    ASSERT_TRUE(exec.execQuery(words({0x76000013, 3, 0, 50, 0, 0}), r));
    EXPECT_EQ(fmt(r.position), "1280,540,-0.25");

    ASSERT_TRUE(exec.execQuery(words({0x7600000a, 3}), r));
    EXPECT_EQ(fmt(r.position), "1,2,3");
    ASSERT_TRUE(exec.execQuery(words({0x7600000b, 3}), r));
    EXPECT_EQ(fmt(r.position), "0,90,0");
    ASSERT_TRUE(exec.execQuery(words({0x7600000c, 3}), r));
    EXPECT_EQ(fmt(r.position), "7,8,9");

    world.hasCharacter = false;
    // A marker value no host answer produces. With no character only the projecting query fails;
    // the others report success and must leave this in place.
    r.position = Vector3(4.0f, 5.0f, 6.0f);
    EXPECT_FALSE(exec.execQuery(words({0x76000009, 3}), r));
    for (uint32_t code : {0x7600000au, 0x7600000bu, 0x7600000cu, 0x76000017u}) {
        EXPECT_TRUE(exec.execQuery(words({code, 3}), r));
        EXPECT_EQ(fmt(r.position), "4,5,6");
    }
}

} // namespace
