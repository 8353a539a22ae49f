// The dungeon entry and exit events.
#include "field/dungeon/FMDungeonEvents.h"

#include <initializer_list>

#include "core/event/Event.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/EventCmdArgList.h"
#include "field/mode/FMCore.h"
#include "field/states/FMStateCore.h"

namespace dungeonevent {

namespace {

// Builds the dungeon events as flat lists of 32-bit words, each command code followed by its
// arguments, and starts such a list as page 0 of a new event. The build functions only put words
// together and touch no game state; startDungeonEvent() needs a running field mode with an event
// manager. WordList collects the words and closes the list with the end code.
constexpr uint32_t kMacroTimeWait = 0x70000001u;
constexpr uint32_t kMacroCharaWait = 0x70000003u;
constexpr uint32_t kCharaTimeWait = 0x73000003u;
constexpr uint32_t kCharaMotionSet = 0x73000005u;
constexpr uint32_t kCharaMotionWait = 0x73000006u;
constexpr uint32_t kCharaMotionSetDiv = 0x73000008u;
constexpr uint32_t kCharaMotionSetSpeed = 0x73000009u;
constexpr uint32_t kCharaMotionSetLoop = 0x7300000Au;
constexpr uint32_t kCharaMoveSet = 0x73000012u;
constexpr uint32_t kCharaMoveWait = 0x73000013u;
constexpr uint32_t kCharaRotMoveSet = 0x7300001Au;
constexpr uint32_t kCharaRotMoveWait = 0x7300001Du;
constexpr uint32_t kCharaEffAdd = 0x73000026u;
constexpr uint32_t kEventSetPostEffect = 0x7500000Du;
constexpr uint32_t kEventContrastWait = 0x75000015u;
constexpr uint32_t kEventVoicePlay = 0x7500001Fu;
constexpr uint32_t kSoundSePlay = 0x75100001u;
constexpr uint32_t kContrastSet = 0x75200001u;
constexpr uint32_t kContrastWait = 0x75200003u;

constexpr int32_t kPostEffectWave = 16;
constexpr int32_t kContrastTypeFieldMap = 0;
constexpr int32_t kContrastModeBlackOut = 2;
constexpr int32_t kLeaveSound = 409;
constexpr float kTurnThreshold = 0.31830987f;
constexpr float kDegreesPerRadian = 57.29578f;

class WordList {
public:
    // No argument count is stored in the list, so the number of words passed has to match what the
    // command reads. Negative arguments keep their bit pattern: -1 becomes 0xFFFFFFFF.
    WordList& add(uint32_t code, std::initializer_list<int32_t> words) {
        m_words.push_back(code);
        for (const int32_t word : words)
            m_words.push_back(uint32_t(word));
        return *this;
    }
    // The words are moved out, so the list is spent after this call.
    std::vector<uint32_t> finish() {
        m_words.push_back(ECT_END);
        return std::move(m_words);
    }

private:
    std::vector<uint32_t> m_words;
};

// The wave, then the field fading to black, waited for by the field and by the event.
void addLeaveFade(WordList& list) {
    // The fade is set before the two waits that depend on it; the callers add this block last so
    // that the list ends with the screen faded.
    list.add(kEventSetPostEffect, {-1, -1, 150, kPostEffectWave})
        .add(kContrastSet, {kContrastTypeFieldMap, kContrastModeBlackOut, 80})
        .add(kContrastWait, {0})
        .add(kEventContrastWait, {0});
}

// The two effects of the jump into the light.
void addJumpEffects(WordList& list, int32_t p) {
    list.add(kCharaEffAdd, {p, 11, 0, 1327, 5, p, 1, -1, 137, 18, 50, 0, 0, 0, 0, 100, 100, 100, 0, 0, 0, 0, -1, -1, -1})
        .add(kCharaEffAdd,
             {p, 13, 0, 1409, 5, p, 1, 0, 113, 0, 100, 0, 0, 0, 0, 70, 70, 70, 212, 130, 219, 0, -1, -1, -1});
}

} // namespace

WalkInTurn chooseWalkInTurn(float d) {
    // The comparisons are strict, so a value equal to the threshold counts as no turn. For example
    // 0.5 gives motion 30, -0.5 gives motion 40, and 0.2 gives motion 0 with the shorter time of
    // 20.
    if (d > kTurnThreshold)
        return WalkInTurn{30, -100, 36};
    if (d < -kTurnThreshold)
        return WalkInTurn{40, -100, 36};
    return WalkInTurn{0, 1, 20};
}

std::vector<uint32_t> buildWalkInEvent(int32_t p, float angle, const WalkInTurn& turn, int32_t x, int32_t z) {
    WordList list;
    // The angle comes in radians and is cut to whole degrees, not rounded: 1.57 is 89.95 degrees
    // and becomes 89. The turn starts together with its motion, and both are waited for before the
    // walk is set.
    list.add(kCharaRotMoveSet, {p, 0, int32_t(angle * kDegreesPerRadian), 0, turn.time, 0})
        .add(kCharaMotionSet, {p, turn.motion, 0, 0, -1})
        .add(kCharaMotionSetDiv, {p, -100, turn.division, 0})
        .add(kCharaMotionWait, {p})
        .add(kCharaRotMoveWait, {})
        .add(kCharaMoveSet, {p, 0, p, 0, x, 0, z, 1, 0, 150, 0, 0, 0})
        .add(kCharaMotionSet, {p, 10, 0, 0, -1})
        .add(kCharaMotionSetDiv, {p, -100, -100, 0})
        .add(kCharaMotionWait, {p})
        .add(kCharaMotionSet, {p, 12, 0, 0, -1})
        .add(kCharaMotionSetDiv, {p, -100, -100, 0})
        .add(kCharaMotionWait, {p})
        .add(kCharaMoveWait, {})
        .add(kMacroCharaWait, {p});
    return list.finish();
}

std::vector<uint32_t> buildWarpEvent(int32_t p, int32_t voice) {
    WordList list;
    list.add(kEventVoicePlay, {voice})
        .add(kCharaMotionSet, {p, 4420, 0, 30, 0})
        .add(kCharaMotionSetDiv, {p, -100, 14000, 0})
        .add(kCharaMotionSetSpeed, {p, 150})
        .add(kCharaMotionWait, {p})
        .add(kCharaMotionSet, {p, 4420, 0, 0, 0})
        .add(kCharaMotionSetDiv, {p, 14000, -100, 0})
        .add(kCharaMotionSetSpeed, {p, 150});
    addJumpEffects(list, p);
    list.add(kCharaMotionWait, {p})
        .add(kCharaMotionSet, {p, 4421, 0, 0, 0})
        .add(kCharaMotionSetDiv, {p, -100, -100, 1})
        .add(kMacroTimeWait, {140})
        .add(kSoundSePlay, {kLeaveSound, 0, 100, 0, 0})
        .add(kMacroTimeWait, {100});
    addLeaveFade(list);
    return list.finish();
}

std::vector<uint32_t> buildJumpInEvent(int32_t p) {
    WordList list;
    // The voice is fixed here, whereas buildWarpEvent() takes it from its caller. Motion 4421 is
    // set before the effects and is not waited for; the timed waits below set the pace instead.
    list.add(kEventVoicePlay, {kJumpVoice})
        .add(kCharaMotionSetLoop, {p, 4420, 30, 0, 0})
        .add(kCharaMotionSetSpeed, {p, 150})
        .add(kCharaMotionWait, {p})
        .add(kCharaMotionSetLoop, {p, 4421, 0, 1, 0});
    addJumpEffects(list, p);
    // The third effect comes 50 after the two jump effects, and the leave sound follows further
    // waits of 25 and 170.
    list.add(kCharaTimeWait, {p, 50})
        .add(kCharaEffAdd, {p, 0, 0, 3154, 5, p, 1, 0, 0, 0, 0, 0, 0, 0, 0, 100, 100, 100, 0, 0, 0, 0, -1, -1, -1})
        .add(kCharaTimeWait, {p, 25})
        .add(kMacroTimeWait, {170})
        .add(kSoundSePlay, {kLeaveSound, 0, 100, 0, 0})
        .add(kMacroTimeWait, {100});
    addLeaveFade(list);
    return list.finish();
}

std::vector<uint32_t> buildExitEvent(int32_t p) {
    WordList list;
    // Motion 5330 is split at 8000 in the way buildWarpEvent() splits its own. Effects and sound
    // are added once the second part is set and before it is waited for.
    list.add(kCharaMotionSet, {p, 5330, 0, 120, 0})
        .add(kCharaMotionSetDiv, {p, -100, 8000, 0})
        .add(kCharaMotionSetSpeed, {p, 150})
        .add(kCharaMotionWait, {p})
        .add(kMacroCharaWait, {p})
        .add(kCharaMotionSet, {p, 5330, 0, 0, 0})
        .add(kCharaMotionSetDiv, {p, 8000, -100, 0})
        .add(kCharaMotionSetSpeed, {p, 150})
        .add(kCharaEffAdd, {p, 0, 0, 1327, 5, p, 2, 0, 15, 18, 100, 0, 0, 0, 0, 600, 600, 600, 0, 0, 0, 0, 1, -1, -1})
        .add(kCharaEffAdd, {p, 0, 0, 1405, 5, p, 2, 0, 0, 0, 100, 0, 0, 0, 0, 100, 100, 100, 0, 0, 0, 0, 1, -1, -1})
        .add(kSoundSePlay, {kLeaveSound, 0, 100, 0, 0})
        .add(kCharaMotionWait, {p})
        .add(kCharaMotionSet, {p, 5331, 0, 0, 0})
        .add(kCharaMotionSetDiv, {p, -100, -100, 1})
        .add(kMacroTimeWait, {100});
    addLeaveFade(list);
    return list.finish();
}

bool startDungeonEvent(const std::vector<uint32_t>& words) {
    FMCore* mode = FMCore::getInstance();
    EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    // Without a field mode or an event manager nothing is created and no state is changed.
    if (events == nullptr)
        return false;
    Event* event = createGameObject<Event>(EventStartRecord{}, events);
    if (event == nullptr)
        return false;
    event->onCreated();
    // Page 0 needs its words before it is selected, and the event is handed to the manager only
    // when both are done.
    event->setPageSequence(0, words);
    event->selectPage(0);
    // Set ahead of the start, so the flag is in place when the event begins; it stays set here
    // whatever startLoadedEvent() returns.
    mode->getStateCore().setSkipFieldResume(true);
    return events->startLoadedEvent(event, 1);
}

} // namespace dungeonevent
