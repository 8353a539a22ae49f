// The place-holder of the event skip icon (SKIP_ICON, layer 2): it shows nothing and takes no
// input; it only takes the skip icon's event command so that the command completes. The event
// system removes the mode by type when the player skips an event.
#pragma once

#include <cstdint>

#include "core/gamemode/EventExecGameModeBase.h"

inline constexpr uint32_t kEventCmdSkipIcon = 0x75000032;

class SkipIconGpGameMode final : public EventExecGameModeBase {
public:
    static constexpr int32_t kRenderPriority = 200;

    explicit SkipIconGpGameMode(GameModeManager* manager)
        : EventExecGameModeBase(manager, GAME_MODE_TYPE_SKIP_ICON) {}

    bool animate(float) override { return true; }
    bool preUpdate(float) override { return true; }
    bool update(float) override { return true; }
    bool render() override { return true; }
    int32_t getRenderPriority() const override { return kRenderPriority; }

    bool isMyCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == kEventCmdSkipIcon; }
    // The command's flag and two integers have no effect.
    bool execCommand(const EventCmdArgList&) override { return true; }
    bool updateCommand(float, const EventCmdArgList&) override { return true; }
};
