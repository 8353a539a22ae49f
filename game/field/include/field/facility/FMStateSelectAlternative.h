// The Yes/No question of the field: the shared dialog window shows a system message's question
// with a Yes and a No item, the cursor starting on No, and the answer goes into a bool the
// requester owns (true only for a decided Yes). The requester waits behind this state and reads
// the answer once its own state is in front again.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class CommonDialogWindow;

class FMStateSelectAlternative final : public FMIState {
public:
    enum Mode : int32_t {
        MODE_OPEN = 0,
        MODE_INPUT = 1,
        MODE_CLOSE = 2,
    };
    // The shared Yes and No texts, and the caption of the question.
    static constexpr int32_t kYesTextId = 0x2E0020;
    static constexpr int32_t kNoTextId = 0x2E0021;
    static constexpr int32_t kCaptionTextId = 0x40003E;

    // Text ids of -1 take the shared Yes and No; holdEnemies keeps the field enemies waiting
    // while the state lives.
    FMStateSelectAlternative(bool* answer, int32_t messageNo, int32_t yesTextId, int32_t noTextId, bool stopPlayer,
                             bool holdEnemies);
    ~FMStateSelectAlternative() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getMode() const { return m_runner->currentMode(); }
    CommonDialogWindow& getWindow() { return *m_window; }
    int32_t getYesTextId() const { return m_yesTextId; }
    int32_t getNoTextId() const { return m_noTextId; }
    // Where the answer is written (the asking state's member).
    bool* getAnswerTarget() const { return m_answer; }

private:
    void enterOpen();
    int32_t updateOpen(float dt);
    void enterInput();
    int32_t updateInput(float dt);
    int32_t updateClose(float dt);
    void draw();

    std::unique_ptr<UtilMode<FMStateSelectAlternative>> m_runner;
    std::unique_ptr<CommonDialogWindow> m_window;
    bool* m_answer;
    int32_t m_messageNo;
    int32_t m_yesTextId;
    int32_t m_noTextId;
    bool m_stopPlayer;
    bool m_holdEnemies;
};
