// The battle game mode.
#include "battle/flow/GameModeBattle.h"

#include "ambrix/core/Framework.h"
#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "battle/flow/BtlEventCmd.h"
#include "battle/flow/BtlEventRequests.h"
#include "battle/flow/setup/BtlReturn.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "battle/flow/state/BtlStateMgr.h"
#include "battle/model/BtlBoss.h"
#include "battle/model/BtlCmdSelect.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/model/BtlHelpMgr.h"
#include "battle/model/BtlPartyList.h"
#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BtlTimeline.h"
#include "battle/model/BtlTreasure.h"
#include "battle/model/chara/BtlCharaActions.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/presentation/camera/BtlCamera.h"
#include "battle/presentation/camera/BtlCameraMgr.h"
#include "battle/presentation/camera/BtlCameraScripts.h"
#include "battle/presentation/hud/BtlHudMessage.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/presentation/stage/BtlField.h"
#include "battle/presentation/voice/BtlVoice.h"
#include "camera/PositionTarget.h"
#include "camera/effect/EffectManager.h"
#include "camera/effect/PostEffectGlow.h"
#include "camera/effect/PostEffectManager.h"
#include "camera/effect/PostEffectWave.h"
#include "core/event/EventManager.h"
#include "core/gamemode/FrameDevice.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/gamemode/RunningBattles.h"
#include "core/gamemode/TimeScaleController.h"
#include "core/picture/Ipu.h"
#include "data/sound/BgmRequest.h"
#include "event/Contrast.h"
#include "event/chara/Chara.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "save/sections/UserDataEvent.h"
#include "ui/overlays/NowLoadingIcon.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/math/ScalarMath.h"
#include "vxgl/shader/ShaderStateManager.h"

namespace {

// Runs a battle as one game mode. The mode creates and owns the battle's managers, and publishes
// pointers to them through a context for the model side and a view for the presentation side. Its
// start reads the set-up record and pushes the first state; after that the state manager drives
// the flow, calling back for stage, characters, music, phase changes and the end. An update steps
// the model, hands the recorded battle events to the HUD, voices and cameras, then steps the
// states. Managers may be null throughout, so most steps test for them.
template <class T>
void deleteMember(T*& member) {
    destroyGameObject(member);
    member = nullptr;
}

// The new mode takes over the set-up record and deletes it later, in setupBattle or at
// destruction. The return record is not deleted by the mode.
IGameMode* createBattle(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    GameModeBattle* battle = createGameObject<GameModeBattle>(&manager, data.m_battleSetup, data.m_battleReturn);
    if (battle != nullptr)
        battle->setCreateFlags(data.m_battleFlags[0], data.m_battleFlags[1], data.m_battleFlags[2]);
    return battle;
}

// Characters play their effects with the running battle's effect manager.
CharaEffectHost* runningBattleEffects(const Chara&) {
    auto* battle = dynamic_cast<GameModeBattle*>(getCurrentBattle());
    return battle != nullptr ? battle->getEffectManager() : nullptr;
}

// Answers -1 both for a null mode and for one that is not a battle, since dynamic_cast yields null
// in either case.
int32_t battleMessageEvent(IGameMode* mode) {
    auto* battle = dynamic_cast<GameModeBattle*>(mode);
    return battle != nullptr ? battle->getEventMessageIndex() : -1;
}

} // namespace

// Installs the hooks by which code outside the battle reaches it: the creator for the mode type,
// the effect host for characters and the message query.
void GameModeBattle::registerCreator() {
    registerGameModeCreator(GAME_MODE_TYPE_BATTLE, &createBattle);
    Chara::setEffectHostResolver(&runningBattleEffects);
    setBattleMessageEventQuery(&battleMessageEvent);
}

GameModeBattle::GameModeBattle(GameModeManager* manager, BtlSetupData* setup, BtlReturn* returnRecord)
    : GameModeBase(manager, GAME_MODE_TYPE_BATTLE), m_setup(setup), m_return(returnRecord) {
    resetBattleVars();
    addRunningBattle(this);
    init();
}

// term comes first because it still works through the managers that deleteSubManagers then
// destroys. The battle leaves the running list last, so runningBattleEffects can be asked during
// the teardown.
GameModeBattle::~GameModeBattle() {
    term();
    deleteSubManagers();
    removeRunningBattle(this);
}

