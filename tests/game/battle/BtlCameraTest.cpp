// The battle camera: the shot catalogue's scripts (the written ones word for word, every other
// one by its command sequence and field of view) and the camera manager's scenes, shot changes on
// its timer, forced shots and the characters a shot needs.
#include "battle/presentation/camera/BtlCameraMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "BattleTestSupport.h"
#include "battle/presentation/camera/BtlCameraScripts.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "camera/EventExecCamera.h"
#include "event/EventCmdArgList.h"
#include "battle/model/BtlBoss.h"
#include "field/battle/EncountTable.h"

namespace {

using btlcamera::ShotKey;

constexpr uint32_t kC = btlcamera::kCTypeSet;
constexpr uint32_t kF = btlcamera::kFovSet;
constexpr uint32_t kEA = btlcamera::kEyeAtPosSet;
constexpr uint32_t kR = btlcamera::kRotMoveSet;
constexpr uint32_t kAM = btlcamera::kAtMoveSet;
constexpr uint32_t kEM = btlcamera::kEyeMoveSet;
constexpr uint32_t kAP = btlcamera::kAtPosSet;
constexpr uint32_t kQ = btlcamera::kQuakeHandshakeSet;
constexpr uint32_t kEW = btlcamera::kEyeMoveWait;
constexpr uint32_t kEND = ECT_END;
constexpr uint32_t kG = 7;  // the given character's id in these tests

uint32_t w(int32_t v) { return uint32_t(v); }

std::vector<uint32_t> shot(const ShotKey& key, int32_t given = int32_t(kG)) {
    std::vector<uint32_t> words;
    btlcamera::buildShot(key, given, words);
    return words;
}

TEST(BtlCameraScriptTest, TheWrittenScriptsComeOutWordForWord) {
    const std::vector<uint32_t> c43 = {kC, 1, kF, 4500, kEA, 5, 10000, 2, 0, 10, 0, 5, 10000, 2, 0, 10, 100,
                                       kR, 0, 0, 0, 1, kAM, 5, 10000, 2, 0, 10, 0, 4, 50, 100,
                                       kEM, 5, 10000, 2, 0, 10, 175, 4, 50, 100, kEND};
    const std::vector<uint32_t> c44 = {kC, 1, kF, 4500, kEM, 5, 10000, 2, 0, 10, 225, 4, 400, 0, kEND};
    const std::vector<uint32_t> c47 = {kC, 1, kF, 6000, kEA, 5, 10001, 2, 0, w(-600), 0, 5, 10001, 2, 800,
                                       w(-1600), 1400, kQ, 0, 6, 15000, 0, 1000, kQ, 1, 7, 15000, 0, 1000, kEND};
    const std::vector<uint32_t> c52 = {kC, 1, kF, 4000, kR, 0, 0, 0, 1,
                                       kEA, 0, 10001, 0, 0, 50, 400, 0, 10001, 0, 0, 170, 870, kEND};
    const std::vector<uint32_t> c07 = {kC, 1, kF, 4500, kAP, 5, kG, 1, 0, 20, 50, kAM, 5, kG, 1, 0, 70, 50, 4, 1000,
                                       100, kEM, 5, kG, 1, 0, 150, 50, 1, 0, 0, 0, 470, 420, w(-50), 250, 320, 500, 0,
                                       kEND};
    const std::vector<uint32_t> c56 = {kC, 1, kF, 3000, kEA, 5, kG, 2, 0, w(-60), 0, 5, kG, 2, 0, w(-60), 120,
                                       kR, 0, 0, 0, 1, kAM, 5, kG, 2, 0, 17, 0, 4, 40, 100,
                                       kEM, 5, kG, 2, 0, 20, 120, 4, 40, 100, kEW,
                                       kEM, 5, kG, 2, 0, 20, 150, 4, 400, 0, kEND};
    EXPECT_EQ(shot({4, 0}), c43);
    EXPECT_EQ(shot({4, 1}), c44);
    for (int32_t type : {1, 2, 3})
        EXPECT_EQ(shot({7, 0, -1, type}), c47) << type;
    EXPECT_EQ(shot({8, 0}), c52);
    EXPECT_EQ(shot({0, 2}), c07);
    EXPECT_EQ(shot({1, 3}), c07);
    EXPECT_EQ(shot({11, 0}), c56);

    std::vector<uint32_t> words;
    btlcamera::buildReset(words);
    EXPECT_EQ(words, (std::vector<uint32_t>{btlcamera::kQuakeStop, btlcamera::kMoveKill, kR, 0, 0, 0, 0, kEND}));
    btlcamera::buildPreset(9, words);
    EXPECT_EQ(words, (std::vector<uint32_t>{kC, 4, btlcamera::kPresetSet, 9, kEND}));
    btlcamera::buildMoveKill(words);
    EXPECT_EQ(words, (std::vector<uint32_t>{btlcamera::kMoveKill, kEND}));
    btlcamera::buildRotationReset(words);
    EXPECT_EQ(words, (std::vector<uint32_t>{kR, 0, 0, 0, 0, kEND}));
}

// Splits a script into its commands by the camera's argument layouts; each command is written as
// a short name, the field of view as "F<word>".
std::string commandsOf(const std::vector<uint32_t>& words) {
    std::ostringstream out;
    size_t i = 0;
    auto move = [&](size_t at) {
        // A position (6 words), the mover's kind, then its values: 2 for a fixed acceleration, 10
        // for a circle.
        const uint32_t kind = words[at + 6];
        return size_t(7 + (kind == 1 ? 10 : 2));
    };
    while (i < words.size() && words[i] != kEND) {
        const uint32_t code = words[i++];
        if (out.tellp() > 0)
            out << ' ';
        switch (code) {
        case kC: out << 'C'; i += 1; break;
        case kF: out << 'F' << words[i]; i += 1; break;
        case kR: out << "R"; i += 4; break;
        case kEA: out << "EA"; i += 12; break;
        case kAP: out << "AP"; i += 6; break;
        case kAM: out << "AM"; i += move(i); break;
        case kEM: out << "EM"; i += move(i); break;
        case kEW: out << "EW"; break;
        case btlcamera::kAtMovePreWait: out << "APW"; i += 1; break;
        case btlcamera::kEyeMovePreWait: out << "EPW"; i += 1; break;
        case kQ: out << "Q"; i += 5; break;
        default: out << "?" << std::hex << code; return out.str();
        }
    }
    if (i >= words.size() || i + 1 != words.size())
        out << " (unterminated)";
    return out.str();
}

TEST(BtlCameraScriptTest, EveryKeyPlaysItsCommandsWithItsFieldOfView) {
    struct Case {
        ShotKey key;
        const char* commands;
    };
    const Case cases[] = {
        {{0, 0, 0}, "C F3000 EA R AM EM"},       {{0, 0, 1}, "C F3000 EA R AM EM"},
        {{0, 0, 2}, "C F3000 EA R AM EM"},       {{0, 1, 0}, "C F3000 R AP AM EM"},
        {{0, 1, 1}, "C F3000 R AP AM EM"},       {{0, 1, 2}, "C F3000 R EA AM EM"},
        {{0, 3}, "C F4500 AP AM EM"},            {{0, 4, -1, 1}, "C F4500 R EA AM EM"},
        {{0, 4, -1, 4}, "C F4500 R EA AM EM"},   {{0, 5}, "F4500 R EA EM EM"},
        {{0, 10}, "EA R AM EM"},                 {{1, 0, 2}, "C F3000 EA AM EM"},
        {{1, 1, 0}, "C F3000 AP AM EM"},         {{1, 2, 1}, "C F3000 EA AM EM"},
        {{1, 4}, "C F4500 AP AM EM"},            {{1, 6}, "F4500 R EA EM EM"},
        {{2, 0, 0}, "C F3000 R AP AM EM"},
        {{2, 0, 1}, "C F4000 R EA AM EM APW AM EPW EM APW AM"},
        {{2, 0, 2}, "C F4000 R EA EM AM APW AM EPW EM AM"},
        {{2, 1, 0}, "C F1600 R EA AM EM"},       {{2, 1, 2}, "C F1600 R EA AM EM"},
        {{2, 2, 0}, "C F1800 R EA AM EM"},       {{2, 2, 1}, "C F1800 R EA EM AM APW AM"},
        {{2, 2, 2}, "C F1800 R EA EM AM APW AM"}, {{2, 3}, "C F4500 AP AM EM"},
        {{2, 4}, "C F4500 AP AM EM"},            {{2, 7}, "C F4500 R EA AM EM"},
        {{3, 0, 1}, "C F3000 EA AM EM"},         {{3, 1, 2}, "C F3000 AP AM EM"},
        {{3, 2, 0}, "C F3000 EA AM EM"},         {{3, 3}, "C F4500 AP AM EM"},
        {{3, 5, -1, 5}, "C F4500 R EA AM EM"},   {{3, 7}, "C F4500 R EA AM EM"},
        {{5, 0, -1, 2}, "C F4500 R EA AM EM"},   {{5, 1}, "F4500 R EA EM EM"},
        {{5, 2}, "C F4500 R EA AM EM"},          {{6, 0}, "C F4500 R AP EM"},
        {{6, 1}, "C F4500 R AP EM"},             {{7, 0, -1, 4}, "C F6000 EA Q Q"},
        {{7, 0, -1, 6}, "C EA F3000"},           {{7, 0, -1, 9}, "C EA F2000"},
        {{7, 0, -1, 10}, "C EA F3500"},          {{9, 0}, "C F4500 EA AM EM"},
        {{9, 1}, "EM"},                          {{10, 0}, "C F4500 AP AM EM"},
        {{12, 0}, "C F3000 R AP AM EM"},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> words = shot(c.key);
        EXPECT_EQ(commandsOf(words), c.commands)
            << c.key.scene << "." << c.key.shot << "." << c.key.position << " boss " << c.key.bossType;
    }
    // The boss types 4 and 5 have a close-up of their own, and the position-dependent shots differ
    // by position.
    EXPECT_NE(shot({0, 4, -1, 4}), shot({0, 4, -1, 3}));
    EXPECT_EQ(shot({0, 4, -1, 4}), shot({2, 5, -1, 5}));
    EXPECT_NE(shot({0, 0, 0}), shot({0, 0, 1}));
    EXPECT_EQ(shot({5, 1}), shot({1, 6}));
}

// The shots of a party member's turn and of a monster chosen as its target frame the member from
// behind and above with the monsters ahead of it: every eye offset (turned by the member's facing,
// +z ahead) stands behind it and high enough to look past its head, and every look-at lies ahead
// of it, towards the monsters. An eye in front of the member would look back at it with the
// monsters behind the camera.
TEST(BtlCameraScriptTest, APartyMembersShotsStandBehindAndAboveItLookingAheadAtTheMonsters) {
    struct Position {
        uint32_t chara;
        int32_t x, y, z;
    };
    // Every position argument of a shot's words, as the look-at's or the eye's.
    const auto positions = [](const std::vector<uint32_t>& words, std::vector<Position>& ats, std::vector<Position>& eyes) {
        size_t i = 0;
        const auto read = [&](std::vector<Position>& into) {
            into.push_back({words[i + 1], int32_t(words[i + 3]), int32_t(words[i + 4]), int32_t(words[i + 5])});
            i += 6;
        };
        while (i < words.size() && words[i] != kEND) {
            const uint32_t code = words[i++];
            if (code == kEA) {
                read(ats);
                read(eyes);
            } else if (code == kAP) {
                read(ats);
            } else if (code == kAM || code == kEM) {
                read(code == kAM ? ats : eyes);
                i += 3;
            } else if (code == kC || code == kF || code == btlcamera::kAtMovePreWait || code == btlcamera::kEyeMovePreWait) {
                i += 1;
            } else if (code == kR) {
                i += 4;
            } else if (code != kEW) {
                ADD_FAILURE() << "a command the party's shots do not use: " << std::hex << code;
                return;
            }
        }
    };
    std::vector<ShotKey> keys;
    for (int32_t scene = 0; scene < 4; ++scene)
        for (int32_t shot = 0; shot < 3; ++shot)
            for (int32_t position = 0; position < 3; ++position)
                if (scene != 0 || shot < 2)
                    keys.push_back({scene, shot, position});
    keys.push_back({0, 10, 0});
    keys.push_back({6, 0, -1});
    keys.push_back({6, 1, -1});
    for (const ShotKey& key : keys) {
        SCOPED_TRACE(std::to_string(key.scene) + "." + std::to_string(key.shot) + "." + std::to_string(key.position));
        std::vector<Position> ats, eyes;
        positions(shot(key), ats, eyes);
        ASSERT_FALSE(eyes.empty());
        for (const Position& eye : eyes) {
            EXPECT_EQ(eye.chara, uint32_t(btlcamera::kActorWord));
            EXPECT_LT(eye.z, -250) << "behind the member";
            // Over the body point (at 0.65 of the figure's 170): a look from lower down towards
            // the monsters meets the member's head.
            EXPECT_GE(eye.y, 150) << "above its head";
        }
        for (const Position& at : ats) {
            EXPECT_EQ(at.chara, uint32_t(btlcamera::kActorWord));
            EXPECT_GT(at.z, 250) << "ahead of the member";
        }
    }
}

// The demo boss encounters' target shot (scene 7, chosen by the boss type) frames the monster under
// the cursor, the boss or a monster beside it, all beasts of 67 cm on the ground: its eye and its
// look-at stand above the ground even from the top of the beast. The shot of boss types 1 to 3
// stands 16 m under its target's body point and showed only sky.
TEST(BtlCameraScriptTest, TheDemoBossEncountersTargetShotLooksAtTheBeastFromAboveTheGround) {
    constexpr int32_t kDemoBeastHeight = 67;  // field units (cm), the demo monsters' character height
    for (const int32_t encounter : {414, 415}) {
        SCOPED_TRACE(encounter);
        const EncountRecord* row = getEncountRecord(encounter);
        ASSERT_NE(row, nullptr);
        int32_t bossType = -1;
        for (int32_t group = 0; group < 3; ++group)
            if (const int32_t type = BtlBoss::bossTypeOfMonster((*row)[5 + 2 * group]); type != -1)
                bossType = type;
        ASSERT_NE(bossType, -1) << "a boss encounter names its boss";
        const std::vector<uint32_t> words = shot({7, 0, -1, bossType});
        const auto eyeAt = std::find(words.begin(), words.end(), kEA);
        ASSERT_GE(std::distance(eyeAt, words.end()), 13) << "boss type " << bossType;
        // The look-at's and the eye's mode, character, node, x, y, z.
        const int32_t atY = int32_t(eyeAt[5]), eyeY = int32_t(eyeAt[11]);
        EXPECT_EQ(eyeAt[2], w(btlcamera::kTargetWord));
        EXPECT_EQ(eyeAt[8], w(btlcamera::kTargetWord));
        EXPECT_GT(atY + kDemoBeastHeight, 0) << "boss type " << bossType << ": the look-at under the ground";
        EXPECT_GT(eyeY + kDemoBeastHeight, 0) << "boss type " << bossType << ": the eye under the ground";
    }
}

TEST(BtlCameraScriptTest, KeysWithoutAScriptBuildNothing) {
    const ShotKey none[] = {{0, 0, -1}, {0, 0, 3},      {0, 6},  {0, 9},  {1, 7},  {4, 2},
                            {7, 0, -1, 0}, {7, 0, -1, 11}, {8, 1}, {11, 1}, {13, 0}, {-1, 0}};
    for (const ShotKey& key : none) {
        std::vector<uint32_t> words = {1, 2};
        EXPECT_FALSE(btlcamera::buildShot(key, 0, words)) << key.scene << "." << key.shot;
        EXPECT_TRUE(words.empty());
    }
}

class BtlCameraMgrTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        hero = addParty(0, 0, 10);  // character id 0
        ASSERT_NE(hero, nullptr);
        ASSERT_EQ(hero->getCharaId(), 0);
    }
    BtlCameraMgr& camera() { return *battle->getCameraMgr(); }
    // Steps the manager's clock until its shot changes (at most a minute); the seconds it took.
    float untilNextShot() {
        const int32_t played = camera().getShotsPlayed();
        float seconds = 0.0f;
        while (camera().getShotsPlayed() == played && seconds < 60.0f) {
            camera().update(0.1f);
            seconds += 0.1f;
        }
        return seconds;
    }
    BtlChara* hero = nullptr;
};

