// The game mode of one battle (type BATTLE), from the field's hand-over until it pops itself. It
// owns every battle sub-manager, keeps the 45 battle variables, runs the state stack once per
// update pass, steps the sub-managers in a fixed order and ends the battle when the top state's
// update answers false. Everything runs on the game thread inside the game-mode manager's passes.
#pragma once

#include <cstdint>

#include "battle/model/BattleContext.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BtlConstants.h"
#include "battle/presentation/BattleView.h"
#include "battle/presentation/stage/BtlPartyEffects.h"
#include "core/gamemode/GameModeBase.h"
#include "vxgl/math/Vector.h"

namespace ambrix {
class RenderManager;
}

class BtlBoss;
class BtlCamera;
class BtlCameraMgr;
class BtlCharaMgr;
class BtlCmdSelect;
class BtlDamageMgr;
class BtlEtherMgr;
class BtlEventCmd;
struct BtlEventCmdHost;
class BtlField;
class BtlFieldActMgr;
class BtlHelpMgr;
class BtlHudMgr;
class BtlLiveMgr;
class BtlPartyList;
class BtlReturn;
class BtlSetupData;
class BtlStateMgr;
class BtlTimeline;
class BtlTreasure;
class Contrast;
class EffectManager;
class Ipu;
class PostEffectManager;
class PostEffectWave;

class GameModeBattle : public GameModeBase, private BattleServices {
public:
    static constexpr int32_t kBattleVarCount = BattleVars::kCount;
    // Frame-time ceiling while a battle runs.
    static constexpr float kFrameDeltaCeiling = 1.0f;
    static constexpr float kDefaultFovDegrees = BattleView::kDefaultFovDegrees;
    // Picture layer of the battle's picture display and overlay kind of its contrast.
    static constexpr int32_t kIpuLayer = 25;
    static constexpr int32_t kContrastKind = 2;
    // Battle music choices.
    static constexpr int32_t kBgmNormal = 1;
    static constexpr int32_t kBgmNormalLate = 2;
    static constexpr int32_t kBgmBoss = 3;
    static constexpr int32_t kBgmExtra = 4;
    static constexpr int32_t kBattleBgmSlot = btl::kBattleBgmSlot;
    // The boss body whose HP floor opens the special skill.
    static constexpr int32_t kSpecialSkillBossChara = 149;
    // The post-effect values the battle runs with.
    static constexpr float kGlowHdrThreshold = 0.5f;
    static constexpr float kGlowAddRate = 1.0f;

    struct SpecialSkillEntry {
        int32_t skillEventId = -1;
        int32_t battleEventId = -1;
        bool started = false;
    };

    // Takes the set-up record over; the return record stays the caller's (may be null).
    GameModeBattle(GameModeManager* manager, BtlSetupData* setup, BtlReturn* returnRecord);
    ~GameModeBattle() override;