// Creation order matters where a member is handed to a later one: the damage manager goes to the
// field action manager, the character manager to the camera, and the contrast and state manager
// into the event command host. The context and view are passed by address while still unfilled;
// attachModel fills them once the members exist.
void GameModeBattle::init() {
    m_hudMgr = createGameObject<BtlHudMgr>(&m_view);
    m_stateMgr = createGameObject<BtlStateMgr>(this);
    m_charaMgr = createGameObject<BtlCharaMgr>(&m_context);
    m_timeline = createGameObject<BtlTimeline>(&m_context);
    m_damageMgr = createGameObject<BtlDamageMgr>(&m_context);
    m_cmdSelect = createGameObject<BtlCmdSelect>(&m_context);
    m_helpMgr = createGameObject<BtlHelpMgr>(&m_context);
    m_etherMgr = createGameObject<BtlEtherMgr>(&m_context);
    m_fieldActMgr = createGameObject<BtlFieldActMgr>(&m_context, BtlDamageMgr::requestsTo(m_damageMgr));
    m_boss = createGameObject<BtlBoss>(&m_context);
    m_effectManager = createGameObject<EffectManager>();
    m_effectManager2 = createGameObject<EffectManager>();
    m_contrast = createGameObject<Contrast>(kContrastKind);
    m_ipu = createGameObject<Ipu>(kIpuLayer);
    m_camera = createGameObject<BtlCamera>(m_charaMgr);
    m_cameraMgr = createGameObject<BtlCameraMgr>(&m_view);
    m_eventCmd = createGameObject<BtlEventCmd>(m_view, eventCmdHost());
    m_partyList = createGameObject<BtlPartyList>(&m_context);
    m_liveMgr = createGameObject<BtlLiveMgr>(&m_view);
    m_treasure = createGameObject<BtlTreasure>();
    m_renderManager = createGameObject<ambrix::RenderManager>();
    attachModel();
    m_context.setServices(this);
    // Event commands that move the deferred passes reach the battle's manager while it runs.
    if (m_renderManager != nullptr)
        m_renderManager->setEventRole(ambrix::RenderManager::EventRole::Battle);
}

// The host copies the pointers as they stand now, so the contrast and the state manager must exist
// before the call and outlive the event commands. deleteSubManagers keeps to that by dropping
// m_eventCmd before either.
BtlEventCmdHost GameModeBattle::eventCmdHost() {
    BtlEventCmdHost host;
    host.contrast = m_contrast;
    host.stateMgr = m_stateMgr;
    host.returnRecord = m_return;
    host.partyEffects = &m_partyEffects;
    return host;
}

// Builds the whole member table anew, so it must run again after a member changes. Some objects
// appear under several entries, such as the character manager as both manager and roster, and all
// of these change together here.
void GameModeBattle::attachModel() {
    // The context and the view name what the mode holds: a member deleted is null in both.
    BattleContext::Members model;
    model.charaMgr = m_charaMgr;
    model.charaRoster = m_charaMgr;
    model.timeline = m_timeline;
    model.etherMgr = m_etherMgr;
    model.damageMgr = m_damageMgr;
    model.cmdSelect = m_cmdSelect;
    model.targetSelection = m_cmdSelect;
    model.skillEffects = &m_skillEffects;
    model.actionFactory = &makeBtlCharaAction;
    model.fieldActMgr = m_fieldActMgr;
    model.boss = m_boss;
    model.partyList = m_partyList;
    model.turnPlan = m_partyList;
    model.helpMgr = m_helpMgr;
    model.helpOffer = BtlHelpMgr::offersTo(m_helpMgr);
    model.turnNotices = BtlTimeline::noticesTo(m_timeline);
    model.bossFacts = BtlBoss::factsOf(m_boss);
    model.etherFacts = BtlEtherMgr::factsOf(m_etherMgr);
    model.fieldActNotices = BtlFieldActMgr::noticesTo(m_fieldActMgr);
    model.damageRequests = BtlDamageMgr::requestsTo(m_damageMgr);
    model.treasure = m_treasure;
    model.setup = m_setup;
    m_context.attach(model);
    m_view.attach(m_hudMgr, m_camera, m_cameraMgr, m_liveMgr);
    m_view.setStage(m_field);
}

void GameModeBattle::term() {
    // Party models get their full white colour back while the character manager can still list
    // them; releaseBattle at the end of this method releases the characters.
    if (m_charaMgr != nullptr) {
        std::vector<BtlChara*> party;
        m_charaMgr->collectCharas(party, BtlCharaMgr::kSelectParty, 0);
        for (BtlChara* chara : party)
            chara->setModelColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    }
    NowLoadingIcon::setMode(1);
    // The states are popped while the managers they may use still exist.
    if (m_stateMgr != nullptr)
        m_stateMgr->popAll();
    // Pending requests are cleared before the parts go. A HUD that is not loaded has nothing to
    // release and is skipped.
    if (m_hudMgr != nullptr && m_hudMgr->isLoaded()) {
        m_hudMgr->clearRequests();
        m_hudMgr->releaseAll();
    }
    if (m_renderManager != nullptr)
        m_renderManager->clearDrawList();
    // The post effects the battle started end with it, and the shared effects stop looking
    // through the battle camera, which goes with the battle.
    if (PostEffectManager* postEffects = getPostEffectManager()) {
        postEffects->clearAll();
        postEffects->forgetCamera(m_camera);
        if (m_renderManager != nullptr)
            postEffects->forgetLightShaftSource(&m_renderManager->getLightSet());
    }
    if (ambrix::AXFramework* framework = ambrix::AXFramework::getInstance())
        framework->setMaxFrameDelta();
    releaseBattle();
}

