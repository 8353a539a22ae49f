// The dungeon exit: asks (unless the annihilation skips the question), plays the way-out event,
// and changes to the map the party came from, at that map's entry place; the mission, the party's
// temporary modifiers and the world's dungeon flags are cleared on the way.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateExitDungeon final : public FMIState {
public:
    enum Mode : int32_t {
        MODE_QUESTION = 0,
        MODE_DECLINED = 1,
        MODE_EXIT_EVENT = 2,
        MODE_LOADING_ICON = 3,
        MODE_RETURN = 4,
    };
    static constexpr int32_t kExitQuestion = 2; // SYSTEM_MESSAGE_EXIT_DUNGEON

    explicit FMStateExitDungeon(bool skipQuestion);
    ~FMStateExitDungeon() override;

    void initialize() override;
    void finalize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getMode() const { return m_runner->currentMode(); }

private:
    void enterQuestion();
    int32_t updateQuestion(float dt);
    int32_t updateDeclined(float dt);
    void enterExitEvent();
    int32_t updateExitEvent(float dt);
    int32_t updateLoadingIcon(float dt);
    void enterReturn();
    int32_t updateReturn(float dt);
    void draw();

    std::unique_ptr<UtilMode<FMStateExitDungeon>> m_runner;
    bool m_skipQuestion;
    bool m_choice = false;
};
