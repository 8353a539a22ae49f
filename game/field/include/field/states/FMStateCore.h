// The field's state queue: a deque used as a stack of field states. Every request builds one
// state and puts it in front; only the front state is animated, updated and rendered; a state that
// has finished is destroyed and the one behind it continues. The free-movement state sits at the
// back for as long as the field runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "field/mode/FMFrontState.h"
#include "field/states/FMIState.h"
#include "vxgl/math/Vector.h"

class FMICharacter;
struct BalloonMessageRecord;
struct FMItemLogRecord;
struct FMSelectItemRequest;


class FMStateCore {
public:
    // The id of the event state.
    static constexpr int32_t kStateEvent = FM_STATE_EVENT;

    FMStateCore();
    // Destroys every queued state, front to back.
    virtual ~FMStateCore();
    FMStateCore(const FMStateCore&) = delete;
    FMStateCore& operator=(const FMStateCore&) = delete;

    // The live state core; null outside the field map.
    static FMStateCore* getInstance() { return s_instance; }

    // Requests the free-movement state.
    virtual void initialize();
    virtual void finalize() {}
    // False when the queue is empty.
    virtual bool animate(float dt);
    virtual bool update(float dt);
    virtual bool render();

    // The front state's id; -1 while the queue is empty.
    int32_t getCurrentStateId() const;
    FMIState* getFrontState() const { return m_states.empty() ? nullptr : m_states.front(); }
    // True while the free-movement state itself is in front: it is the only queued state. The
    // front id cannot say this, as some screens over the field (the school map) report its id.
    bool isFreeMovementInFront() const {
        return m_states.size() == 1 && m_states.front()->getStateId() == FM_STATE_NORMAL;
    }
    size_t getStateCount() const { return m_states.size(); }
    void removeFront();
    // Destroys every queued state, front to back.
    void clearStates();
    // The first queued state with the id, from the front; nothing when none has it.
    void removeStateById(int32_t id);
    bool isStateQueued(int32_t id) const;

    // Set by a state that starts an event it built itself: the field is then neither prepared for
    // that event nor restored after it.
    void setSkipFieldResume(bool hold) { m_eventHold = hold; }
    bool isSkipFieldResume() const { return m_eventHold; }
    // Set when a state was removed, and by a map load: the free-movement state ignores input for
    // that frame.
    bool isReturned() const { return m_returned; }
    void setReturned(bool returned) { m_returned = returned; }
    // Set while the conversation camera eases back to the player.
    void setCameraReturn(bool returning) { m_cameraReturn = returning; }
    bool isCameraReturn() const { return m_cameraReturn; }

    // ---- requests: each false when the state could not be allocated (nothing is queued) ----
    bool requestNormal();
    // A map door or the school-map screen: starts with the before-leave event check.
    bool requestChangeFieldMap(const int32_t* origin, const FMMapEntry& destination, int32_t reserved,
                               bool resetLoadingIcon, bool reservedFlag);
    // The destination at the map's entry position from the map information, angle 0.
    bool requestChangeFieldMapToMap(const int32_t* origin, int32_t map, int32_t reserved, bool resetLoadingIcon,
                                    bool reservedFlag);
    // The field's start and the dungeon states: no before-leave check; the origin stays.
    bool requestChangeFieldMapEx(const FMMapEntry& destination, bool checkAfterEvents, bool checkAnnihilationReturn,
                                 bool resetLoadingIcon, bool restoreMusic, bool keepCharacters);
    bool requestChangeWorldMap(int32_t originMap, int32_t linkKey, int32_t reserved, int32_t reservedValue0,
                               int32_t reservedValue1, bool resetLoadingIcon);
    // The event state for an event; the loading icon shows (timer restarted) unless it already
    // does.
    bool requestEvent(int32_t eventId, bool startEvent, int32_t startValue, bool playerVisible);
    // The event state for the event manager's front event; nothing without one or while the event
    // state is already in front.
    bool requestPendingEvent();

