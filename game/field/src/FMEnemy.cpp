// Field enemies: construction from a placement and the in-view frame step.
#include "field/FMEnemy.h"

#include "field/FMBrainBase.h"
#include "field/FMDataEnemy.h"

FMEnemy::FMEnemy(int32_t charaId, int32_t b, int32_t c, const FMEnemyPlacement* placement, int32_t enemyNumber,
                 int32_t modelOption)
    : FMICharacter(charaId, b, c, modelOption), m_placement(placement),
      m_placementIndex(placement != nullptr ? placement->placementId : -1), m_enemyNumber(enemyNumber) {
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    m_enemyData = table != nullptr ? table->findEnemyRecord(m_placementIndex) : nullptr;
    if (getBrain() == nullptr)
        setBrainMode(BRAIN_MODE_ENEMY, true);
}

bool FMEnemy::preUpdate(float dt) {
    m_updating.store(true);
    checkModelReady();
    if (!m_updating.load() || (!isInView() && !isEventTest()))
        return false;
    FMBrainBase* brain = getBrain();
    if (brain != nullptr) {
        const Vector3 position = brain->getPosition();
        const Vector3 rotation = brain->getRotation();
        brain->update(dt);
        const Vector3 movedTo = brain->getPosition();
        const Vector3 turnedTo = brain->getRotation();
        bool moved = false;
        for (int i = 0; i < 3; ++i)
            moved = moved || movedTo[i] != position[i] || turnedTo[i] != rotation[i];
        m_brainMoved.store(moved);
    }
    return true;
}

void FMEnemy::createCollision(float radiusScale, float heightScale) {
    createCollisionBody(radiusScale, heightScale, kEnemyBodyGroup);
}

int32_t FMEnemy::getEncountGroup() const {
    const FMBrainBase* brain = getBrain();
    return brain != nullptr ? brain->getEncountNo() : -1;
}
