// The game-mode manager: request processing, passes, event-command routing and the registry.
#include "core/gamemode/GameModeManager.h"

#include <algorithm>

#include "camera/CameraCrossFade.h"
#include "camera/CharaCameraServices.h"
#include "camera/PositionTarget.h"
#include "camera/effect/PostEffectManager.h"
#include "camera/effect/PostEffectServices.h"
#include "core/event/Event.h"
#include "core/event/EventManager.h"
#include "core/gamemode/FrameDevice.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/gamemode/IGameMode.h"
#include "core/picture/ScreenCaptureList.h"
#include "ambrix/render/SharedRenderTargets.h"
#include "core/gamemode/TimeScaleController.h"
#include "event/EventCmdArgList.h"
#include "event/EventQueryResult.h"
#include "vxgl/dx11/GraphicsDevice.h"

namespace {

// Fixed storage, so the registry holds nothing when the heaps are taken down.
constexpr int32_t kMaxLiveManagers = 16;
// Entries below g_modeManagerCount are live and in registration order, and the rest are null. The
// array only borrows the managers and never frees one.
GameModeManager* g_modeManagers[kMaxLiveManagers] = {};
int32_t g_modeManagerCount = 0;

// The types isDebugModeOpen looks for, in order (51 is not among them).
constexpr int32_t kDebugModeTypes[] = {37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 52};

// Position targets and the cameras ask their questions through the current manager's query pass.
bool runQueryOnCurrentManager(const EventCmdArgList& query, EventQueryResult& result);
// The cameras' cross-fades go to the current manager's post effects, on their second list.
void startCrossFadeOnCurrentManager(float seconds);
constexpr int32_t kCameraCrossFadeList = 2;
// The queries the post effects ask through the current manager: the event camera (answered in
// the result's object field) and a battle character's index (its integer field, -1 unanswered).
constexpr uint32_t kQueryTargetIndex = 0x76000007u;

// Resolves the manager on each call, so the same function serves whichever manager is current. It
// returns null when there is no manager or the query goes unanswered; the cast relies on the
// answering side having stored a Camera in the object field.
Camera* postEffectEventCamera() {
    GameModeManager* manager = getGameModeManager();
    if (manager == nullptr)
        return nullptr;
    EventQueryResult result;
    if (!manager->queryEventCommand(EventCmdArgList({kQueryEventCamera}), result))
        return nullptr;
    return static_cast<Camera*>(result.object);
}

// Writes *answer only on success. A query that comes back answered but with first at -1 still
// returns false and leaves the caller's value as it was.
bool postEffectTargetIndex(int32_t id, int32_t* answer) {
    GameModeManager* manager = getGameModeManager();
    if (manager == nullptr)
        return false;
    EventQueryResult result;
    if (!manager->queryEventCommand(EventCmdArgList({kQueryTargetIndex, uint32_t(id)}), result) || result.first < 0)
        return false;
    *answer = result.first;
    return true;
}

void postEffectAddCapture(vxgl::CDX11Texture* target) { ScreenCaptureList::add(target); }
void postEffectRemoveCapture(vxgl::CDX11Texture* target) { ScreenCaptureList::remove(target); }

// Starts from the services already installed and replaces four of them, so entries set elsewhere
// survive the call.
void installPostEffectServices() {
    PostEffectServices services = getPostEffectServices();
    services.eventCamera = &postEffectEventCamera;
    services.translateTargetId = &postEffectTargetIndex;
    services.addCaptureTarget = &postEffectAddCapture;
    services.removeCaptureTarget = &postEffectRemoveCapture;
    setPostEffectServices(services);
}

} // namespace

// ---- registry ----

void GameModeManager::registerManager(GameModeManager* manager) {
    if (manager != nullptr && g_modeManagerCount < kMaxLiveManagers)
        g_modeManagers[g_modeManagerCount++] = manager;
}

// Closes the gap so the order of the others is kept: with A, B, C registered, removing B moves C
// to slot 1, clears slot 2 and leaves C current. A manager that is not in the list changes
// nothing.
void GameModeManager::unregisterManager(GameModeManager* manager) {
    for (int32_t i = 0; i < g_modeManagerCount; ++i) {
        if (g_modeManagers[i] != manager)
            continue;
        for (int32_t j = i + 1; j < g_modeManagerCount; ++j)
            g_modeManagers[j - 1] = g_modeManagers[j];
        g_modeManagers[--g_modeManagerCount] = nullptr;
        return;
    }
}