    // The forced encounter with the enemy (not owned); only while the front state is free
    // movement or a gimmick's execution and no forced encounter is queued. False when nothing was
    // queued.
    bool requestGimmickForceEncount(int32_t gimmickIndex, FMICharacter* enemy, int32_t kind);
    // The gimmick-execution state for a placed gimmick's index.
    bool requestGimmickExec(int32_t gimmickIndex);
    // The reaction stream of a placed gimmick with the type's reaction descriptor of that index
    // (0..2); nothing when the gimmick is not placed or its type has no row. The items version
    // also hands the stream the items to give (copied) and the collect key (-1 none).
    bool requestGimmickReact(int32_t gimmickIndex, int32_t descriptorIndex);
    bool requestGimmickReactWithItems(int32_t gimmickIndex, const std::vector<FMItemLogRecord>& items,
                                      int32_t collectKey, int32_t descriptorIndex);
    bool requestGimmickReactBridge(int32_t gimmickIndex, int32_t descriptorIndex);
    // The talk state with an NPC; nothing while the NPC is not in the scene, its event executor
    // is busy or it has no appearance entry. An NPC whose entry calls a shop (call_menu 0..8) gets
    // the shop state instead. False when nothing was queued.
    bool requestTalk(FMICharacter* npc);
    bool requestShop(FMICharacter* npc);
    // A few balloon messages over the field; freezeCharacters holds the field enemies meanwhile.
    bool requestMessage(const std::vector<BalloonMessageRecord>& messages, bool freezeCharacters);

    // ---- items ----
    // Gives the items (copied) to the stock and appends them to the caller's obtained list; the
    // obtained flag is set when done; the second flag is kept and never written.
    bool requestGetItem(const std::vector<FMItemLogRecord>& items, std::vector<FMItemLogRecord>* obtained,
                        bool* obtainedFlag, bool* secondFlag);
    bool requestGetPrizeItem();
    bool requestSelectItem(std::vector<int32_t>* result, const FMSelectItemRequest& request);

    // ---- gimmick actions ----
    // The jump to a target (field units); a gravity or duration (seconds) of 0 or less keeps the
    // jump's default.
    bool requestGimmickJump(const Vector3& target, float gravity, float duration);
    // A system message of a motion-and-message gimmick.
    bool requestGimmickBarrels(int32_t gimmickIndex, int32_t systemMessage);
    // Waits while the menu a container gimmick opened is on screen.
    bool requestGimmickContainer();
    // The one-frame returns after a container's menu and after a shop.
    bool requestThrowContainer();
    bool requestShopAutoRep();
    // The encounter with the enemy whose model has the field id (-1: an encounter of the world
    // with no enemy on the field), fighting the encounter row; firstStrike: the player's wand hit
    // first.
    bool requestEncount(int32_t fieldId, int32_t encountRow, bool firstStrike, int32_t value);
    bool requestAnnihilation();
    // The dungeon entry of a set (missionNo -1 and the entrance gimmick's index, or a mission and
    // -1). Outside a dungeon the restart point becomes the current map at the player's place.
    bool requestEnterDungeon(int32_t missionNo, int32_t dungeonSetNo, int32_t entranceGimmickIndex);
    // The entry of the mission's dungeon set; false when the mission has no record.
    bool requestEnterDungeonForMission(int32_t missionNo);
    bool requestExitDungeon(bool skipQuestion);
    // The Yes/No question of a system message; -1 texts take the shared Yes and No. The answer is
    // written once, before the window closes.
    bool requestSelectAlternative(bool* answer, int32_t messageNo, int32_t yesTextId, int32_t noTextId,
                                  bool stopPlayer, bool holdEnemies);
    bool requestLogViewer();
    bool requestAreamap();
    // The save point: the save-point menu over the field, the field back once it has gone.
    bool requestSaveLoad();
    // The main menu at a page, and the school map, over the field; a mode that cannot be built
    // ends its state at its first update.
    bool requestMenuMain(int32_t page);
    bool requestSchoolMap();
    // The school gate (kind 18) and the bed (kind 19): the question, and on yes the next time part.
    bool requestTransitionTimePart(int32_t kind);
    // The phone's free-time apps.
    bool requestFreeSpace();
    // A gesture scene of the simple-event table; the key parts name the placed objects that may
    // move with it.
    bool requestSimpleEvent(int32_t simpleEventId, int32_t keyHigh, int32_t keyLow);
    // The crafting gimmick's tab screen.
    bool requestGimmickMakeSystem();

    // Queues a state made elsewhere (taken over): initialize runs, then it goes in front. False,
    // with the state destroyed, for null.
    bool pushState(FMIState* state);

private:
    static void destroyState(FMIState* state);

    static inline FMStateCore* s_instance = nullptr;
    std::deque<FMIState*> m_states;
    bool m_eventHold = false;
    bool m_returned = false;
    bool m_cameraReturn = false;
};