void GameModeBattle::deleteSubManagers() {
    // Records naming characters about to go are not shown, and the context and the view name
    // each member as null from its deletion on.
    m_context.events().clear();
    const auto drop = [this](auto*& member) {
        deleteMember(member);
        attachModel();
    };
    // The stage goes after the render manager: it gives back what it lent the manager first.
    if (m_field != nullptr)
        m_field->releaseRenderManager();
    // Users go before what they were given: the event commands before the contrast and state
    // manager, the camera before the character manager, and the field action manager before the
    // damage manager. Keep this when adding a member, roughly the reverse of init.
    drop(m_renderManager);
    drop(m_treasure);
    drop(m_liveMgr);
    drop(m_partyList);
    drop(m_eventCmd);
    drop(m_cameraMgr);
    drop(m_camera);
    drop(m_ipu);
    drop(m_contrast);
    drop(m_effectManager2);
    drop(m_effectManager);
    drop(m_field);
    drop(m_boss);
    drop(m_fieldActMgr);
    drop(m_helpMgr);
    drop(m_etherMgr);
    drop(m_cmdSelect);
    drop(m_damageMgr);
    drop(m_timeline);
    drop(m_charaMgr);
    drop(m_stateMgr);
    drop(m_hudMgr);
    // Still set only if the battle ends before setupBattle, which deletes the record and nulls the
    // pointer.
    drop(m_setup);
}

int32_t GameModeBattle::getBattleVar(int32_t index) const { return m_context.getBattleVar(index); }

void GameModeBattle::setBattleVar(int32_t index, int32_t value) { m_context.setBattleVar(index, value); }

void GameModeBattle::resetBattleVars() { m_context.vars().reset(); }

// The receivers read the same list in turn, and it is emptied only after the last of them, so an
// event is handed out once. update calls this twice and render once, because events are recorded
// between those points too.
void GameModeBattle::deliverBattleEvents() {
    BattleEvents& events = m_context.events();
    if (events.empty())
        return;
    if (m_hudMgr != nullptr)
        m_hudMgr->takeEvents(events);
    BtlVoice::takeEvents(events);
    if (m_cameraMgr != nullptr)
        m_cameraMgr->takeEvents(events);
    events.clear();
}

// Prepares everything the first state relies on and pushes that state last. The set-up record is
// only read here; it is kept for setupStage and setupBattle.
void GameModeBattle::start() {
    resetBattleVars();
    setBattleVar(29, 0);
    if (m_setup != nullptr) {
        // Later choices rest on these variables: selectBattleBgm reads 38 and 5, and setupStage
        // reads 19 to decide which side starts with the advantage.
        setBattleVar(38, m_setup->getEncounterKey());
        setBattleVar(6, m_setup->getValue6());
        setBattleVar(5, m_setup->getEncounterKind());
        setBattleVar(19, m_setup->getAdvantageSide());
        m_chainCount = m_setup->getChainCount();
        m_stageVariant = m_setup->getStageVariant();
    } else {
        // No set-up names a next encounter: a negative key, as the table's rows mark none (the
        // variable's default, 0, is encounter 0's key).
        setBattleVar(6, -1);
    }
    // The record comes from outside the mode, so whatever it held before is cleared before this
    // battle writes to it.
    if (m_return != nullptr)
        m_return->reset();
    if (PostEffectManager* postEffects = getPostEffectManager()) {
        postEffects->setEnabled(true);
        postEffects->setHdrDofMode(false);
        if (PostEffectGlow* glow = postEffects->getGlow()) {
            glow->setHdrThreshold(kGlowHdrThreshold);
            glow->setGlowAddRate(kGlowAddRate);
        }
    }
    if (m_effectManager != nullptr)
        m_effectManager->acquireResidentGroups();
    if (m_effectManager2 != nullptr)
        m_effectManager2->acquireFreeGroup();
    if (m_camera != nullptr) {
        // The battle's own projection (near 10, far 100000 field units): the framework camera's
        // defaults would clip a stage whose sides stand ten metres apart.
        m_camera->setBattleScreenView();
        // The constant is in degrees while the camera is given radians.
        m_camera->setFieldOfView(degToRad(kDefaultFovDegrees));
        m_camera->setControllerType(4);
    }
    // The depth-of-field effects focus through the battle camera while the battle runs, and the
    // light shafts come from the main light of the battle's light set.
    if (PostEffectManager* postEffects = getPostEffectManager()) {
        postEffects->setCamera(m_camera);
        if (m_renderManager != nullptr)
            postEffects->setLightShaftSource(&m_renderManager->getLightSet());
    }
    // The battle's 3D view draws through its render manager, whose scene goes to the mode's post effects.
    if (m_renderManager != nullptr) {
        m_renderManager->initialize(m_camera, ambrix::RenderManager::kObjectCapacity);
        m_renderManager->setPostEffectOwner(getPostEffectManager());
        // The scene's effects step and draw within the render manager's frame.
        m_renderManager->setEffectManager(m_effectManager);
    }
    // Remembers what plays on the active channel before selectBattleBgm pauses it.
    m_savedBgm = SoundUtil::getCurrentBgm(SoundUtil::kActiveBgmChannel);
    // The chain count indexes these entries in getSpecialSkillEntry: 0 picks the one with 151 and
    // 236, 1 the one with 152 and 237. The false marks an entry that has not been started.
    m_specialSkills[0] = SpecialSkillEntry{151, 236, false};
    m_specialSkills[1] = SpecialSkillEntry{152, 237, false};
    if (m_stateMgr != nullptr)
        m_stateMgr->push(0);
}