// The manager registered last is the current one. When it is unregistered, the one registered
// before it becomes current again, which is what lets one manager run inside another.
GameModeManager* getGameModeManager() { return g_modeManagerCount > 0 ? g_modeManagers[g_modeManagerCount - 1] : nullptr; }

namespace {

bool runQueryOnCurrentManager(const EventCmdArgList& query, EventQueryResult& result) {
    GameModeManager* manager = getGameModeManager();
    return manager != nullptr && manager->queryEventCommand(query, result);
}

// Does nothing when there is no manager or it has no post effects, so a camera can ask for a
// cross-fade at any time.
void startCrossFadeOnCurrentManager(float seconds) {
    GameModeManager* manager = getGameModeManager();
    if (manager != nullptr && manager->getPostEffectManager() != nullptr)
        manager->getPostEffectManager()->createPostEffect(POST_EFFECT_CROSS_FADE, 0, seconds,
                                                          kCameraCrossFadeList, nullptr, nullptr);
}

} // namespace

// ---- construction ----

GameModeManager::GameModeManager() {
    setEventQueryRunner(&runQueryOnCurrentManager);
    installCharaCameraServices();
    setCameraCrossFadeStarter(&startCrossFadeOnCurrentManager);
    m_eventManager = createGameObject<EventManager>(this, static_cast<EventModeHost*>(this));
    installPostEffectServices();
    m_postEffectManager = createGameObject<PostEffectManager>();
    if (m_postEffectManager != nullptr)
        m_postEffectManager->initialize();
    m_timeScaleController = createGameObject<TimeScaleController>();
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
        m_layers[layer].reserve(kGameModeReserve);
        m_queues[layer].reserve(kGameModeReserve);
    }
    // Registered last, so getGameModeManager does not return this manager until its helpers and
    // layers are set up. Until then the hooks above go to the previous manager, or find none.
    registerManager(this);
}

GameModeManager::~GameModeManager() {
    // The modes go first, because their destructors and the pop notifications may still use the
    // event, post-effect and time-scale objects. Those are then destroyed in the reverse order of
    // their creation.
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer)
        while (!m_layers[layer].empty())
            popMode(layer);
    destroyGameObject(m_timeScaleController);
    destroyGameObject(m_postEffectManager);
    destroyGameObject(m_eventManager);
    m_timeScaleController = nullptr;
    m_postEffectManager = nullptr;
    m_eventManager = nullptr;
    // Stays registered until here, so code run by the destructors above still finds a current
    // manager. The helper pointers are null by now, and the methods that use them test for that.
    unregisterManager(this);
    // A manager destroyed from inside one of its own passes would be a fault of the caller; the
    // retired objects are freed here all the same.
    m_passDepth = 1;
    leavePass();
}

// ---- groups and deferred removal ----

GameModeManager::ModeGroup* GameModeManager::topGroup(int32_t layer) const {
    if (!isLayerIndex(layer) || m_layers[layer].empty())
        return nullptr;
    return m_layers[layer].back();
}

// Puts a new empty group on top of the layer, which hides the modes of the group below from the
// passes. On a failed allocation it returns false and leaves the layer unchanged.
bool GameModeManager::pushGroup(int32_t layer) {
    ModeGroup* group = createGameObject<ModeGroup>();
    if (group == nullptr)
        return false;
    group->reserve(kGameModeReserve);
    m_layers[layer].push_back(group);
    return true;
}

// Tells a pass that a mode in its snapshot has since been taken out of its group. Such a mode is
// still allocated until the outermost pass ends, but must not be called any more.
bool GameModeManager::isRetired(const IGameMode* mode) const {
    return std::find(m_retiredModes.begin(), m_retiredModes.end(), mode) != m_retiredModes.end();
}

// Copies the pointers, because a mode called during a pass may add or remove modes and so
// invalidate iterators into the group. Modes added meanwhile are first seen by the next snapshot;
// removed ones are skipped through isRetired.
void GameModeManager::snapshotTopGroup(int32_t layer, std::vector<IGameMode*>& out) const {
    out.clear();
    if (const ModeGroup* group = topGroup(layer))
        out.assign(group->begin(), group->end());
}

