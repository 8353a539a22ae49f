// Owns and drives the game modes of one top-level sequence: three layers (0 main, 1 overlay,
// 2 top), each a stack of mode groups of which only the top group runs; one request queue per
// layer, executed at fixed points of the frame; the animate, update and render passes; the entry
// points through which event commands reach the modes. Also owns the event manager, the
// post-effect manager and the time-scale controller.
//
// Modes may queue requests, and even have them executed at once (flushRequests), while a pass is
// calling them: groups live at fixed addresses, passes walk a snapshot of each group, and modes
// or groups removed while a pass runs are destroyed once no pass is walking them any more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/event/EventModeHost.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeRequests.h"
#include "event/EventCmdArgList.h"

class EventManager;
class IGameMode;
class PostEffectManager;
class TimeScaleController;
namespace vxgl {
class CDX11GraphicsDevice;
}

inline constexpr int32_t kGameModeReserve = 16;
// The step the animate and update passes use while the fixed step is on.
inline constexpr float kFixedFrameStep = 1.0f / 60.0f;
// Waits the manager answers itself.
inline constexpr uint32_t kEventCmdWaitMovie = 0x75000030;
inline constexpr uint32_t kEventCmdWaitBattle = 0x75000073;
// Character list the title clears and the field modes activate.
inline constexpr int32_t kEventCharaList = 1;

class GameModeManager : public EventModeHost {
public:
    using ModeGroup = std::vector<IGameMode*>;

    GameModeManager();
    virtual ~GameModeManager();
    GameModeManager(const GameModeManager&) = delete;
    GameModeManager& operator=(const GameModeManager&) = delete;

    virtual bool animate(float dt);
    // False when the framework's quit request was seen during the pass.
    virtual bool update(float dt);
    // The render pass draws with the engine's graphics device context, which it hands to the
    // post-effect manager and, through getRenderDevice, to every mode it draws.
    virtual bool render();
    // Hands the running event's commands to the event itself, else to the modes.
    virtual void runEventCommands(float dt);

    // ---- requests (queued; executed by the next processRequests) ----
    void request(int32_t layer, int32_t kind, const GAMEMODE_CREATE_DATA& data) override;
    void requestPush(int32_t layer, const GAMEMODE_CREATE_DATA& data) { request(layer, GAME_MODE_REQUEST_PUSH, data); }
    void requestPop(int32_t layer) { request(layer, GAME_MODE_REQUEST_POP, GAMEMODE_CREATE_DATA()); }
    void requestChange(int32_t layer, const GAMEMODE_CREATE_DATA& data) { request(layer, GAME_MODE_REQUEST_CHANGE, data); }
    void requestClear(int32_t layer) { request(layer, GAME_MODE_REQUEST_CLEAR, GAMEMODE_CREATE_DATA()); }
    void requestAdd(int32_t layer, const GAMEMODE_CREATE_DATA& data) { request(layer, GAME_MODE_REQUEST_ADD, data); }
    void requestRemoveType(int32_t layer, const GAMEMODE_CREATE_DATA& data) {
        request(layer, GAME_MODE_REQUEST_REMOVE_TYPE, data);
    }
    // Executes the queues of layers 0, 1, 2; true when at least one request ran. A call made while
    // the queues are already being executed (from a mode's start, say) does nothing: the running
    // call picks up what was queued.
    bool processRequests() override;

    // ---- queries ----
    IGameMode* findMode(int32_t type, int32_t layer) const override;
    IGameMode* findModeAnyLayer(int32_t type, int32_t layer) const override;
    IGameMode* getTopMode(int32_t layer) const;
    bool isLayerEmpty(int32_t layer) const;
    bool isDebugModeOpen(int32_t layer) const override;
    // Groups on a layer (0 outside 0..2) and the modes of one of them, bottom group first.
    int32_t getGroupCount(int32_t layer) const;
    const ModeGroup* getGroup(int32_t layer, int32_t index) const;
    bool isPending() const { return m_pending; }

    // The graphics device context of the render pass running now (null outside one).
    vxgl::CDX11GraphicsDevice* getRenderDevice() const { return m_renderDevice; }
    EventManager* getEventManager() const { return m_eventManager; }
    PostEffectManager* getPostEffectManager() const { return m_postEffectManager; }
    TimeScaleController* getTimeScaleController() const { return m_timeScaleController; }

