// A gesture scene of the simple-event table.
#include "field/states/FMStateSimpleEvent.h"

#include <vector>

#include "ambrix/field/AXField.h"
#include "ambrix/field/AXFieldObject.h"
#include "core/dialog/SystemMessage.h"
#include "data/text/PadCaptions.h"
#include "event/Balloon.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataSimpleEventXml.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMPlayer.h"
#include "field/world/FMStage.h"
#include "field/world/FMWorld.h"

namespace {

// This blend, in seconds, is used when a motion starts from a pose that is not its lead-in.
// Motions that follow directly on one another in stepMotionPhase() use 0 instead.
constexpr float kSceneBlend = 0.5f;
constexpr float kSceneIdleBlend = 0.9f;
constexpr int32_t kSceneDecideButton = 1;

// The field's player: its motions, its idle stop and its model's motion end.
class FieldPlayerActor final : public FMSimpleEventActor {
public:
    void playMotion(int32_t motion, float blendSeconds, bool loop) override {
        if (FMICharacter* player = FMGlobal::getPlayer())
            player->setMotion(motion, 0, blendSeconds, loop, false);
    }
    void stopAndIdle(float blendSeconds) override {
        FMICharacter* player = FMGlobal::getPlayer();
        // FMPlayer has its own call for stopping and changing motion together. Any other character
        // in the player's place gets the plain motion change.
        if (auto* field = dynamic_cast<FMPlayer*>(player))
            field->stopAndSetMotion(0, -1, blendSeconds, true, false);
        else if (player != nullptr)
            player->setMotion(0, -1, blendSeconds, true, false);
    }
    bool isMotionFinished() const override {
        const FMICharacter* player = FMGlobal::getPlayer();
        const Chara* model = player != nullptr ? player->getModel() : nullptr;
        // Without a player or a model the motion counts as finished. Otherwise the scene would
        // wait for an end that cannot come.
        return model == nullptr || model->isMotionEnd();
    }
};

// This one object serves the scenes that have no actor of their own. It holds no data and looks
// the player up on each call, so sharing it does no harm.
FieldPlayerActor g_fieldPlayerActor;

const FMSimpleEventRow* findSimpleEventRow(int32_t id) {
    const FMDataSimpleEventXml* table = FMDataSimpleEventXml::peekInstance();
    return table != nullptr ? table->getRow(id) : nullptr;
}

// The parts are the 16-bit halves of a placed object's id pair, read as the objects read theirs.
int32_t objectKeyOf(int32_t high, int32_t low) {
    // Both halves are read as signed. High 1 and low 2 give 65538, high 1 and low 0xFFFF give
    // 65536 - 1 = 65535, and a high half of 0xFFFF is negative and gives -1.
    const int16_t group = int16_t(high);
    return group < 0 ? -1 : int32_t(group) * 65536 + int32_t(int16_t(low));
}

} // namespace

FMStateSimpleEvent::FMStateSimpleEvent(int32_t simpleEventId, int32_t keyHigh, int32_t keyLow)
    : m_runner(std::make_unique<UtilMode<FMStateSimpleEvent>>(this)), m_simpleEventId(simpleEventId),
      m_objectKey(objectKeyOf(keyHigh, keyLow)) {
    using S = FMStateSimpleEvent;
    // The order sets the mode numbers: 0 set-up, 1 without message, 2 message, 3 end. Set-up needs
    // no update function because enterSetUp() itself picks the next mode.
    m_runner->addMode(&S::enterSetUp, nullptr, nullptr);
    m_runner->addMode(nullptr, &S::updateNoMessage, nullptr);
    m_runner->addMode(&S::enterMessage, &S::updateMessage, nullptr);
    m_runner->addMode(&S::enterEnd, &S::updateEnd, nullptr);
}

FMStateSimpleEvent::~FMStateSimpleEvent() {
    // This may run after an earlier finalize(). The m_enemiesHeld flag makes the second call do
    // nothing, so enemies held by somebody else are not released.
    finalize();
    m_balloon.reset();
    m_runner.reset();
}

FMSimpleEventActor& FMStateSimpleEvent::actor() { return m_actor != nullptr ? *m_actor : g_fieldPlayerActor; }

void FMStateSimpleEvent::initialize() {
    setStateId(kStateId);
    actor().stopAndIdle(kSceneIdleBlend);
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore()) {
        characters->setEnemiesWaiting(true);
        // This is noted only when the enemies were really told to wait, and finalize() releases
        // them on the strength of it.
        m_enemiesHeld = true;
    }
    m_runner->changeMode(0);
}

void FMStateSimpleEvent::finalize() {
    if (!m_enemiesHeld)
        return;
    m_enemiesHeld = false;
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(false);
}

bool FMStateSimpleEvent::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    // The world has already moved the motions on, so a motion that ended this frame is seen here,
    // and the runner then works with the new phase without a frame's delay.
    stepMotionPhase();
    m_runner->update(dt);
    if (m_balloon)
        m_balloon->update(dt);
    return true;
}

bool FMStateSimpleEvent::render() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    if (m_balloon)
        m_balloon->draw();
    return true;
}

// ---- mode 0: the current row ----

