// The phone's free-time apps: the player takes the phone out (a canned event), the free-space mode
// runs over the field, and the player puts the phone away (a second canned event). The phone is
// the cased one once event 72 has run. When the free-space mode cannot be opened the phone is put
// away at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateFreeSpace final : public FMIState {
public:
    static constexpr int32_t kStateId = 31;
    static constexpr int32_t kPhone = 452;        // "CHARA_ITEM_PHONE_A"
    static constexpr int32_t kCasedPhone = 588;   // "CHARA_ITEM_PHONECASE_00"
    static constexpr int32_t kCaseEvent = 72;

    FMStateFreeSpace();
    ~FMStateFreeSpace() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getPhone() const { return m_phone; }
    int32_t getSubMode() const { return m_runner->currentMode(); }
    bool wasAppOpened() const { return m_appOpened; }

    // The command words of the two canned events for the player's and the phone's characters.
    static std::vector<uint32_t> buildTakeOutEvent(int32_t player, int32_t phone);
    static std::vector<uint32_t> buildPutAwayEvent(int32_t player, int32_t phone);

private:
    void enterTakeOut();
    int32_t updateTakeOut(float dt);
    void enterApps();
    int32_t updateApps(float dt);
    void enterPutAway();
    int32_t updatePutAway(float dt);
    static bool isPlayerMotionDone();

    std::unique_ptr<UtilMode<FMStateFreeSpace>> m_runner;
    int32_t m_phone = kPhone;
    bool m_appOpened = false;
};
