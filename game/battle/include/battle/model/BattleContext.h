// What a battle's model objects may reach: the characters, the turn timeline, the ether gauge, the
// damage manager, the command targets, the field actions, the boss, the turn plan, help and
// treasure, the battle variables, the step's event records and the set-up record, plus the
// services of the battle mode the rules ask for (BattleServices: effects placed in the scene, the
// boss chain, the stage (a phase's or an event's), its gust and field effect, the scene's dimming,
// and the camera's preset and quake commands, which must act before the skill's event file that
// follows moves the camera on), and what the characters tell and ask of the managers above them
// (the notices, facts and requests the managers fill). No HUD, camera or mode object: the mode
// builds the model, fills one context and hands it to each model object; what the screen must show
// goes up as BattleEvents.
#pragma once

#include <cstdint>

#include "battle/model/BattleEvents.h"
#include "battle/model/BattleVars.h"
#include "battle/model/chara/BtlBossFacts.h"
#include "battle/model/chara/BtlDamageRequests.h"
#include "battle/model/chara/BtlEtherFacts.h"
#include "battle/model/chara/BtlFieldActNotices.h"
#include "battle/model/chara/BtlHelpRequest.h"
#include "battle/model/chara/BtlTurnNotices.h"
#include "vxgl/math/Vector.h"

class BattleContext;
class BtlBoss;
class BtlChara;
class BtlCharaAction;
class BtlCharaMgr;
class BtlCharaRoster;
class BtlCmdSelect;
class BtlTargetSelection;
class BtlSkillEffectPlayer;
class BtlDamageMgr;
class BtlEtherMgr;
class BtlFieldActMgr;
class BtlHelpMgr;
class BtlPartyList;
class BtlSetupData;
class BtlTimeline;
class BtlTreasure;
class BtlTurnPlan;
namespace ambrix {
struct FieldWindSource;
class RenderManager;
} // namespace ambrix

class EffectManager;
class EventExecCamera;
class GameModeManager;
class PostEffectManager;

// Makes a battle character's action of a kind (BtlCharaActions.h's makeBtlCharaAction): owner,
// battle, kind, parameter, effect file, action id; null for a kind it does not make.
using BtlActionFactory = BtlCharaAction* (*)(BtlChara*, BattleContext*, int32_t, int32_t, const char*, int32_t);

// What the rules ask of the battle mode; the mode answers. A context without services (a test's)
// answers "nothing happens".
class BattleServices {
public:
    virtual ~BattleServices() = default;
    // The boss battle's next phase is due: the chain count after it (0 outside boss battles).
    virtual int32_t advanceChain() = 0;
    virtual int32_t getChainCount() const = 0;
    // An effect of the scene's effect manager placed, turned and scaled (a scale of exactly 0 keeps
    // the effect's own); its handle, or -1.
    virtual int32_t playEffect(int32_t id, float scale, const Vector4& position, const Vector4& rotation,
                               const Vector4& scaleVector, const Vector4& colour) = 0;
    virtual void stopEffect(int32_t handle) = 0;
    virtual PostEffectManager* getPostEffectManager() const = 0;
    virtual EffectManager* getEffectManager() const = 0;
    // The game-mode manager the battle runs in (its event manager plays the skill effect files).
    virtual GameModeManager* getManager() const = 0;
    // Replaces the stage by the stage of the id (read at once when loadNow); whether a stage stands.
    virtual bool rebuildStage(int32_t stageId, bool loadNow) = 0;
    // An event's stage change: the stage of the id (none outside the stage table) read at once
    // and handed to the renderer, without the battle's own stage flag.
    virtual void changeStage(int32_t stageId) = 0;
    // The stage standing: its id (-1 none), its gust, its field effect.
    virtual int32_t getStageId() const = 0;
    virtual const ambrix::FieldWindSource* getStageWind() const = 0;
    virtual void startStageEffect(int32_t id) = 0;
    virtual bool isStageEffectRunning() const = 0;
    virtual void stopStageEffect() = 0;
    // Everybody but the acting characters fades out with the stage, or everybody comes back.
    virtual void dimScene() = 0;
    virtual void undimScene() = 0;
    // The camera frames the scene with one of its presets at once (event files that follow move it on).
    virtual void cameraPreset(int32_t preset) = 0;
    // The executor of the battle camera's event commands; null without a camera.
    virtual EventExecCamera* getCameraEventExec() const = 0;
    virtual ambrix::RenderManager* getRenderManager() const = 0;
    // While set, the characters neither move nor draw.
    virtual bool isUpdateSuspended() const = 0;
    // The first id of the event table the battle's event commands name.
    virtual int32_t getEventTableBase() const = 0;
};

