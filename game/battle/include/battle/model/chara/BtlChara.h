// A participant of a battle: party members, monsters, support members, effect characters and
// remote weapons derive from it. It holds its model, parameters, status effects, action queue,
// 26 state flags and 41 character variables, and links to the characters it created or is part
// of. The character manager creates, owns and deletes characters.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/model/BtlStatusList.h"
#include "battle/model/chara/BtlCharaAction.h"
#include "battle/model/chara/BtlCharaReaction.h"
#include "battle/model/chara/BtlHitRecord.h"
#include "data/items/RandomRange.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class RenderManager;
}

class EventCmdArgList;
class EventExec;
class BtlEventExecChara;
class BtlSupportChara;
class Chara;
class BattleContext;
struct BtlDamageRequests;
class BtlSkillEffectPlayer;

// Character kinds as getSide answers them.
enum BtlCharaSide : int32_t {
    BTL_SIDE_PARTY = 0,
    BTL_SIDE_MONSTER = 1,
    BTL_SIDE_EFFECT = 2,
    BTL_SIDE_REMOTE_WEAPON = 3,
    BTL_SIDE_SUPPORT = 4,
};

// The character's motion command lists (poses and short sequences).
enum class BtlMotionScript : int32_t {
    IdlePose,
    HitMotion,
    ShortReaction,
    Defeat,
    Revive,
    WaitMotion,
    Hide,
    ResetTransform,
    GuardSequence,
};

// How a built list runs: not at all, dispatched at once (timed or untimed) or queued as an event.
enum class BtlMotionRun : int32_t { None, Timed, Untimed, Queued };

// State flags by the role they play.
enum BtlCharaFlag : int32_t {
    BTL_FLAG_HIT0 = 0,
    BTL_FLAG_ESCAPED = 1,
    BTL_FLAG_ALIVE = 2,
    BTL_FLAG_GUARDING = 3,
    BTL_FLAG_PINCH = 4,
    BTL_FLAG_BOSS_CORE = 5,
    BTL_FLAG_LAST_HIT = 6,
    BTL_FLAG_ADVANTAGE = 8,
    BTL_FLAG_STATUS_INFLICTED = 9,
    BTL_FLAG_COMBATANT = 10,
    BTL_FLAG_ENDURED = 12,
    BTL_FLAG_SKIP_UPKEEP = 14,
    BTL_FLAG_AUTO_REVIVE = 15,
    BTL_FLAG_REVIVED = 16,
    BTL_FLAG_ACTION_DONE = 17,
    // Set when a skill event's marker of kind 2 (18) or kind 1 (19) arrived.
    BTL_FLAG_MARKER2 = 18,
    BTL_FLAG_MARKER1 = 19,
    BTL_FLAG_ANIMATES = 21,
    BTL_FLAG_KEEP_ON_CREATOR_EXIT = 22,
};

// isInState mask bits.
enum BtlCharaStateBit : int32_t {
    BTL_STATE_ALIVE = 1,
    BTL_STATE_FALLEN = 2,
    BTL_STATE_ESCAPED = 4,
    BTL_STATE_NOT_ESCAPED = 8,
    BTL_STATE_BOSS_CORE = 16,
    BTL_STATE_NOT_BOSS_CORE = 32,
    BTL_STATE_STATUS16 = 64,
    BTL_STATE_NO_STATUS16 = 128,
    BTL_STATE_STATUS25 = 256,
    BTL_STATE_NO_STATUS25 = 512,
    BTL_STATE_COMBATANT = 1024,
    BTL_STATE_NOT_COMBATANT = 2048,
    // Alive, not escaped, without statuses 16 and 25: the character can act.
    BTL_STATE_CAN_ACT = 649,
};

class BtlChara {
public:
    static constexpr int32_t kParamCount = 20;
    static constexpr int32_t kFlagCount = 26;
    static constexpr int32_t kVarCount = 41;

    explicit BtlChara(BattleContext* battle);
    virtual ~BtlChara();
    BtlChara(const BtlChara&) = delete;
    BtlChara& operator=(const BtlChara&) = delete;

