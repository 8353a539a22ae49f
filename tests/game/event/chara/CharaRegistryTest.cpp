// The character registry over fixture tables: one shared object per registered id, new ones for
// every other id, the rules of base changes and list builds, handing back by object, the list
// built on another thread and the id helpers at the table ends.
#include "event/chara/CharaRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "CharaTestSupport.h"
#include "FreshProcess.h"
#include "ambrix/core/Framework.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "ambrix/render/RenderManager.h"
#include "event/chara/CharaSpeakers.h"
#include "data/tags/TagTables.h"
#include "ui/scene/UIDataBase.h"
#include "event/chara/UiModelCharacters.h"
#include "ui/nodes/UIModel.h"

#include <tinyxml2.h>

namespace {

using namespace charatest;

// Bare characters (no files) that remember how many were built.
int g_registryBuilds = 0;
Chara* buildBareRegistryChara(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t weapon, bool) {
    ++g_registryBuilds;
    auto* chara = new Chara(charaId, baseId);
    chara->setWeaponNo(weapon);
    return chara;
}

class CharaRegistryTest : public CharaFixtureTest {
protected:
    static constexpr int32_t kRows = 250;
    static constexpr int32_t kOtherBase = 700;
    static constexpr int32_t kMaster = 5;

    void SetUp() override {
        CharaFixtureTest::SetUp();
        CharaTableSet set;
        for (int32_t id = 0; id < kRows; ++id)
            set.chara("", baseTag(id));
        load(set);
        // Without party records the three members show character 0; the master is character 5.
        for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot)
            UserDataParty::joinSquad(slot);
        UserDataEvent::setFlagValue(kEventFlagCharaMaster, kMaster);
        UserDataEvent::setFlagValue(kEventFlagStagedInstall, 1);
        setCharaCreateFunction(&buildBareRegistryChara);
        g_registryBuilds = 0;
    }
    static std::vector<Chara*> listOf(int32_t list) {
        std::vector<Chara*> charas;
        for (uint32_t i = 0; i < getCharaListSize(list); ++i)
            charas.push_back(getCharaInList(list, i));
        return charas;
    }
};

TEST_F(CharaRegistryTest, RegisteredIdsShareOneObjectAndOthersAreBuiltEachTime) {
    Chara* npc = createChara(200, nullptr);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(getCharaListSize(kCharaListNpcs), 65u) << "the first NPC asked for builds the whole list";
    // Handed out again, the character is a model the visibility pass tests like any other, even
    // after a field fade left it excluded from the view.
    npc->m_viewExcluded = true;
    EXPECT_EQ(createChara(200, nullptr), npc);
    EXPECT_FALSE(npc->m_viewExcluded);
    EXPECT_FALSE(npc->isViewCulled());
    EXPECT_EQ(findCharaList(200), kCharaListNpcs);
    EXPECT_EQ(npc->getBaseId(), 200);

    Chara* a = createChara(300, nullptr);
    Chara* b = createChara(300, nullptr);
    EXPECT_NE(a, b);
    EXPECT_FALSE(isCharaRegistered(300));

    // Given back: the registered one stays in its list, ready for the next user.
    Chara* user = npc;
    user->setMotionPaused(true);
    user->setLookAngles(Vector3(0.2f, 0.4f, 0.0f));
    user->setLookFollowTarget(0, 201, 0, Vector3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(user->isLookActive());
    destroyChara(user);
    EXPECT_EQ(user, nullptr);
    EXPECT_EQ(findChara(200), npc);
    EXPECT_FALSE(npc->isMotionPaused());
    EXPECT_FALSE(npc->isLookActive()) << "the next user would turn its head at the old target";
    EXPECT_FALSE(npc->isLookFollowing());
    destroyChara(a);
    destroyChara(b);
    EXPECT_EQ(a, nullptr);

    // An object of a registered id that no list holds is deleted, not kept (nor leaked).
    Chara* stray = new Chara(200, 200);
    destroyChara(stray);
    EXPECT_EQ(stray, nullptr);
    EXPECT_EQ(findChara(200), npc);
    Chara* none = nullptr;
    destroyChara(none);
}

// A UI model node takes its character from the registry into its own render manager and gives it
// back when the scene lets it go.
TEST_F(CharaRegistryTest, AUiModelNodeTakesItsCharacterFromTheRegistry) {
    installUiModelCharacters();  // as the application does beside the registry
    const std::string tag = getTagName(TagGroup::Chara, 300, "");
    ASSERT_FALSE(tag.empty());
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(("<model chara_tag='" + tag + "'/>").c_str()), tinyxml2::XML_SUCCESS);
    {
        UIDataBase scene;
        scene.reset(true);
        UIModel* model = scene.newModel();
        ASSERT_NE(model, nullptr);
        model->attachTo(scene.getRoot(), true);
        model->loadXml(scene, *document.RootElement());
        ASSERT_NE(model->getCharacter(), nullptr);
        EXPECT_EQ(model->getCharaId(), 300);
        EXPECT_EQ(g_registryBuilds, 1);
        ASSERT_EQ(model->getRenderManager()->getObjects(0).size(), 1u);
        const auto* drawn = dynamic_cast<const Chara*>(model->getRenderManager()->getObjects(0)[0]);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->getCharaId(), 300);
        EXPECT_EQ(model->findNodeIndex("no_such_bone"), -1);
        model->getCharacter()->changeMotion(3);
    }
    EXPECT_FALSE(isCharaRegistered(300));
    removeUiModelCharacters();
    EXPECT_EQ(getUIModelCharacterMaker(), nullptr);
}