bool GameModeBattle::animate(float dt) {
    if (m_camera != nullptr)
        m_camera->resetController();
    if (m_stateMgr != nullptr)
        m_stateMgr->animate(dt);
    return true;
}

// Steps one frame: state transitions, then the model, the HUD, the state's own update and the data
// for the render manager. Returning false happens only while a movie plays; a battle that has
// ended still returns true and leaves by popMode.
bool GameModeBattle::update(float dt) {
    // Slow motion halves the step for everything below, and the time scales multiply on top. With
    // dt 0.02 and a character scale of 0.5, the characters advance by 0.02 * 0.5 * 0.5 = 0.005.
    if (m_etherMgr != nullptr && m_etherMgr->isSlowMotion())
        dt *= 0.5f;
    // Nothing moves during a movie, not even pending state transitions.
    if (isMoviePlaying())
        return false;
    if (m_stateMgr != nullptr)
        m_stateMgr->processTransitions();
    TimeScaleController* scales = getTimeScaleController();
    // Suspension stops the model and the HUD but not the states, contrast or picture display, so a
    // state can still run and lift it. A finished battle stops only the model, and its HUD goes
    // on.
    if (!m_updateSuspended) {
        if (!m_context.isFinished()) {
            if (m_field != nullptr)
                m_field->update(dt);
            // Scale 1 is for the characters, 2 for the camera and 3 for the render manager.
            // Without a controller they count as 1.
            if (m_charaMgr != nullptr)
                m_charaMgr->update(dt * (scales != nullptr ? scales->getScale(1) : 1.0f));
            // The scene's per-frame preparation: the screen effects step here, the scene's effects
            // in the render manager's frame.
            if (m_effectManager2 != nullptr)
                m_effectManager2->update(dt, nullptr);
            if (m_helpMgr != nullptr)
                m_helpMgr->update(dt);
            if (m_timeline != nullptr)
                m_timeline->update(dt);
            if (m_boss != nullptr)
                m_boss->update(dt);
            if (m_camera != nullptr)
                m_camera->updateController(dt * (scales != nullptr ? scales->getScale(2) : 1.0f));
            if (m_cameraMgr != nullptr)
                m_cameraMgr->update(dt);
        }
        // Delivered before the HUD steps, so what the model recorded in this frame is already in
        // the HUD's update.
        deliverBattleEvents();
        if (m_hudMgr != nullptr)
            m_hudMgr->update(dt);
    }
    // Without a state manager the battle counts as alive and does not end by itself from here.
    const bool alive = m_stateMgr == nullptr || m_stateMgr->update(dt);
    // Takes what the state update has just recorded, which would otherwise wait for the next
    // delivery.
    deliverBattleEvents();
    if (m_contrast != nullptr)
        m_contrast->update(dt);
    if (m_ipu != nullptr)
        m_ipu->update(dt);
    if (!alive) {
        // The party is restored before releaseBattle, since restoreParty shows the characters
        // through the manager that releaseBattle empties.
        restoreParty();
        if (GameModeManager* manager = getManager())
            manager->setAnimateDuringEvent(false);
        releaseBattle();
        popMode(0);
    }
    if (m_field != nullptr) {
        if (vxgl::CShaderStateManager* shaderStates = getShaderStateManager(getDrawingDevice()))
            shaderStates->advanceTime(dt);
        // The render manager's data is prepared after the model and states have moved. The scale
        // and the frame time are set before the snapshot starts on the other thread.
        if (m_renderManager != nullptr) {
            m_renderManager->setTimeScale(scales != nullptr ? scales->getScale(3) : 1.0f);
            m_renderManager->setFrameTime(dt);
            // The draw list is copied on the render manager's side thread until the frame's
            // preparation waits for it.
            m_renderManager->startSnapshotAsync();
        }
    }
    return true;
}

// Draws from back to front: picture, scene, HUD, state, screen effects and last the contrast. The
// contrast is drawn even when m_drawEnabled is off, so a fade can still cover the screen.
bool GameModeBattle::render() {
    // What the event pass and the animate pass recorded since the update shows in this frame.
    deliverBattleEvents();
    vxgl::CDX11GraphicsDevice* device = getRenderDevice();
    if (m_drawEnabled) {
        // The picture display, then the 3D scene unless the display's picture 0 covers it.
        if (!m_context.isFinished()) {
            if (m_ipu != nullptr)
                m_ipu->render();
            // Without a picture display the scene is drawn. With one, picture number 0 hides the
            // scene and other numbers let it through.
            if (m_renderManager != nullptr && device != nullptr && (m_ipu == nullptr || m_ipu->getPictureId() != 0))
                m_renderManager->render(*device);
        }
        if (!m_updateSuspended && m_hudMgr != nullptr)
            m_hudMgr->draw();
        if (m_stateMgr != nullptr)
            m_stateMgr->render();
        // The second manager's screen effects when it holds any.
        if (device != nullptr && m_effectManager2 != nullptr && !m_effectManager2->isIdle())
            m_effectManager2->render(*device);
    }
    if (m_contrast != nullptr)
        m_contrast->draw(getRenderDevice());
    // The movie that draws next wants no depth and no blending.
    if (isMoviePlaying() && device != nullptr) {
        device->setDepthTestEnable(false);
        device->setDepthWriteEnable(false);
        device->setBlendEnable(0, false);
    }
    return true;
}

