// The battle tests' harness, shared by the battle test programs: a synchronous job manager the
// character manager animates on, a model factory that records the models it makes, effect files
// written as event scripts, a seeded generator, the demo enemy tables and a party of three, and a
// game-mode manager on which a battle can be pushed and run pass by pass.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DemoDataTables.h"
#include "EventFileWriter.h"
#include "TableTestSupport.h"
#include "ambrix/task/JobManager.h"
#include "battle/model/BtlBoss.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/data/BtlBossTable.h"
#include "battle/flow/setup/BtlReturn.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "battle/flow/state/BtlStateMgr.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/battle/PartyData.h"
#include "event/chara/CharaRegistry.h"
#include "platform/system/Crt.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "save/systemdata/SystemDataOption.h"

namespace btltest {

// Runs every section on the calling thread: each worker index in turn, so the jobs spread over
// the workers as they would, one after another.
class SyncJobManager final : public ambrix::IJobManager {
public:
    explicit SyncJobManager(int32_t workers) : m_workers(workers) {}
    ambrix::IJobSection* findSection(const char* name) override {
        for (ambrix::IJobSection* section : m_sections)
            if (name != nullptr && std::string(section->getName()) == name)
                return section;
        return nullptr;
    }
    void addSection(ambrix::IJobSection* section) override { m_sections.push_back(section); }
    ambrix::IJobSection* removeSection(const char* name) override {
        ambrix::IJobSection* section = findSection(name);
        if (section != nullptr)
            m_sections.erase(std::find(m_sections.begin(), m_sections.end(), section));
        return section;
    }
    void execute(float dt) override {
        ++executes;
        for (ambrix::IJobSection* section : m_sections) {
            section->begin(false);
            for (int32_t w = 0; w < m_workers; ++w)
                section->run(w, dt);
            section->cleanup();
        }
    }
    void requestTrace() override {}
    int32_t getWorkerCount() override { return m_workers; }

    int32_t executes = 0;

private:
    int32_t m_workers;
    std::vector<ambrix::IJobSection*> m_sections;
};

inline ambrix::IJobManager* createSyncJobManager() { return new SyncJobManager(7); }
inline void destroySyncJobManager(ambrix::IJobManager* manager) { delete manager; }


// Every model made through createChara while the harness runs.
inline std::vector<Chara*>& createdModels() {
    static std::vector<Chara*> models;
    return models;
}
// A model that counts its updates and the time they carried.
class RecordedChara final : public Chara {
public:
    using Chara::Chara;
    void animateIfActive(float dt) override {
        Chara::animateIfActive(dt);
        m_animatedTime += dt;
        m_updates.fetch_add(1, std::memory_order_relaxed);
    }
    void updateCloth(const ambrix::FieldWindSource* wind) override {
        Chara::updateCloth(wind);
        m_clothWind = wind;
    }
    void updateSwing(const ambrix::FieldWindSource* wind) override {
        Chara::updateSwing(wind);
        m_swingWind = wind;
    }
    float getAnimatedTime() const { return m_animatedTime; }
    int32_t getUpdateCount() const { return m_updates.load(std::memory_order_relaxed); }
    // The wind the last cloth and swing steps were handed.
    const ambrix::FieldWindSource* getClothWind() const { return m_clothWind; }
    const ambrix::FieldWindSource* getSwingWind() const { return m_swingWind; }

private:
    const ambrix::FieldWindSource* m_clothWind = nullptr;
    const ambrix::FieldWindSource* m_swingWind = nullptr;
    float m_animatedTime = 0.0f;
    std::atomic<int32_t> m_updates{0};
};
inline Chara* recordChara(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) {
    Chara* model = new RecordedChara(charaId, baseId);
    // Command executors as the game's characters have them, so model commands reach the model.
    model->createEventExecs();
    createdModels().push_back(model);
    return model;
}
inline const RecordedChara* recorded(const Chara* model) { return dynamic_cast<const RecordedChara*>(model); }

// The state of an id that ends the battle once its update has run a given number of times.
class EndingState final : public BtlState {
public:
    explicit EndingState(GameModeBattle* battle) : BtlState(battle) {}
    bool update(float) override { return ++updates < updatesBeforeEnd; }
    static inline int32_t updatesBeforeEnd = 1;
    int32_t updates = 0;
};

class BattleTest : public tabletest::TableFileTest {
protected:
    static constexpr uint32_t kSeed = 1234;