// Takes ownership of a mode that is already out of its group. Inside a pass the mode may be on the
// call stack or in a snapshot, so freeing waits for leavePass; outside any pass it is freed at
// once.
void GameModeManager::retireMode(IGameMode* mode) {
    if (m_passDepth > 0)
        m_retiredModes.push_back(mode);
    else
        destroyGameObject(mode);
}

void GameModeManager::retireGroup(ModeGroup* group) {
    if (m_passDepth > 0)
        m_retiredGroups.push_back(group);
    else
        destroyGameObject(group);
}

// Only the outermost pass frees the retired objects. With two nested passes the depth goes from 2
// to 1 and nothing happens, then from 1 to 0 and both lists are emptied.
void GameModeManager::leavePass() {
    if (--m_passDepth > 0)
        return;
    m_passDepth = 0;
    // Freed in the order they were removed. The lists are swapped out first so a destructor that
    // starts another pass finds them empty.
    std::vector<IGameMode*> modes;
    modes.swap(m_retiredModes);
    std::vector<ModeGroup*> groups;
    groups.swap(m_retiredGroups);
    for (IGameMode* mode : modes)
        destroyGameObject(mode);
    for (ModeGroup* group : groups)
        destroyGameObject(group);
}

bool GameModeManager::quitRequested() const { return getGameHost().isQuitRequested(); }

// ---- requests ----

void GameModeManager::request(int32_t layer, int32_t kind, const GAMEMODE_CREATE_DATA& data) {
    m_pending = true;
    // Callers pass 0..2; anything else would index past the queues, so it is dropped.
    if (!isLayerIndex(layer))
        return;
    GameModeRequest entry;
    entry.kind = kind;
    entry.data = data;
    m_queues[layer].push_back(entry);
}

bool GameModeManager::processRequests() {
    // Executing a request runs mode code, which may call back in here. The nested call returns
    // false and leaves the queues to the outer loop, so no request runs twice.
    if (m_processing)
        return false;
    m_processing = true;
    // Layer 0 is given a base group before any request runs. The other layers get theirs when a
    // mode is first attached.
    if (m_layers[0].empty())
        pushGroup(0);
    bool executed = false;
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
        std::vector<GameModeRequest>& queue = m_queues[layer];
        // The size is read again on each step, so a request that a mode adds to this same layer
        // while starting is executed in this loop too.
        for (size_t i = 0; i < queue.size(); ++i) {
            // Copied, not referenced: a request added during execution can reallocate the queue
            // and leave a reference dangling.
            GameModeRequest entry = queue[i];
            executeRequest(layer, entry);
            executed = true;
        }
        queue.clear();
    }
    m_processing = false;
    return executed;
}

IGameMode* GameModeManager::createModeFor(const GAMEMODE_CREATE_DATA& data) { return createMode(*this, data); }

void GameModeManager::executeRequest(int32_t layer, const GameModeRequest& request) {
    const int32_t type = request.data.m_type;
    IGameHost& host = getGameHost();
    switch (request.kind) {
    case GAME_MODE_REQUEST_PUSH:
        if (type == GAME_MODE_TYPE_TITLE)
            host.clearCharaList(kEventCharaList);
        // A push puts the new mode in a group of its own, so the modes below stop being passed to
        // until a pop uncovers them.
        attachModeNotify(layer, createModeFor(request.data));
        break;
    case GAME_MODE_REQUEST_POP:
        popMode(layer);
        break;
    case GAME_MODE_REQUEST_CHANGE:
        // Empties the top group from its last mode to its first but keeps the group, and the new
        // mode goes into it. Groups further down are untouched and get no pop notification. The
        // test for an empty group is what ends the loop.
        while (ModeGroup* group = topGroup(layer)) {
            if (group->empty())
                break;
            destroyMode(layer, group->back());
        }
        if (type == GAME_MODE_TYPE_TITLE)
            host.clearCharaList(kEventCharaList);
        attachMode(layer, createModeFor(request.data));
        break;
    case GAME_MODE_REQUEST_CLEAR:
        // Removes all groups of the layer. After each pop the group uncovered is notified, even
        // though the next turn of the loop removes it as well.
        while (!m_layers[layer].empty())
            popMode(layer);
        break;
    case GAME_MODE_REQUEST_ADD:
        if (type == GAME_MODE_TYPE_FIELDMAP || type == GAME_MODE_TYPE_WORLDMAP)
            host.setCharaListActive(kEventCharaList, false, 0, -1);
        else if (type == GAME_MODE_TYPE_TITLE)
            host.clearCharaList(kEventCharaList);
        // An add joins the current top group, so the modes already there keep running beside the
        // new one and are not notified.
        attachMode(layer, createModeFor(request.data));
        break;
    case GAME_MODE_REQUEST_REMOVE_TYPE:
        destroyMode(layer, findMode(type, kGameModeAllLayers));
        break;
    default:
        break;
    }
}