// This and the forwarders below answer false when there is no event command object, the same
// answer as when that object itself returns false.
bool GameModeBattle::acceptEventCommand(const EventCmdArgList& cmd) {
    return m_eventCmd != nullptr && m_eventCmd->dispatch(cmd);
}

bool GameModeBattle::acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) {
    return m_eventCmd != nullptr && m_eventCmd->dispatchTimed(dt, cmd);
}

void GameModeBattle::updateEventCommands(float dt) {
    if (m_eventCmd != nullptr)
        m_eventCmd->update(dt);
}

// With no event command object, done is left as the caller set it, so the return value must be
// looked at first.
bool GameModeBattle::isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) {
    return m_eventCmd != nullptr && m_eventCmd->checkWait(cmd, done);
}

bool GameModeBattle::queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) {
    return m_eventCmd != nullptr && m_eventCmd->query(cmd, result);
}

void GameModeBattle::onEventEnd() {
    if (m_eventCmd != nullptr)
        m_eventCmd->onResume();
}

void GameModeBattle::onEventRemoved(int32_t) {
    if (m_eventCmd != nullptr)
        m_eventCmd->onNotify(1);
}

bool GameModeBattle::isEventEndPending() const {
    return btlevent::eventEndPending(m_view);
}

// Replaces the stage. The old one is deleted first, so two stages are never held at once, and an
// invalid id leaves the battle with none. The view and the camera are told in both cases, as they
// would otherwise keep the deleted stage.
void GameModeBattle::createField(int32_t stageId, bool loadNow) {
    deleteMember(m_field);
    // The last argument is the reverse of loadNow: true passes false, and the stage is not left to
    // load later.
    if (BtlField::isValidStage(stageId))
        m_field = createGameObject<BtlField>(&m_view, m_renderManager, stageId, m_stageVariant, m_stageFlag, !loadNow);
    m_view.setStage(m_field);
    if (m_camera != nullptr)
        m_camera->setStage(m_field);
}

// Builds the stage and the characters from the set-up record, so it must run before setupBattle
// deletes that record; without one it does nothing.
void GameModeBattle::setupStage() {
    if (m_setup == nullptr)
        return;
    // The boss takes its data from the set-up first, because the stage choice below asks it for a
    // phase stage.
    if (m_boss != nullptr)
        m_setup->registerWithBoss(*m_boss);
    // The boss's phase stage first; the encounter's own stage otherwise.
    if (m_field == nullptr && (m_boss == nullptr || !m_boss->createStage(true)))
        createField(m_setup->getStageId(), false); // read while the entry state waits for it
    if (m_field != nullptr && m_field->getField() != nullptr)
        m_field->getField()->attachToRenderManager(m_renderManager);
    setBattleVar(39, m_setup->getValue39());
    if (m_charaMgr != nullptr) {
        m_setup->createCharacters(*m_charaMgr);
        const int32_t side = getBattleVar(19);
        // Side 1 flags the party and also sets the ether gauge; side 2 flags the monsters. Any
        // other value gives neither side the flag.
        if (side == 1) {
            m_charaMgr->setGroupFlag(BTL_FLAG_ADVANTAGE, true, BtlCharaMgr::kSelectParty);
            if (m_etherMgr != nullptr)
                m_etherMgr->setGaugeForAdvantage();
        } else if (side == 2) {
            m_charaMgr->setGroupFlag(BTL_FLAG_ADVANTAGE, true, BtlCharaMgr::kSelectMonsters);
        }
    }
    resetCameraFov();
}

// Answers whether loading is over. A missing stage, character manager or HUD counts as ready, so a
// battle without one does not wait for it.
bool GameModeBattle::isReady() {
    const bool stageLoaded = m_field == nullptr || m_field->isLoaded();
    return stageLoaded && (m_charaMgr == nullptr || m_charaMgr->allReady()) &&
           (m_hudMgr == nullptr || m_hudMgr->isTextureLoadDone());
}

// Completes the managers once the characters exist, and uses up the set-up record. The HUD is
// loaded before its parts are opened.
void GameModeBattle::setupBattle() {
    if (m_hudMgr != nullptr) {
        m_hudMgr->load();
        // The damage numbers and the chain counter stay open for the whole battle.
        m_hudMgr->openPart(BTL_HUD_DAMAGE);
        m_hudMgr->openPart(BTL_HUD_CHAIN);
    }
    if (m_partyList != nullptr)
        m_partyList->setup();
    if (m_liveMgr != nullptr)
        m_liveMgr->setupForBattle();
    if (m_etherMgr != nullptr)
        m_etherMgr->init();
    // The field actions are a view into the set-up record, not a copy made here, so the timeline
    // is built before the record is deleted below. Without a record the list is empty.
    if (m_timeline != nullptr)
        m_timeline->build(m_charaMgr, m_setup != nullptr ? std::span<const int32_t>(m_setup->getFieldActions())
                                                          : std::span<const int32_t>());
    if (m_charaMgr != nullptr)
        m_charaMgr->setupBattleStart();
    if (m_treasure != nullptr && m_setup != nullptr)
        m_treasure->addBonusItem(m_setup->getTreasureValueA(), m_setup->getTreasureValueB());
    // The last use of the record. The context is cleared right after, so it does not keep a
    // pointer to the deleted object, and a later setupStage returns at once.
    deleteMember(m_setup);
    m_context.setSetupData(nullptr);
}

