// The message state of a motion-and-message gimmick: the player stops and a system message shows
// in a balloon (with a portrait for messages of the portrait kind, which fades out after the
// balloon closes) while the field enemies wait.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class SaveMessageBalloon;

class FMStateGimmickBarrels final : public FMIState {
public:
    static constexpr int32_t kStateId = 18;
    // The system-message balloon mode that shows a portrait.
    static constexpr int32_t kPortraitMode = 2;

    FMStateGimmickBarrels(int32_t gimmickIndex, int32_t systemMessage);
    ~FMStateGimmickBarrels() override;

    void initialize() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    int32_t getGimmickIndex() const { return m_gimmickIndex; }
    SaveMessageBalloon* getMessage() const { return m_message.get(); }

private:
    void enterShow() {}
    int32_t updateShow(float dt);
    void drawMessage();

    std::unique_ptr<UtilMode<FMStateGimmickBarrels>> m_runner;
    int32_t m_gimmickIndex;
    int32_t m_systemMessage;
    std::unique_ptr<SaveMessageBalloon> m_message;
};