    // ---- virtual operations with the base behaviour ----
    // Animates the model by dt while it is placed and the character animates; runs on the
    // character manager's workers, touching only this character and its model.
    virtual bool updateModel(float dt);
    // Runs the status effects by a number of wait units.
    virtual bool advanceTime(float units);
    virtual int32_t getSide() const { return BTL_SIDE_PARTY; }
    // Builds the two event executors (owned).
    virtual void createEventExec();
    virtual int32_t getIndex() const { return m_index; }
    virtual void initParams() {}
    virtual void publishActionVariables();
    virtual void beginAction();
    virtual void decideAction() {}
    virtual bool canUseSkill(int32_t index, int32_t category);
    virtual bool isBoss() const { return false; }
    virtual bool hasSkillEffect(int32_t) const { return false; }
    virtual int32_t getSkillEffectTotal(int32_t, int32_t) const { return 0; }
    virtual int32_t getSkillEffectTotalAll(int32_t, int32_t) const { return 0; }
    // Effect entries of a skill: (effect id, column 0, column 1, column 2, column 3).
    struct SkillEffect {
        int32_t effectId = -1;
        int32_t values[4] = {0, 0, 0, 0};
    };
    virtual void getSkillEffects(int32_t, std::vector<SkillEffect>&) const {}
    // The same list as whole records, for the damage manager: the skill's effect records with
    // their attributes and weights, empty slots included (their order selects the hit check),
    // then what the kind adds (a party member's growth).
    virtual void getSkillEffectRecords(int32_t, std::vector<RandomRange>&) const {}
    // Appends the skill data's effect entries of a skill id (its used action slots: the act tag
    // and the two parameter ranges); nothing for an unknown id.
    static void appendSkillDataEffects(int32_t skillId, std::vector<SkillEffect>& list);
    virtual int32_t getSkillId(int32_t) const { return 0; }
    virtual int32_t getSkillCategory(int32_t) const { return -1; }
    virtual int32_t getSkillHitCheck(int32_t) const { return 0; }
    virtual int32_t getSkillCount() const { return 0; }
    virtual int32_t getSkillTag(int32_t) const { return -1; }
    virtual bool isSkillAvailable(int32_t) const { return true; }
    virtual int32_t getSkillCost(int32_t) const { return 0; }
    virtual int32_t getSkillWait(int32_t) const { return 0; }
    virtual bool isSkillTargetless(int32_t) const { return false; }
    virtual int32_t countUsableSkills(int32_t) const { return 0; }
    // The kinds add their own resistance codes first; the base then adjusts them by the
    // character's statuses 91 and 14.
    virtual void collectResistances(std::vector<int32_t>& list) const;
    virtual void collectAttackAttributes(std::vector<int32_t>&) const {}
    virtual int32_t findSkillIndex(int32_t) const { return -1; }
    virtual bool skillHasEffect(int32_t, int32_t) const { return false; }
    virtual int32_t sumSkillEffectValue(int32_t, int32_t) const { return 0; }
    virtual int32_t getSkillEffectValue(int32_t, int32_t, int32_t) const { return 0; }
    virtual int32_t getRace() const { return -1; }
    // Support members: the base answers its own list and nothing else.
    virtual const std::vector<BtlSupportChara*>& getSupports() const { return m_supports; }
    virtual BtlSupportChara* findSupport(int32_t) const { return nullptr; }
    virtual int32_t countActiveSupports() const { return 0; }
    virtual int32_t countInactiveSupports() const { return 0; }
    virtual void damageSupports(int32_t, bool) {}
    virtual void healSupports(int32_t) {}
    virtual void updateSupports(float) {}
    virtual void onTurnStartSupports() {}
    virtual void onDefeated(bool instant);
    virtual void onRevived();
    // A hit of an action landed on this body or one of its parts.
    virtual void onStruck(bool) {}
    virtual bool changeForm(int32_t) { return false; }
    virtual void chargeGauge() {}
    virtual bool isGaugeFull() const { return false; }
    virtual void hook51() {}
    virtual int32_t getHitBonus(bool, int32_t) const { return 0; }
    virtual int32_t getRaceBonus(int32_t) const { return 0; }
    virtual bool rollDrop(int32_t, std::vector<int32_t>&) { return false; }
    virtual void giveDrop(int32_t) {}
    virtual void initReactions() {}
    virtual int32_t getExtraActionRate() const { return 0; }
    virtual bool tryEndure() { return false; }
    // Writes the parameters back where the character came from (party members: their record).
    virtual void storeParams() {}
    virtual void payCost(int32_t) {}
    virtual void refundCost(int32_t) {}
    virtual void addGauge(int32_t) {}
    virtual int32_t getForm() const { return -1; }
    // Places the model in the scene once it has loaded; true when the character is ready.
    virtual bool setupModel();
    virtual bool isAtHpFloor() const { return false; }
    virtual void setMonsterFlag(bool) {}
    virtual bool getMonsterFlag() const { return true; }
    virtual void adjustHp(int32_t&) {}
    // Skill queries the kinds answer from their data.
    virtual void collectSkillEffectEntries(std::vector<SkillEffect>&, int32_t) const {}
    virtual bool queryIdFlagA(int32_t) const { return false; }
    // Percentage of a hit dealt again as a second hit (0: none).
    virtual int32_t getExtraDamageRate(int32_t) const { return 0; }
    virtual bool queryIdFlagB(int32_t) const { return false; }
    virtual int32_t countSkillAttachments(int32_t) const { return 0; }

