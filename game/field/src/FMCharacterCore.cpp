// The field's character lists.
#include "field/FMCharacterCore.h"

#include <algorithm>

#include "field/FMICharacter.h"

// Takes characters off the field's lists and finds them by id. Removal only forgets the pointer
// and does not delete the character.
void FMCharacterCore::remove(FMICharacter* character) {
    if (m_player == character)
        m_player = nullptr;
    std::erase(m_enemies, character);
    std::erase(m_npcs, character);
}

FMICharacter* FMCharacterCore::findByCharaId(int32_t charaId) const {
    // The player is checked first, then enemies, then NPCs, so with a shared id the earliest in
    // that order wins.
    if (m_player != nullptr && m_player->getCharaId() == charaId)
        return m_player;
    for (FMICharacter* enemy : m_enemies)
        if (enemy != nullptr && enemy->getCharaId() == charaId)
            return enemy;
    for (FMICharacter* npc : m_npcs)
        if (npc != nullptr && npc->getCharaId() == charaId)
            return npc;
    return nullptr;
}
