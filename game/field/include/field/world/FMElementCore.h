// The holder of the field's elements: the element command executor, the advertise core, the
// character core, the element helper and the gimmick manager, each published in the field-object
// registry while it lives. The world forwards overlay and event notifications and offers event commands here; the
// element core hands them on to its executor first, then to the player, the NPCs, the enemies and
// the objects.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "field/world/FMElementEvent.h"

class EventCmdArgList;
class FMAdvertiseCore;
class FMAdvertiseHost;
class FMCharacterCore;
class FMElementHelper;
class FMGimmickManager;
class FMICharacter;
class FMMarqueeHost;
struct BalloonMessageRecord;
struct EventQueryResult;
struct FMDataNpcMessage;
struct FMDataNpcOutput;

class FMElementCore {
public:
    // Without an advertise host no advertise core is made; without a marquee host the notices
    // have no news header.
    explicit FMElementCore(FMAdvertiseHost* advertiseHost = nullptr, FMMarqueeHost* marqueeHost = nullptr);
    ~FMElementCore();
    FMElementCore(const FMElementCore&) = delete;
    FMElementCore& operator=(const FMElementCore&) = delete;

    // The map's elements: the character and gimmick sections, and the notices loaded; teardown
    // releases the notices again.
    void setup();
    void teardown();

    FMICharacter* getPlayer() const;
    FMCharacterCore* getCharacterCore() const { return m_characterCore.get(); }
    FMGimmickManager* getGimmickManager() const { return m_gimmickManager.get(); }
    FMElementEvent* getElementEvent() const { return m_elementEvent.get(); }
    FMAdvertiseCore* getAdvertiseCore() const { return m_advertiseCore.get(); }

    void onOverlayOpened();
    void onOverlayClosed();
    void onEventStart();
    void onEventEnd();
    // A battle covers the field: the enemies hold still until it is uncovered again, when the NPCs'
    // talk icons are judged anew (the party may have moved or the time changed).
    void pause();
    void resume();

    // Event-command routing: the executor, then the player, NPCs, enemies and objects; the first
    // that answers true ends the search.
    bool pushEventCommand(float dt, const EventCmdArgList& list);
    bool acceptEventCommand(const EventCmdArgList& list);
    bool canAcceptEventCommand(const EventCmdArgList& list);
    bool queryEventCommand(const EventCmdArgList& list, EventQueryResult& result);
    bool checkEventWait(const EventCmdArgList& list, bool& done);
    // Every one of them, without stopping.
    void runEventCommands(float dt);

private:
    // The characters in routing order: player, NPCs, enemies, objects.
    std::vector<FMICharacter*> routingOrder() const;

    std::unique_ptr<FMElementEvent> m_elementEvent;
    std::unique_ptr<FMAdvertiseCore> m_advertiseCore;
    std::unique_ptr<FMCharacterCore> m_characterCore;
    std::unique_ptr<FMElementHelper> m_elementHelper;
    std::unique_ptr<FMGimmickManager> m_gimmickManager;
};
