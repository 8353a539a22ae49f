// The battle stage as the battle mode and the character manager use it: its stage number, whether
// it has loaded, its frame step and its colour when the scene dims around an acting character.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class GameModeBattle;

class BtlField {
public:
    // Stage numbers that exist.
    static constexpr int32_t kStageCount = 32;
    static bool isValidStage(int32_t stageId) { return stageId >= 0 && stageId < kStageCount; }

    BtlField(GameModeBattle* battle, int32_t stageId, int32_t variant, bool flag, bool loadNow)
        : m_battle(battle), m_stageId(stageId), m_variant(variant), m_flag(flag), m_loadNow(loadNow) {}
    virtual ~BtlField() = default;
    BtlField(const BtlField&) = delete;
    BtlField& operator=(const BtlField&) = delete;

    virtual bool isLoaded() const { return true; }
    virtual void update(float) { ++m_updateCount; }
    void dim(float = 0.0f) { m_color = Vector4(0.7f, 0.7f, 0.7f, 1.0f); }
    void undim(float = 0.0f) { m_color = Vector4(1.0f, 1.0f, 1.0f, 1.0f); }
    const Vector4& getColor() const { return m_color; }
    // Stops the stage's running field effect (a special skill takes the stage over).
    void stopFieldEffect() { m_fieldEffectRunning = false; }
    bool isFieldEffectRunning() const { return m_fieldEffectRunning; }
    int32_t getStageId() const { return m_stageId; }
    int32_t getVariant() const { return m_variant; }
    int32_t getUpdateCount() const { return m_updateCount; }

private:
    GameModeBattle* m_battle;
    int32_t m_stageId;
    int32_t m_variant;
    bool m_flag;
    bool m_loadNow;
    int32_t m_updateCount = 0;
    Vector4 m_color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_fieldEffectRunning = true;
};
