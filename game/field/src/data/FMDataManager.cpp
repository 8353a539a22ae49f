// The field data manager.
#include "field/data/FMDataManager.h"

#include "core/gamemode/GameObjectHeap.h"
#include "field/data/FMDataCollect.h"
#include "field/data/FMDataEffect.h"
#include "field/data/FMDataEnemy.h"
#include "field/data/FMDataGimmick.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataTweet.h"

// Owns the field data tables from creation to destruction. initialize creates and resets them,
// loadGameData then fills those that read files, and release tears everything down so that the
// cycle can start again.
FMDataManager::FMDataManager() { m_tables.reserve(16); }

FMDataManager::~FMDataManager() { release(); }

void FMDataManager::initialize() {
    release();
    // A table the heap cannot give stays absent: its getInstance answers null.
    auto append = [this](FMIData* table) {
        if (table != nullptr)
            m_tables.push_back(table);
    };
    append(createGameObject<FMDataInformation>());
    append(createGameObject<FMDataGimmick>());
    append(createGameObject<FMDataCollect>());
    append(createGameObject<FMDataEffect>());
    append(createGameObject<FMDataEnemy>());
    append(createGameObject<FMDataTweet>());
    m_npcData = createGameObject<FMDataNpcMgr>();
    // Starts after all tables have been created. The number passed is the position in the list, so
    // it shifts down if an earlier table is absent.
    for (size_t i = 0; i < m_tables.size(); ++i)
        m_tables[i]->initialize(int(i));
    if (m_npcData != nullptr)
        m_npcData->reset();
}

bool FMDataManager::loadGameData() {
    bool ok = true;
    if (FMDataInformation* information = FMDataInformation::getInstance())
        ok = information->load() && ok;
    if (FMDataCollect* collect = FMDataCollect::getInstance())
        ok = collect->load() && ok;
    if (FMDataEnemy* enemies = FMDataEnemy::getInstance())
        ok = enemies->load() && ok;
    if (FMDataTweet* tweets = FMDataTweet::getInstance())
        ok = tweets->load() && ok;
    return ok;
}

void FMDataManager::release() {
    // Tables release their contents while all of them still exist; destruction follows in a second
    // pass.
    for (FMIData* table : m_tables)
        table->release();
    if (m_npcData != nullptr)
        m_npcData->release();
    for (FMIData* table : m_tables)
        destroyGameObject(table);
    m_tables.clear();
    destroyGameObject(m_npcData);
    // Cleared so that a repeated release, such as the destructor's, does not touch the old object.
    m_npcData = nullptr;
}

void FMDataManager::callHooks() {
    for (FMIData* table : m_tables)
        table->hook();
}