// The mode must already be in its group, so that lookups made from start() can find it.
void GameModeManager::attachSteps(int32_t layer, IGameMode* mode) {
    mode->setLayer(layer);
    {
        // If start() removes its own mode, the scope keeps the object alive until start() has
        // returned. The mode pointer is not used after the scope closes, since it may be freed
        // there.
        PassScope scope(*this);
        mode->start();
    }
    // Runs after start(), so time spent loading there is not counted into the next frame's step.
    getGameHost().resetFrameClock();
    getGameHost().restartNowLoading();
}

// Takes ownership of the mode and frees it if a group cannot be created. Pushing onto an empty
// layer leaves two groups, an empty base group and the new one, so popping the mode does not
// remove the layer's last group.
void GameModeManager::attachModeNotify(int32_t layer, IGameMode* mode) {
    if (mode == nullptr)
        return;
    if (m_layers[layer].empty() && !pushGroup(layer)) {
        destroyGameObject(mode);
        return;
    }
    {
        PassScope scope(*this);
        std::vector<IGameMode*> modes;
        // Taken before the new group is pushed, so the modes about to be covered are told and the
        // new one is not. Notifying happens before start() as well.
        snapshotTopGroup(layer, modes);
        const int32_t type = mode->getTypeId();
        for (IGameMode* other : modes)
            if (!isRetired(other))
                other->onModePushed(type);
    }
    if (!pushGroup(layer)) {
        destroyGameObject(mode);
        return;
    }
    m_layers[layer].back()->push_back(mode);
    attachSteps(layer, mode);
}

// Adds to the top group without telling its modes, and creates a group only if the layer has none.
// The mode is owned from here on, and is freed if that group cannot be created.
void GameModeManager::attachMode(int32_t layer, IGameMode* mode) {
    if (mode == nullptr)
        return;
    if (m_layers[layer].empty() && !pushGroup(layer)) {
        destroyGameObject(mode);
        return;
    }
    m_layers[layer].back()->push_back(mode);
    attachSteps(layer, mode);
}

void GameModeManager::popMode(int32_t layer) {
    if (m_layers[layer].empty())
        return;
    ModeGroup* group = m_layers[layer].back();
    // The types are noted before the modes are retired, because outside a pass retireMode frees a
    // mode at once and it could no longer be asked. They are collected from the back: a group
    // holding A then B reports B, then A.
    std::vector<int32_t> popped;
    popped.reserve(group->size());
    while (!group->empty()) {
        IGameMode* mode = group->back();
        popped.push_back(mode->getTypeId());
        // Taken out of the group before it is retired, so a lookup made from its destructor no
        // longer finds it.
        group->pop_back();
        retireMode(mode);
    }
    m_layers[layer].pop_back();
    retireGroup(group);
    if (m_layers[layer].empty())
        return;
    // Opened only for the notifications. The popped modes were retired before it, so unless an
    // outer pass is running they are already gone when the uncovered modes hear about them.
    PassScope scope(*this);
    std::vector<IGameMode*> modes;
    snapshotTopGroup(layer, modes);
    for (IGameMode* mode : modes) {
        for (int32_t type : popped) {
            // Tested before each type, not once per mode, since the mode may remove itself while
            // handling the previous notification.
            if (isRetired(mode))
                break;
            mode->onModePopped(type);
        }
    }
}

// Looks only in the layer's top group. A null mode, or one that sits in a lower group or in
// another layer, is left alone, and the remaining modes are not notified.
void GameModeManager::destroyMode(int32_t layer, IGameMode* mode) {
    ModeGroup* group = topGroup(layer);
    if (mode == nullptr || group == nullptr)
        return;
    auto it = std::find(group->begin(), group->end(), mode);
    if (it == group->end())
        return;
    group->erase(it);
    retireMode(mode);
}

