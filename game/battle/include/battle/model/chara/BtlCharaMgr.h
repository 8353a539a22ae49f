// Owns every character of one battle: creates and deletes them, hands out the battle ids by which
// the rest of the battle names them, keeps the role slots of the running action (actor, target,
// link partners) and the 60 event-character slots, answers group selections, and animates all
// character models each frame on a pool of worker threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "ambrix/task/Job.h"
#include "ambrix/task/JobHelper.h"
#include "event/EventCmdArgList.h"
#include "event/EventQueryResult.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class IJobManager;
class IJobSection;
} // namespace ambrix

class BtlChara;
class BtlHitRecord;
class BtlCharaMonster;
class BtlSupportChara;
class BattleContext;
class Chara;

// Special ids that name characters by their role.
enum BtlSpecialId : int32_t {
    BTL_ID_ACTOR = 10000,
    BTL_ID_TARGET = 10001,
    BTL_ID_PARTNER1 = 10002,
    BTL_ID_PARTNER2 = 10003,
    BTL_ID_ACTOR_CHILD = 10004,
    BTL_ID_EVENT_FIRST = 10005,
    BTL_ID_EVENT_LAST = 10064,
};

class BtlCharaMgr : public ambrix::JobHelper, public BtlCharaRoster {
public:
    // Battle ids and placement numbers are 0 .. 90.
    static constexpr int32_t kMaxCharas = 91;
    static constexpr int32_t kEventSlotCount = 60;
    static constexpr uint32_t kWorkerStackSize = 128 * 1024;
    static constexpr const char* kWorkerPrefix = "BtlCharaMgr_";
    static constexpr const char* kAnimateSection = "Animate";
    static constexpr const char* kAnimateJob = "animate";
    // Selection codes (see collectCharas).
    static constexpr int32_t kSelectParty = 6;
    static constexpr int32_t kSelectMonsters = 7;
    static constexpr int32_t kSelectEveryone = 8;
    // The characters of both sides (party and monsters).
    static constexpr int32_t kSelectFighters = 20;

    // Makes the job manager the character manager animates on; the default makes the
    // framework's manager of 7 workers. The destroy function ends one made by it.
    using JobManagerFactory = ambrix::IJobManager* (*)();
    using JobManagerDestroyer = void (*)(ambrix::IJobManager*);
    static void setJobManagerFactory(JobManagerFactory create, JobManagerDestroyer destroy);

    explicit BtlCharaMgr(BattleContext* battle);
    ~BtlCharaMgr() override;
    BtlCharaMgr(const BtlCharaMgr&) = delete;
    BtlCharaMgr& operator=(const BtlCharaMgr&) = delete;

    // ---- frame ----
    // Removes the queued characters, then animates every model on the workers; true.
    bool update(float dt);
    void release() { clearAll(); }
    void clearAll();
    // Calls setupModel on every character; true when all answered true.
    bool allReady();
    ambrix::IJobManager* getJobManager() const { return m_jobManager; }

    // ---- creation (refusals answer -1 or null) ----
    int32_t createPartyChara(int32_t partyIndex, int32_t position);
    BtlChara* createMonster(int32_t enemyIndex);
    // A monster at a free place of the stage (its home position), or -1.
    int32_t summonMonster(int32_t enemyIndex);
    // A monster without a model of its own, for linking to a boss body; null when full.
    BtlChara* createBossPart(int32_t enemyIndex);
    // The parts of the body's boss-part record present at the battle's chain count, linked to
    // the body and, unless noTimeline, entered in the timeline.
    void spawnBossParts(int32_t enemyIndex, BtlChara* body, bool noTimeline);
    int32_t createEffectChara(int32_t charaId, const Vector3& position) override;
    // The owner's hit record is set to one hit; the weapon takes a copy of it.
    int32_t createRemoteWeapon(int32_t charaId, const Vector3& position, BtlHitRecord& ownerHit, int32_t value) override;
    // A support body, transparent at the origin; -1 when full or when the character is present.
    int32_t createSupportChara(int32_t charaId, const Vector3& position, bool flag);
    // Calls in every charged support member of a party character.
    void callReadySupports(BtlChara* chara);
    // Calls in the charged member, else the active one closest to charged; its battle id or -1.
    int32_t callBestSupport(BtlChara* chara);
    // Calls in the first member that returns on the next turn.
    void callFirstAvailableSupport(BtlChara* chara);
    // The called support body for the support attack: opaque in front of the party, or hidden.
    void showSupportChara();
    void hideSupportChara();
    // Every ready support body back to transparent.
    void restoreSupportColours();
    // Adds a character built elsewhere (refused, and not deleted, when full).
    bool addChara(BtlChara* chara);
    bool addCharaToScene(BtlChara* chara);
    bool isFull() const { return m_charas.size() > size_t(kMaxCharas - 1); }