void FMStateSimpleEvent::startLoopOrEnd(float blend, Phase withoutLoop) {
    // loopNum chooses the kind of loop: above 0 is a counted one, below 0 an endless one, and 0
    // means none even if a loop motion is given.
    if (m_row->loop != -1 && m_row->loopNum != 0) {
        if (m_row->loopNum > 0) {
            actor().playMotion(m_row->loop, blend, false);
            // The first pass is playing already, so it is taken off. With loopNum 3 the counter
            // starts at 2, and stepMotionPhase() plays the motion twice more.
            m_loopCounter = m_row->loopNum - 1;
            m_phase = kCountedLoop;
        } else {
            actor().playMotion(m_row->loop, blend, true);
            m_loopCounter = 0;
            m_phase = kEndlessLoop;
        }
    } else if (m_row->end != -1) {
        actor().playMotion(m_row->end, blend, false);
        m_phase = kEnd;
    } else {
        m_phase = withoutLoop;
    }
}

void FMStateSimpleEvent::enterSetUp() {
    // goOn() comes back through here with the id of the next row, so the row is looked up anew
    // each time.
    m_row = findSimpleEventRow(m_simpleEventId);
    if (m_row == nullptr) {
        // An id without a row: the scene ends as a row without anything would.
        m_runner->changeMode(3);
        return;
    }
    if (m_row->useObjMotion) {
        const FMStage* stage = FMGlobal::getStage();
        if (const ambrix::AXField* field = stage != nullptr ? stage->getField() : nullptr) {
            std::vector<ambrix::AXFieldObject*> objects;
            // Several placed objects may share the key, and each one found replays its motion.
            field->findObjectsByKey(m_objectKey, objects);
            for (ambrix::AXFieldObject* object : objects)
                object->replayMotion();
        }
    }
    m_phase = kIdle;
    if (m_row->start != -1) {
        actor().playMotion(m_row->start, kSceneBlend, false);
        m_phase = kStart;
    } else {
        startLoopOrEnd(kSceneBlend, kIdle);
        // The row has no motion at all, so the actor is put into its idle pose and does not hold
        // what the previous row left.
        if (m_phase == kIdle)
            actor().stopAndIdle(kSceneIdleBlend);
    }
    // A sysMess of -1 means the row has no text. Mode 1 then lets the motions alone decide when to
    // go on.
    m_runner->changeMode(m_row->sysMess == -1 ? 1 : 2);
}

// ---- mode 1: no message (or the message has closed) ----

int32_t FMStateSimpleEvent::updateNoMessage(float) {
    if (m_row == nullptr)
        return 0;
    // The phases with an end of their own are brought to idle by stepMotionPhase(). An endless
    // loop has none, so the decide button has to break it.
    if (m_phase == kIdle) {
        goOn();
    } else if (m_phase == kEndlessLoop && checkPadButton(kSceneDecideButton, 0, -1)) {
        if (m_row->end != -1) {
            actor().playMotion(m_row->end, kSceneBlend, false);
            m_phase = kEnd;
        } else {
            goOn();
        }
    }
    return 0;
}

// ---- mode 2: the message ----

void FMStateSimpleEvent::enterMessage() {
    // The balloon is kept from row to row, so a chain of messages uses a single one.
    if (!m_balloon)
        m_balloon = std::make_unique<Balloon>();
    BalloonMessageRecord record{};
    if (const SystemMessage* messages = SystemMessage::getInstance())
        messages->makeBalloonMessage(&record, m_row->sysMess);
    m_balloon->addMessage(record, true);
    m_balloon->showMessage(0, true);
}

int32_t FMStateSimpleEvent::updateMessage(float) {
    m_balloon->checkAdvance();
    // Closing, or already closed again when the balloon has no frame to fade.
    if (!m_balloon->isClosed())
        return 0;
    // When the row asks for it, the scene goes on in mode 1 until the motion is over. Otherwise
    // the next row begins even though a motion may still run.
    if (m_row->waitMotionEnd && m_phase != kIdle) {
        // An endless loop would keep mode 1 waiting, so closing the message also sends it to its
        // end motion. Without an end motion, mode 1 waits for another press.
        if (m_phase == kEndlessLoop && m_row->end != -1) {
            actor().playMotion(m_row->end, kSceneBlend, false);
            m_phase = kEnd;
        }
        m_runner->changeMode(1);
    } else {
        goOn();
    }
    return 0;
}

// ---- mode 3: the end ----

void FMStateSimpleEvent::enterEnd() { actor().stopAndIdle(kSceneIdleBlend); }

int32_t FMStateSimpleEvent::updateEnd(float) {
    setDone(true);
    return 0;
}

void FMStateSimpleEvent::goOn() {
    // Rows form a chain through next, and -1 closes it. The null test covers an id without a row.
    if (m_row != nullptr && m_row->next != -1) {
        m_simpleEventId = m_row->next;
        m_runner->changeMode(0);
    } else {
        m_runner->changeMode(3);
    }
}

// ---- the motion phases, each frame before the runner ----

void FMStateSimpleEvent::stepMotionPhase() {
    // Only phases with a natural end are stepped. Idle has nothing to wait for, and an endless
    // loop is left to the button or the closing message.
    if (m_row == nullptr || (m_phase != kStart && m_phase != kCountedLoop && m_phase != kEnd) ||
        !actor().isMotionFinished())
        return;
    switch (m_phase) {
    case kStart:
        startLoopOrEnd(0.0f, kIdle);
        break;
    case kCountedLoop:
        // The counter holds the passes still to come. At 0 the last pass has just ended, so the
        // end motion follows, or idle if there is none.
        if (m_loopCounter > 0) {
            actor().playMotion(m_row->loop, 0.0f, false);
            --m_loopCounter;
        } else if (m_row->end != -1) {
            actor().playMotion(m_row->end, 0.0f, false);
            m_phase = kEnd;
        } else {
            m_phase = kIdle;
        }
        break;
    default:  // the end motion has ended
        m_phase = kIdle;
        break;
    }
}