// ---- queries ----

IGameMode* GameModeManager::findMode(int32_t type, int32_t layer) const {
    if (layer < 0)
        return nullptr;
    int32_t first = layer >= kGameModeAllLayers ? 0 : layer;
    int32_t last = layer >= kGameModeAllLayers ? kGameModeLayerCount - 1 : layer;
    for (int32_t l = first; l <= last; ++l)
        if (const ModeGroup* group = topGroup(l))
            for (IGameMode* mode : *group)
                if (mode->isType(type))
                    return mode;
    return nullptr;
}

IGameMode* GameModeManager::findModeAnyLayer(int32_t type, int32_t layer) const {
    if (layer < 0)
        return nullptr;
    int32_t first = layer >= kGameModeAllLayers ? 0 : layer;
    int32_t last = layer >= kGameModeAllLayers ? kGameModeLayerCount - 1 : layer;
    for (int32_t l = first; l <= last; ++l)
        for (const ModeGroup* group : m_layers[l])
            for (IGameMode* mode : *group)
                if (mode->isType(type))
                    return mode;
    return nullptr;
}

IGameMode* GameModeManager::getTopMode(int32_t layer) const {
    const ModeGroup* group = topGroup(layer);
    return group != nullptr && !group->empty() ? group->back() : nullptr;
}

// An invalid index gives false, not true, so false alone does not prove that the layer holds a
// mode. A layer whose top group is empty counts as empty even if lower groups hold modes.
bool GameModeManager::isLayerEmpty(int32_t layer) const {
    if (!isLayerIndex(layer))
        return false;
    const ModeGroup* group = topGroup(layer);
    return group == nullptr || group->empty();
}

bool GameModeManager::isDebugModeOpen(int32_t layer) const {
    for (int32_t type : kDebugModeTypes)
        if (findMode(type, layer) != nullptr)
            return true;
    return false;
}

int32_t GameModeManager::getGroupCount(int32_t layer) const {
    return isLayerIndex(layer) ? int32_t(m_layers[layer].size()) : 0;
}

const GameModeManager::ModeGroup* GameModeManager::getGroup(int32_t layer, int32_t index) const {
    if (!isLayerIndex(layer) || index < 0 || index >= int32_t(m_layers[layer].size()))
        return nullptr;
    return m_layers[layer][index];
}

// Counts one update off the fixed-step run and returns the flag as it was before. With 2 frames
// left, the first call returns true and leaves 1, the second returns true and clears the flag, and
// the third returns false. The count is held at zero so it cannot drift negative.
bool GameModeManager::consumeFixedStep() {
    bool was = m_fixedStep;
    --m_fixedStepFrames;
    if (m_fixedStepFrames <= 0) {
        m_fixedStep = false;
        m_fixedStepFrames = 0;
    }
    return was;
}

// ---- passes ----

bool GameModeManager::animate(float dt) {
    // Only reads the flag; update is what uses up the frames, so animating does not shorten the
    // run.
    if (m_fixedStep)
        dt = kFixedFrameStep;
    // Both answers are taken before any mode runs, so a mode that starts or ends an event while
    // animating does not change who is animated in this pass.
    const bool eventRunning = m_eventManager != nullptr && m_eventManager->isEventRunning();
    const bool numberedEvent = m_eventManager != nullptr && m_eventManager->isNumberedEventRunning();
    PassScope scope(*this);
    std::vector<IGameMode*> modes;
    modes.reserve(kGameModeReserve);
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
        snapshotTopGroup(layer, modes);
        // While an event runs, only the last layer is animated unless m_animateDuringEvents is
        // set. A numbered event also lets movie modes on the lower layers through.
        const bool all = m_animateDuringEvents || !eventRunning || layer == kGameModeLayerCount - 1;
        for (IGameMode* mode : modes) {
            if (isRetired(mode))
                continue;
            if (all || (numberedEvent && mode->getType() == GAME_MODE_TYPE_MOVIE))
                mode->animate(dt);
        }
    }
    return true;
}

void GameModeManager::preUpdateModes(float dt) {
    forEachTopMode([&](IGameMode* mode) { mode->preUpdate(dt); });
}

