// A short gesture scene on the field from one row of the simple-event table: the player plays a
// start, loop and end motion, placed map objects of the scene's key may start their motions, and
// a system message may show in a speech balloon; rows chain through their "next" row. The field
// enemies wait while it runs.
//
// Motion phases: 0 idle, 1 start motion playing, 2 counted loop, 3 endless loop (a negative loop
// count: it ends when the decide button is down in a frame, or when the message closes with
// "waitMotionEnd" set), 4 end motion playing. A row without a message and without motions ends at
// once, after the idle motion.
#pragma once

#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class Balloon;
struct FMSimpleEventRow;

// The player as the scene moves it.
class FMSimpleEventActor {
public:
    virtual ~FMSimpleEventActor() = default;
    virtual void playMotion(int32_t motion, float blendSeconds, bool loop) = 0;
    // Stops the player's walk and plays the idle motion.
    virtual void stopAndIdle(float blendSeconds) = 0;
    // The player's model reports its motion finished.
    virtual bool isMotionFinished() const = 0;
};

class FMStateSimpleEvent final : public FMIState {
public:
    static constexpr int32_t kStateId = 41;
    enum Phase : int32_t { kIdle = 0, kStart = 1, kCountedLoop = 2, kEndlessLoop = 3, kEnd = 4 };

    // The key parts (16-bit halves, as a placed object's id pair) name the placed objects whose
    // motions the scene may start: -1 when the first part is negative, else first x 65536 + second.
    FMStateSimpleEvent(int32_t simpleEventId, int32_t keyHigh, int32_t keyLow);
    ~FMStateSimpleEvent() override;

    void initialize() override;
    void finalize() override;
    bool update(float dt) override;
    bool render() override;

    // The field's player unless set (the actor is not owned).
    void setActor(FMSimpleEventActor* actor) { m_actor = actor; }

    int32_t getSimpleEventId() const { return m_simpleEventId; }
    int32_t getObjectKey() const { return m_objectKey; }
    int32_t getPhase() const { return m_phase; }
    int32_t getLoopCounter() const { return m_loopCounter; }
    int32_t getSubMode() const { return m_runner->currentMode(); }
    Balloon* getBalloon() const { return m_balloon.get(); }

private:
    void enterSetUp();
    int32_t updateNoMessage(float dt);
    void enterMessage();
    int32_t updateMessage(float dt);
    void enterEnd();
    int32_t updateEnd(float dt);
    void stepMotionPhase();
    // The start of the loop (or of the end motion when there is none) at the blend given.
    void startLoopOrEnd(float blendSeconds, Phase withoutLoop);
    void goOn();
    FMSimpleEventActor& actor();

    std::unique_ptr<UtilMode<FMStateSimpleEvent>> m_runner;
    std::unique_ptr<Balloon> m_balloon;
    const FMSimpleEventRow* m_row = nullptr;
    int32_t m_simpleEventId;
    int32_t m_objectKey;
    int32_t m_phase = kIdle;
    int32_t m_loopCounter = 0;
    FMSimpleEventActor* m_actor = nullptr;
    bool m_enemiesHeld = false;
};