    // ---- identity and links ----
    BattleContext* getBattle() const { return m_battle; }
    int32_t getBattleId() const { return m_battleId; }
    void setBattleId(int32_t id) { m_battleId = id; }
    int32_t getCharaId() const { return m_charaId; }
    void setCharaId(int32_t id) { m_charaId = id; }
    int32_t getConstructionIndex() const { return m_index; }
    int32_t getPlacementNo() const { return m_placementNo; }
    void setPlacementNo(int32_t n) { m_placementNo = n; }
    int32_t getPartyPosition() const { return m_partyPosition; }
    void setPartyPosition(int32_t position) { m_partyPosition = position; }
    int32_t getModelNo() const { return m_modelNo; }
    void setModelNo(int32_t n) { m_modelNo = n; }
    Chara* getModel() const { return m_model; }
    // Creates the model of the character number with its first motion (-1: none). A hidden model,
    // or any model while the battle's presentation is suspended, starts outside the scene, black
    // and invisible, and is placed by setupModel; otherwise it joins the battle's scene at once.
    // The model's two command executors run the character's executors first.
    void createModel(int32_t charaNo, int32_t motion, bool hidden);
    // Visibility of the model, or of the partner model instead when one mirrors the character.
    void showModel();
    void hideModel();
    // The model's carried models made again and registered with the battle's render manager.
    void rebuildModelAttachments();
    // The model recomputes what it derives from its loaded objects.
    void refreshModel();
    // The model's executors carry the character's own (its queues hold both and run them).
    bool runsExecsThroughModel() const;
    // The executor that runs the queue of one of the character's executors: the model's
    // executor carrying it, else the executor itself.
    EventExec* getQueueRunner(BtlEventExecChara* exec) const;
    float getRadius() const { return m_radius; }

    void linkTo(BtlChara* body);
    void attachPart(BtlChara* part);
    // Takes a part out of the parts list and unlinks it.
    void detachPart(BtlChara* part);
    BtlChara* getBody() const { return m_body; }
    const std::vector<BtlChara*>& getParts() const { return m_parts; }
    bool isPartAlive() const;
    bool isAnyAlive() const;

    // ---- skill effect files ----
    // The acting character's special file when it has one for the number, else this character's
    // skill file (the explicit path when given). True.
    bool requestSkillEffect(int32_t skillNumber, int32_t value, const char* path);
    // A skill performed together with the party member of partyIndex, who becomes the file's
    // default character.
    void requestPartnerSkillEffect(int32_t partyIndex, int32_t skillNumber, int32_t value, const char* path);

    // ---- short sequences queued as events ----
    // A pause of 1 (behind the queued events) or 100 (at the front) in hundredths of a second.
    void queueWait1();
    void queueWait100();
    // Makes chara the default character of the files queued after it.
    void makeDefaultChara(const BtlChara* chara);
    // The character's victory (skill number 50) and escape (51) files.
    void playVictorySkill();
    void playEscapeSkill();
    // The party's victory macro, at the front.
    void playWinMacro();
    // A party member revived by itself plays the automatic revival macro; others nothing.
    void playAutoReviveEffect();

