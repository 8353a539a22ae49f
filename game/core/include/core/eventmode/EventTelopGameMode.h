// The caption mode (type 8, render priority 1000, above the conversation modes): owns the caption
// executor, steps and draws it and hands it the event commands offered to the mode. A command
// offered while the executor is idle starts in the same call. Every live caption mode is listed
// in the application's telop list.
#pragma once

#include <memory>
#include <vector>

#include "camera/TelopList.h"
#include "core/eventmode/EventTelop.h"
#include "core/gamemode/GameModeBase.h"

class EventTelopGameMode : public GameModeBase {
public:
    static constexpr int32_t kRenderPriority = 1000;

    explicit EventTelopGameMode(GameModeManager* manager);
    ~EventTelopGameMode() override;

    bool animate(float) override { return true; }
    bool preUpdate(float) override { return true; }
    bool update(float dt) override;
    bool render() override;
    bool acceptEventCommand(const EventCmdArgList& cmd) override { return m_telop->acceptCommand(cmd); }
    bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) override {
        return m_telop->pushCommand(dt, cmd);
    }
    bool canAcceptEventCommand(const EventCmdArgList& cmd) override { return m_telop->canAccept(cmd); }
    void updateEventCommands(float dt) override { m_telop->processQueue(dt); }
    // The wait's answer travels in done; the mode answers false so the other modes of the layer
    // are still asked.
    bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) override;
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override {
        return m_telop->queryCommand(cmd, result);
    }
    int32_t getRenderPriority() const override { return kRenderPriority; }

    EventTelop& getTelop() { return *m_telop; }
    // The live caption modes (the application's telop list).
    static const TelopList& getRegistry();

private:
    std::unique_ptr<EventTelop> m_telop;
};
