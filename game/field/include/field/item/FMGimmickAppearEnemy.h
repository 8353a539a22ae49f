// An enemy-appearance area (type 30): while the player is inside, the field enemies of the group
// its second parameter names stand on the map; once the player has left, they fade out and go.
// The gimmick executes on its own (the manager calls execute while the player is in range and
// onLeaveRange while not). Whether the group stands is not saved.
#pragma once

#include "field/gimmick/FMGimmickBase.h"

class FMGimmickAppearEnemy final : public FMGimmickBase {
public:
    static constexpr int32_t kKind = 26;

    FMGimmickAppearEnemy(int32_t index, int32_t state, FMGimmickProperty* record);

    void execute() override;
    void onLeaveRange() override;
    bool isAutoExecute() const override { return true; }

    int32_t getEnemyGroup() const { return m_enemyGroup; }
    bool isSpawned() const { return m_isSpawned; }

private:
    int32_t m_enemyGroup = -1;
    bool m_isSpawned = false;
};