    // ---- event executors: the active one is offered the character's commands first ----
    BtlEventExecChara* getExecA() const { return m_execA; }
    BtlEventExecChara* getExecB() const { return m_execB; }
    BtlEventExecChara* getActiveExec() const { return m_useExecB ? m_execB : m_execA; }
    // Drops the commands both executors still hold.
    // Empties the battle executors' queues and the model's.
    void resetEventQueues();
    // Back to the resting pose: the marker flags cleared, the queues emptied, the model faced
    // forward (the party turned round) on its home position, faded in when asked and not opaque,
    // then the idle pose.
    void resetPose(bool fadeIn);
    // Switches between the first and the second executors; the model (not a linked part's,
    // which is its body's) switches with the character, so that its queue stays the same.
    void setUseExecB(bool value);
    // The event-slot base the character was created under (its effect slots are offset by it).
    int32_t getEventSlotBase() const { return m_eventSlotBase; }
    void setEventSlotBase(int32_t base) { m_eventSlotBase = base; }

    // ---- reactions ----
    BtlCharaReactionMgr& getReactions() { return m_reactions; }
    const BtlCharaReactionMgr& getReactions() const { return m_reactions; }

    // ---- support members (owned: deleted with the character) ----
    void addSupport(BtlSupportChara* support);

    // ---- skill hit record and boss-part placement ----
    BtlHitRecord& getHitRecord() { return m_hit; }
    const BtlHitRecord& getHitRecord() const { return m_hit; }
    // Starts the character's hit sequence as its own user.
    BtlHitRecord& startHit(int32_t kind, int32_t skillNo, int32_t value20, int32_t hitCount);
    // One hit of the sequence at percent / 100 of its share.
    void dealHit(int32_t a, int32_t b, int32_t percent);
    // A hit a skill file's marker deals: the acting character's sequence carries it (this
    // character's when no one acts).
    void dealEventHit(int32_t a, int32_t b, int32_t percent);
    void setPartData(const Vector4& data) { m_partData = data; }
    const Vector4& getPartData() const { return m_partData; }

    // ---- created characters ----
    // An effect character of the character number at this character's model position (and
    // rotation unless keepRotation), created by this one and put in event slot `slot` when
    // slot >= 0; null when the manager refuses it.
    BtlChara* createChild(int32_t charaNo, bool keepRotation, int32_t slot);
    // A remote weapon built from this character's hit record (one hit), kept by it like a child;
    // null when the manager refuses it.
    BtlChara* createChildWithHit(int32_t charaNo, bool keepRotation, int32_t slot, int32_t arg);
    // A camera-quake command of a character's skill event (word 1 names the character): run on the
    // battle camera's shake as the camera's own quake command with the same arguments. Answers
    // whether it was carried out (false without a camera or for a code with no camera form).
    bool handleCameraCommand(const EventCmdArgList& cmd);
    void setCreator(BtlChara* creator) { m_creator = creator; }
    BtlChara* getCreator() const { return m_creator; }
    void addChild(BtlChara* chara) { m_children.push_back(chara); }
    void removeChild(BtlChara* chara);
    BtlChara* getChild(int32_t i) const;
    int32_t indexOfChild(const BtlChara* chara) const;
    int32_t getChildCount() const { return int32_t(m_children.size()); }
    void detachFromCreator();
    void releaseChildren();
    void removeFromBattle();

    // ---- flags, variables, parameters (indices outside the tables are ignored) ----
    bool getFlag(int32_t index) const;
    void setFlag(int32_t index, bool value);
    void resetFlags();
    int32_t getVar(int32_t index) const;
    void setVar(int32_t index, int32_t value);
    int32_t addVar(int32_t index, int32_t delta);
    void resetVars();
    // The effective parameter; attack, defence and speed grow or decay with the leader's turns
    // under skill effects 186 and 187.
    int32_t getParam(int32_t index) const;
    void setParam(int32_t index, int32_t value);
    int32_t getBaseParam(int32_t index) const;
    // An escape attempt: rolls the escape chance of this character's speed against the enemies'
    // after the given number of attempts, with the escape bonus of skill effect 204.
    bool rollEscape(int32_t ownSpeed, int32_t enemySpeed, int32_t attempts) const;
    // Stores a base parameter and recalculates.
    void setBaseParam(int32_t index, int32_t value);
    // Base parameters plus both status lists' changes, with the HP and MP kept and every value
    // clamped (999 for party members, 999999 for monsters).
    void recalcParams();
    bool isInState(int32_t mask) const;
    bool isAlive() const { return m_flags[BTL_FLAG_ALIVE]; }

