// The battle character base.
#include "battle/model/chara/BtlChara.h"

#include <algorithm>
#include <cmath>

#include "ambrix/field/AXField.h"
#include "ambrix/render/RenderManager.h"
#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlTargetSelection.h"
#include "battle/model/BtlConstants.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/model/chara/BtlCharaRoster.h"
#include "battle/model/chara/BtlEventExecChara.h"
#include "battle/model/chara/BtlSkillEffectPlayer.h"
#include "camera/EventExecCamera.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/SkillQueries.h"
#include "data/battle/SkillData.h"
#include "event/EventCmdArgList.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"
#include "event/chara/EventExecChara.h"
#include "save/party/PartyDataManager.h"

namespace {

// Flags that start true; resetFlags puts every flag but 5 and 21 back to this.
bool initialFlag(int32_t index) {
    // Flag 21 is listed for the constructor, which applies this to every flag.
    return index == 2 || index == 20 || index == 21 || index == 23 || index == 24 || index == 25;
}

// Vars 13 and 14 take an action's kind and skill index; -1 is also what getCurrentActionKind
// answers when there is no action.
int32_t initialVar(int32_t index) {
    return index == 13 || index == 14 || index == 15 || index == 30 || index == 31 ? -1 : 0;
}

} // namespace

// Builds the callbacks through which a status list reads and changes its character. The lambdas
// capture this, so they hold only while the character stays at its address. The constructor gives
// one set to each of the two status lists, so both act on the same flags and parameters.
BtlStatusOwner BtlChara::statusOwner() {
    BtlStatusOwner owner;
    owner.param = [this](int32_t index) { return getParam(index); };
    owner.marksNewEntries = [this] { return m_battle != nullptr && m_battle->getBattleVar(44) != -1; };
    // A character that cannot act stops guarding and no longer counts its action as done.
    owner.added = [this] {
        if (!isInState(BTL_STATE_CAN_ACT)) {
            setFlag(BTL_FLAG_GUARDING, false);
            setFlag(BTL_FLAG_ACTION_DONE, false);
        }
    };
    owner.changed = [this] { recalcParams(); };
    owner.removedByKind = [this] { onStatusRemoved(); };
    owner.timedDeath = [this] { dieByStatus(); };
    return owner;
}

// The character starts without a model. Its two executors are made here already, because
// createModel attaches them to the model's own executors.
BtlChara::BtlChara(BattleContext* battle) : m_battle(battle) {
    for (int32_t i = 0; i < kFlagCount; ++i)
        m_flags[i] = initialFlag(i);
    resetVars();
    m_actionQueue.init(battle);
    m_actionQueue.setOwner(this);
    m_statusList.setOwner(statusOwner());
    m_fieldActStatusList.setOwner(statusOwner());
    m_reactions.init(this, battle);
    // Without a battle the record gets an empty handler.
    m_hit.setHitHandler(battle != nullptr ? battle->getDamageRequests().hit : BtlHitRecord::HitHandler{});
    createEventExec();
}

// The character has one hit record, restarted here under its own battle id. The returned reference
// is to that member, so the next startHit changes what an earlier caller still holds.
BtlHitRecord& BtlChara::startHit(int32_t kind, int32_t skillNo, int32_t value20, int32_t hitCount) {
    m_hit.start(kind, skillNo, m_battleId, value20, hitCount);
    return m_hit;
}

void BtlChara::dealHit(int32_t a, int32_t b, int32_t percent) {
    // The percentage goes on as a fraction, 50 as 0.5. The hit has to be dealt before the check
    // below, which takes a count of 0 hits done as the sign that the last one is through.
    m_hit.hit(a, b, float(percent) / 100.0f);
    // A field action a skill asked for starts once the skill's last hit is dealt.
    if (m_hit.getHitsDone() == 0 && m_battle != nullptr && m_battle->getFieldActNotices().skillHitsDone)
        m_battle->getFieldActNotices().skillHitsDone();
}

void BtlChara::dealEventHit(int32_t a, int32_t b, int32_t percent) {
    // While a field action runs, the hit markers of its effect deal the action's own hit.
    if (m_battle != nullptr && m_battle->getFieldActNotices().isRunning()) {
        m_battle->getFieldActNotices().hitDealt(a, b, float(percent) / 100.0f);
        return;
    }
    // Outside a field action the hit belongs to the roster's actor, whichever character this was
    // called on. This character deals it itself only when there is no roster or no actor.
    BtlCharaRoster* mgr = m_battle != nullptr ? m_battle->getCharaRoster() : nullptr;
    BtlChara* actor = mgr != nullptr ? mgr->getActor() : nullptr;
    (actor != nullptr ? actor : this)->dealHit(a, b, percent);
}

// The order matters. Parts are unlinked while this character still exists, the model is let go
// before the executors it may run are destroyed, and the model itself is destroyed only after
// that.
BtlChara::~BtlChara() {
    for (BtlSupportChara* support : m_supports)
        destroyGameObject(support);
    m_supports.clear();
    // A part borrows this character's model; linkTo(nullptr) clears that pointer before the model
    // goes.
    for (BtlChara* part : m_parts)
        if (part != nullptr)
            part->linkTo(nullptr);
    m_parts.clear();
    // Has to run while m_execA and m_execB are still set, since it finds the attachments to undo
    // by comparing with them.
    releaseModel();
    destroyGameObject(m_execA);
    destroyGameObject(m_execB);
    m_execA = m_execB = nullptr;
    releaseChildren();
    // With a body set, the model belongs to the body and is not destroyed here.
    if (m_body == nullptr && m_model != nullptr)
        destroyChara(m_model);
    m_actionQueue.clear();
}

