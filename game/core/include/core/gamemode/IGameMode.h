// The interface of every game mode: the slots the game-mode manager calls while it runs its
// passes, hands out event commands and tells modes about pushes, pops and events.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeType.h"
#include "event/EventCmdArgList.h"
#include "vxgl/math/Vector.h"

// Gives every slot a default body that does nothing, answers a fixed value or reads a field, so a
// mode overrides only what it needs. The type and its name are set at construction, while the
// layer and the repeat flag change later through their setters. The event slots tell by their
// result whether the mode dealt with a command, and the defaults decline.
class GameCamera;

class IGameMode {
public:
    IGameMode() : IGameMode(GAME_MODE_TYPE_NONE) {}
    // Only the name's pointer is kept, so the text must live at least as long as the mode.
    explicit IGameMode(int32_t type) : m_type(type), m_typeName(getGameModeTypeName(type)) {}
    IGameMode(const IGameMode&) = delete;
    IGameMode& operator=(const IGameMode&) = delete;

    virtual ~IGameMode() = default;
    virtual bool animate(float dt) { return false; }
    // Defaults to true, unlike animate, update and render.
    virtual bool preUpdate(float dt) { return true; }
    virtual bool update(float dt) { return false; }
    virtual bool render() { return false; }
    // True: the mode took the command.
    virtual bool acceptEventCommand(const EventCmdArgList& cmd) { return false; }
    virtual bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) { return false; }
    virtual bool canAcceptEventCommand(const EventCmdArgList& cmd) { return false; }
    virtual void updateEventCommands(float dt) {}
    // True: the mode answered (done holds the answer).
    virtual bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) { return false; }
    // The default leaves result as the caller passed it, so false means there is no answer to
    // read.
    virtual bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) { return false; }
    virtual void onEventStart() {}
    virtual void onEventEnd() {}
    virtual void onEventAdded(int32_t count) {}
    virtual void onEventRemoved(int32_t count) {}
    virtual void start() {}
    virtual void onModePushed(int32_t typeId) {}
    virtual void onModePopped(int32_t typeId) {}
    virtual int32_t getType() const { return m_type; }
    virtual bool isVisible() const { return true; }
    virtual int32_t getRenderPriority() const { return 0; }
    virtual bool isActive() const { return true; }
    virtual void clearRepeat() { m_repeat = false; }
    // Reading does not reset the flag; it stays set until clearRepeat or setRepeat(false).
    virtual bool isRepeatRequested() const { return m_repeat; }
    virtual void setRepeat(bool flag) { m_repeat = flag; }
    virtual void onNotify25(int32_t value) {}
    virtual void onNotify26(int32_t value) {}
    virtual void onNotify27(int32_t value) {}
    // Compares the stored type directly, so a mode that overrides getType or getTypeId must
    // override this too to stay consistent.
    virtual bool isType(int32_t type) const { return type == m_type; }
    virtual int32_t getTypeId() const { return m_type; }
    virtual int32_t getLayer() const { return m_layer; }
    // The default answers the height passed in: a position of (3, 7, 2) gives 7.
    virtual float getGroundHeight(const Vector3& position) const { return position.getY(); }
    virtual GameCamera* getCamera() { return nullptr; }
    virtual int32_t getIndex() const { return -1; }
    virtual int32_t getUserValue() const { return 0; }
    virtual Vector3 getPosition() const { return Vector3(0.0f, 0.0f, 0.0f); }

    const char* getTypeName() const { return m_typeName; }
    // Set by the manager when it attaches the mode, before start.
    void setLayer(int32_t layer) { m_layer = layer; }

private:
    int32_t m_type;
    bool m_repeat = false;
    const char* m_typeName;
    int32_t m_layer = -1;
};
