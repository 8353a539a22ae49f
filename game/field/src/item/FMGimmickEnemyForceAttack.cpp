// The forced-encounter area.
#include "field/item/FMGimmickEnemyForceAttack.h"

#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/states/FMStateCore.h"
#include "field/gimmick/FMIGimmickObject.h"

// Ties a gimmick to one enemy, found by the character id in parameter 0. Each update enables it
// only while that enemy is present, and execute requests the encounter.
FMICharacter* FMGimmickEnemyForceAttack::findEnemy() const {
    const int32_t* p = getParameters();
    const FMCharacterCore* characters = FMGlobal::getCharacterCore();
    return p != nullptr && characters != nullptr ? characters->findEnemyByCharaId(p[0]) : nullptr;
}

void FMGimmickEnemyForceAttack::update(float dt) {
    const bool present = findEnemy() != nullptr;
    setEnabled(present);
    setActive(present, false);
    // The base update is not called here, so the object must be advanced directly.
    if (m_object != nullptr)
        m_object->update(dt);
}

void FMGimmickEnemyForceAttack::execute() {
    FMICharacter* enemy = findEnemy();
    if (!isEnabled() || enemy == nullptr)
        return;
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestGimmickForceEncount(getIndex(), enemy, 0);
}
