// The shop state: the talk of an NPC whose talk opens a shop. It runs the talk's steps, but waits
// for the talk camera instead of a before-talk event and, in place of the balloon, asks for the
// shop's menu, which no mode of this game answers, so the talk goes straight on to its end.
#pragma once

#include "field/talk/FMStateTalk.h"

class FMStateShop final : public FMStateTalk {
public:
    static constexpr int32_t kShopVoiceChannel = 1;

    FMStateShop(FMICharacter* npc, int32_t npcFieldId, int32_t npcCharaId) : FMStateTalk(npc, npcFieldId, npcCharaId) {}

    // Shows the calendar again (it is hidden while the shop is open).
    ~FMStateShop() override;

    void initialize() override;

    // Shop records pushed on the field mode's layer (each names no mode: nothing opened).
    int32_t getShopRequests() const { return m_shopRequests; }

protected:
    int32_t updateBeforeEvent(float dt) override;
    void enterBalloon() override;
    int32_t updateBalloon(float dt) override;

private:
    int32_t m_shopRequests = 0;
};