    // ---- HP and MP ----
    // amount holds the damage applied afterwards (less what effect 213 diverts).
    void applyHpDamage(int32_t& amount, bool playVoice, int32_t firstHitVoice, bool damageSupports);
    // A number the HUD's damage part shows on this character (diverted MP, cross recovery).
    void showOwnNumber(int32_t value, int32_t kind);

    // ---- the voice the character speaks ----
    // False while a voice of the same number or a higher priority still plays; otherwise a
    // playing voice is stopped and the answer is true.
    bool canPlayVoice(int32_t voiceNo, int32_t priority);
    void stopVoice();
    void setVoiceSlot(int32_t handle, int32_t voiceNo, int32_t priority) {
        m_voiceHandle = handle;
        m_voiceNo = voiceNo;
        m_voicePriority = priority;
    }
    int32_t getVoiceHandle() const { return m_voiceHandle; }
    int32_t getVoiceNo() const { return m_voiceNo; }
    void applyMpDamage(int32_t amount);
    void healHp(int32_t amount);
    void healMp(int32_t amount);
    void setHpZero() { m_params[1] = 0; }
    // Alive while maximum HP is 0 or less or HP is above 0.
    void updateAliveFlag();
    // A timed-death status ran out: HP 0 and the defeat.
    void dieByStatus();

    // ---- status effects (queries ask both lists) ----
    BtlStatusList& getStatusList() { return m_statusList; }
    BtlStatusList& getFieldActStatusList() { return m_fieldActStatusList; }
    const BtlStatusEntry* findStatus(int32_t kind) const;
    bool hasStatus(int32_t kind) const { return m_statusList.has(kind) || m_fieldActStatusList.has(kind); }
    // Added to the field-action list while a field action runs, else to the status list.
    void addStatus(int32_t kind, int32_t value, int32_t param, int32_t turns);
    bool removeStatus(int32_t kind) { return m_statusList.remove(kind); }
    bool removeFieldActStatus(int32_t kind) { return m_fieldActStatusList.remove(kind); }
    bool removeStatusGroup(int32_t group, int32_t count) { return m_statusList.removeByAct(group, count); }
    void setStatusValue(int32_t kind, int32_t value) { m_statusList.setValue(kind, value); }
    int32_t getStatusValue(int32_t kind) const;
    int32_t getStatusParam(int32_t kind) const;
    int32_t takeStatusTickValue(int32_t kind);
    int32_t takeStatusTickParam(int32_t kind);
    bool hasMarkedStatus() const { return m_statusList.anyMarked() || m_fieldActStatusList.anyMarked(); }
    void clearAllStatus();
    // How many of the bad statuses 16 .. 31 are present.
    int32_t countBadStatus() const;
    // Hook after a status entry was removed: the recovery and buffs of skill effects 251 and 252.
    void onStatusRemoved();
    // A resist ability stops the bad status of an effect code (31 .. 44, 128); terror (42) never.
    bool resistsStatusCode(int32_t code) const;
    int32_t getHpDrainPerTick();
    int32_t getMpDrainPerTick() { return takeStatusTickValue(89); }
    int32_t getAccuracyBonus() const;
    // The critical roll of this character's skill on a target: sets the target's last-hit flag
    // (and this character's counter 24 on a hit); skills without the critical property clear it.
    void rollStatusHit(BtlChara* target, int32_t ignoreSkill, int32_t skillIndex);
    // Skill effect 210: the bonus of every named partner that is in pinch.
    int32_t pinchPartnerBonus() const;
    int32_t getTargetedAccuracyBonus() const;