// Starts the battle music and returns its id, or -1 if no track was started here: music is
// disabled, variable 7 is set, a later phase is running (a chain count above 0 leaves the music
// alone), or the boss plays its own.
int32_t GameModeBattle::selectBattleBgm() {
    if (!m_bgmEnabled || getBattleVar(7) != 0 || m_chainCount > 0)
        return -1;
    if (m_boss != nullptr && m_boss->playPhaseMusic()) {
        SoundUtil::pauseBgm(true, SoundUtil::kFieldBgmChannel);
        return -1;
    }
    // The order of the tests decides. Key 0 gives the extra track even for kind 3; key 12 with
    // kind 3 gives the boss track; key 12 with kind 1 gives the late track once event 104 is done,
    // else the normal one.
    int32_t id = kBgmNormal;
    if (getBattleVar(38) == 0)
        id = kBgmExtra;
    else if (getBattleVar(5) == 3)
        id = kBgmBoss;
    else if (isEventDone104())
        id = kBgmNormalLate;
    float start = 0.0f;
    // If the field channel already plays the chosen track, the battle takes it up at the same
    // position, so 42 seconds in starts at 42. Otherwise it starts at 0. The position is read
    // before the pause below.
    if (SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel) &&
        SoundUtil::getCurrentBgm(SoundUtil::kFieldBgmChannel) == id)
        start = SoundUtil::getBgmPosition(SoundUtil::kFieldBgmChannel);
    SoundUtil::pauseBgm(true, SoundUtil::kActiveBgmChannel);
    BgmRequest request;
    request.id = id;
    request.channel = kBattleBgmSlot;
    request.startSeconds = start;
    request.play();
    return id;
}


// Ends the fight but not the mode: update stops stepping the model and render stops drawing the
// scene, while the states go on until the state manager reports the end.
void GameModeBattle::finish() {
    m_context.markFinished();
    restoreParty();
    releaseBattle();
}

void GameModeBattle::restoreParty() {
    if (m_charaMgr != nullptr)
        m_charaMgr->showAllForResult();
    const int32_t* squad = UserDataParty::squad();
    for (int32_t place = 0; squad != nullptr && place < UserDataParty::kSlotCount; ++place) {
        // A negative entry is an empty place in the squad.
        if (squad[place] < 0)
            continue;
        PartyMember* member = UserDataParty::getMember(squad[place]);
        // A member who ends the battle at 0 or below is left with 1 HP; one at 250 keeps 250.
        if (member != nullptr && member->getParam(0) <= 0)
            member->setHp(1);
    }
}

// Empties the managers without deleting them. It is reached from finish, from the end in update
// and from term, so it must bear being called again.
void GameModeBattle::releaseBattle() {
    // Both answers are taken before anything is released, because releasing changes them.
    const bool hadCharas = m_charaMgr != nullptr && m_charaMgr->getCount() > 0;
    const bool hadParts = m_hudMgr != nullptr && m_hudMgr->isLoaded();
    if (m_charaMgr != nullptr) {
        // The idle motion is started while the manager still has its characters.
        m_charaMgr->playGroupIdle(BtlCharaMgr::kSelectEveryone);
        m_charaMgr->release();
    }
    if (m_cmdSelect != nullptr)
        m_cmdSelect->clear();
    if (m_effectManager != nullptr)
        m_effectManager->killAllEffects();
    if (m_effectManager2 != nullptr)
        m_effectManager2->killAllEffects();
    // The parts are released once; later calls find nothing left.
    if (hadParts)
        m_hudMgr->releaseAll();
    // Counts the calls that found something to release, so a repeated call on an emptied battle
    // adds nothing.
    if (hadCharas || hadParts)
        ++m_releaseCount;
}

void GameModeBattle::refreshMonsters() {
    if (m_charaMgr == nullptr)
        return;
    std::vector<BtlChara*> monsters;
    m_charaMgr->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    for (BtlChara* monster : monsters)
        monster->clearAllStatus();
}