// An executor that exists already is kept, so a repeated call creates nothing new.
void BtlChara::createEventExec() {
    if (m_execA == nullptr)
        m_execA = createGameObject<BtlEventExecChara>(this);
    if (m_execB == nullptr)
        m_execB = createGameObject<BtlEventExecChara>(this);
}

bool BtlChara::updateModel(float dt) {
    // setupModel sets m_modelReady once the model has loaded, and nothing moves before that. An
    // attached part has BTL_FLAG_ANIMATES cleared, so the model it shares with its body is not
    // advanced twice in a step.
    if (m_modelReady && m_flags[BTL_FLAG_ANIMATES] && m_model != nullptr) {
        m_model->update(dt);
        // Cloth and swing bones after the motion, before the transform, blown by the battle
        // stage's gust (which the stage steps before the characters).
        m_model->updatePhysics(m_battle != nullptr ? m_battle->getStageWind() : nullptr);
    }
    return true;
}

// Without a current action the kind becomes -1 but the skill index becomes 0, and battle variable
// 40 then gets the id of skill 0. A reader has to check the kind before using the other two.
void BtlChara::publishActionVariables() {
    const int32_t kind = getCurrentActionKind();
    const int32_t skillIndex = getCurrentActionSkillIndex();
    setVar(13, kind);
    setVar(14, skillIndex);
    if (m_battle != nullptr)
        m_battle->setBattleVar(40, getSkillId(skillIndex));
}

// Runs the current action from start to end. Actor and target go to the roster and the candidates
// are built first, then the battle's forced targets are applied, and only then does the action
// execute. The finished notice and the attack tags follow, and the action is popped last. Without
// an action or a battle nothing happens.
void BtlChara::beginAction() {
    BtlCharaAction* action = getCurrentAction();
    if (action == nullptr || m_battle == nullptr)
        return;
    BtlCharaRoster* mgr = m_battle->getCharaRoster();
    BtlChara* target = mgr != nullptr ? mgr->findByBattleId(action->getTargetId()) : nullptr;
    if (mgr != nullptr) {
        mgr->setActor(this);
        mgr->setTarget(target);
    }
    int32_t group = 0;
    int32_t filter = 0;
    action->getTargetType(group, filter);
    BtlTargetSelection* select = m_battle->getTargetSelection();
    // Has to come before the forced targets are applied, because they edit the candidate list
    // built here.
    if (select != nullptr)
        select->build(group, filter);
    if (mgr != nullptr) {
        // A target forced by the battle's variables (set by event commands) replaces the chosen
        // one among the candidates; the two further forced ids join them.
        BtlChara* forced = m_battle->getBattleVar(13) >= 0 ? mgr->findByBattleId(m_battle->getBattleVar(13)) : nullptr;
        // The forced target is written to three places, the roster, the candidates and the action
        // itself, so that they agree by the time the action executes.
        if (forced != nullptr) {
            mgr->setTarget(forced);
            if (select != nullptr) {
                select->removeCandidate(target);
                select->addCandidate(forced);
            }
            action->setTargetId(forced->getBattleId());
        }
        // A variable below 0 forces nobody. These two are added beside the target and leave the
        // roster's target and the action's target id alone.
        for (int32_t var : {14, 15}) {
            BtlChara* also = m_battle->getBattleVar(var) >= 0 ? mgr->findByBattleId(m_battle->getBattleVar(var)) : nullptr;
            if (also != nullptr && select != nullptr)
                select->addCandidate(also);
        }
    }
    // The action's commands start on empty queues.
    resetEventQueues();
    // A monster turns to the party member it acts on.
    const BtlChara* facing = mgr != nullptr ? mgr->getTarget() : target;
    // The target is read back from the roster, so a monster turns to a forced target rather than
    // to the one it first chose.
    if (getSide() == BTL_SIDE_MONSTER && facing != nullptr && facing->getSide() == BTL_SIDE_PARTY)
        faceModelTowards(facing->getModelPosition());
    action->execute();
    // Sent while the action is still queued, since the notice carries its wait.
    if (const BtlTurnNotices& turns = m_battle->getTurnNotices(); turns.actionFinished)
        turns.actionFinished(this, float(action->getWait()));
    // Only the first two tags are kept, in vars 17 and 18. With fewer tags the var left over keeps
    // its value from before.
    std::vector<int32_t> tags;
    action->getAttackTags(tags);
    if (!tags.empty())
        setVar(17, tags[0]);
    if (tags.size() > 1)
        setVar(18, tags[1]);
    // Comes last because the steps above still read the action.
    popAction();
}

void BtlChara::collectResistances(std::vector<int32_t>& list) const {
    // Status 91 moves the codes of the resistance pairs one step: the first code of a pair up for
    // a negative value, the second down for a positive one. Status 14 adds its own code.
    if (const BtlStatusEntry* shift = findStatus(91)) {
        // Only the sign of the status value counts. With a value of -5 code 10 becomes 11, and
        // with 5 code 11 becomes 10. The else keeps a code that was just raised from being lowered
        // again. Codes outside the listed pairs stay as they are.
        for (int32_t& code : list) {
            const bool raised = code == 10 || code == 13 || code == 18 || code == 22 || code == 26 || code == 30;
            const bool lowered = code == 11 || code == 14 || code == 19 || code == 23 || code == 27 || code == 31;
            if (raised && shift->value < 0)
                ++code;
            else if (lowered && shift->value > 0)
                --code;
        }
    }
    // Added after the shift, so the code of status 14 is not itself moved by status 91. It is left
    // out when the list holds it already.
    if (hasStatus(14)) {
        const int32_t code = getStatusValue(14);
        if (std::find(list.begin(), list.end(), code) == list.end())
            list.push_back(code);
    }
}