    // ---- actions ----
    BtlCharaActionList& getActionQueue() { return m_actionQueue; }
    BtlCharaAction* pushAction(int32_t kind, int32_t parameter, int32_t variant, const char* effectFile,
                               int32_t actionId);
    BtlCharaAction* appendAction(int32_t kind, int32_t parameter, int32_t variant, const char* effectFile,
                                 int32_t actionId);
    void popAction() { m_actionQueue.popFront(); }
    void popLastAction() { m_actionQueue.popBack(); }
    BtlCharaAction* getCurrentAction() const { return m_actionQueue.front(); }
    BtlCharaAction* getLastAction() const { return m_actionQueue.back(); }
    // Runs one of this character's actions: the scene undimmed, this character the roster's actor
    // and the action's target its target, the target selection built for the action, the action's
    // kind and skill index in variables 13 and 14, then the action itself. The caller keeps it.
    void runAction(BtlCharaAction* action);
    // Runs, destroys and removes the first queued action with that id (a monster answering out of
    // turn first resets its place and pose); false when none has it.
    bool runActionById(int32_t actionId);
    void retargetCurrentAction(int32_t battleId);
    // The command selection is built for the current action's targets and its main target
    // becomes the action's target (and the manager's chosen target).
    void retargetToSelection();
    int32_t getCurrentActionKind() const;
    int32_t getCurrentActionSkillIndex() const;
    float getCurrentActionWait() const;
    // The current action's two target values (its target group and filter); false, with both left
    // as they are, without an action.
    bool getCurrentActionTargets(int32_t& first, int32_t& second) const;
    bool hasQueuedSkillIndex(int32_t index) const;

    // ---- actions per turn ----
    int32_t getActionsPerTurn() const { return m_actionsPerTurn; }
    void setActionsPerTurn(int32_t n) { m_actionsPerTurn = n; }
    int32_t getMonsterValue() const { return m_monsterValue; }
    int32_t getActionsTaken() const { return m_actionsTaken; }
    void setActionsTaken(int32_t n) { m_actionsTaken = n; }
    bool hasActionsLeft() const;
    void exhaustActions() { m_actionsTaken = m_actionsPerTurn; }
    void leaveOneAction() { m_actionsTaken = m_actionsPerTurn - 1; }
    // The character's turn begins: per-turn flags and counters are reset, statuses count their
    // turn, a pending revival runs and the turn upkeep (regeneration, poison) is dealt. True when
    // the revival or the regeneration reported something to show.
    bool onTurnStart();
    // Closes the turn: variable 36 cleared, the turn count (variable 12) raised.
    void endTurn();
    // The per-tick HP and MP changes of the periodic statuses, after the lists advanced.
    bool applyTickHpMp();
    bool reviveIfPending();
    // The revival of the reaction after a skill: skill effect 156 or status 1 gives the amount.
    bool tryRevive();
    // The HP or MP loss of a wait cost (clamped at 0).
    void loseHp(int32_t amount);
    void loseMp(int32_t amount);

    // ---- model ----
    void setModelPosition(const Vector3& position);
    Vector3 getModelPosition() const;
    void setModelHomePosition(const Vector3& position);
    Vector3 getModelHomePosition() const;
    void setModelRotation(const Vector3& rotation);
    // The model's rotation (radians, y the yaw); zero without a model.
    Vector3 getModelRotation() const;
    // Turns the model about y to look at a point (yaw 0 looks along +z).
    void faceModelTowards(const Vector3& position);
    // The rotation the character returns to; commands turn it relative to this.
    void setHomeRotation(const Vector3& rotation);
    const Vector3& getHomeRotation() const { return m_homeRotation; }
    // The point the framing cameras look at, relative to the model position and turned with the
    // model's yaw (zero: the model position itself).
    const Vector3& getFocusOffset() const { return m_focusOffset; }
    void setFocusOffset(const Vector3& offset) { m_focusOffset = offset; }
    void setModelVisible(bool visible);
    void setModelColor(const Vector4& color);
    // The colour at once: a running colour fade is dropped so that it cannot move the colour on.
    void setModelColorNow(const Vector4& color);
    void fadeModelColor(const Vector4& color, float seconds, int32_t curve);
    void changeModelMotion(int32_t motion, float blend);
    bool isModelReady() const { return m_modelReady; }
    // The motion number of a battle motion kind and step; the step becomes -1 when a motion is
    // found and is left alone otherwise (-1 answered).
    int32_t getBattleMotion(int32_t kind, int32_t& step) const;
    static int32_t battleMotionOf(int32_t kind, int32_t& step, bool alternative);
    // The idle, pinch, guard or lying motion the character rests in.
    void playIdleMotion();
    // Builds a motion command list for the character (without the closing ECT_END) and says how
    // it runs; a hit motion of a boss clears the boss's monster flag as it is built.
    BtlMotionRun buildMotionScript(BtlMotionScript script, std::vector<uint32_t>& out);
    void playMotionScript(BtlMotionScript script);
    void playIdlePose() { playMotionScript(BtlMotionScript::IdlePose); }
    void playHitMotion(int32_t) { playMotionScript(BtlMotionScript::HitMotion); }
    void playShortReaction() { playMotionScript(BtlMotionScript::ShortReaction); }
    void playDefeat() { playMotionScript(BtlMotionScript::Defeat); }
    void playRevive() { playMotionScript(BtlMotionScript::Revive); }
    void waitMotion() { playMotionScript(BtlMotionScript::WaitMotion); }
    void hideByCommand() { playMotionScript(BtlMotionScript::Hide); }
    void resetTransform() { playMotionScript(BtlMotionScript::ResetTransform); }
    void playGuardSequence() { playMotionScript(BtlMotionScript::GuardSequence); }
    // The active executor still holds commands.
    bool isActiveExecBusy() const;
    // The second model some characters carry, which mirrors the character's motions and queue
    // work: for characters 1 and 146 always, for character 2 while the battle is undecided; null
    // for every other character and without one.
    Chara* getPartnerModel() const;
    // The copy of a motion, expression or look command the partner model is also given: word 1
    // names the partner. Only characters 1 and 2 (while undecided) with a partner hand their
    // commands on; false for every other character or command.
    bool fillPartnerArgument(const EventCmdArgList& cmd, EventCmdArgList& out) const;

protected:
    void setModelReady(bool ready) { m_modelReady = ready; }
    // Stores all twenty base parameters, then recalculates once.
    void setBaseParams(const int32_t* values);
    // The revival itself: amount percent of maximum HP, mode 0 automatic, 1 by a skill.
    void reviveWith(int32_t amount, int32_t mode);
    // The damage rules of the battle, null when there are none to ask.
    const BtlDamageRequests* damageRequests() const;
    // Where the character starts its skill effect files and command events; null without a
    // battle or when the battle has none.
    BtlSkillEffectPlayer* skillEffects() const;