// Prepares the same battle for its next phase. The battle variables go back to their defaults,
// including those start read from the set-up, but m_chainCount is not touched and still tells
// which phase it is.
void GameModeBattle::restartBattle() {
    NowLoadingIcon::setMode(1);
    resetBattleVars();
    // The characters are prepared before the effects are killed, and set up again only after the
    // stage has advanced.
    if (m_charaMgr != nullptr)
        m_charaMgr->prepareRestart();
    if (m_effectManager != nullptr)
        m_effectManager->killAllEffects();
    if (m_effectManager2 != nullptr)
        m_effectManager2->killAllEffects();
    if (PostEffectManager* postEffects = getPostEffectManager())
        postEffects->clearAll();
    if (m_field != nullptr)
        m_field->advanceStage();
    resetCameraFov();
    if (m_etherMgr != nullptr)
        m_etherMgr->setChainFlag(false);
    if (m_partyList != nullptr)
        m_partyList->reset();
    // The next phase opens with a fresh commentary: the shown line is cut short and the repeat
    // history emptied, so a line said in the last phase may be said again at once.
    if (m_liveMgr != nullptr) {
        m_liveMgr->reset();
        m_liveMgr->initHistory();
    }
    if (m_charaMgr != nullptr) {
        m_charaMgr->setupAfterRestart();
        // Needed because killAllEffects above also ended the effects the characters carried.
        m_charaMgr->restoreAttachedEffects();
    }
    if (m_boss != nullptr)
        m_boss->refreshPartEmissives();
    // The timeline is reset after the characters have been set up for the new phase.
    if (m_timeline != nullptr)
        m_timeline->resetForRestart();
    NowLoadingIcon::setMode(0);
}

void GameModeBattle::changeStage(int32_t stageId) {
    // createField passes m_stageFlag to the new stage. It is cleared for this one creation and put
    // back afterwards, so the stage is made without the flag and the mode keeps its setting.
    const bool stageFlag = m_stageFlag;
    m_stageFlag = false;
    // Read at once: only the entry state polls a stage for its loading, and a stage left
    // waiting for that would never be set up nor stepped.
    createField(stageId, true);
    m_stageFlag = stageFlag;
    // setupStage attaches the first stage, but a stage changed in mid-battle does not pass through
    // there, so it is attached here.
    if (m_field != nullptr && m_field->getField() != nullptr)
        m_field->getField()->attachToRenderManager(m_renderManager);
}

// Moves a boss battle on to its next phase and returns the new count: 1 on the first call, 2 on
// the second. Other battles get 0 and keep their count. The count keeps selectBattleBgm from
// starting music and picks the special skill entry.
int32_t GameModeBattle::advanceChain() {
    if (m_boss == nullptr || !m_boss->isBossBattle())
        return 0;
    if (m_etherMgr != nullptr)
        m_etherMgr->setChainFlag(true);
    return ++m_chainCount;
}

namespace {
// How long the stage takes to darken around an action and to brighten again after it.
constexpr float kSceneDimSeconds = 0.25f;
} // namespace

// Returns -1 when the battle has no stage.
int32_t GameModeBattle::getStageId() const { return m_field != nullptr ? m_field->getStageId() : -1; }

const ambrix::FieldWindSource* GameModeBattle::getStageWind() const {
    ambrix::AXField* field = m_field != nullptr ? m_field->getField() : nullptr;
    return field != nullptr ? field->getGust().getWindSource() : nullptr;
}

void GameModeBattle::startStageEffect(int32_t id) {
    if (m_field != nullptr)
        m_field->startFieldEffect(id);
}

bool GameModeBattle::isStageEffectRunning() const { return m_field != nullptr && m_field->isFieldEffectRunning(); }

void GameModeBattle::stopStageEffect() {
    if (m_field != nullptr)
        m_field->stopFieldEffect();
}

void GameModeBattle::cameraPreset(int32_t preset) { btlcamera::cameraPreset(viewOf(this), preset); }

EventExecCamera* GameModeBattle::getCameraEventExec() const {
    return m_camera != nullptr ? m_camera->getEventExec() : nullptr;
}

int32_t GameModeBattle::getEventTableBase() const {
    return m_eventCmd != nullptr ? m_eventCmd->getEventTableBase() : 0;
}

// undimScene reverses this step by step with the same duration, so a change to one needs its
// counterpart in the other.
void GameModeBattle::dimScene() {
    if (m_charaMgr != nullptr)
        m_charaMgr->hideBystanders();
    if (m_field != nullptr)
        m_field->dim(kSceneDimSeconds);
    if (m_boss != nullptr)
        m_boss->onHide();
}

void GameModeBattle::undimScene() {
    if (m_charaMgr != nullptr)
        m_charaMgr->showAll();
    if (m_field != nullptr)
        m_field->undim(kSceneDimSeconds);
    if (m_boss != nullptr)
        m_boss->onShow();
}

// Creates the effect first and then places it through the handle, because position, rotation and
// scale are not part of the creation record. Returns -1 when there is no manager.
int32_t GameModeBattle::placeEffect(EffectManager* effects, int32_t id, float scale, const Vector4& position,
                                    const Vector4& rotation, const Vector4& scaleVector, const Vector4& colour) {
    if (effects == nullptr)
        return -1;
    // The scale is the effect's emitter parameter; 0 keeps the effect's own.
    EffectCreateParam record;
    // A scale of 1.5 is written to the record, while 0 leaves the field as the record's
    // constructor set it.
    if (scale != 0.0f)
        record.effectParam = scale;
    record.colour = colour;
    const int32_t handle = effects->createEffect(id, record);
    effects->setEffectPosition(handle, Vector3::fromVector4(position));
    effects->setEffectRotation(handle, Vector3::fromVector4(rotation));
    effects->setEffectScale(handle, Vector3::fromVector4(scaleVector));
    return handle;
}

