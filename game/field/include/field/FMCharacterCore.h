// The field's character lists: the enemies and NPCs in the order the field placed them, and the
// player. The field world owns the characters; the core only lists them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class FMICharacter;

class FMCharacterCore {
public:
    void setPlayer(FMICharacter* player) { m_player = player; }
    FMICharacter* getPlayer() const { return m_player; }
    void addEnemy(FMICharacter* enemy) { m_enemies.push_back(enemy); }
    void addNpc(FMICharacter* npc) { m_npcs.push_back(npc); }
    // Takes a character out of every list (when the world destroys it).
    void remove(FMICharacter* character);

    // Null at or beyond the list's size.
    FMICharacter* getEnemy(size_t index) const { return index < m_enemies.size() ? m_enemies[index] : nullptr; }
    FMICharacter* getNpc(size_t index) const { return index < m_npcs.size() ? m_npcs[index] : nullptr; }
    size_t getEnemyCount() const { return m_enemies.size(); }
    size_t getNpcCount() const { return m_npcs.size(); }
    // The player, then the enemies, then the NPCs; null when none has the id.
    FMICharacter* findByCharaId(int32_t charaId) const;

    // The clear drop: while it is on, the field plays its clear-drop effects around the player.
    // Its value is 100 when off; the expiry after the given hours comes with the enemy population.
    void setClearDrop(bool on, int32_t /*hours*/, int32_t value) {
        m_clearDropActive = on;
        m_clearDropValue = on ? value : 100;
    }
    bool isClearDropActive() const { return m_clearDropActive; }
    int32_t getClearDropValue() const { return m_clearDropValue; }

    // The field world makes NPCs (it owns them): for each active NPC entry of the map (with flag
    // 1 only those no standing NPC took over) it creates and places one.
    using NpcCreator = void (*)(int32_t fieldMapId, int32_t flag);
    void setNpcCreator(NpcCreator creator) { m_npcCreator = creator; }
    void createNpcs(int32_t fieldMapId, int32_t flag) const {
        if (m_npcCreator != nullptr)
            m_npcCreator(fieldMapId, flag);
    }

private:
    FMICharacter* m_player = nullptr;
    std::vector<FMICharacter*> m_enemies;
    std::vector<FMICharacter*> m_npcs;
    NpcCreator m_npcCreator = nullptr;
    bool m_clearDropActive = false;
    int32_t m_clearDropValue = 100;
};
