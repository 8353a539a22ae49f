// The field's gimmick manager: owns every gimmick of the loaded field maps (per map, in creation
// order), decides which of them are present on the current map now, runs them on the field
// world's job workers, picks the gimmick the player can use and hands it to the state queue. One
// per field world; the element core creates it and publishes it in the field-object registry.
//
// Only the map lists own gimmicks; the current lists borrow from them. The frame jobs split the
// placed gimmicks between the workers through atomic claim counters; the placed list does not
// change while they run. Everything else runs on the game thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "ambrix/task/JobHelper.h"
#include "field/data/FMCollectMarks.h"

class FMGimmickBase;
class FMICharacter;
struct FMGimmickProperty;

// The field states the gimmick manager asks for: a talk with a character the player reached and
// the execution of the gimmick the player uses. The field's state queue installs them while it
// lives; without them nothing is asked and the gimmick is not used.
struct FMGimmickStateRequests {
    void (*talk)(FMICharacter* character) = nullptr;
    void (*gimmickExec)(int32_t gimmickIndex) = nullptr;
};

class FMGimmickManager : public ambrix::JobHelper, public FMCollectMarks {
public:
    static void setStateRequests(const FMGimmickStateRequests& requests) { s_stateRequests = requests; }
    static const FMGimmickStateRequests& getStateRequests() { return s_stateRequests; }

    // The info pane's shown index while a talk partner holds it, and while a talk prompt locks it.
    static constexpr int32_t kPaneHeldByTalk = 999;
    static constexpr int32_t kPaneLockedByPrompt = 998;
    // The gimmick-execution state's id, queued for the chosen gimmick.
    static constexpr int32_t kExecStateId = 21;
    // Kinds and types the manager treats apart.
    static constexpr int32_t kCallKind = 6;
    // The joint of the called character that must be on the screen.
    static constexpr int32_t kCallJoint = 4;
    static constexpr int32_t kFootstepType = 15;
    static constexpr int32_t kMapEffectType = 28;
    // Seconds of the colour fade back when no gimmick is offered.
    static constexpr float kColorFadeBackSeconds = 0.5f;

    FMGimmickManager();
    ~FMGimmickManager() override;
    FMGimmickManager(const FMGimmickManager&) = delete;
    FMGimmickManager& operator=(const FMGimmickManager&) = delete;

    // ---- sections and jobs of the field world's job manager ----
    void createSections();
    void registerJobs();
    void removeSections();

    // ---- the game thread ----
    // Picks the access target, updates the info pane and runs the auto-executing gimmicks in
    // range. Always false.
    bool selectAccessTarget();
    // Queues the gimmick-execution state when the access target's behaviours fire.
    bool checkExecRequest(float dt);
    bool lateUpdateGimmicks();
    // Creates a map's gimmicks from its placement file; the map's list exists afterwards, empty
    // when there is no file.
    void loadGimmickXml(int32_t mapId);
    // Decides presence and rebuilds the current lists (typeId -1: every type); false when the map
    // has no list.
    bool placeGimmicks(int32_t mapId, int32_t typeId);
    // Brings back taken gimmicks whose day has come (mapId -1: every map).
    void respawnGimmicks(int32_t mapId);
    void storeMapStates(int32_t mapId);
    void storeStates(int32_t typeId);
    // Rebuilds gimmicks from their records, keeping their states.
    void reloadGimmicks(int32_t typeId, bool keepInRange);
    void refreshAfterEvent();
    void setEffectGimmicksActive(bool active);
    void updateDisappearing();
    void hideAllGimmicks();
    // Every placed gimmick still available stops its object's effect (before a battle).
    void stopObjectEffects();
    void restoreHiddenGimmicks();
    void destroyAllGimmicks();
    // Every gimmick of every map deletes its object and keeps its state: the field's teardown
    // does this before the character core frees the characters the objects hold.
    void releaseObjects();
    // Takes every gimmick off the current map; the map lists keep them (a dungeon's floors).
    void emptyCurrentLists();