// Builds the candidates anew for the current action and lets the selection settle on a main target
// for its target id and range. When nobody is found, the action keeps its old target id and the
// roster's chosen target stays unchanged.
void BtlChara::retargetToSelection() {
    BtlCharaAction* action = getCurrentAction();
    BtlTargetSelection* select = m_battle != nullptr ? m_battle->getTargetSelection() : nullptr;
    if (action == nullptr || select == nullptr)
        return;
    int32_t group = 0;
    int32_t filter = 0;
    action->getTargetType(group, filter);
    select->build(group, filter);
    BtlChara* main = select->resolveTargets(action->getTargetId(), action->getRange());
    if (main == nullptr)
        return;
    if (BtlCharaRoster* mgr = m_battle->getCharaRoster())
        mgr->setChosenTarget(main);
    action->setTargetId(main->getBattleId());
}

bool BtlChara::canUseSkill(int32_t index, int32_t) {
    if (getSkillId(index) == -1 || isSkillTargetless(index) || !isSkillAvailable(index))
        return false;
    // A battle variable 1 of 0 or more leaves just that skill index usable, and that skill must
    // still have passed the tests above. Without a battle nothing is forced.
    const int32_t forced = m_battle != nullptr ? m_battle->getBattleVar(1) : -1;
    return forced < 0 || index == forced;
}