int32_t GameModeBattle::playEffect(int32_t id, float scale, const Vector4& position, const Vector4& rotation,
                                   const Vector4& scaleVector, const Vector4& colour) {
    return placeEffect(m_effectManager, id, scale, position, rotation, scaleVector, colour);
}

// The same as playEffect but in the second manager, whose effects update steps and render draws
// after the HUD and the state.
int32_t GameModeBattle::playEffect2(int32_t id, float scale, const Vector4& position, const Vector4& rotation,
                                    const Vector4& scaleVector, const Vector4& colour) {
    return placeEffect(m_effectManager2, id, scale, position, rotation, scaleVector, colour);
}

// Looks in the first manager only, so it takes handles from playEffect and not those from
// playEffect2.
void GameModeBattle::stopEffect(int32_t handle) {
    if (m_effectManager != nullptr)
        m_effectManager->killEffect(handle);
}

void GameModeBattle::resetCameraFov() { m_view.resetCameraFov(); }

bool GameModeBattle::isMoviePlaying() const {
    return btlevent::moviePlaying(m_view);
}

bool GameModeBattle::isEventDone104() const { return UserDataEvent::isExecuted(104); }

// Gives the current phase's entry, but only while the boss is the one character that has special
// skills and stands at its HP floor. The pointer leads into m_specialSkills itself, so
// tryStartSpecialSkill can mark the entry as started.
GameModeBattle::SpecialSkillEntry* GameModeBattle::getSpecialSkillEntry() {
    BtlChara* body = m_boss != nullptr ? m_boss->getBossChara() : nullptr;
    if (body == nullptr || body->getCharaId() != kSpecialSkillBossChara || !body->isAtHpFloor())
        return nullptr;
    // Two phases have an entry; a later phase has none.
    return m_chainCount >= 0 && m_chainCount < 2 ? &m_specialSkills[m_chainCount] : nullptr;
}

int32_t GameModeBattle::getSpecialSkillId() {
    const SpecialSkillEntry* entry = getSpecialSkillEntry();
    return entry != nullptr ? entry->skillEventId : -1;
}

// Starts the phase's special skill once. A second call finds started set and returns false, as
// does an entry with -1 for either id.
bool GameModeBattle::tryStartSpecialSkill() {
    SpecialSkillEntry* entry = getSpecialSkillEntry();
    if (entry == nullptr || entry->started || entry->skillEventId == -1 || entry->battleEventId == -1)
        return false;
    entry->started = true;
    if (m_cmdSelect != nullptr)
        m_cmdSelect->clearTargets();
    if (m_field != nullptr)
        m_field->stopFieldEffect();
    if (m_charaMgr != nullptr) {
        // The roles are filled before the macro is played: characters 0, 1 and 2 become the actor
        // and partners, and the boss the target.
        m_charaMgr->setActor(m_charaMgr->findByCharaId(0));
        m_charaMgr->setPartner1(m_charaMgr->findByCharaId(1));
        m_charaMgr->setPartner2(m_charaMgr->findByCharaId(2));
        // m_boss needs no test here, because getSpecialSkillEntry returns an entry only when the
        // boss and its character exist.
        m_charaMgr->setTarget(m_boss->getBossChara());
    }
    btlskill::playMacro(contextOf(this), entry->battleEventId, nullptr, false, false);
    m_specialSkillPending = true;
    return true;
}

// Reports a started special skill once: the first call after the start clears the flag and returns
// true, later ones return false until another skill starts. The HUD is told at the moment the flag
// is taken.
bool GameModeBattle::takeSpecialSkillFlag() {
    if (!m_specialSkillPending)
        return false;
    m_specialSkillPending = false;
    if (m_hudMgr != nullptr)
        m_hudMgr->onSpecialSkillTaken();
    return true;
}

PostEffectWave* GameModeBattle::createWaveTransition() {
    static constexpr int32_t kWaveList = 2;
    static constexpr float kWaveForever = -1.0f;
    PostEffectManager* postEffects = getPostEffectManager();
    if (postEffects == nullptr)
        return nullptr;
    auto* wave = static_cast<PostEffectWave*>(
        postEffects->createPostEffect(POST_EFFECT_WAVE, 0, kWaveForever, kWaveList, nullptr, nullptr));
    // The new effect is returned only if it is found in the manager's lists. A failed creation
    // gives null here as well, since the search rejects a null pointer.
    return findWaveTransition(wave);
}

// Tells whether a wave kept from earlier still exists. The pointer is only compared with the
// listed effects and never read through, so it may name one that has since been deleted; the
// caller should use the returned pointer and treat null as gone.
PostEffectWave* GameModeBattle::findWaveTransition(const PostEffectWave* wave) const {
    PostEffectManager* postEffects = getPostEffectManager();
    if (wave == nullptr || postEffects == nullptr)
        return nullptr;
    // All three lists, 0 to 2, are searched, so the result does not depend on the list the wave
    // was created in.
    for (int32_t list = 0; list < 3; ++list)
        for (ambrix::AXPostEffectObject* listed : postEffects->getList(list))
            if (listed == wave)
                return const_cast<PostEffectWave*>(wave);
    return nullptr;
}