    // Adds the model to the battle's render manager unless another one draws it.
    void joinScene();

private:
    // Lets go of the model before it is destroyed: out of the render manager this character put
    // it in, its executors no longer carrying the character's.
    void releaseModel();
    // What the character's status lists ask of it and tell it.
    BtlStatusOwner statusOwner();

protected:

    int32_t m_index = 0;
    int32_t m_actionsPerTurn = 1;
    // The monster kind's value from its enemy record (the record's "turn" column); 1 otherwise.
    int32_t m_monsterValue = 1;
    float m_radius = 0.5f;

private:
    BattleContext* m_battle;
    Chara* m_model = nullptr;
    // The render manager this character added its model to (null: none).
    ambrix::RenderManager* m_sceneRenderer = nullptr;
    // The renderer the model drew with before the battle took it (the field's for a resident
    // character); it gets the model back when the battle lets it go.
    ambrix::RenderManager* m_previousRenderer = nullptr;
    std::vector<BtlChara*> m_children;
    BtlChara* m_creator = nullptr;
    int32_t m_modelNo = -1;
    int32_t m_placementNo = -1;
    int32_t m_battleId = -1;
    int32_t m_partyPosition = -1;
    int32_t m_charaId = -1;
    int32_t m_voiceNo = -1;
    int32_t m_voicePriority = -1;
    int32_t m_voiceHandle = -1;
    int32_t m_actionsTaken = 0;
    int32_t m_params[kParamCount] = {};
    int32_t m_baseParams[kParamCount] = {};
    BtlStatusList m_statusList;
    BtlStatusList m_fieldActStatusList;
    BtlCharaActionList m_actionQueue;
    bool m_flags[kFlagCount] = {};
    int32_t m_vars[kVarCount] = {};
    bool m_modelReady = true;
    BtlChara* m_body = nullptr;
    std::vector<BtlChara*> m_parts;
    std::vector<BtlSupportChara*> m_supports;
    BtlEventExecChara* m_execA = nullptr;
    BtlEventExecChara* m_execB = nullptr;
    bool m_useExecB = false;
    int32_t m_eventSlotBase = 0;
    BtlHitRecord m_hit;
    BtlCharaReactionMgr m_reactions;
    Vector4 m_partData{0.0f, 0.0f, 0.0f, 0.0f};
    Vector3 m_homeRotation{0.0f, 0.0f, 0.0f};
    Vector3 m_focusOffset{0.0f, 0.0f, 0.0f};
};