void GameModeManager::updateEvents(float dt) {
    if (m_eventManager == nullptr) {
        runEventCommands(dt);
        return;
    }
    // The loop repeats within one frame until the event manager's update returns true. Fetching
    // commands again on each turn lets those made available by the previous turn run without
    // waiting a frame.
    m_eventManager->beginFrame();
    do {
        runEventCommands(dt);
        m_eventManager->processRunningQueue(dt);
    } while (!m_eventManager->update(dt));
}

// Runs one frame of logic and returns false only when a quit was requested. The outer loop repeats
// while requests are pending, the inner one while a mode asks for another round; each round is
// given the same dt.
bool GameModeManager::update(float dt) {
    if (consumeFixedStep())
        dt = kFixedFrameStep;
    if (m_timeScaleController != nullptr) {
        // The overall channel advances on real time, so a scale of zero cannot stop its own effect
        // from ending. The other channels advance on time already scaled by it.
        m_timeScaleController->update(kTimeScaleChannelAll, dt);
        dt *= m_timeScaleController->getScale(kTimeScaleChannelAll);
        for (int32_t channel = 1; channel <= kTimeScaleChannelPostEffect; ++channel)
            m_timeScaleController->update(channel, dt);
    }
    IGameHost& host = getGameHost();
    std::vector<IGameMode*> modes;
    modes.reserve(kGameModeReserve);
    for (;;) { // Loop A: requests, pre-update, events, update rounds
        if (quitRequested())
            return false;
        processRequests();
        if (quitRequested())
            return false;
        // Cleared after the requests have run, so that from here on the flag only reports requests
        // made later in this round.
        m_pending = false;
        preUpdateModes(dt);
        if (quitRequested())
            return false;
        updateEvents(dt);
        if (m_postEffectManager != nullptr) {
            float scale = m_timeScaleController != nullptr
                              ? m_timeScaleController->getScale(kTimeScaleChannelPostEffect)
                              : 1.0f;
            // Both scales apply: with a dt of 0.02, an overall scale of 0.5 and a post-effect
            // scale of 0.5, the effects advance by 0.005.
            m_postEffectManager->update(dt * scale);
        }
        if (quitRequested())
            return false;
        for (;;) { // Loop B: update rounds
            bool again = false;
            // One scope for each round, so modes removed during it are freed before the next round
            // or the next processRequests.
            PassScope scope(*this);
            for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
                snapshotTopGroup(layer, modes);
                for (IGameMode* mode : modes) {
                    if (isRetired(mode))
                        continue;
                    if (mode->isActive()) {
                        mode->updateEventCommands(dt);
                        host.restartNowLoading();
                        mode->update(dt);
                        if (quitRequested())
                            return false;
                    }
                    // The mode may have been removed by its own update, so this is tested again
                    // before its repeat flag is read. An inactive mode is not updated, but its
                    // repeat flag still counts.
                    if (isRetired(mode))
                        continue;
                    if (mode->isRepeatRequested())
                        again = true;
                    mode->clearRepeat();
                }
            }
            if (!again)
                break;
            // The input is flushed before another round, so a button press handled in this one is
            // not seen a second time in the same frame.
            host.flushInput();
            // Pending requests go first: leaving here lets the outer loop execute them before any
            // mode is updated again.
            if (m_pending)
                break;
        }
        if (!m_pending)
            break;
        host.flushInput();
    }
    host.updateButtonHelp(dt);
    return true;
}