    FMGimmickBase* findGimmickByIndex(int32_t index) const;
    FMGimmickBase* findGimmickByCharaId(int32_t charaId) const;
    void collectGimmicksOfKind(int32_t kind, std::vector<FMGimmickBase*>& out) const;
    // Null when the map has no list.
    const std::vector<FMGimmickBase*>* getMapGimmicks(int32_t mapId) const;
    // Marks of the gather points of a map: written only for maps whose gimmicks are loaded.
    void setCollectMark(int32_t mapId, int32_t key, int32_t value) override;
    // -1 when the map or the key has no mark.
    int32_t getCollectMark(int32_t mapId, int32_t key) const override;

    // ---- building ----
    // Appends a gimmick built from a copy of record to the map's list (index: the last one's + 1).
    // Null, with no index used, when the record's type builds nothing.
    FMGimmickBase* addGimmick(int32_t mapId, const FMGimmickProperty& record);
    // The map's list exists from here on, empty until gimmicks are added.
    void createMapList(int32_t mapId) { m_mapGimmicks[mapId]; }
    // The factory; takes ownership of record when it answers a gimmick.
    static FMGimmickBase* createGimmick(int32_t index, int32_t state, FMGimmickProperty* record);

    FMGimmickBase* getAccessTarget() const { return m_accessTarget; }
    const std::vector<FMGimmickBase*>& getPlacedGimmicks() const { return m_gimmicks; }
    const std::vector<FMGimmickBase*>& getDisappearingGimmicks() const { return m_disappearingGimmicks; }
    const std::vector<FMGimmickBase*>& getFootstepGimmicks() const { return m_footstepGimmicks; }
    const std::vector<FMGimmickBase*>& getAutoExecutingGimmicks() const { return m_autoExecutingGimmicks; }
    bool getShowIconsInEvent() const { return m_showIconsInEvent; }
    void setShowIconsInEvent(bool show) { m_showIconsInEvent = show; }

    // Presence now: the event window, the time zone and weather of the sky id (time zone x 5 +
    // weather; -1 none), and the rate roll. Marks the gimmick's disappear mode when absent.
    static bool isGimmickPresent(int32_t skyId, FMGimmickBase& gimmick);
    // The field's sky id now: the sky manager's when the field has one, else the calendar's time
    // zone with today's weather.
    static int32_t currentSkyId();

private:
    void reloadMapGimmicks(int32_t mapId);
    void recreateGimmicksOfType(int32_t mapId, int32_t typeId);
    void removeGimmicksOfType(int32_t typeId);
    void destroyMapGimmicks(int32_t mapId);
    void activateGimmick(FMGimmickBase& gimmick);
    void deactivateGimmick(FMGimmickBase& gimmick);
    void appendPlaced(FMGimmickBase* gimmick);
    void showAccessInfo(FMGimmickBase& gimmick);
    void startCallTalk(FMGimmickBase& gimmick);
    bool canBeAccessTarget(int32_t kind) const;
    void clearAccessInfo();
    std::vector<FMGimmickBase*>* mapList(int32_t mapId);

    bool jobPreanimateGimmick(const ambrix::Job::Arg& arg);
    bool jobAnimateBaseGimmick(const ambrix::Job::Arg& arg);
    bool jobPostAnimateGimmick(const ambrix::Job::Arg& arg);
    bool jobEntryMovingGimmick(const ambrix::Job::Arg& arg);

    FMGimmickBase* m_accessTarget = nullptr;
    std::vector<FMGimmickBase*> m_gimmicks;
    std::vector<FMGimmickBase*> m_disappearingGimmicks;
    std::vector<FMGimmickBase*> m_footstepGimmicks;
    std::vector<FMGimmickBase*> m_autoExecutingGimmicks;
    std::map<int32_t, bool> m_savedActive;
    std::map<int32_t, std::vector<FMGimmickBase*>> m_mapGimmicks;
    std::map<int32_t, std::map<int32_t, int32_t>> m_collectMarks;
    std::atomic<int32_t> m_animateCursor{0};
    std::atomic<int32_t> m_entryCursor{0};
    bool m_showIconsInEvent = false;
    bool m_sectionsAdded = false;

    static inline FMGimmickStateRequests s_stateRequests;
};
