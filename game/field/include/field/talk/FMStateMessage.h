// The message state: a few balloon messages shown over the field without a full event. The
// controlled character is put into event mode and plays its talk motion while the balloon shows;
// the state ends as soon as the balloon starts closing, and gives the character its previous
// brain back when it goes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/UtilMode.h"
#include "event/Balloon.h"
#include "field/states/FMIState.h"

class FMStateMessage final : public FMIState {
public:
    static constexpr int32_t kStateId = 32;
    // The talk motion the controlled character plays while the balloon shows.
    static constexpr int32_t kTalkMotion = 47;

    FMStateMessage(const std::vector<BalloonMessageRecord>& messages, bool freezeCharacters);
    ~FMStateMessage() override;

    void initialize() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    Balloon* getBalloon() const { return m_balloon.get(); }
    const std::vector<BalloonMessageRecord>& getMessages() const { return m_messages; }

private:
    void enterShow() {}
    int32_t updateShow(float dt);
    void drawMessage();

    std::unique_ptr<UtilMode<FMStateMessage>> m_runner;
    std::vector<BalloonMessageRecord> m_messages;
    bool m_freezeCharacters;
    std::unique_ptr<Balloon> m_balloon;
};
