// The encounter state: the player and a field enemy have met (the enemy touched the player, or the
// player's wand struck it first). It plays the strike, pushes the battle of the enemy's encounter
// row above the field, and once the battle has left the layer applies its result: the enemy is
// removed (won, escaped) or stays (lost, drawn), the player gets its grace after a win or a draw,
// and the lose, draw and kill events of the row are queued in front.
#pragma once

#include <cstdint>
#include <memory>

#include "camera/UtilMove.h"
#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"
#include "vxgl/math/Vector.h"

class BtlReturn;

class FMStateEncount final : public FMIState {
public:
    enum Mode : int32_t {
        MODE_FIRST_STRIKE = 0,
        MODE_BATTLE_START = 1,
        MODE_BATTLE_RESULT = 2,
        MODE_KILL_EVENT = 3,
    };
    static constexpr float kStrikeSeconds = 0.08f;
    static constexpr float kContrastSeconds = 0.3f;
    // The encounter row of none.
    static constexpr int32_t kNoEncountRow = 443;

    FMStateEncount();
    ~FMStateEncount() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    // Filled by the request before initialize. The enemy is named by its model's field id (-1:
    // the encounter does not come from a field enemy).
    int32_t enemyId = -1;
    int32_t encountRow = kNoEncountRow;
    // 1: the player struck first with the wand; 0: the enemy touched the player.
    int32_t firstStrikeKind = 0;
    int32_t requestValue = 0;

    int32_t getMode() const { return m_runner->currentMode(); }
    const BtlReturn& getBattleResult() const { return *m_result; }
    BtlReturn& battleResult() { return *m_result; }
    bool isWon() const { return m_won; }
    const Vector3& getEnemyPosition() const { return m_enemyPosition; }

private:
    void enterFirstStrike();
    int32_t updateFirstStrike(float dt);
    void enterBattleStart();
    int32_t updateBattleStart(float dt);
    void enterBattleResult();
    int32_t updateBattleResult(float dt);
    void enterKillEvent();
    int32_t updateKillEvent(float dt);
    void draw();

    std::unique_ptr<UtilMode<FMStateEncount>> m_runner;
    std::unique_ptr<BtlReturn> m_result;
    UtilMove<float> m_strikeMove;
    Vector3 m_enemyPosition{0.0f};
    bool m_won = true;
};