// A field battle's enemy is destroyed during the frame that removes it: the frame being prepared
// and every later one must not reach its model. A character given back to its list stays drawn.
TEST_F(CharaRegistryTest, ACharacterDestroyedDuringAFrameLeavesTheRenderer) {
    ambrix::RenderManager renderer;
    Chara* enemy = createChara(300, nullptr);
    Chara* npc = createChara(200, nullptr);
    ASSERT_TRUE(isCharaRegistered(200));
    enemy->addToRenderer(&renderer);
    npc->addToRenderer(&renderer);
    ASSERT_EQ(renderer.getObjects(0).size(), 2u);

    renderer.prepareFrame();
    const ambrix::AXModelBase* enemyModel = enemy;
    destroyChara(enemy);
    EXPECT_EQ(enemy, nullptr);
    const std::vector<ambrix::AXModelBase*>& snapshot = renderer.getSnapshot();
    EXPECT_EQ(std::find(snapshot.begin(), snapshot.end(), enemyModel), snapshot.end());
    EXPECT_EQ(renderer.getObjects(0), std::vector<ambrix::AXModelBase*>{npc});
    renderer.prepareFrame();

    Chara* user = npc;
    destroyChara(user);
    EXPECT_EQ(renderer.getObjects(0), std::vector<ambrix::AXModelBase*>{npc});
    npc->removeFromRenderer(&renderer);
}

