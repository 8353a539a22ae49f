// Battle macros: their file names and the order in which a macro and its default-character
// command reach the event queue.
#include "battle/model/BtlSkillEffect.h"

#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "core/event/Event.h"
#include "core/rules/MonsterDataManager.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/PartyDataManager.h"
#include "core/rules/SkillQueries.h"
#include "event/EventAnalyzer.h"
#include "event/chara/Chara.h"
#include "data/battle/SkillData.h"

namespace {

// Follows a battle macro from its number or skill to the event queue. The name tests need no
// battle; the others write small event files, play them, and read the running event's next command
// to see which event came first. Which files exist decides the name chosen for a skill, so each
// test writes what it needs before it asks. Event flags and skill data are shared beyond one test
// and are put back at the end.
TEST(BtlSkillEffectNames, MacrosNameTheirFilesAndNumbersOutsideTheTableNameNothing) {
    EXPECT_EQ(btlskill::macroPath(0), "skill/SKILL_COMMON_SYSTEM_N_ATTACK_CAM_A.ebd");
    EXPECT_EQ(btlskill::macroPath(236), "skill/SKILL_COMMON_BATTLE_EVENT_012_011.ebd");
    EXPECT_EQ(btlskill::macroPath(253), "skill/SKILL_COMMON_SYSTEM_ESCAPE.ebd");
    // The table covers 0 to 253. A number on either side yields an empty name between folder and
    // ending instead of a read outside the table.
    EXPECT_EQ(btlskill::macroPath(-1), "skill/.ebd");
    EXPECT_EQ(btlskill::macroPath(254), "skill/.ebd");
}

TEST(BtlSkillEffectNames, NamesFromTheDataStayInsideTheEventFolder) {
    struct Case {
        std::string name;
        bool safe;
    };
    // Two dots are refused only as a whole path step, so a..b passes. Backslashes count as
    // separators, and a root prefix or leading separator is refused. The last two rows frame the
    // length limit: 6 + 501 + 4 = 511 characters pass, 6 + 505 + 4 = 515 do not.
    const Case cases[] = {
        {"skill/SKILL_COMMON_SYSTEM_TEST.ebd", true},
        {"skill/a..b.ebd", true},
        {"skill/../../Saves/x.ebd", false},
        {"..\\x.ebd", false},
        {"skill/..", false},
        {"ROOT:Saves/x.ebd", false},
        {"/etc/passwd", false},
        {"\\share\\x.ebd", false},
        {"", false},
        {"skill/" + std::string(505, 'a') + ".ebd", false},
        {"skill/" + std::string(501, 'a') + ".ebd", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(btlskill::isSafeEffectName(c.name), c.safe) << c.name.substr(0, 40);
}

class BtlSkillEffectTest : public btltest::BattleTest {};

TEST_F(BtlSkillEffectTest, TheDefaultCharacterCommandRunsBeforeTheMacroEitherWay) {
    makeBattle();
    BtlChara* chara = addMonster(10);
    ASSERT_NE(chara, nullptr);
    writeEventFile("skill/SKILL_COMMON_SYSTEM_TEST.ebd", {0x70000001u, 100u, ECT_END});
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    // Empties the queue one event at a time, so a later count covers only what the tested call
    // added.
    auto endAll = [events] {
        while (events->isEventRunning())
            events->endEvent();
    };
    // Inserting two events at the front reverses their order and appending keeps it, so each way
    // needs its own check that the character command still comes first.
    for (bool front : {true, false}) {
        endAll();
        btlskill::playMacro(contextOf(battle), 242, chara, front, false);
        ASSERT_EQ(events->getEventCount(), 2) << front;
        EventCmdArgList first;
        ASSERT_TRUE(events->getRunningEvent()->nextCommand(first, false));
        EXPECT_EQ(first.getCode(), btlskill::kSetDefaultCharaCode) << front;
        EXPECT_EQ(first.getInt(1), chara->getBattleId()) << front;
    }
    // Without a character only the file is queued; while a battle event runs it goes behind the
    // running one.
    endAll();
    EXPECT_EQ(btlskill::queuedMode(contextOf(battle)), EVENT_QUEUE_BACK);
    battle->setBattleVar(7, 1);
    EXPECT_EQ(btlskill::queuedMode(contextOf(battle)), EVENT_QUEUE_BEFORE_LAST);
    // The queue is empty although variable 7 is set, so this also covers the before-last mode with
    // no running event to go behind.
    EXPECT_TRUE(btlskill::playMacro(contextOf(battle), 242, nullptr, false, false));
    EXPECT_EQ(events->getEventCount(), 1);
}

// The characters start their command events through the skill effects the battle hands its
// context: a pause at the front, the default-character command behind the running events.
TEST_F(BtlSkillEffectTest, TheCharactersStartTheirEventsThroughTheBattlesSkillEffects) {
    makeBattle();
    ASSERT_NE(contextOf(battle)->getSkillEffects(), nullptr) << "the mode gave the context no skill effects";
    BtlChara* chara = addMonster(10);
    BtlChara* other = addMonster(11);
    ASSERT_NE(other, nullptr);
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    chara->queueWait100();
    chara->makeDefaultChara(other);
    ASSERT_EQ(events->getEventCount(), 2);
    EventCmdArgList first;
    ASSERT_TRUE(events->getRunningEvent()->nextCommand(first, false));
    EXPECT_EQ(first.getCode(), 0x70000001u);
    EXPECT_EQ(first.getInt(1), 100);
    // Ending the wait makes the next queued event the running one, which is how the test gets at
    // the second command.
    events->endEvent();
    EventCmdArgList second;
    ASSERT_TRUE(events->getRunningEvent()->nextCommand(second, false));
    EXPECT_EQ(second.getCode(), btlskill::kSetDefaultCharaCode);
    // The command names the character passed in, not the one that made the call.
    EXPECT_EQ(second.getInt(1), other->getBattleId());
}

TEST_F(BtlSkillEffectTest, APartnerSkillShowsThePartnerOpaqueAtOnce) {
    makeBattle();
    BtlChara* member = addParty(0, 0, 10);
    BtlChara* partner = addParty(1, 1, 10);
    ASSERT_NE(member, nullptr);
    ASSERT_NE(partner, nullptr);
    // Party index 1 must lead to this very partner; otherwise the colour checks below would look
    // at a character the request never touched.
    ASSERT_EQ(charas().findByCharaId(PartyDataManager::getPartyCharaId(1)), partner);
    // The partner is still fading out from an earlier skill.
    partner->fadeModelColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f), 1.0f, 0);
    member->requestPartnerSkillEffect(1, 0, 0, nullptr);
    // Opaque alone would not be enough: a fade still running would pull the alpha back toward 0 in
    // later frames.
    EXPECT_FALSE(partner->getModel()->isColorFading());
    EXPECT_FLOAT_EQ(partner->getModel()->getColor()[3], 1.0f);
}

TEST_F(BtlSkillEffectTest, AMacroWithoutItsFileEndsAtOnceAsAnEmptyEvent) {
    makeBattle();
    EventManager* events = manager->getEventManager();
    ASSERT_NE(events, nullptr);
    // Macro 243 has no file here: its event starts without pages and ends at once.
    EXPECT_TRUE(btlskill::playMacro(contextOf(battle), 243, nullptr, true, false));
    ASSERT_EQ(events->getEventCount(), 1);
    // Limited to three updates, so an event that does not end fails the count below instead of
    // hanging the test.
    for (int32_t step = 0; step < 3 && events->isEventRunning(); ++step)
        manager->updateEvents(0.0f);
    EXPECT_EQ(events->getEventCount(), 0);
}

} // namespace

