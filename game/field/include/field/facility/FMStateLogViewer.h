// The log viewer: opens the message-log mode over the field (layer 0) and ends once that mode,
// having been seen, is gone. The field enemies wait and the player stands while it runs.
#pragma once

#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateLogViewer final : public FMIState {
public:
    FMStateLogViewer();
    ~FMStateLogViewer() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    bool hasSeenLog() const { return m_seen; }

private:
    void enterOpen();
    int32_t updateOpen(float dt);

    std::unique_ptr<UtilMode<FMStateLogViewer>> m_runner;
    bool m_seen = false;
};