bool GameModeManager::render() {
    IGameHost& host = getGameHost();
    // The frame's device; the engine's one device only for a pass outside a frame.
    vxgl::CDX11GraphicsDevice* device = getDrawingDevice();
    // The modes draw with the pass's device; a pass inside a mode's render (a hosted manager)
    // hands the outer pass its device back when it ends.
    struct DeviceScope {
        vxgl::CDX11GraphicsDevice*& held;
        vxgl::CDX11GraphicsDevice* outer;
        ~DeviceScope() { held = outer; }
    } deviceScope{m_renderDevice, m_renderDevice};
    // The scope object above copied the previous pointer before this assignment, and its
    // destructor puts it back on every way out.
    m_renderDevice = device;
    // Decided once, so the opening and closing steps agree even if a mode switches post effects on
    // or off while drawing.
    const bool postEffects = m_postEffectManager != nullptr && m_postEffectManager->isEnabled() && device != nullptr;
    if (postEffects)
        m_postEffectManager->beginScene(*device, host.getClearColor());
    {
        PassScope scope(*this);
        std::vector<IGameMode*> modes;
        std::vector<IGameMode*> visible;
        visible.reserve(kGameModeReserve);
        for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
            snapshotTopGroup(layer, modes);
            visible.clear();
            for (IGameMode* mode : modes)
                if (mode->isVisible())
                    visible.push_back(mode);
            // The sort is stable, so modes of equal priority keep their group order. Priorities 5,
            // 1, 5 draw as the second mode, then the first, then the third. Sorting stays within a
            // layer: a higher layer is drawn after a lower one whatever the priorities.
            std::stable_sort(visible.begin(), visible.end(), [](const IGameMode* a, const IGameMode* b) {
                return a->getRenderPriority() < b->getRenderPriority();
            });
            for (IGameMode* mode : visible)
                if (!isRetired(mode))
                    mode->render();
        }
    }
    host.drawButtonHelp();
    if (postEffects) {
        // A 3D scene's render manager has already run the post pass and left it open.
        vxgl::CDX11GraphicsDevice& context = *device;
        if (m_postEffectManager->isPostPassDone())
            m_postEffectManager->endScene(context);
        else
            m_postEffectManager->endPost(context);
        // This is the list the camera cross-fades are created on, so they are drawn after the
        // modes and the button help, just before presenting.
        m_postEffectManager->renderList(context, 2);
        m_postEffectManager->present();
        m_postEffectManager->setPostPassDone(false);
    } else if (m_postEffectManager != nullptr && device != nullptr) {
        // Without post effects the frame went straight to the screen. The screen captures copy
        // shared target 2, which the post chain would have left holding the finished frame, so
        // the finished frame is copied there for them.
        vxgl::CDX11Texture* finished = ambrix::getSharedRenderTarget(2);
        if (vxgl::CDX11Surface* surface = finished != nullptr ? finished->getSurface(0) : nullptr)
            device->copyRenderTarget(0, nullptr, surface, nullptr);
    }
    return true;
}

// ---- event commands ----

void GameModeManager::runEventCommands(float dt) {
    if (m_eventManager == nullptr)
        return;
    EventCmdArgList cmd;
    while (m_eventManager->fetchCommand(cmd))
        if (!m_eventManager->pushToRunning(dt, cmd))
            offerEventCommandTimed(dt, cmd);
}

// In each layer the modes are asked in order until one accepts, but acceptance does not stop the
// later layers. The result is that of the last layer with a live mode: true on layer 0 and false
// on layer 2 gives false.
bool GameModeManager::offerEventCommand(const EventCmdArgList& cmd) {
    bool result = false;
    PassScope scope(*this);
    std::vector<IGameMode*> modes;
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
        snapshotTopGroup(layer, modes);
        bool answer = false;
        bool asked = false;
        for (IGameMode* mode : modes) {
            if (isRetired(mode))
                continue;
            asked = true;
            answer = mode->acceptEventCommand(cmd);
            if (answer)
                break;
        }
        if (asked)
            result = answer;
    }
    return result;
}

bool GameModeManager::offerEventCommandTimed(float dt, const EventCmdArgList& cmd) {
    // The manager's own helpers come before the modes. A command that one of them takes is not
    // seen by any mode.
    if (m_postEffectManager != nullptr && m_postEffectManager->execCommand(dt, cmd))
        return true;
    if (m_timeScaleController != nullptr && m_timeScaleController->acceptEventCommand(dt, cmd))
        return true;
    bool result = false;
    PassScope scope(*this);
    std::vector<IGameMode*> modes;
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
        snapshotTopGroup(layer, modes);
        bool answer = false;
        bool asked = false;
        for (IGameMode* mode : modes) {
            if (isRetired(mode))
                continue;
            asked = true;
            answer = mode->acceptEventCommandTimed(dt, cmd);
            if (answer)
                break;
        }
        if (asked)
            result = answer;
    }
    return result;
}

// Asks without executing. The first willing mode in a layer is taken, and a match in a later layer
// replaces it, so the highest layer wins.
IGameMode* GameModeManager::findEventCommandTarget(const EventCmdArgList& cmd) {
    IGameMode* target = nullptr;
    PassScope scope(*this);
    std::vector<IGameMode*> modes;
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
        snapshotTopGroup(layer, modes);
        for (IGameMode* mode : modes) {
            if (!isRetired(mode) && mode->canAcceptEventCommand(cmd)) {
                target = mode;
                break;
            }
        }
    }
    return target;
}