class BattleContext {
public:
    // The model objects a context names; any may be null (a test builds only what it needs).
    struct Members {
        BtlCharaMgr* charaMgr = nullptr;
        // The same characters as the model's parts below the managers see them (the character
        // manager, as the roster it implements).
        BtlCharaRoster* charaRoster = nullptr;
        BtlTimeline* timeline = nullptr;
        BtlEtherMgr* etherMgr = nullptr;
        BtlDamageMgr* damageMgr = nullptr;
        BtlCmdSelect* cmdSelect = nullptr;
        // The same command targets as the characters use them (the command selection, as the
        // target selection it implements).
        BtlTargetSelection* targetSelection = nullptr;
        // Where the characters start their skill effect files and command events (the battle's
        // skill effects).
        BtlSkillEffectPlayer* skillEffects = nullptr;
        // What makes the actions the characters queue (the battle's kinds of action); without it
        // a character queues nothing.
        BtlActionFactory actionFactory = nullptr;
        BtlFieldActMgr* fieldActMgr = nullptr;
        BtlBoss* boss = nullptr;
        BtlPartyList* partyList = nullptr;
        // The turn plan's figures (the party list's own), for the characters and the damage
        // rules, which read the plan without acting through it.
        const BtlTurnPlan* turnPlan = nullptr;
        BtlHelpMgr* helpMgr = nullptr;
        BtlTreasure* treasure = nullptr;
        const BtlSetupData* setup = nullptr;
        // Where a reaction offers its help: the help manager's slots (empty without one), so the
        // characters offer help without knowing the manager.
        BtlHelpOffer helpOffer;
        // What the characters tell the turn order (the timeline's notices; empty without one).
        BtlTurnNotices turnNotices;
        // What the characters ask of the boss (the boss's facts; empty without one).
        BtlBossFacts bossFacts;
        // What the characters ask of the ether gauge (empty without its manager).
        BtlEtherFacts etherFacts;
        // What the characters tell the field action (empty without its manager).
        BtlFieldActNotices fieldActNotices;
        // What the characters ask the damage rules to do (the damage manager's).
        BtlDamageRequests damageRequests;
    };

    BattleContext() = default;
    BattleContext(const BattleContext&) = delete;
    BattleContext& operator=(const BattleContext&) = delete;

    void attach(const Members& members) { m_members = members; }
    void setServices(BattleServices* services) { m_services = services; }
    void setSetupData(const BtlSetupData* setup) { m_members.setup = setup; }

    BtlCharaMgr* getCharaMgr() const { return m_members.charaMgr; }
    BtlCharaRoster* getCharaRoster() const { return m_members.charaRoster; }
    BtlTimeline* getTimeline() const { return m_members.timeline; }
    BtlEtherMgr* getEtherMgr() const { return m_members.etherMgr; }
    BtlDamageMgr* getDamageMgr() const { return m_members.damageMgr; }
    BtlCmdSelect* getCmdSelect() const { return m_members.cmdSelect; }
    BtlTargetSelection* getTargetSelection() const { return m_members.targetSelection; }
    BtlSkillEffectPlayer* getSkillEffects() const { return m_members.skillEffects; }
    BtlActionFactory getActionFactory() const { return m_members.actionFactory; }
    BtlFieldActMgr* getFieldActMgr() const { return m_members.fieldActMgr; }
    BtlBoss* getBoss() const { return m_members.boss; }
    BtlPartyList* getPartyList() const { return m_members.partyList; }
    const BtlTurnPlan* getTurnPlan() const { return m_members.turnPlan; }
    BtlHelpMgr* getHelpMgr() const { return m_members.helpMgr; }
    const BtlHelpOffer& getHelpOffer() const { return m_members.helpOffer; }
    const BtlTurnNotices& getTurnNotices() const { return m_members.turnNotices; }
    const BtlBossFacts& getBossFacts() const { return m_members.bossFacts; }
    const BtlEtherFacts& getEtherFacts() const { return m_members.etherFacts; }
    const BtlFieldActNotices& getFieldActNotices() const { return m_members.fieldActNotices; }
    const BtlDamageRequests& getDamageRequests() const { return m_members.damageRequests; }
    BtlTreasure* getTreasure() const { return m_members.treasure; }
    const BtlSetupData* getSetupData() const { return m_members.setup; }

