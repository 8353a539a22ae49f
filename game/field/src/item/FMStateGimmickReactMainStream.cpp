// The reaction stream.
#include "field/item/FMStateGimmickReactMainStream.h"

#include "core/gamemode/GameObjectHeap.h"
#include "event/EventCmdArgList.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/data/FMDataGimmick.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/item/FMGimmickReactComponents.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Runs a gimmick reaction as a fixed row of phases, one component object for each, until the last
// has finished. create picks the components from the gimmick type's record, and initialize holds
// the player and the enemies still, binds the components and starts phase 0. From then on the mode
// runner drives enterPhase, updatePhase and drawPhase, which share m_current, the component of the
// running phase. finalize undoes the holds and frees the components; it runs its work once,
// whether called directly or from the destructor.
constexpr uint32_t kStreamSetBrainMode = 0x71000009;  // ECT_FIELDMAP_CHARA_SET_BRAIN_MODE
constexpr uint32_t kStreamBrainBefore = 5;            // the brain kind before the current one

// Gives null both when the manager is absent and when no gimmick has the index, so callers need a
// single check.
FMGimmickBase* findStreamGimmick(int32_t index) {
    const FMGimmickManager* gimmicks = FMGlobal::getGimmickManager();
    return gimmicks != nullptr ? gimmicks->findGimmickByIndex(index) : nullptr;
}

} // namespace

std::unique_ptr<FMGimmickReactComponentBase> FMStateGimmickReactMainStream::makeComponent(int32_t phase,
                                                                                          int32_t kind) {
    // Kinds run 0 to 4; anything else, -1 included, is the base.
    if (kind < 0 || kind > 4)
        return std::make_unique<FMGimmickReactComponentBase>();
    // Phase and kind are packed into one number. Kind is at most 4 here, below the factor 8, so
    // two pairs cannot meet: phase 1 with kind 2 gives 10, phase 2 with kind 0 gives 16. A pair
    // without a case, such as PHASE_GET_ITEM with kind 1, gets the base component, so the result
    // is never null.
    switch (phase * 8 + kind) {
    case PHASE_PLAYER * 8 + 0: return std::make_unique<FMGimmickReactCmpPlayerNormalCollect>();
    case PHASE_PLAYER * 8 + 1: return std::make_unique<FMGimmickReactCmpPlayerTalkMatterCollect>();
    case PHASE_PLAYER * 8 + 2: return std::make_unique<FMGimmickReactCmpPlayerTreasureCollect>();
    case PHASE_PLAYER * 8 + 3: return std::make_unique<FMGimmickReactCmpPlayerItemUse>();
    case PHASE_GIMMICK * 8 + 0: return std::make_unique<FMGimmickReactCmpGimmickWandAction>();
    case PHASE_GIMMICK * 8 + 1: return std::make_unique<FMGimmickReactCmpGimmickTreasureBox>();
    case PHASE_GIMMICK * 8 + 2: return std::make_unique<FMGimmickReactCmpGimmickItemUse>();
    case PHASE_GET_ITEM * 8 + 0: return std::make_unique<FMGimmickReactCmpGetItemCollect>();
    case PHASE_WAIT * 8 + 0: return std::make_unique<FMGimmickReactCmpWaitTimeNormalCollect>();
    case PHASE_WAIT * 8 + 1: return std::make_unique<FMGimmickReactCmpWaitTimeMissionCollect>();
    case PHASE_WAIT * 8 + 2: return std::make_unique<FMGimmickReactCmpWaitTimeEffect>();
    case PHASE_AFTER * 8 + 0: return std::make_unique<FMGimmickReactCmpAfterCollect>();
    case PHASE_AFTER * 8 + 1: return std::make_unique<FMGimmickReactCmpAfterTalkMatter>();
    case PHASE_AFTER * 8 + 2: return std::make_unique<FMGimmickReactCmpAfterTreasure>();
    case PHASE_AFTER * 8 + 3: return std::make_unique<FMGimmickReactCmpAfterTeleportDim>();
    case PHASE_AFTER * 8 + 4: return std::make_unique<FMGimmickReactCmpAfterEvent>();
    default: return std::make_unique<FMGimmickReactComponentBase>();
    }
}

// Every check on the gimmick, its type record and the descriptor index comes before the
// allocation, so a refused request returns null and leaves nothing to free.
FMStateGimmickReactMainStream* FMStateGimmickReactMainStream::create(int32_t gimmickIndex, int32_t descriptorIndex) {
    const FMGimmickBase* gimmick = findStreamGimmick(gimmickIndex);
    const FMGimmickTypeRecord* row = gimmick != nullptr ? findGimmickType(gimmick->getTypeId()) : nullptr;
    if (row == nullptr || descriptorIndex < 0 || descriptorIndex >= FMGimmickTypeRecord::kSlotCount)
        return nullptr;
    auto* stream = createGameObject<FMStateGimmickReactMainStream>(gimmickIndex);
    if (stream == nullptr)
        return nullptr;
    const auto& descriptor = row->react[size_t(descriptorIndex)];
    // The descriptor holds one kind for each phase, in phase order. The constructor knows only the
    // gimmick index, so the components are put in here, before initialize binds them.
    for (int32_t phase = 0; phase < kPhaseCount; ++phase)
        stream->m_components[size_t(phase)] = makeComponent(phase, descriptor[size_t(phase)]);
    return stream;
}

