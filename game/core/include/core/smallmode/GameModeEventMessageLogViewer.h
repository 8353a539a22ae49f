// The message-log viewer (type 29): shows the log of the last event messages over the screen of
// the mode that opened it, keeps that mode updating and drawing beneath it, and removes itself
// once the player has closed the log. The request's 64-bit value names the calling mode.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"
#include "event/EventMessageLogWindow.h"

class GameModeEventMessageLogViewer final : public GameModeBase {
public:
    GameModeEventMessageLogViewer(GameModeManager* manager, IGameMode* caller);
    ~GameModeEventMessageLogViewer() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    int32_t getRenderPriority() const override { return kRenderPriorityMessageLog; }

    const EventMessageLogWindow& getView() const { return m_view; }
    IGameMode* getCaller() const { return m_pCaller; }

private:
    bool runsCaller() const;

    EventMessageLogWindow m_view;
    IGameMode* m_pCaller;
};