    // ---- settings ----
    void setPending(bool flag) { m_pending = flag; }
    void setAnimateDuringEvent(bool flag) { m_animateDuringEvents = flag; }
    bool isAnimateDuringEvent() const { return m_animateDuringEvents; }
    void setFixedStep(bool flag, int32_t frames) {
        m_fixedStep = flag;
        m_fixedStepFrames = frames;
    }
    bool isFixedStep() const { return m_fixedStep; }
    // The flag as it was; then one frame is counted off, and at 0 the fixed step ends.
    bool consumeFixedStep();

    // ---- event commands ----
    bool offerEventCommand(const EventCmdArgList& cmd) override;
    bool offerEventCommandTimed(float dt, const EventCmdArgList& cmd);
    IGameMode* findEventCommandTarget(const EventCmdArgList& cmd);
    // claimed, when given, tells whether anyone claimed the wait: a wait nobody claims is never
    // reported over.
    bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool* claimed = nullptr) override;
    // The running event and the post-effect manager are asked first, then the modes; answered is
    // set only when a mode answered.
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override;
    void runCommandList(IEventCmdReader& reader, float dt, bool timed);
    // One step of the events (their commands, the running queue, starts and ends): what the
    // frame runs, also run by callers that want a file they just queued to start at once.
    void updateEvents(float dt);
    // Wraps a word list (commands up to its ECT_END) in a temporary one-page event and offers its
    // commands one by one to the modes, timed with dt or untimed; nothing is queued.
    void dispatchCommandList(std::span<const uint32_t> words, float dt, bool timed);
    void notifyEventStart() override;
    void notifyEventEnd() override;
    void notifyEventAdded(int32_t count) override;
    void notifyEventRemoved(int32_t count) override;

    // Attaches a mode made by the factory to a layer at once and starts it (null: nothing).
    void attachMode(int32_t layer, IGameMode* mode) override;
    // Removes and destroys one mode of a layer's top group.
    void destroyMode(int32_t layer, IGameMode* mode) override;

    // ---- registry of live managers ----
    static void registerManager(GameModeManager* manager);
    static void unregisterManager(GameModeManager* manager);

private:
    // The tests' reader of the private state (tests/support/core).
    friend struct CoreProbe;
    using Layer = std::vector<ModeGroup*>;

    // Marks a stretch in which modes are being called; removals wait until the outermost ends.
    class PassScope {
    public:
        explicit PassScope(GameModeManager& manager) : m_manager(manager) { ++m_manager.m_passDepth; }
        ~PassScope() { m_manager.leavePass(); }
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;

    private:
        GameModeManager& m_manager;
    };

    static bool isLayerIndex(int32_t layer) { return layer >= 0 && layer < kGameModeLayerCount; }
    ModeGroup* topGroup(int32_t layer) const;
    bool pushGroup(int32_t layer);
    // The modes of a layer's top group, skipping modes removed since the copy was taken.
    void snapshotTopGroup(int32_t layer, std::vector<IGameMode*>& out) const;
    bool isRetired(const IGameMode* mode) const;
    // Calls notify on every mode of every layer's top group, layer 0 first, inside one pass;
    // modes removed meanwhile are skipped.
    template <class Notify>
    void forEachTopMode(Notify notify) {
        PassScope scope(*this);
        std::vector<IGameMode*> modes;
        for (int32_t layer = 0; layer < kGameModeLayerCount; ++layer) {
            snapshotTopGroup(layer, modes);
            for (IGameMode* mode : modes)
                if (!isRetired(mode))
                    notify(mode);
        }
    }
    void retireMode(IGameMode* mode);
    void retireGroup(ModeGroup* group);
    void leavePass();

    void executeRequest(int32_t layer, const GameModeRequest& request);
    IGameMode* createModeFor(const GAMEMODE_CREATE_DATA& data);
    void attachModeNotify(int32_t layer, IGameMode* mode);
    void attachSteps(int32_t layer, IGameMode* mode);
    void popMode(int32_t layer);
    void preUpdateModes(float dt);
    bool quitRequested() const;

    Layer m_layers[kGameModeLayerCount];
    std::vector<GameModeRequest> m_queues[kGameModeLayerCount];
    bool m_pending = false;
    bool m_animateDuringEvents = false;
    bool m_fixedStep = false;
    int32_t m_fixedStepFrames = 0;
    EventManager* m_eventManager = nullptr;
    PostEffectManager* m_postEffectManager = nullptr;
    TimeScaleController* m_timeScaleController = nullptr;

    int32_t m_passDepth = 0;
    vxgl::CDX11GraphicsDevice* m_renderDevice = nullptr;
    bool m_processing = false;
    std::vector<IGameMode*> m_retiredModes;
    std::vector<ModeGroup*> m_retiredGroups;
};

// The newest live manager; null when none exists.
GameModeManager* getGameModeManager();
