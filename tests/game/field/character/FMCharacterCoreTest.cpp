// The character core: its frame jobs sharing lists among workers, the lookups, the pruning of
// NPCs that broke away, the enemy draw and states, encounters, the NPC message chains and the
// element core's command routing.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "field/FieldProbe.h"
#include "../FieldSyncJobs.h"
#include "HeapTestSupport.h"
#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "event/Balloon.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterEvent.h"
#include "field/mode/FMCore.h"
#include "field/character/FMCharacterCore.h"
#include "field/battle/FMStateEncount.h"
#include "field/data/FMDataEnemy.h"
#include "field/data/FMDataInformation.h"
#include "field/facility/FMGimmickObjectChara.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/item/FMGimmickAppearEnemy.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcXml.h"
#include "field/character/FMNpcMessages.h"
#include "field/world/FMElementCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMPlayer.h"
#include "field/world/FMWorld.h"
#include "field/world/FMWorldEventBridge.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"

namespace {

class CoreTestBrain : public FMBrainBase {
public:
    void setThinkState(int32_t state) override { think = state; }
    int32_t getThinkState() const override { return think; }
    int32_t getEncountGroup() const override { return 40; }
    bool isContactSuppressed() const override { return suppressed; }
    int32_t think = 0;
    bool suppressed = false;
};

// A character that counts its frame steps.
class CoreTestChara : public FMICharacter {
public:
    explicit CoreTestChara(int32_t charaId) : FMICharacter(0, charaId) {}
    // The three step overrides do not call the base class, so a frame leaves nothing behind on
    // these characters but the counts. The true they return is fixed and tells the tests nothing;
    // they look at the counters.
    bool preUpdate(float) override { ++preUpdates; return true; }
    bool update(float, bool*) override { ++updates; return true; }
    bool postUpdate(float) override { ++postUpdates; return true; }
    // Record id and placement id answer with the same number, which holds because the fixtures
    // give placement i the enemy record i. It stays -1 for players and NPCs; only the enemy
    // factory fills it in.
    int32_t getEnemyRecordId() const override { return recordId; }
    int32_t getPlacementId() const override { return recordId; }
    int32_t getEnemyKind() const override { return kind; }

    // Runs the base initialisation, then notes who FMGlobal names as the player at that moment. A
    // test can thereby tell afterwards whether the core published a player before or after it was
    // initialised.
    void initialize() override {
        FMICharacter::initialize();
        publishedWhileInitialising = FMGlobal::getPlayer();
    }

    // The counters are atomic because steps may come from different worker threads. With plain
    // integers, two workers stepping the same character at once could lose a count, and the double
    // step the tests look for would go unseen.
    std::atomic<int> preUpdates{0};
    std::atomic<int> updates{0};
    std::atomic<int> postUpdates{0};
    int32_t recordId = -1;
    int32_t kind = -1;
    FMICharacter* publishedWhileInitialising = nullptr;
};

std::vector<CoreTestChara*> g_made;
// Every test character shows an outside model (set up and attached), so no model is made through
// the character registry.
std::vector<std::unique_ptr<Chara>> g_models;

// Makes one character and the model it shows. The model belongs to g_models and the character
// holds a bare pointer to it, so g_models may be cleared only after the characters are gone. The
// character itself is handed to the caller, in practice the core that asked the factory for it.
CoreTestChara* madeChara(int32_t id) {
    auto* c = new CoreTestChara(id);
    g_models.push_back(std::make_unique<Chara>(-1, 0));
    c->setModel(g_models.back().get());
    g_made.push_back(c);
    return c;
}

// The makers the core calls instead of its defaults. The object maker is left unset, so a test
// that lets a gimmick show itself as a character has to add one. The enemy maker reads the
// placement row without a check, so the row must not be null.
FMCharacterCore::Factory testFactory() {
    FMCharacterCore::Factory f;
    f.player = [](int32_t id) { return madeChara(id); };
    f.npc = [](int32_t id, int32_t, int32_t, const FMDataNpcOutput*, bool) { return madeChara(id); };
    f.enemy = [](int32_t id, const FMEnemyPlacement* row, int32_t kind) {
        CoreTestChara* c = madeChara(id);
        // Only the id is copied out of the row. A test may therefore pass a row that lives on the
        // stack and goes away right after createEnemy returns.
        c->recordId = row->placementId;
        c->kind = kind;
        return c;
    };
    return f;
}

class FMCharacterCoreTest : public ::testing::Test {
protected:
    // The order matters: the heaps are checked before anything is made in them, the factory is in
    // place before a core can make a character, and the world exists before the element core is
    // set up.
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        g_made.clear();
        FMCharacterCore::setFactory(testFactory());
        m_world = std::make_unique<FMWorld>(&m_jobs);
        m_elements = std::make_unique<FMElementCore>();
        m_elements->setup();
    }
    // Takes things down in the reverse order of their making. The characters go with the element
    // core, and only then may the models they point to be released. The heaps are a member of the
    // fixture and so outlast this whole method.
    void TearDown() override {
        m_elements->teardown();
        m_elements.reset();
        m_world.reset();
        // The factory and the percent roll are static, so they would carry over into the next
        // test. Some tests install a factory capturing their own local variables, which must not
        // be called once the test body has ended.
        FMCharacterCore::setFactory(FMCharacterCore::defaultFactory());
        FMCharacterCore::setPercentRoll(nullptr);
        g_models.clear();
        // The models' data table lives in this test's heaps.
        CharaDataTable::destroy();
    }
    // Fetches the core anew at each call, so it stays right after rebuildOn has replaced the
    // element core. A reference kept from before that call would point into the old one.
    FMCharacterCore& core() { return *m_elements->getCharacterCore(); }
    // Puts the world and its elements on another job manager.
    void rebuildOn(ambrix::IJobManager* jobs) {
        // The old elements leave before the world they were set up on, and the new world is made
        // before the new elements. Characters made earlier do not move over, so a test calls this
        // before it creates its own.
        m_elements->teardown();
        m_elements.reset();
        m_world.reset();
        m_world = std::make_unique<FMWorld>(jobs);
        m_elements = std::make_unique<FMElementCore>();
        m_elements->setup();
    }

    // Members are destroyed in the reverse of this order. The heaps come first so that they go
    // last, and the job manager stands before the world because the world is given a pointer to
    // it.
    testsupport::SmallFrameworkHeaps m_heaps;
    FieldSyncJobs m_jobs;
    std::unique_ptr<FMWorld> m_world;
    std::unique_ptr<FMElementCore> m_elements;
};

// Runs the shared list jobs through the test's own job manager. The expected count equals the
// frame number, so after the second frame it must be exactly 2: a skipped step leaves 1 and a
// character taken by two copies of the job gives 3 or more.
TEST_F(FMCharacterCoreTest, EachListIsSteppedOncePerFrameWhateverTheWorkerCount) {
    auto* a = static_cast<CoreTestChara*>(core().createNpc(10, 0, 0, 0, nullptr, Vector3(), true));
    auto* b = static_cast<CoreTestChara*>(core().createNpc(11, 0, 0, 0, nullptr, Vector3(), true));
    auto* c = static_cast<CoreTestChara*>(core().createNpc(12, 0, 0, 0, nullptr, Vector3(), true));
    auto* player = static_cast<CoreTestChara*>(core().createPlayer(1));
    ASSERT_EQ(FMGlobal::getPlayer(), player);
    for (int frame = 1; frame <= 2; ++frame) {
        m_jobs.execute(1.0f / 60.0f);
        for (CoreTestChara* npc : {a, b, c}) {
            EXPECT_EQ(npc->preUpdates.load(), frame);
            EXPECT_EQ(npc->updates.load(), frame) << "seven copies of the job, one update each";
            EXPECT_EQ(npc->postUpdates.load(), frame);
        }
        EXPECT_EQ(player->updates.load(), frame);
        EXPECT_EQ(player->postUpdates.load(), frame);
    }
}

