// The enemy-appearance area.
#include "field/item/FMGimmickAppearEnemy.h"

#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"

FMGimmickAppearEnemy::FMGimmickAppearEnemy(int32_t index, int32_t state, FMGimmickProperty* record)
    : FMGimmickBase(index, state, record) {
    if (const int32_t* p = getParameters())
        m_enemyGroup = p[1];
}

void FMGimmickAppearEnemy::execute() {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (m_isSpawned || characters == nullptr)
        return;
    characters->placeEnemyGroup(m_enemyGroup);
    m_isSpawned = true;
}

void FMGimmickAppearEnemy::onLeaveRange() {
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    // While an earlier withdrawal still runs the group stays marked, and leaving asks again on a
    // later frame.
    if (!m_isSpawned || characters == nullptr || characters->isWithdrawing())
        return;
    characters->withdrawEnemyGroup(false, m_enemyGroup);
    m_isSpawned = false;
}
