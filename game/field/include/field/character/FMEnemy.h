// An enemy walking visibly on a field map, made from an enemy placement: it keeps the placement's
// id, the enemy record of that placement and the kind it was spawned with, stands in the enemy
// collision group and steps only while in view (or while an event runs).
#pragma once

#include <cstdint>

#include "field/character/FMICharacter.h"

struct FMEnemyPlacement;
struct FMEnemyRecord;

class FMEnemy : public FMICharacter {
public:
    FMEnemy(int32_t charaId, int32_t b, int32_t c, const FMEnemyPlacement* placement, int32_t enemyNumber,
            int32_t modelOption);

    ~FMEnemy() override;

    bool preUpdate(float dt) override;
    // Set-up once the model is in the scene: a fresh brain wait, the wait motion at a random time.
    void onModelLoaded() override;
    void createCollision(float radiusScale, float heightScale) override;
    // The enemy's "!" and "?" above it, keyed by its map-symbol value.
    FMIconEmotion* setEmotionIcon(int32_t kind) override;
    void unsetEmotionIcon() override;
    // The distance fade; coming back from near the camera leaves inView as it was.
    void updateVisibility(float dt, const Vector3& cameraEye, float farSquared) override;
    // The model's node effects and its resident timeline set go while an overlay covers the
    // field and come back after it.
    void unloadModelResources() override;
    void reloadModelResources() override;
    bool isForceEncount() const override { return m_forceEncount; }
    // The placement's id, whether or not the enemy table has a record for it.
    int32_t getEncountIndex() const override { return m_placementIndex; }
    const FMEnemyPlacement* getEnemyData() const override { return m_placement; }
    const FMEnemyRecord* getEnemyRecord() const { return m_enemyData; }
    // The encounter group the brain picked; -1 without a brain.
    int32_t getEncountGroup() const;

    int32_t getPlacementId() const override { return m_placementIndex; }
    int32_t getEnemyRecordId() const override { return m_placementIndex; }
    int32_t getEnemyKind() const override { return m_enemyNumber; }

private:
    const FMEnemyPlacement* m_placement;
    int32_t m_placementIndex;
    int32_t m_enemyNumber;
    const FMEnemyRecord* m_enemyData;
    bool m_forceEncount = false;
    // The map-symbol value the enemy's icon is kept under, -1 without one.
    int32_t m_enemyIconKey = -1;
};
