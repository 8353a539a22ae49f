// A forced-encounter area (type 25): exists only while the field enemy its first parameter names
// is on the map, and forces a battle with that enemy when the player enters it.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMICharacter;

class FMGimmickEnemyForceAttack final : public FMGimmickBase {
public:
    static constexpr int32_t kKind = 16;

    FMGimmickEnemyForceAttack(int32_t index, int32_t state, FMGimmickProperty* record)
        : FMGimmickBase(index, state, record) {}

    void update(float dt) override;
    void execute() override;

private:
    FMICharacter* findEnemy() const;
};