    void SetUp() override {
        TableFileTest::SetUp();
        ASSERT_TRUE(writeDemoEnemyTables(demoSink()));
        ASSERT_TRUE(EnemyXml::getInstance()->loadAll());
        // The party records give the members their own characters (resident characters are
        // shared by id).
        ASSERT_TRUE(writeDemoPartyTables(demoSink()));
        ASSERT_TRUE(PartyData::getInstance()->loadPartyData());
        platform::srand(kSeed);
        // The game level the process starts with (the seeded battles' numbers are at it); a test
        // that needs another sets it after this.
        SystemDataOption::setGameOptionLevel(0);
        BtlCharaMgr::setJobManagerFactory(&createSyncJobManager, &destroySyncJobManager);
        setCharaCreateFunction(&recordChara);
        createdModels().clear();
        UserDataParty::reset();
        for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot) {
            PartyMember* member = UserDataParty::getMember(slot);
            // Maximum HP 100 and MP 30 through the member's own sums (the battle recalculates them).
            member->setParam(PartyMember::kBaseOffset, 100);
            member->setParam(PartyMember::kBaseOffset + 1, 30);
            member->recalcParams();
            member->setParam(0, 100);
            member->setParam(1, 30);
            UserDataParty::joinSquad(slot);
        }
        manager = createGameObject<GameModeManager>();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        destroyGameObject(battle);
        battle = nullptr;
        destroyGameObject(manager);
        for (int32_t id = 0; id < BtlStateMgr::kStateIdCount; ++id)
            BtlStateMgr::registerStateCreator(id, nullptr);
        setCharaCreateFunction(nullptr);
        clearAllCharaLists();
        // The database and the party records were made on this test's heaps.
        CharaDataTable::destroy();
        PartyData::releaseInstance();
        BtlCharaMgr::setJobManagerFactory(nullptr, nullptr);
        BtlBossTable::releaseInstance();
        UserDataParty::reset();
        // A defeated monster counts toward the goals, which makes the goal manager and its table
        // on this test's heaps: they go with them, not in a later test.
        AchievementManager::release();
        AchievementXml::release();
        TableFileTest::TearDown();
    }

    // An effect file under "ROOT:Event/" of one page of command words (ending with ECT_END).
    void writeEventFile(const std::string& path, const std::vector<uint32_t>& words) {
        eventfiles::EventScript script;
        script.pages.push_back({{}, "", "", words});
        const std::filesystem::path file = m_folder / "Event" / path;
        std::filesystem::create_directories(file.parent_path());
        const std::vector<uint8_t> bytes = eventfiles::writeEventScript(script);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A battle built directly (not through the manager's queue), not yet started.
    GameModeBattle* makeBattle(BtlSetupData* setup = nullptr) {
        battle = createGameObject<GameModeBattle>(manager, setup, &returnRecord);
        return battle;
    }
    BtlCharaMgr& charas() { return *battle->getCharaMgr(); }
    // The demo boss table (the demo boss's type a main boss or not) loaded, and the battle's boss
    // set to the demo boss's monster.
    void setBossBattle(bool main) {
        ASSERT_TRUE(writeDemoBattleBossTable(demoSink(), main));
        ASSERT_TRUE(BtlBossTable::getInstance()->loadBosses());
        battle->getBoss()->setBossByMonster(kDemoBossMonster);
        ASSERT_EQ(battle->getBoss()->getBossType(), kDemoBossType);
        ASSERT_EQ(battle->getBoss()->isBossBattle(), main);
    }
    // The demo boss's body with its speed set.
    BtlChara* addBoss(int32_t speed) {
        BtlChara* boss = charas().createMonster(kDemoBossMonster);
        if (boss != nullptr) {
            boss->setParam(7, speed);
            boss->setParam(1, 10);
        }
        return boss;
    }
    // A monster of demo enemy 0 with its speed set.
    BtlChara* addMonster(int32_t speed) {
        BtlChara* monster = charas().createMonster(0);
        if (monster != nullptr) {
            monster->setParam(7, speed);
            monster->setParam(1, 10);
        }
        return monster;
    }
    BtlChara* addParty(int32_t memberNo, int32_t position, int32_t speed) {
        BtlChara* chara = charas().findByBattleId(charas().createPartyChara(memberNo, position));
        if (chara != nullptr)
            chara->setParam(7, speed);
        return chara;
    }

    GameModeManager* manager = nullptr;
    GameModeBattle* battle = nullptr;
    BtlReturn returnRecord;
};

} // namespace btltest
