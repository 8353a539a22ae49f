// The forced encounter: an enemy placed by a forced-attack gimmick or a script attacks the player.
// The battle of the enemy's encounter row is pushed at once; afterwards the field camera is set
// behind the player again, both characters stand still, and the result decides: the enemy is
// removed (won, escaped) or stays (lost; drawn, when it goes back where it stood and the player
// to the gimmick's place). Escaping counts as a win here: the kill event runs and no grace is
// given.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"
#include "vxgl/math/Vector.h"

class BtlReturn;
class FMICharacter;

class FMStateGimmickForceEncount final : public FMIState {
public:
    // The first mode added is 0; the state runs modes 2 to 4 of the forced encounter.
    enum Mode : int32_t {
        MODE_BATTLE_START = 2,
        MODE_BATTLE_RESULT = 3,
        MODE_KILL_EVENT = 4,
    };
    static constexpr float kContrastSeconds = 0.5f;

    FMStateGimmickForceEncount();
    ~FMStateGimmickForceEncount() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    // Filled by the request before initialize.
    FMICharacter* enemy = nullptr;
    int32_t gimmickIndex = -1;
    int32_t firstStrikeKind = 0;
    // Taken from the enemy's encounter group at the request.
    int32_t encountRow = -1;

    int32_t getMode() const { return m_runner->currentMode(); }
    BtlReturn* battleResult() { return m_result.get(); }
    bool isWon() const { return m_won; }

private:
    void enterUnused();
    void enterBattleStart();
    int32_t updateBattleStart(float dt);
    void enterBattleResult();
    int32_t updateBattleResult(float dt);
    void enterKillEvent();
    int32_t updateKillEvent(float dt);
    void draw();

    std::unique_ptr<UtilMode<FMStateGimmickForceEncount>> m_runner;
    std::unique_ptr<BtlReturn> m_result;
    int32_t m_enemyCharaNo = -1;
    int32_t m_enemyFieldId = -1;
    Vector3 m_enemyPosition{0.0f};
    float m_cameraYaw = 0.0f;
    bool m_won = true;
};