    // ---- removal ----
    void removeChara(BtlChara* chara);
    bool removeById(int32_t id);
    void queueRemoval(BtlChara* chara) override;
    bool isQueuedForRemoval(const BtlChara* chara) const;
    void flushRemovals();
    void removeAllMonsters();
    void removeAllEffectCharas();
    void removeAllSupportCharas();
    void removeSupportsExceptCurrent();

    // ---- lookup and ids ----
    BtlChara* findByBattleId(int32_t battleId) const override;
    BtlChara* findByCharaId(int32_t charaId) const override;
    BtlChara* findPartyByPosition(int32_t position) const;
    // Asks every character in order for its support member of that id.
    BtlSupportChara* findSupportMember(int32_t supportId) const;
    bool contains(const BtlChara* chara) const;
    BtlChara* resolveSpecialId(int32_t id) const override;
    int32_t getSpecialId(const BtlChara* chara) const;
    int32_t toBattleId(int32_t id) const;
    int32_t toCharaId(int32_t id) const;
    int32_t allocateBattleId() const;
    int32_t allocatePlacementNo() const;
    const std::vector<BtlChara*>& getCharas() const override { return m_charas; }
    int32_t getCount() const { return int32_t(m_charas.size()); }

    // ---- role slots ----
    BtlChara* getActor() const override { return m_actor; }
    void setActor(BtlChara* chara) override { m_actor = chara; }
    BtlChara* getTarget() const override { return m_target; }
    void setTarget(BtlChara* chara) override { m_target = chara; }
    BtlChara* getPartner1() const { return m_partner1; }
    void setPartner1(BtlChara* chara) { m_partner1 = chara; }
    BtlChara* getPartner2() const { return m_partner2; }
    void setPartner2(BtlChara* chara) { m_partner2 = chara; }
    BtlChara* getTurnChara() const { return m_turnChara; }
    void setTurnChara(BtlChara* chara) { m_turnChara = chara; }
    BtlChara* getLastPartyTurnChara() const { return m_lastPartyTurnChara; }
    void setLastPartyTurnChara(BtlChara* chara) { m_lastPartyTurnChara = chara; }
    BtlChara* getChosenTarget() const { return m_chosenTarget; }
    void setChosenTarget(BtlChara* chara) override { m_chosenTarget = chara; }
    BtlChara* getSupportChara() const { return m_supportChara; }
    // Slot 0 .. 59; other slots are ignored.
    void registerEventChara(BtlChara* chara, int32_t slot) override;
    BtlChara* getEventChara(int32_t slot) const;

    // ---- group selection ----
    // Appends the characters of a selection code (0 .. 23; other codes select nobody) that pass
    // isInState(stateMask).
    // ---- event commands from the interpreter: character commands go to the characters'
    // executors, the one a special id in word 1 names first (word 1 then holds its character id);
    // a negative dt offers without a time step ----
    bool execEventCommand(const EventCmdArgList& cmd) { return execEventCommandTimed(-1.0f, cmd); }
    bool execEventCommandTimed(float dt, const EventCmdArgList& cmd);
    void updateEventCommands(float dt);
    bool checkEventWait(const EventCmdArgList& cmd, bool& done);
    // Character and battle id conversions (0x76000006, 0x76000007) and the characters' queries.
    bool queryEvent(const EventCmdArgList& cmd, EventQueryResult& result);