    // ---- IGameMode ----
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    void start() override;
    bool acceptEventCommand(const EventCmdArgList& cmd) override;
    bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) override;
    void updateEventCommands(float dt) override;
    bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) override;
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override;
    // Every event ended: the state waiting on one goes on.
    void onEventEnd() override;
    // An event ended while others stay queued: reported while a battle event runs.
    void onEventRemoved(int32_t count) override;

    // The create-data flags: stage, music, intro.
    void setCreateFlags(bool stage, bool bgm, bool intro) {
        m_stageFlag = stage;
        m_bgmEnabled = bgm;
        m_introTransition = intro;
    }

    // ---- battle variables (indices outside 0 .. 44 are ignored; reads answer 0) ----
    int32_t getBattleVar(int32_t index) const;
    void setBattleVar(int32_t index, int32_t value);
    void resetBattleVars();
    static int32_t getBattleVarDefault(int32_t index) { return BattleVars::defaultOf(index); }

    // ---- operations of the states, actions and event commands ----
    void setupStage();
    bool isReady();
    void setupBattle();
    // The battle music id chosen at start (-1 when the music playing goes on); played in slot 4.
    int32_t selectBattleBgm();
    // Whether events the battle waits on are still queued (beyond a running battle event).
    bool isEventEndPending() const;
    // 0 victory, 2 defeat, 3 ended by battle variable 22, -1 the battle goes on.
    int32_t checkResult() const { return m_context.checkResult(); }
    void finish();
    void restoreParty();
    // Idempotent: a second call finds nothing left to release.
    void releaseBattle();
    int32_t advanceChain() override;
    // A boss battle's next phase in place: variables, effects, the camera, the ether chain flag,
    // the turn plan and the timeline start afresh; the characters stay.
    void restartBattle();
    // Every monster enters a new boss phase without its status effects (both lists emptied).
    void refreshMonsters();
    // Replaces the stage by the stage of the id (none outside 0 .. 31), read at once.
    void changeStage(int32_t stageId) override;
    // Replaces the stage by the stage of the id with the battle's own stage flag (the boss's
    // phase stage); read at once when loadNow.
    void buildStage(int32_t stageId, bool loadNow) { createField(stageId, loadNow); }
    bool rebuildStage(int32_t stageId, bool loadNow) override {
        buildStage(stageId, loadNow);
        return m_field != nullptr;
    }
    void dimScene() override;
    void undimScene() override;
    // An effect placed, turned and scaled; a scale of exactly 0 keeps the effect's own. The
    // handle, or -1 without a manager (a full manager recycles its newest effect).
    int32_t playEffect(int32_t id, float scale = 1.0f, const Vector4& position = Vector4(0.0f, 0.0f, 0.0f, 1.0f),
                       const Vector4& rotation = Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                       const Vector4& scaleVector = Vector4(1.0f, 1.0f, 1.0f, 1.0f),
                       const Vector4& colour = Vector4(1.0f, 1.0f, 1.0f, 1.0f)) override;
    int32_t playEffect2(int32_t id, float scale = 1.0f, const Vector4& position = Vector4(0.0f, 0.0f, 0.0f, 1.0f),
                        const Vector4& rotation = Vector4(0.0f, 0.0f, 0.0f, 0.0f),
                        const Vector4& scaleVector = Vector4(1.0f, 1.0f, 1.0f, 1.0f),
                        const Vector4& colour = Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    void stopEffect(int32_t handle) override;
    PostEffectManager* getPostEffectManager() const override { return GameModeBase::getPostEffectManager(); }
    void resetCameraFov();
    // Whether a movie plays over the battle; the battle stands still while one does.
    bool isMoviePlaying() const;
    bool isEventDone104() const;
    const SpecialSkillEntry& getSpecialSkillTableEntry(int32_t i) const { return m_specialSkills[i & 1]; }
    // The special skill entry of the current phase while the boss body (character 149) stands at
    // its HP floor; null otherwise (also for a phase beyond the two entries).
    SpecialSkillEntry* getSpecialSkillEntry();
    int32_t getSpecialSkillId();
    // Starts the phase's special skill once: characters 0, 1 and 2 act on the boss body through
    // its battle macro. False when there is none to start.
    bool tryStartSpecialSkill();
    // Whether a special skill was started since the last call (the HUD is told).
    bool takeSpecialSkillFlag();
    bool isSpecialSkillPending() const { return m_specialSkillPending; }

    // ---- the model's context and its events ----
    // What the model objects hold in place of the mode.
    BattleContext& getContext() { return m_context; }
    const BattleContext& getContext() const { return m_context; }
    // What the screen objects hold in place of the mode.
    BattleView& getView() { return m_view; }
    // Hands the battle events recorded since the last call to the HUD and the voices, then clears
    // them. The update calls it after the model's step and after the states' step, the draw before
    // anything is drawn, so what the rules did this frame shows in this frame.
    void deliverBattleEvents();

    // ---- accessors ----
    BtlStateMgr* getStateMgr() const { return m_stateMgr; }
    BtlHudMgr* getHudMgr() const { return m_hudMgr; }
    BtlCharaMgr* getCharaMgr() const { return m_charaMgr; }
    BtlTimeline* getTimeline() const { return m_timeline; }
    BtlDamageMgr* getDamageMgr() const { return m_damageMgr; }
    BtlCmdSelect* getCmdSelect() const { return m_cmdSelect; }
    BtlHelpMgr* getHelpMgr() const { return m_helpMgr; }
    BtlEtherMgr* getEtherMgr() const { return m_etherMgr; }
    BtlFieldActMgr* getFieldActMgr() const { return m_fieldActMgr; }
    EffectManager* getEffectManager() const override { return m_effectManager; }
    GameModeManager* getManager() const override { return GameModeBase::getManager(); }
    EffectManager* getEffectManager2() const { return m_effectManager2; }
    BtlTreasure* getTreasure() const { return m_treasure; }
    BtlBoss* getBoss() const { return m_boss; }
    BtlField* getField() const { return m_field; }
    BtlCamera* getCamera() const { return m_camera; }
    BtlCameraMgr* getCameraMgr() const { return m_cameraMgr; }
    BtlEventCmd* getEventCmd() const { return m_eventCmd; }
    BtlPartyList* getPartyList() const { return m_partyList; }
    BtlLiveMgr* getLiveMgr() const { return m_liveMgr; }
    Contrast* getContrast() const { return m_contrast; }
    Ipu* getIpu() const { return m_ipu; }
    ambrix::RenderManager* getRenderManager() const override { return m_renderManager; }
    BtlSetupData* getSetupData() const { return m_setup; }
    BtlReturn* getReturnRecord() const { return m_return; }
    int32_t getChainCount() const override { return m_chainCount; }
    int32_t getStageVariant() const { return m_stageVariant; }
    int32_t getSavedBgm() const { return m_savedBgm; }
    bool isIntroTransition() const { return m_introTransition; }
    // The wave transition the entry and restart states start: a permanent wave (post effect 16)
    // drawn after every mode; null when the post-effect manager could not list one.
    PostEffectWave* createWaveTransition();
    // wave while the post-effect manager still lists it (a clear deletes its effects), else null.
    PostEffectWave* findWaveTransition(const PostEffectWave* wave) const;
    bool isStageFlag() const { return m_stageFlag; }
    bool isBgmEnabled() const { return m_bgmEnabled; }
    bool isEnded() const { return m_context.isFinished(); }
    bool isDrawEnabled() const { return m_drawEnabled; }
    void setDrawEnabled(bool flag) { m_drawEnabled = flag; }
    bool isUpdateSuspended() const override { return m_updateSuspended; }
    void setUpdateSuspended(bool flag) { m_updateSuspended = flag; }
    int32_t getReleaseCount() const { return m_releaseCount; }
    // The event whose messages the battle's balloon shows (-1: none); a conversation opened during
    // the battle shows that event's lines.
    int32_t getEventMessageIndex() const { return m_eventMessageIndex; }
    void setEventMessageIndex(int32_t index) { m_eventMessageIndex = index; }

    // Installs the battle's creator in the game-mode factory (type BATTLE).
    static void registerCreator();

private:
    // The tests' reader of the private state (tests/support/battle).
    friend struct BattleProbe;
    // ---- what the model asks of the mode (BattleServices) ----
    int32_t getStageId() const override;
    const ambrix::FieldWindSource* getStageWind() const override;
    void startStageEffect(int32_t id) override;
    bool isStageEffectRunning() const override;
    void stopStageEffect() override;
    void cameraPreset(int32_t preset) override;
    EventExecCamera* getCameraEventExec() const override;
    int32_t getEventTableBase() const override;

    void init();
    void attachModel();
    // What the event-command interpreter drives in the mode, handed to it when it is made.
    BtlEventCmdHost eventCmdHost();
    void term();
    void deleteSubManagers();
    void createField(int32_t stageId, bool loadNow);
    int32_t placeEffect(EffectManager* effects, int32_t id, float scale, const Vector4& position,
                        const Vector4& rotation, const Vector4& scaleVector, const Vector4& colour);

    BtlStateMgr* m_stateMgr = nullptr;
    BtlHudMgr* m_hudMgr = nullptr;
    BtlCharaMgr* m_charaMgr = nullptr;
    BtlTimeline* m_timeline = nullptr;
    BtlDamageMgr* m_damageMgr = nullptr;
    BtlCmdSelect* m_cmdSelect = nullptr;
    BtlHelpMgr* m_helpMgr = nullptr;
    BtlEtherMgr* m_etherMgr = nullptr;
    BtlFieldActMgr* m_fieldActMgr = nullptr;
    EffectManager* m_effectManager = nullptr;
    EffectManager* m_effectManager2 = nullptr;
    BtlTreasure* m_treasure = nullptr;
    BtlBoss* m_boss = nullptr;
    BtlField* m_field = nullptr;
    BtlCamera* m_camera = nullptr;
    BtlCameraMgr* m_cameraMgr = nullptr;
    BtlSetupData* m_setup = nullptr;
    BtlReturn* m_return = nullptr;
    BtlEventCmd* m_eventCmd = nullptr;
    BtlPartyList* m_partyList = nullptr;
    BtlLiveMgr* m_liveMgr = nullptr;
    Contrast* m_contrast = nullptr;
    Ipu* m_ipu = nullptr;
    bool m_stageFlag = true;
    bool m_bgmEnabled = true;
    bool m_drawEnabled = true;
    bool m_introTransition = true;
    int32_t m_savedBgm = -1;
    int32_t m_eventMessageIndex = -1;
    bool m_updateSuspended = false;
    SpecialSkillEntry m_specialSkills[2];
    ambrix::RenderManager* m_renderManager = nullptr;
    int32_t m_chainCount = 0;
    int32_t m_stageVariant = -1;
    bool m_specialSkillPending = false;
    BattleContext m_context;
    BattleView m_view{m_context};
    // The skill effect files the characters start, on this battle's context.
    BtlSkillEffectFiles m_skillEffects{&m_context};
    BtlPartyEffects m_partyEffects{m_view};
    int32_t m_releaseCount = 0;
};

// The context of the battle's model objects; null for no battle.
inline BattleContext* contextOf(GameModeBattle* battle) { return battle != nullptr ? &battle->getContext() : nullptr; }
// The view of the battle's screen objects; null for no battle.
inline BattleView* viewOf(GameModeBattle* battle) { return battle != nullptr ? &battle->getView() : nullptr; }