TEST_F(BtlCameraMgrTest, TwoShotsAlternateStrictlyOnTheirTimers) {
    setBossBattle(true);
    ASSERT_NE(addBoss(10), nullptr);  // the boss body the shots look at
    camera().setScene(5, -1);
    ASSERT_EQ(camera().getShotCount(), 2);
    int32_t last = camera().getShot();
    for (int32_t i = 0; i < 6; ++i) {
        const float expected = last == 0 ? 15.7f : 6.0f;
        EXPECT_NEAR(untilNextShot(), expected, 0.11f);
        EXPECT_NE(camera().getShot(), last);
        last = camera().getShot();
    }
}

TEST_F(BtlCameraMgrTest, TheLastPositionsSecondShotForcesTheLingeringShotAndTheChoiceGoesOnFromOne) {
    hero->setPartyPosition(2);
    for (int32_t tries = 0; tries < 50 && camera().getShot() != 1; ++tries)
        camera().setScene(0, 2);
    ASSERT_EQ(camera().getShot(), 1);
    EXPECT_FLOAT_EQ(camera().getTimer(), 8.0f);
    EXPECT_EQ(camera().getForcedShot(), 10);
    EXPECT_NEAR(untilNextShot(), 8.0f, 0.11f);
    EXPECT_EQ(camera().getForcedShot(), -1);
    EXPECT_FLOAT_EQ(camera().getTimer(), 18.5f);
    EXPECT_EQ(camera().getShot(), 1) << "shot 10 played; the next choice counts from 1";
    EXPECT_NEAR(untilNextShot(), 18.5f, 0.11f);
    EXPECT_NE(camera().getShot(), 1);
    EXPECT_LT(camera().getShot(), 4);
}

