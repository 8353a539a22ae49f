// The options screen as an object (kind 1: the in-game option menu the main menu runs embedded).
// Its pages are not built yet: its option page reports finished as soon as it has started, so the
// item returns to the top menu at once.
#pragma once

#include <cstdint>

#include "core/GameModeBase.h"

class Option final : public GameModeBase {
public:
    static constexpr int32_t kKindInGame = 1;

    Option(GameModeManager* manager, int32_t kind);

    void start() override;
    bool animate(float) override { return !m_finished; }
    bool update(float) override { return !m_finished; }
    bool render() override { return true; }

    bool isFinished() const { return m_finished; }
    int32_t getKind() const { return m_kind; }

private:
    int32_t m_kind;
    bool m_finished = false;
};