FMStateGimmickReactMainStream::FMStateGimmickReactMainStream(int32_t gimmickIndex)
    : m_runner(std::make_unique<UtilMode<FMStateGimmickReactMainStream>>(this)), m_gimmickIndex(gimmickIndex) {
    m_player = FMGlobal::getPlayer();
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateGimmickReactMainStream::drawPhase);
    // All modes share the same enter and update functions. There is one mode for each phase, added
    // in order, so the runner's current mode number is also the index into m_components.
    for (int32_t phase = 0; phase < kPhaseCount; ++phase)
        m_runner->addMode(&FMStateGimmickReactMainStream::enterPhase, &FMStateGimmickReactMainStream::updatePhase,
                          nullptr);
}

FMStateGimmickReactMainStream::~FMStateGimmickReactMainStream() {
    // The components are cleaned up while the stream they were bound to still exists, and the
    // runner, which calls back into this object, goes after them.
    finalize();
    m_runner.reset();
}

// A number outside the phases gives null instead of reading past the array; enterPhase and
// updatePhase both accept a null component.
FMGimmickReactComponentBase* FMStateGimmickReactMainStream::getComponent(int32_t phase) const {
    return phase >= 0 && phase < kPhaseCount ? m_components[size_t(phase)].get() : nullptr;
}

void FMStateGimmickReactMainStream::initialize() {
    // The player's brain answers as an event brain and holds still; the brain stays the same.
    if (m_player != nullptr)
        if (FMBrainBase* brain = m_player->getBrain()) {
            brain->setKind(BRAIN_MODE_EVENT);
            brain->setHold(true);
        }
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(true);
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore()) {
        advertise->hideAccessIcon(true);
        advertise->hideAllGimmickInfo();
    }
    setStateId(kStateId);
    // The gimmick is looked up before the components are bound, so m_gimmick is already set when
    // bind hands them this stream. It may be null if the gimmick is no longer found.
    m_gimmick = findStreamGimmick(m_gimmickIndex);
    for (auto& component : m_components)
        if (component != nullptr)
            component->bind(this);
    // The first phase is requested last, so no component can be started before it is bound.
    m_runner->changeMode(0);
}

void FMStateGimmickReactMainStream::finalize() {
    if (m_finalized)
        return;
    m_finalized = true;
    // m_current points into m_components without owning anything, so it is cleared before the
    // components are destroyed.
    m_current = nullptr;
    for (auto& component : m_components) {
        if (component != nullptr)
            component->cleanup();
        component.reset();
    }
    // The player is asked for afresh instead of using the pointer stored in the constructor, which
    // may be out of date by the time the stream ends.
    if (FMICharacter* player = FMGlobal::getPlayer())
        if (FMBrainBase* brain = player->getBrain()) {
            // This relies on the brain still remembering the kind it had before initialize set
            // BRAIN_MODE_EVENT.
            brain->setKind(brain->getPrevKind());
            brain->setHold(false);
        }
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(false);
    if (FMCore* mode = FMCore::getInstance())
        mode->acceptEventCommand(EventCmdArgList(
            {kStreamSetBrainMode, uint32_t(UserDataEvent::getFlagValue4()), kStreamBrainBefore, ECT_END}));
}

// The world goes on animating during the reaction. The return value is the same every time; the
// end is reported through setDone in updatePhase.
bool FMStateGimmickReactMainStream::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateGimmickReactMainStream::render() {
    m_runner->draw();
    return true;
}

void FMStateGimmickReactMainStream::requestFollowUpEvent(int32_t eventId) {
    // The event is remembered first, so the id is kept even when there is no state core to take
    // the request.
    rememberEvent(eventId, false);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(eventId, false, 0, true);
}

void FMStateGimmickReactMainStream::enterPhase() {
    m_current = getComponent(m_runner->currentMode());
    if (m_current != nullptr)
        m_current->start();
}

int32_t FMStateGimmickReactMainStream::updatePhase(float dt) {
    // A component returns true from update once it has finished, and a missing one counts as
    // finished. The phase moves on by one at a time, and after the last the state is marked done
    // instead of changing mode.
    if (m_current != nullptr && !m_current->update(dt))
        return 0;
    const int32_t phase = m_runner->currentMode();
    if (phase + 1 < kPhaseCount)
        m_runner->changeMode(phase + 1);
    else
        setDone(true);
    return 0;
}

void FMStateGimmickReactMainStream::drawPhase() {
    // The world is drawn first so that the component's own drawing lies over it.
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    if (m_current != nullptr)
        m_current->draw();
}