TEST_F(BtlCameraMgrTest, AShotWithoutATimerStaysUntilAnotherSceneIsSet) {
    camera().setScene(8, -1);
    EXPECT_EQ(camera().getShotsPlayed(), 1);
    EXPECT_FLOAT_EQ(camera().getTimer(), BtlCameraMgr::kNoTimer);
    for (int32_t i = 0; i < 100; ++i)
        camera().update(0.5f);
    EXPECT_EQ(camera().getShotsPlayed(), 1);
    camera().setScene(9, -1);
    EXPECT_EQ(camera().getShotsPlayed(), 2);
    EXPECT_FLOAT_EQ(camera().getTimer(), 0.7f);
}

TEST_F(BtlCameraMgrTest, WatchingChangesTheShotFiveSecondsLaterWithTheEarlierScenesCount) {
    camera().setScene(4, -1);
    ASSERT_EQ(camera().getShotCount(), 2);
    ASSERT_EQ(camera().getShot(), 0);
    const int32_t played = camera().getShotsPlayed();
    camera().watchChara(hero);
    EXPECT_EQ(camera().getScene(), 0);
    EXPECT_EQ(camera().getPosition(), 0);
    EXPECT_EQ(camera().getShotsPlayed(), played) << "nothing plays now";
    EXPECT_NEAR(untilNextShot(), 5.0f, 0.11f);
    // Two shots to choose among, so the other one: shot 1 of the party scene at position 0.
    EXPECT_EQ(camera().getShot(), 1);
    EXPECT_FLOAT_EQ(camera().getTimer(), 34.5f);
}