namespace {

TEST_F(BtlSkillEffectTest, TheSkillFileIsTheGivenOneTheStandardNameOrTheFallback) {
    makeBattle();
    // The standard name joins the monster's tag and the skill number. Only number 7 gets a file,
    // so the row with number 8 has to end at the fallback.
    const std::string monsterFile = std::string("skill/Skill_") + MonsterDataManager::getTagName(0) + "_7.ebd";
    writeEventFile("skill/given.ebd", {ECT_END});
    writeEventFile(monsterFile, {ECT_END});
    struct Case {
        bool monster;
        int32_t number;
        const char* given;
        std::string expected;
    };
    // A given name that has no file goes straight to the fallback, even though the standard file
    // for number 7 exists. The standard name is tried only when no name is given, and the last row
    // finds no such file for a party member.
    const Case cases[] = {
        {true, 7, "skill/given.ebd", "skill/given.ebd"},
        {true, 7, "skill/missing.ebd", btlskill::kFallbackFile},
        {true, 7, nullptr, monsterFile},
        {true, 8, nullptr, btlskill::kFallbackFile},
        {false, 7, nullptr, btlskill::kFallbackFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(btlskill::skillEffectName(contextOf(battle), c.monster, 0, c.number, 0, c.given, false), c.expected)
            << c.monster << " " << c.number << " " << (c.given != nullptr ? c.given : "-");
    // A given name that would leave the event folder is refused even where such a file exists.
    writeEventFile("outside.ebd", {ECT_END});
    EXPECT_EQ(btlskill::skillEffectName(contextOf(battle), true, 0, 7, 0, "skill/../outside.ebd", false),
              btlskill::kFallbackFile);
    // After event 104 a given file of skill 43 (demo monster 1's first skill) is replaced by its
    // later form; skill 40 (monster 0's) has none.
    ASSERT_EQ(MonsterDataManager::getSkill(1, 0, 0), 43);
    const std::string later = "skill/SKILL_COMMON_ATTACK_PC02_SKILL09_TIME02.ebd";
    writeEventFile(later, {ECT_END});
    // The later file already exists at this point, which shows that its presence alone does not
    // trigger the replacement.
    EXPECT_EQ(btlskill::skillEffectName(contextOf(battle), true, 1, 0, 0, "skill/given.ebd", false), "skill/given.ebd");
    UserDataEvent::setExecuted(104, true, 0);
    EXPECT_EQ(btlskill::skillEffectName(contextOf(battle), true, 1, 0, 0, "skill/given.ebd", false), later);
    EXPECT_EQ(btlskill::skillEffectName(contextOf(battle), true, 0, 0, 0, "skill/given.ebd", false), "skill/given.ebd");
    // Without a given file skill 43 keeps its own.
    EXPECT_EQ(btlskill::skillEffectName(contextOf(battle), true, 1, 0, 0, nullptr, false), btlskill::kFallbackFile);
    // The event flags are reached through static calls and outlive this test, so the flag is taken
    // back for the tests that follow.
    UserDataEvent::setExecuted(104, false, 0);
}

TEST_F(BtlSkillEffectTest, TheActorsSpecialFilesReplaceTheRequestedOne) {
    makeBattle();
    BtlChara* monster = addMonster(10);
    BtlChara* member = addParty(1, 1, 10);
    ASSERT_NE(monster, nullptr);
    ASSERT_NE(member, nullptr);
    // Without an actor and a target nothing is special.
    EXPECT_FALSE(btlskill::playSpecialSkillEffect(contextOf(battle), 0));
    charas().setActor(monster);
    charas().setTarget(member);
    // For this monster skill 0 is special and skill 3 is not, so the actor alone does not decide.
    EXPECT_FALSE(btlskill::playSpecialSkillEffect(contextOf(battle), 3));
    EXPECT_TRUE(btlskill::playSpecialSkillEffect(contextOf(battle), 0));
    // Playing the special file also makes the actor's hit record keep its rate, so a rate of 1 is
    // dealt in full instead of being split into equal shares.
    EXPECT_TRUE(monster->getHitRecord().getKeepRate());
    charas().setActor(member);
    member->setCharaId(1);
    // Skill 0 was special for the monster but is not for this member. The special attack skill is,
    // until the member's character id changes to 7.
    EXPECT_FALSE(btlskill::playSpecialSkillEffect(contextOf(battle), 0));
    EXPECT_TRUE(btlskill::playSpecialSkillEffect(contextOf(battle), btlskill::kSpecialAttackSkill));
    member->setCharaId(7);
    EXPECT_FALSE(btlskill::playSpecialSkillEffect(contextOf(battle), btlskill::kSpecialAttackSkill));
}

} // namespace

namespace {

// Records the first argument of every command of the files the event manager reads.
class FileMarks final : public EventAnalyzer {
public:
    // The marks belong to the test and are only pointed to, so the vector must outlive the time
    // this analyzer is installed.
    explicit FileMarks(std::vector<int32_t>* marks) : m_marks(marks) {}
    // Index 0 holds the command code, so 1 is the first value behind it: a file starting with
    // 0x70000001, 4242 leaves the mark 4242.
    void analyzeCommand(const EventCmdArgList& cmd) override { m_marks->push_back(cmd.getInt(1)); }

private:
    std::vector<int32_t>* m_marks;
};

TEST_F(BtlSkillEffectTest, APartyMembersCommonEffectIsItsStandardFileOfTheCommonNumber) {
    // The table has to be written before loadAll reads it, and loaded before the common number of
    // a skill can be looked up.
    ASSERT_TRUE(writeDemoSkillTable(demoSink()));
    ASSERT_TRUE(SkillData::getInstance()->loadAll());
    makeBattle();
    BtlChara* member = addParty(0, 0, 10);
    ASSERT_NE(member, nullptr);
    const int32_t skillId = 40;
    const int32_t number = getSkillCommonType(skillId);
    ASSERT_NE(number, -1);
    // The file number is the common number plus 10, so a common number of 2 would name a file
    // ending in _12.ebd.
    const std::string file =
        std::string("skill/Skill_") + PartyDataManager::getPartyTagName(0) + "_" + std::to_string(number + 10) + ".ebd";
    writeEventFile(file, {0x70000001u, 4242u, ECT_END});
    std::vector<int32_t> marks;
    manager->getEventManager()->setAnalyzer(new FileMarks(&marks));
    btlskill::playCommonEffect(contextOf(battle), member, skillId);
    // The marks are filled within playCommonEffect itself, as no event update runs in between. The
    // check must stop the test here, because front on an empty vector is undefined.
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), 4242);
    // Removes the analyzer while the marks still exist; the event manager lives on after the local
    // vector is gone.
    manager->getEventManager()->clearAnalyzer();
    // The skill data is a shared instance, so it is released to keep the demo table out of other
    // tests.
    SkillData::releaseInstance();
}

} // namespace