// The same rule on real threads. With 100 NPCs, 30 enemies and 20 frames the workers have many
// chances to collide while they take characters from a list; each character checked must still end
// at exactly 20.
TEST_F(FMCharacterCoreTest, SevenRealWorkersShareTheListsExactlyOnce) {
    ambrix::JobManager workers(FMWorld::kWorkerCount, 128 * 1024, "CoreTest");
    ASSERT_TRUE(workers.isValid());
    rebuildOn(&workers);
    std::vector<CoreTestChara*> npcs;
    for (int i = 0; i < 100; ++i)
        npcs.push_back(static_cast<CoreTestChara*>(core().createNpc(20 + i, 0, 0, 0, nullptr, Vector3(), true)));
    for (int i = 0; i < 30; ++i) {
        // A fresh row for each enemy, alive for one pass of the loop only. Placement ids run from
        // 0 to 29 and character ids from 300 to 329, so no two enemies share either.
        FMEnemyPlacement row;
        row.placementId = i;
        core().createEnemy(300 + i, 0, &row, 0);
    }
    constexpr int kFrames = 20;
    for (int frame = 0; frame < kFrames; ++frame)
        workers.execute(1.0f / 60.0f);
    for (CoreTestChara* npc : npcs) {
        ASSERT_EQ(npc->updates.load(), kFrames);
        ASSERT_EQ(npc->postUpdates.load(), kFrames);
    }
    for (size_t i = 0; i < core().getEnemyCount(); ++i)
        ASSERT_EQ(static_cast<CoreTestChara*>(core().getEnemyAt(i))->updates.load(), kFrames);
    // The worker manager is local to this test and is destroyed when the body ends, before
    // TearDown runs. Going back to the fixture's manager here keeps the world from holding a
    // pointer to a dead one during its own teardown.
    rebuildOn(&m_jobs);
}

