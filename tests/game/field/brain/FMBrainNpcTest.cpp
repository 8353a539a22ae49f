// The NPC brain's notice balloon.
#include <gtest/gtest.h>

#include "field/FieldProbe.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataNpcTables.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/brain/FMBrainNpc.h"

namespace {

// Drives a real FMBrainNpc with hand-made update steps and checks when it notices the player,
// opens its balloon and stops. The fixture owns the characters and the NPC data. A test edits that
// data first and then calls bindBrain, which hands it to the NPC and builds a fresh brain on top.
// Balloons live in the character core, so tests read the talking state from the brain and the
// balloon from the core by field id. The screen test is replaced by one that accepts any
// character, leaving message, range and direction to decide.
bool npcAlwaysOnScreen(const FMICharacter&) { return true; }

class FMBrainNpcTest : public ::testing::Test {
protected:
    void SetUp() override {
        FMBrainNpc::setScreenTest(&npcAlwaysOnScreen);
        FMGlobal::setCharacterCore(&characters);
        characters.setPlayer(&player);
        npc.setModel(&model);
        people.talk = true;
        npc.setNpcPeople(&people);
        output.cMessageData = 4;
        output.senseRange = 5;
        output.msgInterval = 1.5f;
    }
    void TearDown() override {
        // The balloons are closed while the core is still registered and the player still set. The
        // global core and the static screen test are then cleared, because they would outlive the
        // fixture.
        characters.closeAllNpcBalloons();
        characters.setPlayer(nullptr);
        FMGlobal::setCharacterCore(nullptr);
        FMBrainNpc::setScreenTest(nullptr);
    }
    // Replaces the previous brain, so a reference from an earlier call is dead afterwards.
    // Position and rotation are zero, which makes +z the direction ahead.
    FMBrainNpc& bindBrain() {
        npc.setNpcEntry(output);
        brain = std::make_unique<FMBrainNpc>(npc);
        brain->bind(Vector3(0.0f), Vector3(0.0f), Vector3(1.0f), 0);
        return *brain;
    }