TEST_F(BtlCameraMgrTest, ScenesFollowTheCharacterAndTheBattle) {
    hero->setParam(3, 100);
    hero->setParam(1, 20);  // in pinch
    camera().focusChara(hero);
    EXPECT_EQ(camera().getScene(), 1);
    EXPECT_EQ(camera().getShotCount(), 5);
    hero->setFlag(BTL_FLAG_GUARDING, true);
    battle->setBattleVar(41, 1);
    camera().focusChara(hero);
    EXPECT_EQ(camera().getScene(), 2);
    EXPECT_EQ(camera().getShotCount(), 8);
    BtlChara* monster = addMonster(10);
    camera().focusChara(monster);
    EXPECT_EQ(camera().getScene(), 4);
    camera().startTargetScene(monster);
    EXPECT_EQ(camera().getScene(), 6);
    camera().startTargetScene(hero);
    EXPECT_EQ(camera().getScene(), 8);
    setBossBattle(true);
    camera().focusChara(monster);
    EXPECT_EQ(camera().getScene(), 5);
    camera().startTargetScene(monster);
    EXPECT_EQ(camera().getScene(), 7);
    EXPECT_EQ(camera().getShotCount(), 1);
    // A scene outside the table keeps the count and the shot and plays nothing, but the camera's
    // queue is still emptied.
    const int32_t played = camera().getShotsPlayed();
    EventExecCamera* exec = battle->getCamera()->getEventExec();
    ASSERT_NE(exec, nullptr);
    exec->getQueue()->push(EventCmdArgList({0x74000004u, 0u, ECT_END}));
    ASSERT_FALSE(exec->getQueue()->isEmpty());
    camera().setScene(13, -1);
    EXPECT_EQ(camera().getShotCount(), 1);
    EXPECT_EQ(camera().getShotsPlayed(), played);
    EXPECT_TRUE(exec->getQueue()->isEmpty());
    camera().reset();
    EXPECT_FLOAT_EQ(camera().getTimer(), BtlCameraMgr::kNoTimer);
    EXPECT_EQ(camera().getShot(), 0);
    EXPECT_EQ(camera().getPosition(), -1);
}

TEST_F(BtlCameraMgrTest, AShotNamingAnAbsentCharacterPlaysNothingAndKeepsTheTimer) {
    // No support member was called in.
    camera().setScene(11, -1);
    EXPECT_EQ(camera().getShotsPlayed(), 0);
    // The boss close-up without a boss body; the timer of the shot before stays.
    camera().setScene(9, -1);
    ASSERT_EQ(camera().getShotsPlayed(), 1);
    setBossBattle(true);
    camera().setScene(5, -1);
    EXPECT_EQ(camera().getShotsPlayed(), 1);
    EXPECT_FLOAT_EQ(camera().getTimer(), 0.7f);
    // Without the hero the ether scenes play nothing either.
    charas().removeChara(hero);
    camera().setScene(10, -1);
    EXPECT_EQ(camera().getShotsPlayed(), 1);
}

} // namespace