bool GameModeManager::isEventCommandWaitDone(const EventCmdArgList& cmd, bool* claimed) {
    bool claimedHere = false;
    // Bound to a local when the caller passes null, so the code below can write it without testing
    // each time. It is reset first, since the caller's variable may hold an old value.
    bool& anyClaim = claimed != nullptr ? *claimed : claimedHere;
    anyClaim = false;
    bool done = false;
    if (m_postEffectManager != nullptr && m_postEffectManager->checkWait(cmd, &done)) {
        anyClaim = true;
        return done;
    }
    // These waits are answered from the manager's own state and the modes are not asked. A missing
    // time-scale controller counts as done, so the event does not wait forever.
    switch (cmd.getCode()) {
    case kEventCmdWaitTimeEffect:
        anyClaim = true;
        return m_timeScaleController == nullptr || !m_timeScaleController->isActive(cmd.getInt(1));
    case kEventCmdWaitMovie:
        anyClaim = true;
        return findMode(GAME_MODE_TYPE_MOVIE, kGameModeAllLayers) == nullptr;
    case kEventCmdWaitBattle:
        anyClaim = true;
        return findMode(GAME_MODE_TYPE_BATTLE, kGameModeAllLayers) == nullptr;
    default:
        break;
    }
    // Reset because checkWait was given its address and may have written to it even though it did
    // not claim the command.
    done = false;
    PassScope scope(*this);
    std::vector<IGameMode*> modes;
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
        snapshotTopGroup(layer, modes);
        for (IGameMode* mode : modes) {
            // A claim ends the search in this layer only. A mode on a later layer is still asked
            // and may overwrite done.
            if (!isRetired(mode) && mode->isEventCommandWaitDone(cmd, done)) {
                anyClaim = true;
                break;
            }
        }
    }
    return done;
}

// The running events and the post effects are asked first, and an answer there ends the query.
// Pass a fresh result: the answered flag is not reset here, so one already set would be returned
// as true.
bool GameModeManager::queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) {
    if ((m_eventManager != nullptr && m_eventManager->queryRunning(cmd, result)) ||
        (m_postEffectManager != nullptr && m_postEffectManager->queryCommand(cmd, result)))
        return true;
    PassScope scope(*this);
    std::vector<IGameMode*> modes;
    for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
        snapshotTopGroup(layer, modes);
        for (IGameMode* mode : modes) {
            if (!isRetired(mode) && mode->queryEventCommand(cmd, result)) {
                result.answered = true;
                break;
            }
        }
    }
    return result.answered;
}

void GameModeManager::runCommandList(IEventCmdReader& reader, float dt, bool timed) {
    EventCmdArgList cmd;
    while (reader.next(cmd)) {
        if (timed)
            offerEventCommandTimed(dt, cmd);
        else
            offerEventCommand(cmd);
    }
}

// Wraps raw command words in a temporary event page, so they are decoded like an event's own
// commands but run to the end in this one call.
void GameModeManager::dispatchCommandList(std::span<const uint32_t> words, float dt, bool timed) {
    Event event(m_eventManager);
    event.setPageSequence(kEventMainPage, words);
    event.selectPage(kEventMainPage);
    EventCmdArgList cmd;
    // The page answers ECT_END from its end on; that ends the list.
    while (event.nextCommand(cmd, true) && cmd.getCode() != ECT_END) {
        if (timed)
            offerEventCommandTimed(dt, cmd);
        else
            offerEventCommand(cmd);
    }
}

void GameModeManager::notifyEventStart() {
    forEachTopMode([&](IGameMode* mode) { mode->onEventStart(); });
}

void GameModeManager::notifyEventEnd() {
    forEachTopMode([&](IGameMode* mode) { mode->onEventEnd(); });
}

void GameModeManager::notifyEventAdded(int32_t count) {
    forEachTopMode([&](IGameMode* mode) { mode->onEventAdded(count); });
}

void GameModeManager::notifyEventRemoved(int32_t count) {
    forEachTopMode([&](IGameMode* mode) { mode->onEventRemoved(count); });
}
