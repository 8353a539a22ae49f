// The school gate and the bed: asks whether to move on, and on yes fades to black, lets the party
// recover, fades back in, sets the new part of the day and starts that part's event, if any. The
// field keeps running and drawing underneath.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateTransitionTimePart final : public FMIState {
public:
    static constexpr int32_t kStateId = 46;
    static constexpr int32_t kKindLeaveSchool = 18;
    static constexpr int32_t kKindBed = 19;
    // Event-check group of the events of the current time part.
    static constexpr int32_t kTimePartTriggerGroup = 42;

    // What a kind asks, fades and moves to.
    struct KindValues {
        int32_t message;
        int32_t yesTextId;
        int32_t noTextId;
        float fadeSeconds;
        int32_t timePart;
    };
    static KindValues valuesOf(int32_t kind);

    explicit FMStateTransitionTimePart(int32_t kind);
    ~FMStateTransitionTimePart() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getSubMode() const { return m_runner->currentMode(); }
    int32_t getKind() const { return m_kind; }

private:
    void enterQuestion();
    int32_t updateQuestion(float dt);
    void enterFadeOut();
    int32_t updateFadeOut(float dt);
    void enterNo() {}
    int32_t updateNo(float dt);
    void enterNewTimePart();
    int32_t updateNewTimePart(float dt);
    void drawWorld();
    bool isInFront() const;

    std::unique_ptr<UtilMode<FMStateTransitionTimePart>> m_runner;
    int32_t m_kind;
    bool m_answer = false;
};
