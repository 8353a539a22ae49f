// Field enemies: construction from a placement and the in-view frame step.
#include "field/FMEnemy.h"

#include "field/FMBrainBase.h"
#include "field/FMDataEnemy.h"

// Builds a field enemy from its placement and links it to its enemy record. The record is looked
// up by placement id, or by -1 without a placement, and stays null when there is no enemy table.
// The enemy brain is set only if the base constructor left none, and the encounter group is read
// from that brain, with -1 for no brain.
FMEnemy::FMEnemy(int32_t charaId, int32_t b, int32_t c, const FMEnemyPlacement* placement, int32_t enemyNumber,
                 int32_t modelOption)
    : FMICharacter(charaId, b, c, modelOption), m_placement(placement),
      m_placementIndex(placement != nullptr ? placement->placementId : -1), m_enemyNumber(enemyNumber) {
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    m_enemyData = table != nullptr ? table->findEnemyRecord(m_placementIndex) : nullptr;
    if (getBrain() == nullptr)
        setBrainMode(BRAIN_MODE_ENEMY, true);
}

bool FMEnemy::preUpdate(float dt) { return preUpdateTracked(dt); }

void FMEnemy::createCollision(float radiusScale, float heightScale) {
    createCollisionBody(radiusScale, heightScale, kEnemyBodyGroup);
}

int32_t FMEnemy::getEncountGroup() const {
    const FMBrainBase* brain = getBrain();
    return brain != nullptr ? brain->getEncountNo() : -1;
}