    BattleVars& vars() { return m_vars; }
    const BattleVars& vars() const { return m_vars; }
    int32_t getBattleVar(int32_t index) const { return m_vars.get(index); }
    void setBattleVar(int32_t index, int32_t value) { m_vars.set(index, value); }

    BattleEvents& events() { return m_events; }
    const BattleEvents& events() const { return m_events; }
    void push(const BattleEvent& event) { m_events.push(event); }
    // The speaker says the line of an occasion: its row is drawn now (BtlVoiceRow.h).
    void speak(BtlChara* speaker, int32_t occasion);
    // The voice of a skill action: an occasion line for a party member's common skill, else the
    // skill's, the support member's or the monster's own voice.
    void speakSkillAction(BtlChara* actor, BtlChara* target, bool assist, int32_t partnerIndex, int32_t skillIndex,
                          int32_t commonEffect);

    int32_t advanceChain() { return m_services != nullptr ? m_services->advanceChain() : 0; }
    int32_t getChainCount() const { return m_services != nullptr ? m_services->getChainCount() : 0; }
    int32_t playEffect(int32_t id, float scale, const Vector4& position = Vector4(0.0f, 0.0f, 0.0f, 1.0f),
                       const Vector4& rotation = Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                       const Vector4& scaleVector = Vector4(1.0f, 1.0f, 1.0f, 1.0f),
                       const Vector4& colour = Vector4(1.0f, 1.0f, 1.0f, 1.0f)) {
        return m_services != nullptr ? m_services->playEffect(id, scale, position, rotation, scaleVector, colour) : -1;
    }
    void stopEffect(int32_t handle) {
        if (m_services != nullptr)
            m_services->stopEffect(handle);
    }
    PostEffectManager* getPostEffectManager() const {
        return m_services != nullptr ? m_services->getPostEffectManager() : nullptr;
    }
    EffectManager* getEffectManager() const { return m_services != nullptr ? m_services->getEffectManager() : nullptr; }
    GameModeManager* getManager() const { return m_services != nullptr ? m_services->getManager() : nullptr; }
    bool rebuildStage(int32_t stageId, bool loadNow) {
        return m_services != nullptr && m_services->rebuildStage(stageId, loadNow);
    }
    void changeStage(int32_t stageId) {
        if (m_services != nullptr)
            m_services->changeStage(stageId);
    }
    int32_t getStageId() const { return m_services != nullptr ? m_services->getStageId() : -1; }
    const ambrix::FieldWindSource* getStageWind() const {
        return m_services != nullptr ? m_services->getStageWind() : nullptr;
    }
    void startStageEffect(int32_t id) {
        if (m_services != nullptr)
            m_services->startStageEffect(id);
    }
    bool isStageEffectRunning() const { return m_services != nullptr && m_services->isStageEffectRunning(); }
    void stopStageEffect() {
        if (m_services != nullptr)
            m_services->stopStageEffect();
    }
    void dimScene() {
        if (m_services != nullptr)
            m_services->dimScene();
    }
    void undimScene() {
        if (m_services != nullptr)
            m_services->undimScene();
    }
    void cameraPreset(int32_t preset) {
        if (m_services != nullptr)
            m_services->cameraPreset(preset);
    }
    EventExecCamera* getCameraEventExec() const {
        return m_services != nullptr ? m_services->getCameraEventExec() : nullptr;
    }
    ambrix::RenderManager* getRenderManager() const {
        return m_services != nullptr ? m_services->getRenderManager() : nullptr;
    }
    bool isUpdateSuspended() const { return m_services != nullptr && m_services->isUpdateSuspended(); }
    int32_t getEventTableBase() const { return m_services != nullptr ? m_services->getEventTableBase() : 0; }
    // 0 victory, 2 defeat (also with both sides empty), 3 ended by battle variable 22, -1 the
    // battle goes on.
    int32_t checkResult() const;
    // The mode finished the battle: from then on the event commands reach neither the characters
    // nor the camera.
    void markFinished() { m_finished = true; }
    bool isFinished() const { return m_finished; }

private:
    Members m_members;
    BattleVars m_vars;
    BattleEvents m_events;
    BattleServices* m_services = nullptr;
    bool m_finished = false;
};