// Clears what the character was doing, tells the battle, and then takes one of three exits. An
// escaped character comes first, an instant defeat second, and only the remaining case plays the
// defeat.
void BtlChara::onDefeated(bool instant) {
    // The kind 1 statuses survive a defeat.
    m_statusList.clearExceptKind1();
    m_actionQueue.clear();
    m_flags[BTL_FLAG_GUARDING] = false;
    m_flags[BTL_FLAG_ACTION_DONE] = false;
    // Only a boss battle can make this true; without a battle or a handler it stays false. The
    // fell notice receives the answer before the flag is stored.
    bool revivable = false;
    if (m_battle != nullptr && m_battle->getBossFacts().revivable)
        revivable = m_battle->getBossFacts().isBossBattle() && m_battle->getBossFacts().revivable(this);
    if (m_battle != nullptr && m_battle->getTurnNotices().fell)
        m_battle->getTurnNotices().fell(this, revivable);
    m_flags[BTL_FLAG_AUTO_REVIVE] = revivable;
    m_flags[BTL_FLAG_REVIVED] = false;
    // No step where the boss claims the defeat or asks for a pose instead: the boss's facts give no
    // such answer (only revivable), so a boss part falls like any other character.
    if (m_flags[BTL_FLAG_ESCAPED]) {
        // A monster that ran away leaves the scene through its own command list.
        if (getSide() != BTL_SIDE_PARTY)
            hideByCommand();
        return;
    }
    // Fully transparent and hidden at once, with no defeat played.
    if (instant) {
        setModelColorNow(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
        setModelVisible(false);
        return;
    }
    playDefeat();
}

void BtlChara::onRevived() {
    if (m_battle != nullptr && m_battle->getTurnNotices().revived)
        m_battle->getTurnNotices().revived(this);
    playRevive();
}

namespace {

// The cloth sub-models a skirted model carries: the weight stand-in is switched off and the cloth
// itself on.
constexpr const char* kSkirtWeight = "P_Skirt_Weight";
constexpr const char* kSkirtCloth = "P_Skirt_Cloth";

// Does nothing when the model has no sub-model of that name, so it can be called for any model.
void enableSubModel(Chara& model, const char* name, bool enabled) {
    const int32_t index = model.findSubModel(name);
    if (index >= 0 && size_t(index) < model.m_subModels.size())
        model.m_subModels[size_t(index)].enabled = enabled;
}

// Null without a battle, which joinScene takes as nothing to join.
ambrix::RenderManager* battleRenderer(const BattleContext* battle) {
    return battle != nullptr ? battle->getRenderManager() : nullptr;
}

} // namespace

// Made to be called repeatedly: it answers false while the model loads, does the setup once on the
// first call after that, and from then on just answers true. m_modelReady is what keeps the setup
// from running twice.
bool BtlChara::setupModel() {
    // A character without a model has nothing to wait for.
    if (m_model == nullptr)
        return true;
    const bool loaded = m_model->isLoaded();
    if (!loaded || m_modelReady)
        return loaded;
    // A model made hidden joins the scene now, opaque, unscaled and shown.
    joinScene();
    m_model->completeSetup();
    // Undoes the black colour and the hidden state that createModel gives a model made outside the
    // scene.
    m_model->setColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    m_model->setScale(Vector3(1.0f, 1.0f, 1.0f));
    m_model->refresh();
    m_model->setVisible(true);
    m_modelReady = true;
    return true;
}

void BtlChara::joinScene() {
    // The battle draws the character: a model another scene draws (a resident character the field
    // shows) moves to the battle's renderer and goes back when the battle releases it.
    ambrix::RenderManager* renderer = battleRenderer(m_battle);
    // Leaving early when the model is in the battle's renderer already also protects
    // m_previousRenderer: a second pass would record the battle's own renderer as the one to go
    // back to. A linked part leaves the move to its body.
    if (m_model == nullptr || m_body != nullptr || renderer == nullptr || m_model->getRenderer() == renderer)
        return;
    // Read before the move, after which getRenderer would no longer name the old renderer.
    m_previousRenderer = m_model->getRenderer();
    m_model->addToRenderer(renderer);
    m_sceneRenderer = renderer;
}

// Undoes joinScene and the attachments made by createModel. m_model stays set, and destroying the
// model is left to the caller. A linked part returns at once, as the model is its body's.
void BtlChara::releaseModel() {
    if (m_model == nullptr || m_body != nullptr)
        return;
    // The render manager must not keep a model that goes (or that the registry hands on).
    if (m_sceneRenderer != nullptr && m_model->getRenderer() == m_sceneRenderer) {
        // A model that was in another renderer before goes back to it; one that was in none is
        // only taken out. A model that has left the battle's renderer in the meantime is not
        // touched.
        if (m_previousRenderer != nullptr)
            m_model->addToRenderer(m_previousRenderer);
        else
            m_model->removeFromRenderer(m_sceneRenderer);
    }
    m_sceneRenderer = nullptr;
    m_previousRenderer = nullptr;
    // The registry may keep the model for its next user: it must not run executors that go.
    for (EventExec* exec : {static_cast<EventExec*>(m_model->getEventExec1()),
                            static_cast<EventExec*>(m_model->getEventExec2())})
        if (exec != nullptr && (exec->getAttached() == m_execA || exec->getAttached() == m_execB))
            exec->setAttached(nullptr);
    m_model->setUseSecondExec(false);
}

// The choice is stored even when there is no model of its own to apply it to, and createModel
// passes it on to the next one.
void BtlChara::setUseExecB(bool value) {
    m_useExecB = value;
    if (m_model != nullptr && m_body == nullptr)
        m_model->setUseSecondExec(value);
}

// True while the model's first executor runs m_execA, as createModel sets it up. The second
// executor is not looked at.
bool BtlChara::runsExecsThroughModel() const {
    return m_model != nullptr && m_body == nullptr && m_model->getEventExec1() != nullptr &&
           m_model->getEventExec1()->getAttached() == m_execA;
}

// Finds the executor that drives the given one. That is the model's own executor when the given
// one is attached to it, and otherwise the given one itself, which may be null.
EventExec* BtlChara::getQueueRunner(BtlEventExecChara* exec) const {
    if (m_model != nullptr && m_body == nullptr)
        for (EventExec* own : {static_cast<EventExec*>(m_model->getEventExec1()),
                               static_cast<EventExec*>(m_model->getEventExec2())})
            if (own != nullptr && exec != nullptr && own->getAttached() == exec)
                return own;
    return exec;
}

// Replaces the character's own model. The old one is released first, then the new one is created
// inside or outside the battle's scene, and finally the character's executors are attached to it.
// The radius and model number come from the character number, so they are set even when no model
// could be made.
void BtlChara::createModel(int32_t charaNo, int32_t motion, bool hidden) {
    if (m_model != nullptr && m_body == nullptr) {
        releaseModel();
        destroyChara(m_model);
    }
    m_radius = getCharaRadius(charaNo);
    ambrix::RenderManager* renderer = battleRenderer(m_battle);
    // A battle whose update is suspended gets its models outside the scene just like hidden ones.
    const bool outside = hidden || (m_battle != nullptr && m_battle->isUpdateSuspended());
    // Variation -1 is the character's own (a party member's costume included). The motion number
    // is also the weapon number the model's weapon nodes show (party members hold weapon 0,
    // monsters none).
    m_model =
        createChara(charaNo, -1, outside || renderer == nullptr ? nullptr : renderer->scene, -1, motion, false);
    m_modelNo = getCharaBaseIndex(charaNo);
    if (m_model == nullptr)
        return;
    // A negative motion number loads no motion.
    if (motion >= 0)
        m_model->loadOneMotion(motion, -1);
    // A model made outside waits black and invisible with m_modelReady false, until setupModel
    // finds it loaded, joins it to the scene and shows it.
    if (outside) {
        m_model->setColorNow(Vector4(0.0f, 0.0f, 0.0f, 1.0f));
        m_model->setVisible(false);
        m_modelReady = false;
    } else {
        joinScene();
        m_model->setColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        m_model->setScale(Vector3(1.0f, 1.0f, 1.0f));
    }
    // The model's queues run the character's executors first.
    if (EventExecChara* exec = m_model->getEventExec1())
        exec->setAttached(m_execA);
    if (EventExecChara* exec = m_model->getEventExec2())
        exec->setAttached(m_execB);
    // A new model knows nothing of an earlier setUseExecB, so the stored choice is applied again.
    m_model->setUseSecondExec(m_useExecB);
    enableSubModel(*m_model, kSkirtWeight, false);
    enableSubModel(*m_model, kSkirtCloth, true);
}

void BtlChara::showModel() {
    // A character mirrored by a partner model shows through the partner.
    if (Chara* model = getPartnerModel() != nullptr ? getPartnerModel() : m_model)
        model->setVisible(true);
}

// Picks the model the same way as showModel, so that the two act on the same one.
void BtlChara::hideModel() {
    if (Chara* model = getPartnerModel() != nullptr ? getPartnerModel() : m_model)
        model->setVisible(false);
}

void BtlChara::rebuildModelAttachments() {
    if (m_model != nullptr)
        m_model->rebuildWeapons(battleRenderer(m_battle));
}

void BtlChara::refreshModel() {
    if (m_model != nullptr)
        m_model->refresh();
}

// Makes this character share the body's model and character id; null ends the sharing. The model
// pointer is overwritten without any release, so a character that owns a model has to give it up
// before it is linked. After unlinking, the character id stays that of the former body.
void BtlChara::linkTo(BtlChara* body) {
    m_body = body;
    m_model = body != nullptr ? body->m_model : nullptr;
    if (body != nullptr)
        m_charaId = body->m_charaId;
}

void BtlChara::attachPart(BtlChara* part) {
    if (part == nullptr)
        return;
    // The body alone advances the shared model. resetFlags leaves this flag out, so a reset does
    // not start the part's own updates again.
    part->setFlag(BTL_FLAG_ANIMATES, false);
    part->linkTo(this);
    part->setPlacementNo(m_placementNo);
    m_parts.push_back(part);
}

// A character that is not among the parts is left untouched, its link to another body included.
void BtlChara::detachPart(BtlChara* part) {
    auto it = std::find(m_parts.begin(), m_parts.end(), part);
    if (it == m_parts.end())
        return;
    m_parts.erase(it);
    part->linkTo(nullptr);
}

bool BtlChara::isPartAlive() const {
    for (const BtlChara* part : m_parts)
        if (part->isAlive())
            return true;
    return false;
}

// Can be asked of a body or of a part: a part reaches its siblings through m_body, and a body
// reaches its parts through m_parts.
bool BtlChara::isAnyAlive() const {
    if (isAlive())
        return true;
    if (m_body != nullptr && (m_body->isAlive() || m_body->isPartAlive()))
        return true;
    for (const BtlChara* part : m_parts)
        if (part->isAlive() || part->isPartAlive())
            return true;
    return false;
}

BtlChara* BtlChara::createChild(int32_t charaNo, bool keepRotation, int32_t slot) {
    BtlCharaRoster* mgr = m_battle != nullptr ? m_battle->getCharaRoster() : nullptr;
    if (mgr == nullptr)
        return nullptr;
    // The roster creates the character and hands back only a battle id, so the pointer has to be
    // looked up. Null comes back if the lookup finds nobody.
    BtlChara* child = mgr->findByBattleId(mgr->createEffectChara(charaNo, Vector3(0.0f, 0.0f, 0.0f)));
    if (child == nullptr)
        return nullptr;
    // Unless the caller keeps the rotation, the child takes over this model's current one as its
    // home rotation.
    if (!keepRotation && m_model != nullptr)
        child->setHomeRotation(m_model->getRotation());
    child->setModelPosition(getModelPosition());
    // The link is kept on both sides: releaseChildren walks m_children, while detachFromCreator
    // starts from the child's m_creator.
    addChild(child);
    child->setCreator(this);
    // A negative slot leaves the child unregistered.
    if (slot >= 0)
        mgr->registerEventChara(child, slot);
    return child;
}

// Works like createChild, but the child is made with this character's hit record and deals hits of
// its own. It is also not moved to this model's position here.
BtlChara* BtlChara::createChildWithHit(int32_t charaNo, bool keepRotation, int32_t slot, int32_t arg) {
    BtlCharaRoster* mgr = m_battle != nullptr ? m_battle->getCharaRoster() : nullptr;
    if (mgr == nullptr)
        return nullptr;
    BtlChara* child = mgr->findByBattleId(mgr->createRemoteWeapon(charaNo, Vector3(0.0f, 0.0f, 0.0f), m_hit, arg));
    if (child == nullptr)
        return nullptr;
    if (!keepRotation && m_model != nullptr)
        child->setHomeRotation(m_model->getRotation());
    addChild(child);
    child->setCreator(this);
    if (slot >= 0)
        mgr->registerEventChara(child, slot);
    child->getHitRecord().copyFrom(m_hit);
    // Set after the copy, which fills the child's record from this character's: the child deals a
    // single hit, however many the skill has.
    child->getHitRecord().setHitCount(1);
    return child;
}

BtlSkillEffectPlayer* BtlChara::skillEffects() const {
    return m_battle != nullptr ? m_battle->getSkillEffects() : nullptr;
}

// Answers true on every path, also when there is no effect player. A special effect for the skill
// number takes precedence, and the general one plays only when there is none.
bool BtlChara::requestSkillEffect(int32_t skillNumber, int32_t, const char* path) {
    BtlSkillEffectPlayer* effects = skillEffects();
    if (effects == nullptr || effects->playSpecialSkillEffect(skillNumber))
        return true;
    // Every kind but the party plays under its own index as a monster would.
    effects->playSkillEffect(getSide() != BTL_SIDE_PARTY, m_index, skillNumber, getForm(), path, true);
    return true;
}

void BtlChara::requestPartnerSkillEffect(int32_t partyIndex, int32_t skillNumber, int32_t, const char* path) {
    BtlCharaRoster* mgr = m_battle != nullptr ? m_battle->getCharaRoster() : nullptr;
    // A partner who is not in the battle only skips this block; the skill's effect below plays all
    // the same.
    if (BtlChara* partner = mgr != nullptr ? mgr->findByCharaId(PartyDataManager::getPartyCharaId(partyIndex)) : nullptr) {
        // The partner joins the skill with its attachments in the battle's scene, its render
        // resources fresh and fully opaque (a fade still running is dropped).
        partner->rebuildModelAttachments();
        partner->refreshModel();
        partner->setModelColorNow(Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        makeDefaultChara(partner);
    }
    if (BtlSkillEffectPlayer* effects = skillEffects())
        effects->playSkillEffect(getSide() != BTL_SIDE_PARTY, m_index, skillNumber, getForm(), path, true);
}

// The character takes over the support: the destructor destroys the ones added here. Null is
// ignored.
void BtlChara::addSupport(BtlSupportChara* support) {
    if (support != nullptr)
        m_supports.push_back(support);
}

void BtlChara::removeChild(BtlChara* chara) {
    auto it = std::find(m_children.begin(), m_children.end(), chara);
    if (it != m_children.end())
        m_children.erase(it);
}

BtlChara* BtlChara::getChild(int32_t i) const {
    return i >= 0 && i < int32_t(m_children.size()) ? m_children[size_t(i)] : nullptr;
}

// Answers -1 for a character that is not a child, an index for which getChild returns null.
int32_t BtlChara::indexOfChild(const BtlChara* chara) const {
    auto it = std::find(m_children.begin(), m_children.end(), chara);
    return it == m_children.end() ? -1 : int32_t(it - m_children.begin());
}

// Clears both ends of the link, so a second call finds no creator and does nothing.
void BtlChara::detachFromCreator() {
    if (m_creator == nullptr)
        return;
    m_creator->removeChild(this);
    m_creator = nullptr;
}

void BtlChara::releaseChildren() {
    BtlCharaRoster* mgr = m_battle != nullptr ? m_battle->getCharaRoster() : nullptr;
    for (BtlChara* child : m_children) {
        // The child forgets its creator first, so that a later detachFromCreator does not reach
        // back into this list.
        child->m_creator = nullptr;
        // A child with the keep flag stays in the battle and only loses its creator.
        if (mgr != nullptr && !child->getFlag(BTL_FLAG_KEEP_ON_CREATOR_EXIT))
            mgr->queueRemoval(child);
    }
    m_children.clear();
}

// The character is only queued for removal and still exists when this returns. Its children are
// let go right away.
void BtlChara::removeFromBattle() {
    if (m_battle != nullptr && m_battle->getCharaRoster() != nullptr)
        m_battle->getCharaRoster()->queueRemoval(this);
    releaseChildren();
}

bool BtlChara::getFlag(int32_t index) const {
    // This flag is worked out on each read instead of being stored. The division drops the
    // fraction, so 259 of 1000 gives 25 and counts, while 260 gives 26 and does not. The product
    // is taken in 64 bits because a large value times 100 could overflow 32. A maximum of 0 or
    // less answers false.
    if (index == BTL_FLAG_PINCH) {
        const int32_t maxHp = m_params[3];
        return maxHp > 0 && int64_t(m_params[1]) * 100 / maxHp <= 25;
    }
    return index >= 0 && index < kFlagCount && m_flags[index];
}

// An index out of range is ignored. A value stored for BTL_FLAG_PINCH has no effect on getFlag,
// which computes that one.
void BtlChara::setFlag(int32_t index, bool value) {
    if (index >= 0 && index < kFlagCount)
        m_flags[index] = value;
}

void BtlChara::resetFlags() {
    for (int32_t i = 0; i < kFlagCount; ++i)
        if (i != BTL_FLAG_BOSS_CORE && i != BTL_FLAG_ANIMATES)
            m_flags[i] = initialFlag(i);
}

int32_t BtlChara::getVar(int32_t index) const { return index >= 0 && index < kVarCount ? m_vars[index] : 0; }

void BtlChara::setVar(int32_t index, int32_t value) {
    if (index >= 0 && index < kVarCount)
        m_vars[index] = value;
}

// Returns the new value. An index out of range changes nothing and answers 0, which looks the same
// as a var that has come to 0.
int32_t BtlChara::addVar(int32_t index, int32_t delta) {
    if (index < 0 || index >= kVarCount)
        return 0;
    m_vars[index] += delta;
    return m_vars[index];
}

void BtlChara::resetVars() {
    for (int32_t i = 0; i < kVarCount; ++i)
        m_vars[i] = initialVar(i);
}

// Each bit in the mask is a condition, and the character has to meet all of them. A mask of 0
// accepts everyone, and a mask with two opposite bits, such as alive and fallen, accepts nobody.
bool BtlChara::isInState(int32_t mask) const {
    const bool alive = m_flags[BTL_FLAG_ALIVE];
    const bool escaped = m_flags[BTL_FLAG_ESCAPED];
    const bool core = m_flags[BTL_FLAG_BOSS_CORE];
    const bool combatant = m_flags[BTL_FLAG_COMBATANT];
    if ((mask & BTL_STATE_ALIVE) && !alive)
        return false;
    if ((mask & BTL_STATE_FALLEN) && alive)
        return false;
    if ((mask & BTL_STATE_ESCAPED) && !escaped)
        return false;
    if ((mask & BTL_STATE_NOT_ESCAPED) && escaped)
        return false;
    if ((mask & BTL_STATE_BOSS_CORE) && !core)
        return false;
    if ((mask & BTL_STATE_NOT_BOSS_CORE) && core)
        return false;
    if ((mask & BTL_STATE_STATUS16) && !hasStatus(16))
        return false;
    if ((mask & BTL_STATE_NO_STATUS16) && hasStatus(16))
        return false;
    if ((mask & BTL_STATE_STATUS25) && !hasStatus(25))
        return false;
    if ((mask & BTL_STATE_NO_STATUS25) && hasStatus(25))
        return false;
    // A fallen party member still counts as a combatant, while anyone else has to be alive. So
    // this is not the plain opposite of BTL_STATE_NOT_COMBATANT: a fallen monster with the
    // combatant flag set meets neither.
    if ((mask & BTL_STATE_COMBATANT) && (!combatant || (getSide() != BTL_SIDE_PARTY && !alive)))
        return false;
    if ((mask & BTL_STATE_NOT_COMBATANT) && combatant)
        return false;
    return true;
}

// Executes an action handed in from outside the current turn order. Unlike beginAction it applies
// no forced targets, sends no finished notice, stores no attack tags and pops nothing. The action
// remains the caller's to destroy.
void BtlChara::runAction(BtlCharaAction* action) {
    if (action == nullptr || m_battle == nullptr)
        return;
    m_battle->undimScene();
    if (BtlCharaRoster* mgr = m_battle->getCharaRoster()) {
        mgr->setActor(this);
        mgr->setTarget(mgr->findByBattleId(action->getTargetId()));
    }
    // The roster has to know actor and target before the candidates are built and the action runs.
    int32_t group = 2;
    int32_t filter = 0;
    action->getTargetType(group, filter);
    if (BtlTargetSelection* select = m_battle->getTargetSelection())
        select->build(group, filter);
    setVar(13, action->getKind());
    setVar(14, action->getSkillIndex());
    action->execute();
}

bool BtlChara::runActionById(int32_t actionId) {
    // Taking the action removes it from the queue, so this method has to destroy it once it has
    // run. An id that is not queued answers false and leaves the pose alone.
    BtlCharaAction* action = m_actionQueue.take(actionId);
    if (action == nullptr)
        return false;
    // A monster answering out of turn (a reaction) starts from its own place and pose.
    if (getSide() == BTL_SIDE_MONSTER)
        resetPose(true);
    runAction(action);
    destroyGameObject(action);
    return true;
}

// Goes in ahead of the actions already queued, whereas appendAction puts its action behind them.
BtlCharaAction* BtlChara::pushAction(int32_t kind, int32_t parameter, int32_t variant, const char* effectFile,
                                     int32_t actionId) {
    return m_actionQueue.pushFront(kind, parameter, variant, effectFile, actionId);
}

BtlCharaAction* BtlChara::appendAction(int32_t kind, int32_t parameter, int32_t variant, const char* effectFile,
                                       int32_t actionId) {
    return m_actionQueue.pushBack(kind, parameter, variant, effectFile, actionId);
}

void BtlChara::retargetCurrentAction(int32_t battleId) {
    if (BtlCharaAction* action = getCurrentAction())
        action->setTargetId(battleId);
}

int32_t BtlChara::getCurrentActionKind() const {
    const BtlCharaAction* action = getCurrentAction();
    return action != nullptr ? action->getKind() : -1;
}

// Answers 0 without an action, which cannot be told from a real index 0; getCurrentActionKind
// tells the two apart.
int32_t BtlChara::getCurrentActionSkillIndex() const {
    const BtlCharaAction* action = getCurrentAction();
    return action != nullptr ? action->getSkillIndex() : 0;
}

float BtlChara::getCurrentActionWait() const {
    const BtlCharaAction* action = getCurrentAction();
    return action != nullptr ? float(action->getWait()) : 0.0f;
}

bool BtlChara::getCurrentActionTargets(int32_t& first, int32_t& second) const {
    const BtlCharaAction* action = getCurrentAction();
    if (action == nullptr)
        return false;
    action->getTargetType(first, second);
    return true;
}

bool BtlChara::hasQueuedSkillIndex(int32_t index) const {
    for (size_t i = 0; i < m_actionQueue.size(); ++i)
        if (m_actionQueue.at(i)->getSkillIndex() == index)
            return true;
    return false;
}

// True only between the first and the last action of a turn. With 2 actions per turn it holds
// after 1 taken, but not after 0 or 2.
bool BtlChara::hasActionsLeft() const {
    return m_actionsTaken >= 1 && m_flags[BTL_FLAG_ALIVE] && m_actionsTaken < m_actionsPerTurn;
}

void BtlChara::resetEventQueues() {
    // The character's own executors are emptied even when it has no model or is a linked part.
    if (m_execA != nullptr)
        m_execA->resetQueue();
    if (m_execB != nullptr)
        m_execB->resetQueue();
    // The model's own queues too (and its partner's); a linked part's model is its body's.
    if (m_model == nullptr || m_body != nullptr)
        return;
    for (Chara* model : {m_model, getPartnerModel()})
        if (model != nullptr)
            for (EventExec* exec : {static_cast<EventExec*>(model->getEventExec1()),
                                    static_cast<EventExec*>(model->getEventExec2())})
                if (exec != nullptr)
                    exec->resetQueue();
}

namespace {

// The characters whose partner model mirrors them; character 2's only while the battle is
// undecided.
constexpr int32_t kPartnerCharaA = 1;
constexpr int32_t kPartnerCharaB = 2;
constexpr int32_t kPartnerCharaC = 146;

// A result of -1 means the battle is still open, and no battle at all counts as open too.
bool battleUndecided(const BattleContext* battle) { return battle == nullptr || battle->checkResult() == -1; }

} // namespace

// The partner is the model's weapon character, and the answer can be null even for a mirrored
// character. A linked part has none, as the model belongs to its body.
Chara* BtlChara::getPartnerModel() const {
    if (m_model == nullptr || m_body != nullptr)
        return nullptr;
    const bool mirrored = m_charaId == kPartnerCharaA || m_charaId == kPartnerCharaC ||
                          (m_charaId == kPartnerCharaB && battleUndecided(m_battle));
    return mirrored ? m_model->getWeaponChara() : nullptr;
}

// Turns a command for this character into the same command for its partner model. Only the second
// word, the character, is replaced; the rest is copied. When the answer is false, out is left
// untouched.
bool BtlChara::fillPartnerArgument(const EventCmdArgList& cmd, EventCmdArgList& out) const {
    // Character 146 has a partner model too, but its commands are not handed on.
    if (m_charaId != kPartnerCharaA && m_charaId != kPartnerCharaB)
        return false;
    const Chara* partner = getPartnerModel();
    const uint32_t code = cmd.getCode();
    // The ranges include both ends: 0x7300000E is handed on, 0x7300000F is not.
    const bool handedOn = (code >= 0x73000005u && code <= 0x7300000Eu) || (code >= 0x73000050u && code <= 0x73000052u) ||
                          code == 0x7300005Eu;
    if (partner == nullptr || !handedOn || cmd.size() < 2)
        return false;
    std::vector<uint32_t> words = cmd.words();
    words[1] = uint32_t(partner->getCharaId());
    out = EventCmdArgList(std::move(words));
    return true;
}

// Brings the character back to its home place and idle pose. The event queues are emptied before
// the model is placed, so that no command left in them moves it away again.
void BtlChara::resetPose(bool fadeIn) {
    m_flags[BTL_FLAG_MARKER2] = false;
    m_flags[BTL_FLAG_MARKER1] = false;
    resetEventQueues();
    if (m_model != nullptr) {
        // A move still running would carry the model off the home position set below.
        m_model->setMover(nullptr);
        // Only a model that is not fully opaque fades in: one at alpha 0.4 is set to 0 and brought
        // up to 1 over half a second. An opaque one keeps its colour and does not flicker.
        if (fadeIn && m_model->getColor()[3] != 1.0f) {
            setModelColor(Vector4(1.0f, 1.0f, 1.0f, 0.0f));
            fadeModelColor(Vector4(1.0f, 1.0f, 1.0f, 1.0f), 0.5f, 0);
        }
        // The party is turned by half a circle and looks along -z, the other sides look along +z,
        // so the two face each other's direction.
        setModelRotation(getSide() != BTL_SIDE_PARTY ? Vector3(0.0f, 0.0f, 0.0f) : Vector3(0.0f, 3.1415927f, 0.0f));
        setModelPosition(getModelHomePosition());
    }
    playIdlePose();
}

void BtlChara::setModelPosition(const Vector3& position) {
    if (m_model != nullptr)
        m_model->setPosition(position);
}

Vector3 BtlChara::getModelPosition() const {
    return m_model != nullptr ? m_model->getPosition() : btl::kOrigin;
}

// The home position is kept in the model. Without a model the value is dropped, and
// getModelHomePosition answers the origin.
void BtlChara::setModelHomePosition(const Vector3& position) {
    if (m_model != nullptr)
        m_model->setHomePosition(position);
}

Vector3 BtlChara::getModelHomePosition() const {
    return m_model != nullptr ? m_model->getHomePosition() : btl::kOrigin;
}

void BtlChara::setModelRotation(const Vector3& rotation) {
    if (m_model != nullptr)
        m_model->setRotation(rotation);
}

Vector3 BtlChara::getModelRotation() const {
    return m_model != nullptr ? m_model->getRotation() : Vector3(0.0f, 0.0f, 0.0f);
}

// Turns the model about the vertical axis only: a difference in height is ignored, and pitch and
// roll are set to 0. A target at dx 1, dz 0 gives a yaw of a quarter circle.
void BtlChara::faceModelTowards(const Vector3& position) {
    if (m_model == nullptr)
        return;
    const Vector3 from = m_model->getPosition();
    const float dx = position.getX() - from.getX();
    const float dz = position.getZ() - from.getZ();
    // A target straight above, below or at the model gives no direction, so the model keeps its
    // rotation.
    if (dx == 0.0f && dz == 0.0f)
        return;
    // Yaw 0 looks along +z.
    m_model->setRotation(Vector3(0.0f, std::atan2(dx, dz), 0.0f));
}

// The character keeps this rotation itself, so it is stored even while there is no model to turn.
void BtlChara::setHomeRotation(const Vector3& rotation) {
    m_homeRotation = rotation;
    setModelRotation(rotation);
}

void BtlChara::setModelVisible(bool visible) {
    if (m_model != nullptr)
        m_model->setVisible(visible);
}

void BtlChara::setModelColor(const Vector4& color) {
    if (m_model != nullptr)
        m_model->setColor(color);
}

void BtlChara::setModelColorNow(const Vector4& color) {
    if (m_model != nullptr)
        m_model->setColorNow(color);
}

void BtlChara::fadeModelColor(const Vector4& color, float seconds, int32_t curve) {
    if (m_model != nullptr)
        m_model->fadeColor(color, seconds, curve);
}

void BtlChara::changeModelMotion(int32_t motion, float blend) {
    if (m_model != nullptr)
        m_model->playMotion(motion, -1, blend, false);
}

// Adds the skill's effects behind whatever the list already holds. An unknown skill adds nothing.
void BtlChara::appendSkillDataEffects(int32_t skillId, std::vector<SkillEffect>& list) {
    const SkillRecord* record = getSkillRecord(skillId);
    if (record == nullptr)
        return;
    for (const SkillActionEntry& action : record->actions) {
        // A negative act marks an entry without an effect. It is skipped rather than ending the
        // loop, so the entries after it still count.
        if (action.act < 0)
            continue;
        SkillEffect effect;
        effect.effectId = action.act;
        // The order is minimum then maximum of the first parameter, followed by the same pair for
        // the second.
        effect.values[0] = action.paramMin0;
        effect.values[1] = action.paramMax0;
        effect.values[2] = action.paramMin1;
        effect.values[3] = action.paramMax1;
        list.push_back(effect);
    }
}

// Turns a character quake command into the matching camera command and runs it on the battle's
// camera executor. False means that the code is not one of these, that the character word is
// missing or that there is no camera executor; otherwise the executor's own answer is returned.
bool BtlChara::handleCameraCommand(const EventCmdArgList& cmd) {
    // The character quake codes follow the camera's quake codes in the same order and with the
    // same arguments after the character word. The target attachment (0x73000091) carries one
    // word more than the camera's form and has no camera counterpart here.
    constexpr uint32_t kFirstCharaQuake = 0x73000089u;
    constexpr uint32_t kLastCharaQuake = 0x73000093u;
    constexpr uint32_t kCharaQuakeAttach = 0x73000091u;
    const uint32_t code = cmd.getCode();
    if (code < kFirstCharaQuake || code > kLastCharaQuake || code == kCharaQuakeAttach || cmd.size() < 2)
        return false;
    EventExecCamera* exec = m_battle != nullptr ? m_battle->getCameraEventExec() : nullptr;
    if (exec == nullptr)
        return false;
    std::vector<uint32_t> words = cmd.words();
    // Drops the character word, so that [code, character, a, b] becomes [code, a, b] as the camera
    // expects.
    words.erase(words.begin() + 1);
    // The distance from the first code picks the camera code: 0x7300008A becomes the base plus 1.
    // The excluded attachment code still takes up its place, so 0x73000092 becomes the base plus
    // 9.
    words[0] = ECT_CAMERA_QUAKE_PARAM_SET + (code - kFirstCharaQuake);
    return exec->execCommand(EventCmdArgList(std::move(words)));
}
