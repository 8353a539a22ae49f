// Field enemies: construction from a placement and the in-view frame step.
#include "field/character/FMEnemy.h"

#include "field/brain/FMBrainBase.h"
#include "field/data/FMDataEnemy.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/mode/FMGlobal.h"
#include "field/notices/FMIconEmotion.h"
#include "field/world/FMStage.h"

FMEnemy::FMEnemy(int32_t charaId, int32_t b, int32_t c, const FMEnemyPlacement* placement, int32_t enemyNumber,
                 int32_t modelOption)
    : FMICharacter(charaId, b, c, modelOption), m_placement(placement),
      m_placementIndex(placement != nullptr ? placement->placementId : -1), m_enemyNumber(enemyNumber) {
    const FMDataEnemy* table = FMDataEnemy::getInstance();
    m_enemyData = table != nullptr ? table->findEnemyRecord(m_placementIndex) : nullptr;
    if (getBrain() == nullptr) {
        setBrainMode(BRAIN_MODE_ENEMY, true);
        if (FMBrainBase* brain = getBrain())
            brain->setEncountData(placement);
    }
}

FMEnemy::~FMEnemy() {
    // An icon still closing must not reach back to the enemy once it is gone.
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    if (advertise != nullptr && m_enemyIconKey != -1)
        if (FMIconEmotion* icon = advertise->findCharaEmotionIcon(m_enemyIconKey))
            icon->setTarget(nullptr);
}

void FMEnemy::onModelLoaded() {
    if (m_model != nullptr) {
        m_model->completeSetup();
        const FMStage* stage = FMGlobal::getStage();
        if (stage != nullptr && stage->renderManager != nullptr)
            m_model->addToRenderer(stage->renderManager);
    }
    if (getBrain() == nullptr)
        setBrainMode(BRAIN_MODE_ENEMY, true);
    if (FMBrainBase* brain = getBrain())
        brain->reset();
    setMotion(0, -1, 0.0f, true, true);
    setRandomMotion();
    resetColor();
    m_modelReady = true;
}

FMIconEmotion* FMEnemy::setEmotionIcon(int32_t kind) {
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    if (advertise == nullptr)
        return nullptr;
    m_enemyIconKey = getMapSymbol();
    FMIconEmotion* icon = advertise->setCharaEmotionIcon(m_enemyIconKey, kind);
    if (icon != nullptr)
        icon->setTarget(this);
    return icon;
}

void FMEnemy::unsetEmotionIcon() {
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    const int32_t key = m_enemyIconKey != -1 ? m_enemyIconKey : getMapSymbol();
    if (advertise == nullptr || key == -1)
        return;
    if (FMIconEmotion* icon = advertise->findCharaEmotionIcon(key))
        icon->setTarget(nullptr);
    advertise->hideCharaEmotionIcon(key);
    m_enemyIconKey = -1;
}

void FMEnemy::updateVisibility(float dt, const Vector3& cameraEye, float farSquared) {
    (void)dt;
    updateDistanceFade(cameraEye, farSquared, true);
}

void FMEnemy::unloadModelResources() {
    if (!m_modelReady)
        return;
    m_fadeState = FADE_STATE_UNDECIDED;
    m_fadeMove.setValue(1.0f);
    if (m_model == nullptr)
        return;
    m_model->killAllNodeEffects(m_model->getEffectManager());
    // The timeline set of the character database stops as well; the reload starts it again.
    m_model->getResidentEffects().stopAll();
}

void FMEnemy::reloadModelResources() {
    if (!m_modelReady || m_model == nullptr)
        return;
    // The resident effects come back from the character data; any still playing go first so none
    // is left behind without its slot.
    m_model->killAllNodeEffects(m_model->getEffectManager());
    m_model->buildEffectSlots();
    // The timeline set starts over from its first frame: a set still running is stopped first.
    CharaResidentEffects& resident = m_model->getResidentEffects();
    resident.stopAll();
    resident.clear();
    if (CharaEffectHost* manager = m_model->getEffectManager())
        resident.bind(manager);
    const FMStage* stage = FMGlobal::getStage();
    m_model->load(stage != nullptr ? stage->scene : nullptr);
}

bool FMEnemy::preUpdate(float dt) { return preUpdateTracked(dt); }

void FMEnemy::createCollision(float radiusScale, float heightScale) {
    createCollisionBody(radiusScale, heightScale, kEnemyBodyGroup);
}

int32_t FMEnemy::getEncountGroup() const {
    const FMBrainBase* brain = getBrain();
    return brain != nullptr ? brain->getEncountGroup() : -1;
}