// Other code reaches the player through FMGlobal, so a player that is visible there before its
// initialisation ends could be used half made. The snapshot taken in CoreTestChara::initialize
// proves the order for a first player and for a replacement.
TEST_F(FMCharacterCoreTest, APlayerIsPublishedOnlyAfterItsInitialisation) {
    auto* first = static_cast<CoreTestChara*>(core().createPlayer(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->publishedWhileInitialising, nullptr) << "the slot is still empty while it initialises";
    EXPECT_EQ(FMGlobal::getPlayer(), first);
    // Had the old player still been published at this point, the new one's snapshot would hold
    // first instead of null. From here on first is no longer read, since it has been replaced.
    auto* second = static_cast<CoreTestChara*>(core().createPlayer(0));
    EXPECT_EQ(second->publishedWhileInitialising, nullptr) << "the old player is unpublished before the new one is made";
    EXPECT_EQ(FMGlobal::getPlayer(), second);
    core().destroyPlayer();
    EXPECT_EQ(FMGlobal::getPlayer(), nullptr);
}

// Id 0 is a special case: while a player exists it means the player, and without one it is an
// ordinary id looked for in the lists. That is why the NPC with id 0 is created only after
// destroyPlayer.
TEST_F(FMCharacterCoreTest, CharacterLookupsByIdAndFieldId) {
    FMICharacter* npc = core().createNpc(30, 0, 0, 0, nullptr, Vector3(), true);
    FMICharacter* player = core().createPlayer(0);
    EXPECT_EQ(core().getCharacter(0), player);
    EXPECT_EQ(core().getCharacter(655), nullptr);
    EXPECT_EQ(core().getCharacter(-1), nullptr);
    EXPECT_EQ(core().getCharacter(30), npc);
    core().destroyPlayer();
    EXPECT_EQ(FMGlobal::getPlayer(), nullptr);
    FMICharacter* zeroNpc = core().createNpc(0, 0, 0, 0, nullptr, Vector3(), true);
    EXPECT_EQ(core().getCharacter(0), zeroNpc) << "without a player id 0 searches the lists";

    // Field ids come from the models; a character without one is not found by field id.
    EXPECT_EQ(core().findByFieldId(30), npc);
    EXPECT_EQ(core().findByFieldId(0), zeroNpc);
    // Taking the model away does not free it, as g_models still owns it. The character remains in
    // its list but has no field id any more, so the next lookup for 0 finds nothing.
    zeroNpc->setModel(nullptr);
    EXPECT_EQ(core().findByFieldId(0), nullptr);
    // Removal by field id takes the NPC out of the lookup by character id as well. A second call
    // with the same id returns false because nothing is left to remove, so a repeated removal is
    // harmless.
    EXPECT_TRUE(core().removeByFieldId(30));
    EXPECT_EQ(core().getCharacter(30), nullptr);
    EXPECT_FALSE(core().removeByFieldId(30));
}

TEST_F(FMCharacterCoreTest, NpcsThatBrokeAwayGoOutOfViewOrOnceFaded) {
    auto* away = core().createNpc(40, 0, 0, 0, nullptr, Vector3(), true);
    auto* seen = core().createNpc(41, 0, 0, 0, nullptr, Vector3(), true);
    CoreTestBrain awayBrain, seenBrain;
    awayBrain.think = THINK_STATE_BREAK_AWAY;
    seenBrain.think = THINK_STATE_BREAK_AWAY;
    FieldProbe::setBrain(*away, &awayBrain);
    FieldProbe::setBrain(*seen, &seenBrain);
    // This model replaces the one from the factory so that the test can set its alpha directly. It
    // lives on the stack, which works because the NPC has been pruned by the time the test ends.
    Chara seenModel(-1, 0);
    seen->setModel(&seenModel);
    seen->setInView(true);
    seenModel.setColor(Vector4(1.0f, 1.0f, 1.0f, 0.5f));
    m_jobs.execute(1.0f / 60.0f);
    EXPECT_EQ(core().findNpcByCharaId(40), nullptr) << "out of view: gone the next frame";
    ASSERT_EQ(core().findNpcByCharaId(41), seen) << "in view: stays while visible";
    seenModel.setColor(Vector4(1.0f, 1.0f, 1.0f, 0.1f));
    m_jobs.execute(1.0f / 60.0f);
    EXPECT_EQ(core().findNpcByCharaId(41), seen) << "alpha 0.1 is not below 0.1";
    seenModel.setColor(Vector4(1.0f, 1.0f, 1.0f, 0.09f));
    m_jobs.execute(1.0f / 60.0f);
    EXPECT_EQ(core().findNpcByCharaId(41), nullptr);
}

// ---- enemies ----

std::string coreRows(const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n"; }

// Builds one placement row whose enemy record has the row's own number and whose conditions are
// all -1. The appearance-area test searches this text for the exact group attribute to replace it,
// so a change of its spelling or spacing must be made there too.
std::string corePlacement(int row, int placementId, int map) {
    return "<row row=\"" + std::to_string(row) + "\" placementId=\"" + std::to_string(placementId) +
           "\" enemyRecord=\"" + std::to_string(row) + "\" group=\"-1\" afterEvent=\"-1\" beforeEvent=\"-1\" "
           "beforeEvent2=\"-1\" missionIs=\"-1\" missionIsNot=\"-1\" map=\"" + std::to_string(map) + "\"/>\n";
}

// The character id is 500 plus the record id, so record 0 yields enemy 500 and record 6 yields
// enemy 506.
std::string coreRecord(int id, int percent, int kind) {
    return "<row id=\"" + std::to_string(id) + "\" charaId=\"" + std::to_string(500 + id) + "\" spawnPercent=\"" +
           std::to_string(percent) + "\" spawnKind=\"" + std::to_string(kind) + "\"/>\n";
}

// Adds enemy tables, map information and two settable brains to the core fixture. These members
// are destroyed only after TearDown has run, so the brains and the enemy's model outlast the
// characters that point to them.
class FMEnemyPopulationTest : public FMCharacterCoreTest {
protected:
    static constexpr int32_t kMap = 4;
    // Two sure placements and five kind-0 ones at the given chance, on a map holding three.
    void load(int chance, int limit = 3) {
        // Rows 0 and 1 get a chance of 100, rows 2 to 6 the given one. With a limit of 3 this
        // leaves one place to be drawn among five candidates; with a chance of 0 only the two sure
        // rows can ever stand.
        std::string placements, records;
        for (int i = 0; i < 7; ++i) {
            placements += corePlacement(i, i, kMap);
            records += coreRecord(i, i < 2 ? 100 : chance, 0);
        }
        ASSERT_TRUE(m_enemies.parse(coreRows(placements), coreRows(records)));
        m_info.initialize(0);
        ASSERT_TRUE(m_info.parse(coreRows("<row map=\"" + std::to_string(kMap) + "\" area=\"1\" group=\"-1\" "
                                          "number2=\"-1\" enemyLimit=\"" + std::to_string(limit) + "\"/>\n")));
        // The draw is not told which map it works on: collectEnemyCandidates goes by the world's
        // current one. It must therefore match the map number used in the rows above.
        m_world->setMapNo(kMap);
    }
    // The player and enemy 510 of placement 0 on the fixture's brains, the enemy's model ready.
    FMICharacter* placePlayerAndEnemy() {
        FMICharacter* player = core().createPlayer(0);
        FieldProbe::setBrain(*player, &playerBrain);
        FMEnemyPlacement row;
        row.placementId = 0;
        // GoogleTest's ASSERT macros return without a value and cannot be used in a function that
        // returns a pointer. A failure is reported as null instead, which the calling tests assert
        // on.
        if (!core().createEnemy(510, 0, &row, 0))
            return nullptr;
        // Takes the enemy just made to be the first in the list, so this helper has to be called
        // while no other enemy stands.
        FMICharacter* enemy = core().getEnemyAt(0);
        FieldProbe::setBrain(*enemy, &enemyBrain);
        enemy->setModel(&enemyModel);
        return enemy;
    }
    FMDataEnemy m_enemies;
    FMDataInformation m_info;
    CoreTestBrain playerBrain;
    CoreTestBrain enemyBrain;
    Chara enemyModel{-1, 0};
};

int g_rolls = 0;
// Passes every second roll whatever the percentage. The counter is not reset before its use in the
// first draw test, and need not be: of two rolls in a row one passes, and five candidates are
// waiting for the single free place.
bool coreRollEveryOther(int32_t) { return (++g_rolls % 2) == 0; }
// Passes any chance above zero and counts how often it was asked, so a test can also show that no
// roll was made at all.
bool coreRollAlways(int32_t p) { ++g_rolls; return p > 0; }

// Records 0 and 1 come first because they are sure, and the third place goes to one of the 50
// percent rows. Which of them wins is left open, so only the number of candidates and the first
// two ids are checked.
TEST_F(FMEnemyPopulationTest, TheDrawFillsTheMapUpToItsLimit) {
    load(50);
    FMCharacterCore::setPercentRoll(&coreRollEveryOther);
    core().collectEnemyCandidates(-1);
    ASSERT_EQ(core().getEnemyCandidates().size(), 3u);
    EXPECT_EQ(core().getEnemyCandidates()[0].second->id, 0);
    EXPECT_EQ(core().getEnemyCandidates()[1].second->id, 1);
    core().spawnEnemyCandidates(true);
    EXPECT_EQ(core().getEnemyCount(), 3u);
    EXPECT_EQ(core().getEnemyState(kMap, 0), FMCharacterCore::kEnemyPresent);
}

// The limit of 5 leaves three places free after the two sure enemies, but every remaining chance
// is 0. A draw that went on until the map was full would never end here. The roll count of 0 shows
// that such rows are not even rolled for.
TEST_F(FMEnemyPopulationTest, ADrawWithNoChanceLeftEnds) {
    load(0, 5);
    g_rolls = 0;
    FMCharacterCore::setPercentRoll(&coreRollAlways);
    core().collectEnemyCandidates(-1);
    EXPECT_EQ(core().getEnemyCandidates().size(), 2u) << "only the sure ones";
    EXPECT_EQ(g_rolls, 0);
}

TEST_F(FMEnemyPopulationTest, DefeatedEnemiesStayAwayUntilTheMapIsLeft) {
    load(0);
    Chara model(-1, 0);
    core().collectEnemyCandidates(-1);
    core().spawnEnemyCandidates(true);
    ASSERT_EQ(core().getEnemyCount(), 2u);
    EXPECT_FALSE(core().isMapCleared(kMap));
    // A map without any recorded state counts as not cleared, so a caller cannot mistake a map the
    // player has never entered for an emptied one.
    EXPECT_FALSE(core().isMapCleared(kMap + 1)) << "never visited";
    FMICharacter* first = core().getEnemyAt(0);
    const int32_t firstId = first->getCharaId();
    first->setModel(&model);
    // The removal goes by field id, which here is the same number as the character id read just
    // before. The state passed along is what the core remembers for this placement after the enemy
    // itself is gone.
    ASSERT_TRUE(core().removeEnemyByFieldId(firstId, FMCharacterCore::kEnemyDefeated));
    // Clearing the list leaves the candidates and their states alone. The same two candidates are
    // then spawned again, and only the one not marked as defeated stands.
    core().removeAllEnemies();
    core().spawnEnemyCandidates(false);
    EXPECT_EQ(core().getEnemyCount(), 1u) << "state 2 keeps the defeated one away";
    core().removeAllEnemies();
    // A new collection is stricter than a new spawn: it skips any placement that already has a
    // state, defeated or present. Both sure rows have one by now, so the list stays empty until
    // clearAllEnemyStates wipes them, after which both are drawn again.
    core().collectEnemyCandidates(-1);
    EXPECT_TRUE(core().getEnemyCandidates().empty()) << "neither the defeated one nor one still marked present";
    core().clearAllEnemyStates(); // the player went elsewhere
    core().removeAllEnemies();
    core().collectEnemyCandidates(-1);
    EXPECT_EQ(core().getEnemyCandidates().size(), 2u);
}

TEST_F(FMEnemyPopulationTest, ContactIgnoresAnEnemyHighAboveThePlayer) {
    load(0);
    // The encounter is pushed as a state onto this field core, so it has to exist before
    // checkEncounter is called and must be alive when the state is read.
    FMCore field(nullptr);
    FMICharacter* enemy = placePlayerAndEnemy();
    ASSERT_NE(enemy, nullptr);
    // Neither has a collision capsule here, so the player's top is its feet at 0 and the contact
    // radius is 0: an enemy straight above whose bottom is at 11 stands 11 above the player's top.
    for (const auto& [bottom, met] : std::vector<std::pair<float, bool>>{{11.0f, false}, {10.0f, true}}) {
        enemy->setPosition(Vector3(0.0f, bottom, 0.0f));
        // The missed case runs first. The single state counted after the loop therefore comes from
        // the enemy at 10 alone, which also shows that a height difference of exactly 10 still
        // meets while 11 does not.
        EXPECT_EQ(core().checkEncounter(false), met) << bottom;
    }
    ASSERT_EQ(field.getStateCore().getStateCount(), 1u);
    auto* encount = dynamic_cast<FMStateEncount*>(field.getStateCore().getFrontState());
    ASSERT_NE(encount, nullptr);
    EXPECT_EQ(encount->enemyId, 510);
    EXPECT_EQ(encount->firstStrikeKind, 0);
    // The 40 is what CoreTestBrain::getEncountGroup returns, so the encounter took its row from
    // the enemy's brain rather than from the placement.
    EXPECT_EQ(encount->encountRow, 40);
}

TEST_F(FMEnemyPopulationTest, APlayerBrainThatSuppressesContactsMeetsNoEnemyByTouch) {
    load(0);
    FMCore field(nullptr);
    FMICharacter* enemy = placePlayerAndEnemy();
    ASSERT_NE(enemy, nullptr);
    enemy->setPosition(Vector3(0.0f, 0.0f, 0.0f));
    // Only this flag differs between the two checks, while positions and models stay the same. The
    // refusal must also leave no state behind, or a battle would start although the call returned
    // false.
    playerBrain.suppressed = true;
    EXPECT_FALSE(core().checkEncounter(false));
    EXPECT_EQ(field.getStateCore().getStateCount(), 0u);
    playerBrain.suppressed = false;
    EXPECT_TRUE(core().checkEncounter(false)) << "the same touch meets the enemy once allowed";
}

// The refill needs three stages. Frames of 0.5 s add up to exactly 1.5 s after three, which is not
// yet past the delay; the fourth ends the waiting but adds nobody; the fifth places the two sure
// enemies.
TEST_F(FMEnemyPopulationTest, AFadedMapRefillsAfterOneAndAHalfSeconds) {
    load(0);
    FMCore field(nullptr);
    core().fadeOutEnemies(false, -1);
    ASSERT_TRUE(core().isRespawnPending());
    for (int frame = 0; frame < 3; ++frame)
        m_jobs.execute(0.5f);
    EXPECT_EQ(core().getEnemyCount(), 0u) << "1.5 s is not past the delay";
    // The delay runs out while the frame's jobs may be walking the enemy list, and adding to it
    // then could move the elements under them. The spawn is held back until the next pass, where
    // the list may change.
    m_jobs.execute(0.5f);
    EXPECT_FALSE(core().isRespawnPending());
    EXPECT_EQ(core().getEnemyCount(), 0u) << "not while this frame's jobs walk the enemy list";
    m_jobs.execute(0.5f);
    EXPECT_EQ(core().getEnemyCount(), 2u) << "at the next frame's list pass";
}

TEST_F(FMEnemyPopulationTest, AnAppearanceAreaStandsItsGroupWhileThePlayerIsInsideAndWithdrawsItOnceFaded) {
    // Placements 0 and 1 stand from the start; 2 and 3 belong to spawn group 1.
    std::string placements, records;
    for (int i = 0; i < 4; ++i) {
        std::string row = corePlacement(i, i, kMap);
        // Replaces the 10 characters of the default group attribute. The count has to equal the
        // length of the searched text, otherwise the row would no longer be well-formed XML.
        if (i >= 2)
            row.replace(row.find("group=\"-1\""), 10, "group=\"1\"");
        placements += row;
        records += coreRecord(i, 100, 0);
    }
    ASSERT_TRUE(m_enemies.parse(coreRows(placements), coreRows(records)));
    m_info.initialize(0);
    // A limit of 6 is above the four placements in the tables, so whatever keeps an enemy away in
    // this test is its group or state and not a full map.
    ASSERT_TRUE(m_info.parse(coreRows("<row map=\"4\" area=\"1\" group=\"-1\" number2=\"-1\" enemyLimit=\"6\"/>\n")));
    m_world->setMapNo(kMap);
    core().collectEnemyCandidates(-1);
    core().spawnEnemyCandidates(false);
    ASSERT_EQ(core().getEnemyCount(), 2u);

    auto* record = new FMGimmickProperty(); // the gimmick owns its record
    // The area reads its enemy group from slot 1 of the record. The value must be the group
    // written into rows 2 and 3, or execute would find nothing to place.
    record->values[1] = 1;
    FMGimmickAppearEnemy area(0, 0, record);
    EXPECT_TRUE(area.isAutoExecute());
    EXPECT_EQ(area.getEnemyGroup(), 1);
    area.execute();
    area.execute();
    EXPECT_EQ(core().getEnemyCount(), 4u) << "the group stands once while the player stays inside";

    // Leaving starts a withdrawal and clears the area's mark at once, though the two enemies
    // remain in the list until the fade has run. That gap is what the next two calls probe.
    area.onLeaveRange();
    EXPECT_FALSE(area.isSpawned());
    EXPECT_TRUE(core().isWithdrawing());
    // Back in and out again while the group still fades: nothing stands twice, and the area stays
    // marked so that leaving asks again later.
    area.execute();
    area.onLeaveRange();
    EXPECT_TRUE(area.isSpawned());
    EXPECT_EQ(core().getEnemyCount(), 4u);

    m_jobs.execute(1.0f);
    EXPECT_EQ(core().getEnemyCount(), 4u) << "the fade lasts 1.5 s";
    // Together with the frame before, 1.6 s have passed, just over the 1.5 s of the fade. Only the
    // enemies of group 1 leave the list, and their state becomes gone rather than defeated, which
    // is why they may be placed again later.
    m_jobs.execute(0.6f);
    EXPECT_EQ(core().getEnemyCount(), 2u);
    EXPECT_FALSE(core().isWithdrawing());
    EXPECT_EQ(core().getEnemyState(kMap, 2), FMCharacterCore::kEnemyGone);
    EXPECT_EQ(core().getEnemyState(kMap, 0), FMCharacterCore::kEnemyPresent) << "other groups stay";

    // The area was still marked from the visit made during the fade. Leaving now finds no enemy of
    // the group, so it clears the mark without starting another withdrawal, and the next execute
    // can place the group afresh.
    area.onLeaveRange();
    EXPECT_FALSE(area.isSpawned());
    EXPECT_FALSE(core().isWithdrawing()) << "nothing of the group was left to withdraw";
    area.execute();
    EXPECT_EQ(core().getEnemyCount(), 4u) << "a withdrawn group can stand again";
}

// The event's NPC and enemy reset puts the map's people back from the NPC data and draws the
// enemies anew; deleting every character places nothing again.
TEST_F(FMEnemyPopulationTest, TheEventResetPlacesTheMapsNpcsAndEnemiesAgain) {
    load(0);
    // The tables are a shared instance that may hold rows from an earlier test. It is destroyed
    // before use and again at the end, and the reference taken here is valid only until that
    // second call.
    FMDataNpcXml::destroyInstance();
    FMDataNpcXml& tables = *FMDataNpcXml::getInstance();
    for (int32_t i = 0; i < 3; ++i) {
        FMDataNpcPeople people;
        people.peopleId = i;
        people.charaId = 60 + i;
        tables.getPeopleData(kMap)[i] = people;
        tables.getMarkerData(kMap)[i].markerId = i;
        FMDataNpcOutput entry;
        entry.markerId = i;
        entry.peopleId = i;
        // The third entry never stands: no weather bit.
        entry.addWeek = entry.addTimeZone = 0x1f;
        entry.addWeather = i == 2 ? 0 : 0x1f;
        tables.getNpcData(kMap).push_back(entry);
    }
    // The inputs are fixed: day and sky are 0, no event has run and no mission is taken. Which
    // entries stand is then decided by their own masks alone.
    FMDataNpcMgr::Inputs inputs;
    inputs.dayCycle = [] { return 0; };
    inputs.skyId = [] { return 0; };
    inputs.isEventExecuted = [](int32_t) { return false; };
    inputs.isMissionTaken = [](int32_t) { return false; };
    FMDataNpcMgr npcData(inputs);
    // The manager still describes another map: the reset takes the current one's data again.
    ASSERT_TRUE(npcData.setFieldMap(kMap + 1));
    FMWorldEventBridge bridge(*m_world);

    bridge.resetNpcsAndEnemies(true);
    ASSERT_EQ(core().getNpcCount(), 2u);
    EXPECT_EQ(core().getNpcAt(0)->getCharaId(), 60);
    EXPECT_EQ(core().getNpcAt(1)->getCharaId(), 61);
    EXPECT_EQ(core().getEnemyCount(), 2u) << "the two sure placements";
    EXPECT_EQ(npcData.getFieldMap(), kMap);

    // The plain reset keeps the enemy states: the standing enemy comes back, the defeated one
    // stays away.
    const int32_t defeated = core().getEnemyAt(0)->getEnemyRecordId();
    // Notes the defeat under the placement's id before the reset, so the plain reset has one state
    // to respect and one enemy to bring back.
    ASSERT_TRUE(core().removeEnemyByFieldId(FMCharacterCore::fieldIdOf(core().getEnemyAt(0)),
                                            FMCharacterCore::kEnemyDefeated));
    // Another map keeps a state of its own.
    m_world->setMapNo(kMap + 1);
    // Gives the neighbouring map a state while the world is on it, then returns. This is what
    // later tells a reset of the current map from one that clears the states of every map.
    core().collectEnemyCandidates(-1);
    core().setEnemyState(kMap + 1, 0, FMCharacterCore::kEnemyDefeated);
    m_world->setMapNo(kMap);
    bridge.resetNpcsAndEnemies(false);
    EXPECT_EQ(core().getNpcCount(), 2u) << "the old ones went first";
    EXPECT_EQ(core().getEnemyCount(), 1u);
    EXPECT_EQ(core().getEnemyState(kMap, defeated), FMCharacterCore::kEnemyDefeated);

    // The synchronised reset starts the enemies over: the defeated one stands again and the other
    // map's states are gone too.
    bridge.resetNpcsAndEnemies(true);
    // Two and not four: the reset removes the standing NPCs before it places them again. For the
    // other map -1 is the answer when no state is recorded.
    EXPECT_EQ(core().getNpcCount(), 2u);
    EXPECT_EQ(core().getEnemyCount(), 2u);
    EXPECT_EQ(core().getEnemyState(kMap, defeated), FMCharacterCore::kEnemyPresent);
    EXPECT_EQ(core().getEnemyState(kMap + 1, 0), -1);

    bridge.deleteAllCharacters();
    EXPECT_EQ(core().getNpcCount(), 0u);
    EXPECT_EQ(core().getEnemyCount(), 0u);
    FMDataNpcXml::destroyInstance();
}

// The end is computed as a day and an hour. Starting on day 10 at 0:00, 30 hours are one day and 6
// hours, so the drop lasts until 6:00 on day 11. Day 11 at 0:00 is still inside, day 12 at 0:00 is
// past it.
TEST_F(FMCharacterCoreTest, TheClearDropRunsOutWithTheCalendar) {
    UserDataDate::setDay(10);
    // 30 hours from 0:00: 6:00 of the next day.
    core().setClearDrop(true, 30, 40);
    EXPECT_EQ(core().getClearDropDay(), 11);
    EXPECT_EQ(core().getClearDropValue(), 40);
    m_jobs.execute(0.1f);
    EXPECT_TRUE(core().isClearDropActive());
    UserDataDate::setDay(11);
    m_jobs.execute(0.1f);
    EXPECT_TRUE(core().isClearDropActive()) << "the clock stands at 0:00, before 6:00";
    UserDataDate::setDay(12);
    m_jobs.execute(0.1f);
    EXPECT_FALSE(core().isClearDropActive());
    // Once the drop has ended the value falls back to 100 on its own; the caller does not have to
    // reset it.
    EXPECT_EQ(core().getClearDropValue(), 100);
    core().setClearDrop(true, 0, 40);
    m_jobs.execute(0.1f);
    EXPECT_FALSE(core().isClearDropActive()) << "no hours: over at once";
    // The calendar is static and would otherwise keep day 12 for whichever test runs next.
    UserDataDate::reset();
}

// ---- NPC messages ----

TEST_F(FMCharacterCoreTest, MessageChainsStopAtAnotherSpeakerABranchOrALoop) {
    constexpr int32_t kNpcMap = 9;
    FMDataNpcXml::destroyInstance();
    auto& messages = FMDataNpcXml::getInstance()->getMessageData(kNpcMap);
    // Adds one message to the map's table. Its text id is 1000 plus the message id, so the
    // collected texts show directly which messages the chain went through, and in what order.
    auto add = [&](int32_t id, int32_t speaker, int32_t branch, int32_t next) {
        FMDataNpcMessage m;
        m.messageId = id;
        m.charaId = speaker;
        m.questId = branch;
        m.nextMessageId = next;
        m.firstMessage = 1000 + id;
        messages[id] = m;
    };
    add(1, 7, -1, 2);
    add(2, 7, 5, 3);   // a branch: included, then the chain ends
    add(3, 7, -1, -1);
    add(10, 7, -1, 11);
    add(11, 8, -1, -1); // another speaker
    add(20, 7, -1, 21);
    add(21, 7, -1, 20); // a loop in the data
    FMDataNpcMgr npcData;
    ASSERT_TRUE(npcData.setFieldMap(kNpcMap));
    struct Case {
        int32_t first;
        std::vector<int32_t> texts;
    };
    // Three ways a chain ends. From 1 it goes on to 2, whose branch stops it after being included.
    // From 10 the next speaker is 8 instead of 7, so 11 is left out. From 20 it reaches 21, which
    // points back to 20, and it stops instead of going round for ever.
    for (const Case& c : {Case{1, {1001, 1002}}, Case{10, {1010}}, Case{20, {1020, 1021}}}) {
        FMDataNpcOutput placement;
        placement.cMessageData = c.first;
        std::vector<BalloonMessageRecord> list;
        ASSERT_TRUE(buildNpcMessages(&placement, list, false, nullptr, -1, 55, true, nullptr));
        std::vector<int32_t> texts;
        for (const BalloonMessageRecord& m : list) {
            texts.push_back(m.textId);
            EXPECT_EQ(m.thirdWord, 55);
            EXPECT_EQ(m.mode, 1);
        }
        EXPECT_EQ(texts, c.texts) << c.first;
    }
    FMDataNpcOutput none;
    // The list starts with one element on purpose: a placement without a message must not only
    // return false but also empty what the caller passed in.
    std::vector<BalloonMessageRecord> list(1);
    EXPECT_FALSE(buildNpcMessages(&none, list, false, nullptr, -1, 55, true, nullptr));
    EXPECT_TRUE(list.empty());

    // A balloon opened from a two-message chain closes after its last message.
    FMICharacter* npc = core().createNpc(7, kNpcMap, 0, 0, nullptr, Vector3(), true);
    Chara model(-1, 0);
    npc->setModel(&model);
    FMDataNpcOutput talk;
    talk.cMessageData = 1;
    npc->setNpcEntry(talk);
    // The speaker's field id comes from the NPC the finder gives, over the one asked with.
    std::vector<BalloonMessageRecord> spoken;
    ASSERT_TRUE(buildNpcMessages(&talk, spoken, false, nullptr, -1, 55, true,
                                 [this](int32_t charaId) { return core().findNpcByCharaId(charaId); }));
    // Guards the check below. If the NPC's field id happened to be 55, a message that kept the id
    // passed in could not be told from one that took it from the finder.
    ASSERT_NE(FMCharacterCore::fieldIdOf(npc), 55);
    for (const BalloonMessageRecord& m : spoken)
        EXPECT_EQ(m.thirdWord, FMCharacterCore::fieldIdOf(npc));
    core().openNpcBalloon(npc);
    ASSERT_NE(core().getBalloon(7), nullptr);
    EXPECT_EQ(core().getBalloon(7)->getMessageCount(), 2);
    // The first call moves on to the second message and returns false, the next one closes the
    // balloon and returns true. With no balloon open it also returns true, so a caller waiting for
    // the end is never stuck; the invalid id -1 returns false.
    EXPECT_FALSE(core().advanceNpcBalloon(7));
    EXPECT_TRUE(core().advanceNpcBalloon(7));
    EXPECT_EQ(core().getBalloon(7), nullptr);
    EXPECT_TRUE(core().advanceNpcBalloon(7)) << "no balloon";
    EXPECT_FALSE(core().advanceNpcBalloon(-1));
    FMDataNpcXml::destroyInstance();
}

// The world draws the NPCs' call-outs with its HUD; a frame without the HUD (a shop over the
// field) hides them, and they stay hidden once the HUD is back, while a call-out opened afterwards
// shows.
TEST_F(FMCharacterCoreTest, TheWorldsHudDrawsTheCallOutsAndAFrameWithoutItHidesThem) {
    constexpr int32_t kNpcMap = 9;
    FMDataNpcXml::destroyInstance();
    FMDataNpcMessage message;
    message.messageId = 1;
    message.charaId = 7;
    message.firstMessage = 1001;
    FMDataNpcXml::getInstance()->getMessageData(kNpcMap)[1] = message;
    FMDataNpcMgr npcData;
    ASSERT_TRUE(npcData.setFieldMap(kNpcMap));
    FMDataNpcOutput talk;
    talk.cMessageData = 1;
    // The models belong to this test and are destroyed when its body ends, before TearDown. The
    // NPCs pointing to them are therefore removed explicitly at the end of the test.
    std::vector<std::unique_ptr<Chara>> models;
    // Creates an NPC with a model, gives it the talk entry and opens its balloon. The returned
    // pointer belongs to the core and is null if no balloon was opened.
    auto speak = [&](int32_t charaId) {
        FMICharacter* npc = core().createNpc(charaId, kNpcMap, 0, 0, nullptr, Vector3(), true);
        models.push_back(std::make_unique<Chara>(-1, 0));
        models.back()->getFieldId() = charaId;
        npc->setModel(models.back().get());
        npc->setNpcEntry(talk);
        core().openNpcBalloon(npc);
        return core().getBalloon(charaId);
    };
    Balloon* first = speak(7);
    ASSERT_NE(first, nullptr);

    m_world->render();
    ASSERT_TRUE(m_world->isHudPass());
    EXPECT_EQ(first->getDrawCount(), 1u);
    // Hiding the calendar is how this test gets a frame without the HUD pass. The balloon is then
    // marked hidden and its draw count stays at 1.
    m_world->setCalendarHidden(true);
    m_world->render();
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(first->getDrawCount(), 1u);

    m_world->setCalendarHidden(false);
    Balloon* later = speak(8);
    ASSERT_NE(later, nullptr);
    // The HUD is back, yet only the new balloon is drawn. Hiding is kept on each balloon and not
    // undone by the return of the HUD, so the two counts are 1 and 1 and not 2 and 1.
    m_world->render();
    EXPECT_EQ(first->getDrawCount(), 1u) << "still hidden";
    EXPECT_EQ(later->getDrawCount(), 1u);
    core().removeAllNpcs();
    FMDataNpcXml::destroyInstance();
}

TEST_F(FMCharacterCoreTest, NpcsStandAtTheirMarkersAndLateComersSkipTakenPlacements) {
    constexpr int32_t kNpcMap = 12;
    FMDataNpcXml::destroyInstance();
    FMDataNpcXml& tables = *FMDataNpcXml::getInstance();
    for (int32_t i = 0; i < 3; ++i) {
        FMDataNpcMarker marker;
        marker.markerId = i;
        // The entry point lies 10 m along z while the marker itself has z 0. A late arrival that
        // wrongly started at its entry would be stored with z 1000, which the last position check
        // would catch.
        marker.inPos[2] = 10.0f;
        marker.pos[0] = float(i);
        tables.getMarkerData(kNpcMap)[i] = marker;
        FMDataNpcPeople people;
        people.peopleId = i;
        people.charaId = 60 + i;
        people.noCollision = i == 1;
        people.script = "route"; // every one has a route
        tables.getPeopleData(kNpcMap)[i] = people;
        FMDataNpcOutput entry;
        entry.markerId = i;
        entry.peopleId = i;
        // Sets every bit except the sign bit, so each entry matches any weekday, time zone and
        // weather. All three are then active, whatever the inputs say.
        entry.addWeek = entry.addTimeZone = entry.addWeather = -1 & 0x7FFFFFFF;
        tables.getNpcData(kNpcMap).push_back(entry);
    }
    FMDataNpcMgr::Inputs inputs;
    inputs.dayCycle = [] { return 0; };
    inputs.skyId = [] { return 0; };
    inputs.isEventExecuted = [](int32_t) { return false; };
    inputs.isMissionTaken = [](int32_t) { return false; };
    FMDataNpcMgr npcData(inputs);
    ASSERT_TRUE(npcData.setFieldMap(kNpcMap));
    npcData.updateActiveEntries();
    ASSERT_EQ(npcData.getActiveCount(), 3u);
    // The NPC takes its marker and people records from its placement, as the NPC class does.
    FMCharacterCore::Factory factory = testFactory();
    factory.npc = [](int32_t id, int32_t map, int32_t, const FMDataNpcOutput* placement, bool) {
        CoreTestChara* c = madeChara(id);
        if (placement != nullptr) {
            // The maker is not handed the data manager and reaches it through getInstance, which
            // gives the npcData object of this test. It has to exist before any NPC is made.
            c->setNpcMarker(FMDataNpcMgr::getInstance()->getMarker(map, placement->markerId));
            c->setNpcPeople(FMDataNpcMgr::getInstance()->getNpcData(map, placement->peopleId));
        }
        FieldProbe::setBrain(*c, new CoreTestBrain); // released below
        return c;
    };
    FMCharacterCore::setFactory(factory);

    // The position is stored in centimetres: marker 2 has x 2.0, which becomes 200. With 0 as the
    // second argument the NPCs start in the normal state, while the later call with 1 makes them
    // join.
    core().createNpcsForMap(kNpcMap, 0);
    ASSERT_EQ(core().getNpcCount(), 3u);
    EXPECT_FLOAT_EQ(core().getNpcAt(2)->getStoredPosition()[0], 200.0f) << "markers are metres";
    EXPECT_FALSE(core().getNpcAt(1)->isCollisionEnabled());
    EXPECT_EQ(core().getNpcAt(0)->getThinkState(), THINK_STATE_NORMAL);

    std::vector<FMBrainBase*> brains;
    // The brains were allocated by the factory and are not freed with the characters. Their
    // pointers are gathered while the characters still exist and deleted only after removeAllNpcs,
    // so no character is left with a dead brain.
    for (size_t i = 0; i < core().getNpcCount(); ++i)
        brains.push_back(core().getNpcAt(i)->getBrain());
    core().removeAllNpcs();
    // Marks the first and third placements as taken by hand, leaving only the second free. Its
    // person has character id 61, which is how the test recognises the late arrival.
    npcData.getActiveEntry(0)->bound = true;
    npcData.getActiveEntry(2)->bound = true;
    core().createNpcsForMap(kNpcMap, 1);
    ASSERT_EQ(core().getNpcCount(), 1u) << "taken placements are skipped";
    FMICharacter* late = core().getNpcAt(0);
    EXPECT_EQ(late->getCharaId(), 61);
    EXPECT_EQ(late->getThinkState(), THINK_STATE_JOIN);
    EXPECT_FLOAT_EQ(late->getStoredPosition()[0], 100.0f) << "entry out of view: it stands at its marker";
    EXPECT_FLOAT_EQ(late->getStoredPosition()[2], 0.0f);
    brains.push_back(late->getBrain());
    core().removeAllNpcs();
    for (FMBrainBase* brain : brains)
        delete brain;
    FMDataNpcXml::destroyInstance();
}

// The time zone the tests pretend the clock shows. Changing it between two calls moves the clock
// without touching the NPC data.
int32_t g_clockZone = 0;

// The clock moves to another time zone while the party stays on the map: at the event's end the
// NPC standing for both times keeps standing, the one of the old time walks off and the one of the
// new time arrives; an event that leaves the clock alone changes nobody.
TEST_F(FMCharacterCoreTest, WhenTheClockMovesOnTheStandingNpcsAreReboundNotMadeAgain) {
    constexpr int32_t kNpcMap = 13;
    FMDataNpcXml::destroyInstance();
    FMDataNpcXml& tables = *FMDataNpcXml::getInstance();
    // Each mask has one bit per time zone. In zone 0 entries 0 and 1 stand, characters 60 and 61;
    // in zone 1 entries 0 and 2 do, characters 60 and 62.
    const int32_t zones[] = {0x7FFFFFFF, 1 << 0, 1 << 1};  // always, zone 0 only, zone 1 only
    for (int32_t i = 0; i < 3; ++i) {
        FMDataNpcMarker marker;
        marker.markerId = i;
        marker.pos[0] = float(i);
        tables.getMarkerData(kNpcMap)[i] = marker;
        FMDataNpcPeople people;
        people.peopleId = i;
        people.nameId = i;
        people.charaId = 60 + i;
        tables.getPeopleData(kNpcMap)[i] = people;
        FMDataNpcOutput entry;
        entry.markerId = i;
        entry.peopleId = i;
        entry.addWeek = entry.addWeather = 0x7FFFFFFF;
        entry.addTimeZone = zones[i];
        tables.getNpcData(kNpcMap).push_back(entry);
    }
    FMDataNpcMgr::Inputs inputs;
    inputs.dayCycle = [] { return 0; };
    // Maps the pretended zone to a sky id: zone 0 gives 0 and zone 1 gives 5. The manager works
    // out the time zone from that number, so passing the zone itself would leave the clock in zone
    // 0.
    inputs.skyId = [] { return g_clockZone * 5; };
    inputs.isEventExecuted = [](int32_t) { return false; };
    inputs.isMissionTaken = [](int32_t) { return false; };
    FMDataNpcMgr npcData(inputs);
    FMCharacterCore::Factory factory = testFactory();
    // The NPC keeps its placement, as the NPC class does.
    factory.npc = [](int32_t id, int32_t, int32_t, const FMDataNpcOutput* placement, bool) {
        CoreTestChara* c = madeChara(id);
        if (placement != nullptr)
            c->setNpcEntry(*placement);
        FieldProbe::setBrain(*c, new CoreTestBrain); // released below
        return c;
    };
    FMCharacterCore::setFactory(factory);

    g_clockZone = 0;
    m_world->setMapNo(kNpcMap);
    ASSERT_TRUE(npcData.setFieldMap(kNpcMap));
    npcData.updateActiveEntries();
    core().createNpcsForMap(kNpcMap, 0);
    ASSERT_EQ(core().getNpcCount(), 2u);
    FMICharacter* always = core().getNpcAt(0);
    FMICharacter* morning = core().getNpcAt(1);

    m_world->restoreAfterEvent();
    EXPECT_EQ(core().getNpcCount(), 2u) << "the clock stood still";

    g_clockZone = 1;
    // Three NPCs and not two, because 61 has only been told to walk off. It stays in the list
    // until a frame's pruning takes it out, and no frame is run in this test.
    m_world->restoreAfterEvent();
    ASSERT_EQ(core().getNpcCount(), 3u);
    EXPECT_EQ(core().getNpcAt(0), always) << "kept standing, not made again";
    EXPECT_EQ(always->getThinkState(), THINK_STATE_NORMAL);
    EXPECT_EQ(core().getNpcAt(1), morning);
    EXPECT_EQ(morning->getThinkState(), THINK_STATE_BREAK_AWAY);
    EXPECT_EQ(core().getNpcAt(2)->getCharaId(), 62);
    EXPECT_EQ(core().getNpcAt(2)->getThinkState(), THINK_STATE_JOIN);

    // A second call at the same time must find the new entry already bound. Otherwise another copy
    // of 62 would arrive after each event.
    m_world->restoreAfterEvent();
    EXPECT_EQ(core().getNpcCount(), 3u) << "bound once";
    std::vector<FMBrainBase*> brains;
    for (size_t i = 0; i < core().getNpcCount(); ++i)
        brains.push_back(core().getNpcAt(i)->getBrain());
    core().removeAllNpcs();
    for (FMBrainBase* brain : brains)
        delete brain;
    FMDataNpcXml::destroyInstance();
}

// ---- element core ----

TEST_F(FMCharacterCoreTest, TheElementCoreClaimsWaitsOnAbsentCharactersAndAddsEventNpcs) {
    FMElementCore& elements = *m_elements;
    const EventCmdArgList waitAbsent({ECT_MACRO_CHARA_WAIT, 33u});
    bool done = false;
    EXPECT_TRUE(elements.checkEventWait(waitAbsent, done));
    EXPECT_TRUE(done) << "a wait on a character not on the field completes";
    FMICharacter* present = core().createNpc(33, 0, 0, 0, nullptr, Vector3(), true);
    // Reset because the earlier wait left it true. The element core's own handler now declines the
    // command, since the character is on the field, and the character's executor claims it, so the
    // check on the whole element core still returns true.
    done = false;
    EXPECT_FALSE(elements.getElementEvent()->checkWait(waitAbsent, done)) << "left to the character's executor";
    EXPECT_TRUE(present->getEventExec()->isMyWaitCommand(waitAbsent));
    EXPECT_TRUE(elements.checkEventWait(waitAbsent, done));

    core().createPlayer(0);
    // An event's character is made at once (model and collision now); a map's NPCs are not.
    std::vector<bool> madeNow;
    FMCharacterCore::Factory factory = testFactory();
    // The lambda writes to a vector local to this test by reference. It therefore stays usable
    // only until the body ends; TearDown then puts the default factory back.
    factory.npc = [&madeNow](int32_t id, int32_t, int32_t, const FMDataNpcOutput*, bool createNow) {
        madeNow.push_back(createNow);
        return madeChara(id);
    };
    FMCharacterCore::setFactory(factory);
    const size_t before = core().getNpcCount();
    EXPECT_TRUE(elements.pushEventCommand(0.0f, EventCmdArgList({ECT_FIELDMAP_CHARA_ADDITION, 0u})));
    EXPECT_EQ(core().getNpcCount(), before) << "the player's id adds nothing";
    EXPECT_TRUE(elements.pushEventCommand(0.0f, EventCmdArgList({ECT_FIELDMAP_CHARA_ADDITION, 34u})));
    EXPECT_NE(core().findNpcByCharaId(34), nullptr);
    // One entry for two additions: the command with the player's id was claimed but never reached
    // the factory. The single true shows that an event's character is made at once.
    EXPECT_EQ(madeNow, (std::vector<bool>{true}));
    EXPECT_TRUE(elements.pushEventCommand(0.0f, EventCmdArgList({ECT_FIELDMAP_CHARA_DELETE, 34u})));
    EXPECT_EQ(core().findNpcByCharaId(34), nullptr);

    EventQueryResult ids;
    EXPECT_TRUE(elements.queryEventCommand(EventCmdArgList({kQueryFieldCharacterIds}), ids));
    EXPECT_EQ(ids.list, (std::vector<int32_t>{0, 33}));
}

// One character of each sort: a player with a sound, an NPC with a sound and an NPC without. For
// the silent one -1 must simply remain, as it is the value that stands for no sound.
TEST_F(FMCharacterCoreTest, AnOverlayStopsTheRunningSoundsOfTheNpcsOnly) {
    FMICharacter* player = core().createPlayer(0);
    FMICharacter* npc = core().createNpc(33, 0, 0, 0, nullptr, Vector3(), true);
    FMICharacter* silent = core().createNpc(34, 0, 0, 0, nullptr, Vector3(), true);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(npc, nullptr);
    player->setSoundId(7);
    npc->setSoundId(8);
    m_elements->onOverlayOpened();
    EXPECT_EQ(npc->getSoundId(), -1);
    EXPECT_EQ(silent->getSoundId(), -1);
    EXPECT_EQ(player->getSoundId(), 7) << "only the NPCs' sounds stop";
    m_elements->onOverlayClosed();
    EXPECT_EQ(npc->getSoundId(), -1) << "a stopped sound does not come back";
}

// The player's model goes altogether while an overlay is open and is made anew when it closes;
// the NPCs keep theirs.
TEST_F(FMCharacterCoreTest, AnOverlayReleasesThePlayersModelFullyAndItsCloseMakesItAnew) {
    FMCharacterCore::Factory factory = testFactory();
    // Uses the real player class here, because CoreTestChara's steps only count and would never
    // attach a model that has been made anew.
    factory.player = [](int32_t id) -> FMICharacter* { return new FMPlayer(id, -1, 0, 0, 0); };
    FMCharacterCore::setFactory(factory);
    auto* player = dynamic_cast<FMPlayer*>(core().createPlayer(0));
    ASSERT_NE(player, nullptr);
    Chara shown{-1, 0};
    player->setModel(&shown);
    FMICharacter* npc = core().createNpc(33, 0, 0, 0, nullptr, Vector3(), true);
    ASSERT_NE(npc, nullptr);
    Chara* npcModel = npc->getModel();
    m_elements->onOverlayOpened();
    EXPECT_EQ(player->getModel(), nullptr) << "released, not only unloaded";
    EXPECT_FALSE(player->isModelReady());
    EXPECT_EQ(npc->getModel(), npcModel);
    m_elements->onOverlayClosed();
    ASSERT_NE(player->getModel(), nullptr) << "made anew for the lead's character";
    // A model different from the first proves that closing the overlay made a new one instead of
    // handing the old pointer back.
    EXPECT_NE(player->getModel(), &shown);
    EXPECT_EQ(player->getModel()->getCharaId(), UserDataEvent::getFlagValue4());
    // Attached as the first model was, by the next frame's pre-update once it has loaded (marked
    // ready at once, it was never put into the stage's scene).
    EXPECT_FALSE(player->isModelReady());
    player->preUpdate(1.0f / 60.0f);
    EXPECT_TRUE(player->isModelReady());
}

TEST_F(FMCharacterCoreTest, TheTeardownAndAnEventsRemovalLetTheGimmicksGoOfTheCharacterObjectsTheyFree) {
    FMCore field(nullptr);
    FMCharacterCore::Factory factory = testFactory();
    // The shared test factory has no object maker, and without one the gimmick's character could
    // not be created through the core.
    factory.object = [](int32_t id, const Vector3&, int32_t) -> FMICharacter* { return madeChara(id); };
    FMCharacterCore::setFactory(factory);
    // The gimmick shows itself through a character object of its own, whatever maker the cases
    // before this one left installed.
    FMGimmickBase::setObjectMakers({[](FMGimmickBase& owner, int32_t flag) -> FMIGimmickObject* {
        return new FMGimmickObjectChara(owner, flag);
    }});
    FMGimmickProperty shown;
    shown.gimmickTypeTag = 9; // a plain gimmick
    shown.model = 40;
    FMGimmickBase* gimmick = m_elements->getGimmickManager()->addGimmick(0, shown);
    ASSERT_NE(gimmick, nullptr);
    gimmick->createObject();
    ASSERT_NE(gimmick->getObject(), nullptr);
    FMICharacter* character = gimmick->getObject()->getCharacter();
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(core().getObjectCount(), 1u);
    EXPECT_EQ(core().getObjectAt(0), character);

    // Called here ahead of the fixture, whose TearDown calls it again, so teardown has to cope
    // with running twice. The gimmick pointer stays usable afterwards because the manager keeps
    // its gimmicks.
    m_elements->teardown();
    EXPECT_EQ(core().getObjectCount(), 0u);
    const FMIGimmickObject* object = gimmick->getObject();
    // The gimmick may either drop its object or keep it without a character, and both pass. What
    // must not remain is a pointer to the freed character.
    EXPECT_EQ(object != nullptr ? object->getCharacter() : nullptr, nullptr)
        << "a gimmick holding a character the core has freed would use it when it goes";
    EXPECT_EQ(m_elements->getGimmickManager()->getMapGimmicks(0)->size(), 1u) << "the gimmick itself stays";

    // An event's removal by field id frees a gimmick's object too: the gimmick lets go of it and
    // makes it anew when rebuilt.
    gimmick->createObject();
    ASSERT_NE(gimmick->getObject()->getCharacter(), nullptr);
    const int32_t fieldId = FMCharacterCore::fieldIdOf(gimmick->getObject()->getCharacter());
    ASSERT_NE(fieldId, -1);
    EXPECT_TRUE(core().removeByFieldId(fieldId));
    EXPECT_EQ(core().getObjectCount(), 0u);
    EXPECT_EQ(gimmick->getObject()->getCharacter(), nullptr)
        << "a gimmick holding a character an event has freed would use it on its next frame";
    // The object itself survived the removal with its character pointer cleared, so rebuild can
    // make a new character and enter it in the core's list again.
    gimmick->getObject()->rebuild(0);
    EXPECT_NE(gimmick->getObject()->getCharacter(), nullptr);
    EXPECT_EQ(core().getObjectCount(), 1u);
    // The makers are static too, and TearDown does not reset them, so each test that installs one
    // clears it before it ends.
    FMGimmickBase::setObjectMakers({});
}

// A taken gimmick that shows itself as a character fades out over 1.3 s, its model's colour
// fading to alpha 0, and the manager keeps it on the map until the fade has run; then it goes.
TEST_F(FMCharacterCoreTest, ADisappearingGimmicksCharacterFadesOutBeforeTheGimmickGoes) {
    FMCore field(nullptr);
    FMCharacterCore::Factory factory = testFactory();
    factory.object = [](int32_t id, const Vector3&, int32_t) -> FMICharacter* { return madeChara(id); };
    FMCharacterCore::setFactory(factory);
    FMGimmickBase::setObjectMakers({[](FMGimmickBase& owner, int32_t flag) -> FMIGimmickObject* {
        return new FMGimmickObjectChara(owner, flag);
    }});
    FMGimmickManager* manager = m_elements->getGimmickManager();
    FMGimmickProperty box;
    box.gimmickTypeTag = 9; // a plain gimmick
    box.model = 40;
    FMGimmickBase* gimmick = manager->addGimmick(0, box);
    ASSERT_NE(gimmick, nullptr);
    ASSERT_TRUE(manager->placeGimmicks(0, -1));
    ASSERT_EQ(manager->getPlacedGimmicks(), std::vector<FMGimmickBase*>{gimmick});
    gimmick->createObject();
    FMICharacter* character = gimmick->getObject()->getCharacter();
    ASSERT_NE(character, nullptr);
    Chara* model = character->getModel();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(character->isModelReady());
    // Set by hand because nothing is loaded in this test. While it is false, animate would leave
    // the colour alone and the alpha would never fall.
    model->m_loaded = true; // its frames step the colour fade

    gimmick->beginDisappear(2);
    constexpr float kDt = 1.0f / 60.0f;
    float seconds = 0.0f;
    float lastAlpha = model->getColor()[3];
    EXPECT_FLOAT_EQ(lastAlpha, 1.0f);
    // A frame of the world: the manager's look at the leaving gimmicks, then the character's
    // model steps.
    const auto frame = [&] {
        // The manager looks first and the model steps after it, so the gimmick leaves on the frame
        // after its fade has finished. Once it is off the map its character has been released, and
        // the model is no longer stepped.
        manager->updateDisappearing();
        if (gimmick->isPlaced())
            model->animate(kDt);
        seconds += kDt;
    };
    while (seconds < 1.0f) {
        frame();
        ASSERT_TRUE(gimmick->isPlaced()) << "taken off the map " << seconds << " s into its fade";
        EXPECT_EQ(manager->getDisappearingGimmicks(), std::vector<FMGimmickBase*>{gimmick});
        EXPECT_LE(model->getColor()[3], lastAlpha);
        lastAlpha = model->getColor()[3];
    }
    // An even fade over 1.3 s stands at about 0.23 after one second, well between the two bounds.
    // Both are kept wide so that the check does not depend on the exact frame.
    EXPECT_GT(lastAlpha, 0.1f) << "a second in, the box still shows";
    EXPECT_LT(lastAlpha, 0.5f) << "and is fading";
    // The limit of 2 s keeps the loop from running for ever if the gimmick is never taken away;
    // the check that follows then fails.
    while (gimmick->isPlaced() && seconds < 2.0f)
        frame();
    EXPECT_FALSE(gimmick->isPlaced());
    // Three frames of tolerance are 0.05 s. They cover the rounding of the summed frame times and
    // the frame by which the manager notices the finished fade.
    EXPECT_NEAR(seconds, 1.3f, 3.0f * kDt) << "gone once its fade has run";
    EXPECT_TRUE(manager->getDisappearingGimmicks().empty());
    EXPECT_TRUE(manager->getPlacedGimmicks().empty());
    EXPECT_EQ(core().getObjectCount(), 0u) << "its character released with it";
    FMGimmickBase::setObjectMakers({});
}

} // namespace