    void collectCharas(std::vector<BtlChara*>& out, int32_t selection, int32_t stateMask) const override;
    BtlChara* pickRandomChara(int32_t selection, int32_t stateMask) const;
    void setGroupVisible(bool visible, int32_t selection);
    void hideBystanders() { setGroupVisible(false, 3); }
    void showAll() { setGroupVisible(true, kSelectEveryone); }
    void setGroupFlag(int32_t flagIndex, bool value, int32_t selection);
    // Support members keep their colour; a character that does not animate takes it at once.
    void fadeGroupColour(const Vector4& colour, float seconds, int32_t curve, int32_t selection);
    bool isGroupFading(int32_t selection) const;
    // The selected models' node 0 moves to the scale over the time along the curve.
    void setGroupScaleCurve(const Vector3& scale, float seconds, int32_t curve, int32_t selection);
    bool isGroupScaling(int32_t selection) const;
    // The selected models change to the motion with the blend time.
    void playGroupMotion(int32_t motion, float blend, int32_t selection);
    void resetGroupPositions(int32_t selection);
    // The living selected characters return to their poses (fading in).
    void resetGroupState(int32_t selection);
    void playGroupIdle(int32_t selection);
    void defeatGroup(int32_t selection);
    // Runs and removes the first queued action with that id, asking the characters in order;
    // true at the first that had one.
    bool runQueuedAction(int32_t actionId);
    // The characters' reaction rules of the moment after an action (timing 0, the manager's first
    // character passed as the first) and of timing 1: each character's list is tried in turn and
    // the walk stops at the first that queued a reaction action.
    bool findReactionWithAction(BtlChara* acting, BtlChara* target);
    bool findReaction(BtlChara* acting, BtlChara* target);
    // The characters' help rules offered to the help manager: before the skill (timing 2), while
    // the command or a link executes (4) and timing 5. Nothing without a help manager.
    void notifyHelpReactions(BtlChara* acting, BtlChara* target) { notifyHelp(2, acting, target); }
    void notifyReactionsBefore(BtlChara* acting, BtlChara* target) { notifyHelp(4, acting, target); }
    void notifyReactionsAfter(BtlChara* acting, BtlChara* target) { notifyHelp(5, acting, target); }
    void countAlive(int32_t& outParty, int32_t& outMonsters) const override;
    // A free place on the stage's placement grid for a monster of the enemy index, around the
    // living monsters of charas; false when the grid has none.
    static bool findFreePlace(int32_t enemyIndex, const std::vector<BtlChara*>& charas, Vector3& out);
    bool isCharaIdAlive(int32_t charaId) const;
    int32_t countKind(int32_t kind) const;
    int32_t maxParam(int32_t kind, int32_t param) const;
    int32_t sumParam(int32_t kind, int32_t param) const;
    int32_t averageParam(int32_t kind, int32_t param) const;
    void publishPartyMaxima();
    // Battle start: the party maxima, then every model registered for drawing and shown.
    void setupBattleStart();
    // Battle end: every model shown and every character's parameters written back.
    void showAllForResult();
    // A support character's model waits at the origin, which is also its home.
    void setupSupportModel(BtlChara* chara);
    // Before a boss phase's restart: every model stops its curves and releases its attached
    // effects.
    void prepareRestart();
    // After the restart: every model whose effects were released creates them again.
    void restoreAttachedEffects();
    // After a boss phase's restart: the boss body's parts of the new phase join it, and every
    // character starts afresh (variables, flags, action queue, pose; monsters take the phase's
    // form).
    void setupAfterRestart();
    // The end of every turn: the turn's battle and character variables and flags cleared.
    void resetAfterTurn();
    // After a skill: a stage effect the skill asked for starts (battle variable 44); a running
    // one stops once no character carries a status added under it.
    void checkStageChange();
    // Every character's per-turn counters (variables 37 .. 39) cleared.
    void clearTurnCounters() override;

private:
    bool tryReactionsAt(int32_t timing, BtlChara* acting, BtlChara* target, BtlChara* first);
    void notifyHelp(int32_t timing, BtlChara* acting, BtlChara* target);
    bool animateJob(const ambrix::Job::Arg& arg);
    void clearRoleSlot(int32_t specialId);
    void clearPointersTo(const BtlChara* chara);
    void removeSide(int32_t side, const BtlChara* keep);
    void destroyChara(BtlChara* chara);
    // Adds a newly built character (to the scene, or only to the list); one it refuses is deleted.
    // Null for a null character or a refusal.
    template <class T>
    T* adopt(T* chara, bool toScene);
    // Builds a character of type T and adopts it; nothing is built while the list is full.
    template <class T, class... Args>
    T* spawn(bool toScene, Args&&... args);

    BattleContext* m_battle;
    std::vector<BtlChara*> m_charas;
    std::vector<BtlChara*> m_pendingRemovals;
    BtlChara* m_actor = nullptr;
    BtlChara* m_target = nullptr;
    BtlChara* m_partner1 = nullptr;
    BtlChara* m_partner2 = nullptr;
    BtlChara* m_turnChara = nullptr;
    BtlChara* m_lastPartyTurnChara = nullptr;
    BtlChara* m_chosenTarget = nullptr;
    BtlChara* m_supportChara = nullptr;
    ambrix::IJobManager* m_jobManager = nullptr;
    ambrix::IJobSection* m_animateSection = nullptr;
    std::atomic<int32_t> m_animateCursor{0};
    BtlChara* m_eventCharas[kEventSlotCount] = {};
};