    FMCharacterCore characters;
    FMICharacter player{0, 0};
    FMICharacter npc{5, 300};
    Chara model{-1, -1};
    FMDataNpcPeople people;
    FMDataNpcOutput output;
    // Declared last so that it is destroyed first, while the NPC it was built on still exists.
    std::unique_ptr<FMBrainNpc> brain;
};

TEST_F(FMBrainNpcTest, ABalloonPageStaysThreeSecondsAndANpcWithoutLoopTalksOnce) {
    // The NPC data holds no message text here, so the balloon has one page: after it, the
    // balloon goes.
    for (const bool loop : {false, true}) {
        // The pass without loop ends with the NPC still registered as a balloon character, so
        // balloons and registration are cleared before each pass.
        characters.closeAllNpcBalloons();
        characters.removeBalloonCharacter(&npc);
        output.isLoop = loop;
        FMBrainNpc& b = bindBrain();
        player.setPosition(Vector3(0.0f, 0.0f, 300.0f));
        const int32_t fieldId = FMCharacterCore::fieldIdOf(&npc);
        b.update(0.1f);
        ASSERT_TRUE(b.isTalking());
        for (int32_t i = 0; i < 28; ++i)
            b.update(0.1f); // 2.9 s: the interval of 1.5 s is raised to 3
        EXPECT_NE(characters.getBalloon(fieldId), nullptr) << loop;
        // Two steps take the total from 2.9 to 3.1 s, so rounding in the summed 0.1 steps cannot
        // decide the result.
        b.update(0.1f);
        b.update(0.1f);
        EXPECT_EQ(characters.getBalloon(fieldId), nullptr) << loop;
        EXPECT_EQ(b.isTalking(), !loop) << "a looping NPC may notice again";
        EXPECT_EQ(characters.hasBalloonCharacter(&npc), !loop);
        b.update(0.1f);
        EXPECT_EQ(characters.getBalloon(fieldId) != nullptr, loop) << "only a looping NPC talks again";
    }
    player.setPosition(Vector3(0.0f, 0.0f, 900.0f)); // out of range
    brain->update(0.1f);
    EXPECT_FALSE(brain->isTalking()) << "losing the player stops the talk";
}

TEST_F(FMBrainNpcTest, ATalkStopsEveryChatterOfTheCoreAndTheTalkedToNpcStartsItsPageAfresh) {
    const int32_t fieldId = FMCharacterCore::fieldIdOf(&npc);
    player.setPosition(Vector3(0.0f, 0.0f, 300.0f));
    FieldProbe::addNpc(characters, &npc);
    enum class Stop { WholeCore, ForTalk, AllBalloons };
    for (const Stop stop : {Stop::WholeCore, Stop::ForTalk, Stop::AllBalloons}) {
        const int way = int(stop);
        characters.closeAllNpcBalloons();
        characters.removeBalloonCharacter(&npc);
        FMBrainNpc& b = bindBrain();
        // The core reaches a brain through its NPC, so stopAllChatter needs both the NPC added
        // above and this link.
        FieldProbe::setBrain(npc, &b);
        b.update(0.1f);
        b.update(0.1f);
        ASSERT_TRUE(b.isTalking());
        ASSERT_NE(characters.getBalloon(fieldId), nullptr);
        // The time must be above zero here, or the zero expected after stopChatterForTalk would
        // prove nothing.
        ASSERT_GT(b.getBalloonTime(), 0.0f);
        if (stop == Stop::WholeCore)
            characters.stopAllChatter();
        else if (stop == Stop::ForTalk)
            b.stopChatterForTalk();
        else
            characters.closeAllNpcBalloons();
        EXPECT_FALSE(b.isTalking()) << way;
        EXPECT_EQ(characters.getBalloon(fieldId), nullptr) << "the notice balloon goes";
        if (stop == Stop::ForTalk) {
            EXPECT_EQ(b.getBalloonTime(), 0.0f);
        }
        if (stop == Stop::AllBalloons) {
            EXPECT_FALSE(characters.hasBalloonCharacter(&npc));
            b.update(0.1f);
            EXPECT_NE(characters.getBalloon(fieldId), nullptr) << "the NPC still sees the player and speaks again";
        }
        // The next bindBrain destroys this brain, so the NPC must not keep pointing to it.
        FieldProbe::setBrain(npc, nullptr);
    }
    characters.remove(&npc);
}

TEST_F(FMBrainNpcTest, WhoIsNoticedDependsOnTheMessageTheRangeAndTheDirection) {
    struct Case {
        const char* name;
        int32_t message;
        int32_t target;
        Vector3 player;
        bool talks;
    };
    // A target of -1 notices all around, 7 only ahead. The two rows behind the player differ in
    // nothing else, and the last row uses -1 so that only the distance of 600 can refuse.
    const Case cases[] = {
        {"ahead within range", 4, 7, Vector3(0.0f, 0.0f, 300.0f), true},
        {"no message", -1, -1, Vector3(0.0f, 0.0f, 300.0f), false},
        {"behind, with a direction", 4, 7, Vector3(0.0f, 0.0f, -300.0f), false},
        {"behind, any direction", 4, -1, Vector3(0.0f, 0.0f, -300.0f), true},
        {"beyond the sense range", 4, -1, Vector3(0.0f, 0.0f, 600.0f), false},
    };
    for (const Case& c : cases) {
        characters.closeAllNpcBalloons();
        characters.removeBalloonCharacter(&npc);
        output.cMessageData = c.message;
        output.targetChara = c.target;
        FMBrainNpc& b = bindBrain();
        player.setPosition(c.player);
        b.update(0.1f);
        EXPECT_EQ(b.isTalking(), c.talks) << c.name;
    }
}

TEST_F(FMBrainNpcTest, TheHeadTurnsToThePlayerOnlyForANoticeAheadAndLetsGoWhenTheTalkStops) {
    for (const int32_t target : {7, -1}) {
        characters.closeAllNpcBalloons();
        characters.removeBalloonCharacter(&npc);
        // Clears the look left by the pass before, so that the pass with -1 starts with a free
        // head.
        model.clearLook();
        output.targetChara = target;
        FMBrainNpc& b = bindBrain();
        player.setPosition(Vector3(0.0f, 0.0f, 300.0f));
        b.update(0.1f);
        ASSERT_TRUE(b.isTalking()) << target;
        EXPECT_EQ(model.isLookActive(), target != -1) << "an NPC that notices all around keeps its head";
        player.setPosition(Vector3(0.0f, 0.0f, 900.0f));
        b.update(0.1f);
        EXPECT_FALSE(model.isLookActive()) << target;
    }
}

} // namespace