TEST_F(CharaRegistryTest, ListKindsFollowTheMasterThePartyTheClassmatesAndTheRange) {
    struct Case {
        int32_t id;
        int32_t kind;
    };
    const Case cases[] = {{kMaster, 0}, {0, 1},   {1, -1},  {21, 2},   {76, 2},  {22, -1},
                          {182, -1},    {183, 3}, {247, 3}, {248, -1}, {-1, -1}, {655, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(getCharaListKind(c.id), c.kind) << c.id;
    // The master is listed first even when a party place names it.
    UserDataEvent::setFlagValue(kEventFlagCharaMaster, 0);
    EXPECT_EQ(getCharaListKind(0), 0);
}

TEST_F(CharaRegistryTest, ACharacterAnotherListHoldsIsListedOnceAndDeletedOnce) {
    setCharaListActive(kCharaListClassmates, false, false, -1);
    ASSERT_EQ(getCharaListSize(kCharaListClassmates), 12u);
    // Classmate 21 becomes the master: list 0's build finds it held already.
    UserDataEvent::setFlagValue(kEventFlagCharaMaster, 21);
    const int builds = g_registryBuilds;
    setCharaListActive(kCharaListMaster, false, false, -1);
    EXPECT_EQ(getCharaListSize(kCharaListMaster), 0u);
    EXPECT_EQ(g_registryBuilds, builds);
    EXPECT_NE(findChara(21), nullptr);
    EXPECT_EQ(getLastFoundCharaList(), kCharaListClassmates);
    clearAllCharaLists(); // one delete each (the sanitizers would see a second)
    EXPECT_FALSE(isCharaRegistered(21));
}

TEST_F(CharaRegistryTest, ABaseChangeDropsOneClassmateOrTheWholeList) {
    setCharaListActive(kCharaListClassmates, false, false, -1);
    const std::vector<Chara*> before = listOf(kCharaListClassmates);
    Chara* changed = createCharaWithBase(26, kOtherBase, nullptr);
    EXPECT_EQ(changed->getBaseId(), kOtherBase);
    const std::vector<Chara*> after = listOf(kCharaListClassmates);
    ASSERT_EQ(after.size(), 12u);
    EXPECT_EQ(after.back(), changed) << "the rebuilt classmate joins at the end";
    std::set<Chara*> kept(before.begin(), before.end());
    for (size_t i = 0; i + 1 < after.size(); ++i)
        EXPECT_TRUE(kept.count(after[i])) << "only classmate 26 was rebuilt";

    // The NPC list goes whole and comes back with every id's own base.
    createChara(190, nullptr);
    const int builds = g_registryBuilds;
    Chara* rebuilt = createCharaWithBase(190, kOtherBase, nullptr);
    EXPECT_EQ(rebuilt->getBaseId(), 190);
    EXPECT_EQ(getCharaListSize(kCharaListNpcs), 65u);
    EXPECT_EQ(g_registryBuilds, builds + 65);

    // The party list cannot be rebuilt while the staged-install flag is clear: the caller gets a
    // character of its own with the base it asked for.
    setCharaListActive(kCharaListParty, false, false, -1);
    ASSERT_EQ(getCharaListSize(kCharaListParty), 1u);
    UserDataEvent::setFlagValue(kEventFlagStagedInstall, 0);
    Chara* own = createCharaWithBase(0, kOtherBase, nullptr);
    EXPECT_EQ(own->getBaseId(), kOtherBase);
    EXPECT_FALSE(isCharaRegistered(0));
    destroyChara(own);
}

TEST_F(CharaRegistryTest, AMasterOnBaseThreeHoldsEffectPackage1000WhileItIsResident) {
    // A list without package 1000: nothing is taken, and no entry for it is made up.
    const std::string without = "<EffectPackList><Pack no=\"42\" path=\"effect/p042.ambrix\"/></EffectPackList>";
    ASSERT_TRUE(ambrix::parseEffectPackageList(without.data(), without.size()));
    Chara* unlisted = createCharaWithBase(kMaster, 3, nullptr);
    EXPECT_FALSE(ambrix::getEffectPackageInfo(1000).listed);
    forgetCharaList(kCharaListMaster);
    delete unlisted;
    ambrix::releaseEffectPackageList();

    const std::string list = "<EffectPackList><Pack no=\"1000\" path=\"effect/p1000.ambrix\"/></EffectPackList>";
    ASSERT_TRUE(ambrix::parseEffectPackageList(list.data(), list.size()));
    createCharaWithBase(20, 3, nullptr);
    EXPECT_EQ(ambrix::getEffectPackageInfo(1000).refCount, 0) << "only the master takes it";
    Chara* master = createCharaWithBase(kMaster, 3, nullptr);
    ASSERT_EQ(master->getBaseId(), 3);
    EXPECT_EQ(ambrix::getEffectPackageInfo(1000).refCount, 1);
    // Rebuilt on base 3 while the reference is held (here the package has no file and stays
    // unloaded): no second reference.
    forgetCharaList(kCharaListMaster);
    delete master;
    master = createCharaWithBase(kMaster, 3, nullptr);
    EXPECT_EQ(ambrix::getEffectPackageInfo(1000).refCount, 1);
    // The base-3 master is discarded for another base: its reference goes with it.
    master = createCharaWithBase(kMaster, kOtherBase, nullptr);
    EXPECT_EQ(master->getBaseId(), kOtherBase);
    EXPECT_EQ(ambrix::getEffectPackageInfo(1000).refCount, 0);
    ambrix::releaseEffectPackageList();
}

TEST_F(CharaRegistryTest, ListBuildRules) {
    // List 1 waits for the staged-install flag.
    UserDataEvent::setFlagValue(kEventFlagStagedInstall, 0);
    setCharaListActive(kCharaListParty, false, false, -1);
    EXPECT_EQ(getCharaListSize(kCharaListParty), 0u);
    UserDataEvent::setFlagValue(kEventFlagStagedInstall, 1);
    setCharaListActive(kCharaListParty, true, false, -1);
    EXPECT_TRUE(isCharaListPending(kCharaListParty));
    EXPECT_EQ(getCharaListSize(kCharaListParty), 0u);
    buildPendingCharaLists();
    EXPECT_FALSE(isCharaListPending(kCharaListParty));
    EXPECT_EQ(getCharaListSize(kCharaListParty), 1u) << "three places of one character list it once";

    // A non-empty list 0 keeps its master whatever base is asked.
    setCharaListActive(kCharaListMaster, false, false, -1);
    Chara* master = getCharaInList(kCharaListMaster, 0);
    ASSERT_NE(master, nullptr);
    setCharaListActive(kCharaListMaster, false, false, kOtherBase);
    EXPECT_EQ(getCharaInList(kCharaListMaster, 0), master);
    EXPECT_EQ(master->getBaseId(), kMaster);

    // Only-if-empty leaves a list that holds characters, and its pending flag, alone.
    setCharaListActive(kCharaListMaster, true, false, -1);
    setCharaListActive(kCharaListMaster, false, true, -1);
    EXPECT_TRUE(isCharaListPending(kCharaListMaster));

    // A removed classmate comes back alone, at the end.
    setCharaListActive(kCharaListClassmates, false, false, -1);
    removeCharaFromList(kCharaListClassmates, 36);
    removeCharaFromList(kCharaListClassmates, 999);
    EXPECT_EQ(getCharaListSize(kCharaListClassmates), 11u);
    const int builds = g_registryBuilds;
    setCharaListActive(kCharaListClassmates, false, false, -1);
    EXPECT_EQ(g_registryBuilds, builds + 1);
    EXPECT_EQ(getCharaInList(kCharaListClassmates, 11)->getCharaId(), 36);

    // A built list 3 is left as it is.
    setCharaListActive(kCharaListNpcs, false, false, -1);
    Chara* first = getCharaInList(kCharaListNpcs, 0);
    setCharaListActive(kCharaListNpcs, false, false, -1);
    EXPECT_EQ(getCharaInList(kCharaListNpcs, 0), first);
    EXPECT_EQ(getCharaInList(kCharaListNpcs, 65), nullptr);
}

// The field's start empties lists 0 to 2 and builds them again at once; list 3 is left.
TEST_F(CharaRegistryTest, ResettingTheListsBuildsTheMasterAndTheClassmatesAfresh) {
    setCharaListActive(kCharaListMaster, false, false, -1);
    setCharaListActive(kCharaListClassmates, false, false, -1);
    setCharaListActive(kCharaListNpcs, false, false, -1);
    removeCharaFromList(kCharaListClassmates, 36);
    const size_t npcs = getCharaListSize(kCharaListNpcs);
    Chara* npc = getCharaInList(kCharaListNpcs, 0);
    setCharaListActive(kCharaListMaster, true, false, -1);  // pending, as a deferred list is

    resetCharaLists();
    EXPECT_EQ(getCharaListSize(kCharaListMaster), 1u);
    EXPECT_NE(getCharaInList(kCharaListMaster, 0), nullptr);
    EXPECT_FALSE(isCharaListPending(kCharaListMaster));
    EXPECT_EQ(getCharaListSize(kCharaListClassmates), 12u) << "the removed classmate is back";
    EXPECT_EQ(getCharaInList(kCharaListNpcs, 0), npc);
    EXPECT_EQ(getCharaListSize(kCharaListNpcs), npcs);
}

TEST_F(CharaRegistryTest, ForgottenAndReleasedMastersAreHandedToTheirUsers) {
    Chara* master = createChara(kMaster, nullptr);
    EXPECT_EQ(findCharaList(kMaster), kCharaListMaster);
    forgetCharaList(kCharaListMaster);
    EXPECT_FALSE(isCharaRegistered(kMaster));
    destroyChara(master); // deleted now: its user was the last holder

    // After a game load a master that was never set up is deleted with its list.
    setCharaListActive(kCharaListMaster, false, false, -1);
    ASSERT_EQ(getCharaListSize(kCharaListMaster), 1u);
    releaseMasterChara();
    EXPECT_EQ(getCharaListSize(kCharaListMaster), 0u);
}

TEST_F(CharaRegistryTest, TheNpcListBuiltOnAnotherThreadIsHandedOverWhole) {
    std::thread loader([] { setCharaListActive(kCharaListNpcs, false, false, -1); });
    // The game thread looks up meanwhile; every character it sees is complete.
    uint32_t seen = 0;
    while (seen < 65u) {
        seen = getCharaListSize(kCharaListNpcs);
        if (Chara* last = seen > 0 ? getCharaInList(kCharaListNpcs, seen - 1) : nullptr) {
            EXPECT_EQ(last->getCharaId(), 183 + int32_t(seen) - 1);
        }
        std::this_thread::yield();
    }
    loader.join();
    EXPECT_EQ(findCharaList(247), kCharaListNpcs);
}

TEST_F(CharaRegistryTest, AQuitStopsThePartyBuildBetweenPlaces) {
    ambrix::AXFramework framework;
    framework.requestQuit();
    setCharaListActive(kCharaListParty, false, false, -1);
    EXPECT_EQ(getCharaListSize(kCharaListParty), 0u);
    // Lists 2 and 3 do not look at the flag.
    setCharaListActive(kCharaListClassmates, false, false, -1);
    EXPECT_EQ(getCharaListSize(kCharaListClassmates), 12u);
}

TEST_F(CharaRegistryTest, HelpersAnswerDefaultsOutsideTheTables) {
    EXPECT_EQ(getCharaBaseId(5), 5);
    EXPECT_EQ(findCharaIdByBase(7), 7);
    EXPECT_EQ(findCharaIdByBase(kOtherBase), -1);
    for (int32_t outside : {-1, kCharaIdCount}) {
        EXPECT_EQ(getCharaRow(outside), nullptr) << outside;
        EXPECT_EQ(getCharaBaseId(outside), -1) << outside;
        EXPECT_FLOAT_EQ(getCharaHeight(outside), 0.0f) << outside;
        EXPECT_FLOAT_EQ(getCharaSize(outside).getX(), 0.0f) << outside;
        EXPECT_EQ(getCharaNameTextId(outside), -1) << outside;
        EXPECT_EQ(getCharaTagName(outside), nullptr) << outside;
    }
    EXPECT_EQ(getCharaDataRecord(kCharaBaseIdCount), nullptr);
    EXPECT_EQ(findCharaBaseByTag(baseTag(12).c_str()), 12);
    EXPECT_EQ(findCharaBaseByTag("NO_SUCH_BASE"), -1);
    EXPECT_EQ(findCharaBaseByTag(std::string(80, 'A').c_str()), -1) << "too long for the buffer";
    EXPECT_EQ(findMotionIdByName("WAIT"), CharaDataTable::findMotionByName("MOTION_WAIT"));
    EXPECT_EQ(findMotionIdByName("NO_SUCH_MOTION"), -1);
    EXPECT_EQ(getCharaLoadTag(0), Chara::kLoadTagPartner) << "members 1 and 2 show character 0";
    EXPECT_EQ(getCharaLoadTag(kMaster), Chara::kLoadTagDefault);
}

// The table a run starts with names the cast: a NAME_ tag's entry reads the event characters'
// name text of its number (a mission's client, a balloon's speaker), so none of them is nameless;
// no pair ties an entry to a character, so characters keep the database's names.
TEST(CharaSpeakerTable, TheBuiltInEntriesNameTheCastByTheirEventNameTexts) {
    const auto checks = [] {
        const std::pair<int32_t, int32_t> cases[] = {
            {0, 0x40001}, {1, 0x40002}, {14, 0x4000F}, {351, 0x40160}, {352, -1}, {kSpeakerEntryCount - 1, -1}};
        for (const auto& [entry, text] : cases)
            EXPECT_EQ(getSpeakerNameTextIdAt(entry), text) << entry;
        EXPECT_EQ(getSpeakerNameTextIdAt(findNameTag("NAME_NAMED_001")), 0x40002);
        for (int32_t chara : {0, 1, 20})
            EXPECT_EQ(findSpeakerIndex(chara), -1) << chara;
    };
    nerith_test::expectInAFreshProcess(checks);
    setSpeakerTable({}, {});
    EXPECT_EQ(getSpeakerNameTextIdAt(1), -1) << "a replaced table holds only what it was given";
    restoreBuiltInSpeakerTable();
    checks();
}

TEST_F(CharaRegistryTest, TheSpeakerTableNamesCharactersBeforeTheDatabase) {
    const int32_t rowName = getCharaNameTextId(5);
    std::vector<SpeakerEntry> entries(3);
    entries[2].nameTextId = 900;
    setSpeakerTable(entries, {{1, 5}, {2, 5}, {kSpeakerEntryCount, 6}, {-1, 7}, {2, 8}, {0, -1}});
    EXPECT_EQ(findSpeakerIndex(5), 1) << "the first pair wins";
    EXPECT_EQ(getCharaNameTextId(5), rowName) << "an unnamed entry leaves the database's name";
    EXPECT_EQ(getCharaNameTextId(8), 900);
    EXPECT_EQ(getSpeakerNameTextIdAt(2), 900);
    for (int32_t id : {6, 7, -1, kCharaIdCount})
        EXPECT_EQ(findSpeakerIndex(id), -1) << id;
    EXPECT_EQ(getSpeakerEntry(-1), nullptr);
    EXPECT_EQ(getSpeakerEntry(kSpeakerEntryCount), nullptr);
    ASSERT_NE(getSpeakerEntry(kSpeakerEntryCount - 1), nullptr) << "missing entries stay, unnamed";
    EXPECT_EQ(getSpeakerEntry(kSpeakerEntryCount - 1)->nameTextId, -1);
    std::vector<int32_t> speakers{42};
    expandSpeakerGroup(0, speakers);
    EXPECT_EQ(speakers, std::vector<int32_t>{0});
    expandSpeakerGroup(9, speakers);
    EXPECT_EQ(speakers, std::vector<int32_t>{9});
    restoreBuiltInSpeakerTable();
}

// Costume data that dresses the owner of base 40 in entry 3 (base 41, partner base 42).
const CharaCostumeService kRegistryCostume{
    [] { return true; },
    [](int32_t id) { return id == 40; },
    [](int32_t id) { return id == 43; },
    [](int32_t base) { return base == 40 ? 40 : -1; },
    [](int32_t base) { return base == 43 ? 40 : -1; },
    [](int32_t id) { return id == 40 ? 3 : -1; },
    [](int32_t entry) { return entry == 3 ? 41 : -1; },
    [](int32_t entry) { return entry == 3 ? 42 : -1; },
};

TEST_F(CharaRegistryTest, WornCostumesReplaceBases) {
    EXPECT_EQ(resolveCostumeBase(40), 40);
    setCharaCostumeService(&kRegistryCostume);
    EXPECT_EQ(resolveCostumeBase(40), 41);
    EXPECT_EQ(resolveCostumeBase(39), 39);
    EXPECT_EQ(resolveCostumeBaseByPartner(43), 42);
    EXPECT_EQ(getCharaBaseId(40), 41);
    EXPECT_EQ(getCharaDefaultBaseId(40), 40);
    Chara* dressed = createChara(40, nullptr);
    EXPECT_EQ(dressed->getBaseId(), 41);
    destroyChara(dressed);
}

// Costume data whose party is characters 1 and 2; only character 1 has chosen an outfit (4).
const CharaCostumeService kPartyCostume{
    [] { return false; }, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    [](int32_t id) { return id == 1 || id == 2; },
    [](int32_t id) { return id == 1 ? 4 : -1; },
};

TEST_F(CharaRegistryTest, OwnersGetTheVariationTheyAskOrTheCharactersDefault) {
    setCharaCostumeService(&kPartyCostume);
    struct Case {
        int32_t id;
        int32_t asked;
        int32_t variation;
    };
    for (const Case& c : {Case{1, -1, 4}, Case{2, -1, kCharaBaseVariation}, Case{300, -1, kCharaBaseVariation},
                          Case{1, 2, 2}, Case{300, 3, 3}}) {
        Chara* chara = createChara(c.id, c.asked, nullptr, -1, 1, true);
        ASSERT_NE(chara, nullptr) << c.id;
        EXPECT_EQ(chara->getVariation(), c.variation) << c.id << " asked " << c.asked;
        EXPECT_EQ(chara->getWeaponNo(), 1) << "the model option is the weapon";
        destroyChara(chara);
    }
    EXPECT_TRUE(isPartyMember(2));
    EXPECT_FALSE(isPartyMember(300));
    EXPECT_EQ(getCharaDefaultVariation(kRows + 500), -1) << "no record";
    setCharaCostumeService(nullptr);
    EXPECT_FALSE(isPartyMember(1));
    EXPECT_EQ(getCharaDefaultVariation(1), kCharaBaseVariation);
}

} // namespace
