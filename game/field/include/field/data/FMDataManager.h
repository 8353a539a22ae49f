// Creates, initialises, releases and deletes the field's data tables in their fixed order
// (information, gimmick, collect, effect, enemy, tweet) and, after them, the NPC data manager.
// The application creates one at its start and deletes it at its end; while it lives it is
// reached through getGlobal. The tables live in the User heap: where it cannot give one, that
// table stays absent. The built-in rows are there from initialize on; the game-data documents
// (maps, enemies, comments) are read by loadGameData once the game's archives are mounted.
#pragma once

#include <cstddef>
#include <vector>

class FMDataNpcMgr;
class FMIData;

class FMDataManager {
public:
    FMDataManager();
    ~FMDataManager();

    void initialize();
    // Reads the tables' game-data documents; false when one is missing or refused (its table
    // then holds none of its rows).
    bool loadGameData();
    void release();
    void callHooks();

    size_t getTableCount() const { return m_tables.size(); }
    FMDataNpcMgr* getNpcData() const { return m_npcData; }

    // The application's manager, null before it is made and after it is gone.
    static FMDataManager* getGlobal() { return s_global; }
    static void setGlobal(FMDataManager* manager) { s_global = manager; }

private:
    std::vector<FMIData*> m_tables;
    FMDataNpcMgr* m_npcData = nullptr;
    static inline FMDataManager* s_global = nullptr;
};
