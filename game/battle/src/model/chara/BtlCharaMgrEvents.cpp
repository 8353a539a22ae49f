// The character manager's part of the battle event command chain: character commands, their
// waits and the id queries, handed to the characters' own executors.
#include "battle/model/chara/BtlCharaMgr.h"

#include <algorithm>
#include <cmath>

#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/model/chara/BtlEventExecChara.h"
#include "event/chara/Chara.h"
#include "event/chara/EventExecChara.h"

namespace {

constexpr uint32_t kCharaHitStart = 0x78000008u;
constexpr uint32_t kFirstCharaCode = 0x73000000u;
constexpr uint32_t kLastCharaCode = 0x730000aau;
constexpr uint32_t kQueryModel = 0x76000002u;
constexpr uint32_t kQueryIdList = 0x76000004u;
constexpr uint32_t kQueryChara = 0x76000005u;
constexpr uint32_t kQueryCharaId = 0x76000006u;
constexpr uint32_t kQueryBattleId = 0x76000007u;
constexpr uint32_t kQueryFacing = 0x76000008u;
constexpr uint32_t kQueryActorYaw = 0x76000015u;

// The yaw from one point to another on the ground (0 along +z, negative towards -x); fallback
// when the two coincide.
float groundYaw(const Vector3& from, const Vector3& to, float fallback) {
    const float dx = to.getX() - from.getX();
    const float dz = to.getZ() - from.getZ();
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length <= 0.0f)
        return fallback;
    const float yaw = std::acos(std::clamp(dz / length, -1.0f, 1.0f));
    return dx < 0.0f ? -yaw : yaw;
}

// The model's command executor that a character's commands reach after its own executor: null
// without a model and for a linked part, whose model is its body's.
EventExec* modelExec(const BtlChara* chara) {
    if (chara == nullptr || chara->getBody() != nullptr || chara->getModel() == nullptr)
        return nullptr;
    return chara->getModel()->getEventExec();
}

// The character's active executor first, then its model's own executor (motions, colours,
// visibility and the other model commands).
bool offerCharaCommand(BtlChara* chara, float dt, const EventCmdArgList& cmd) {
    if (chara == nullptr)
        return false;
    if (BtlEventExecChara* exec = chara->getActiveExec()) {
        if (dt < 0.0f) {
            if (exec->acceptCommand(cmd))
                return true;
        } else if (exec->execImmediate(cmd)) {
            return true;
        } else if (exec->acceptCommand(cmd)) {
            // An idle queue starts at once, run by whoever runs it: the model's executor when it
            // carries this one, so that the model's commands queued with it are not lost.
            if (exec->getQueue()->getState() == EventCommandQueue::kIdle)
                chara->getQueueRunner(exec)->processQueue(dt);
            return true;
        }
    }
    EventExec* model = modelExec(chara);
    if (model == nullptr)
        return false;
    auto offer = [dt](EventExec* exec, const EventCmdArgList& command) {
        return exec != nullptr && (dt >= 0.0f ? exec->pushCommand(dt, command) : exec->acceptCommand(command));
    };
    Chara* partner = chara->getPartnerModel();
    EventExec* partnerExec = partner != nullptr ? partner->getEventExec() : nullptr;
    if (offer(model, cmd)) {
        // The partner model mirrors what its carrier's model took.
        EventCmdArgList mirrored;
        if (chara->fillPartnerArgument(cmd, mirrored))
            offer(partnerExec, mirrored);
        return true;
    }
    return offer(partnerExec, cmd);
}

// Word 1 of the command set to the character id of the character a special id names.
EventCmdArgList withCharaIdAt1(const EventCmdArgList& cmd, const BtlChara* chara) {
    std::vector<uint32_t> words = cmd.words();
    if (chara != nullptr && words.size() > 1)
        words[1] = uint32_t(chara->getCharaId());
    return EventCmdArgList(std::move(words));
}

} // namespace

bool BtlCharaMgr::execEventCommandTimed(float dt, const EventCmdArgList& command) {
    EventCmdArgList cmd = command;
    BtlChara* first = nullptr;
    const uint32_t code = cmd.getCode();
    if (code == kCharaHitStart) {
        if (m_actor != nullptr) {
            std::vector<uint32_t> words = cmd.words();
            if (words.size() > 1 && int32_t(words[1]) == BTL_ID_ACTOR)
                words[1] = uint32_t(m_actor->getCharaId());
            if (words.size() > 4 && int32_t(words[4]) == BTL_ID_TARGET && m_target != nullptr)
                words[4] = uint32_t(m_target->getBattleId());
            cmd = EventCmdArgList(std::move(words));
            first = m_actor;
        }
    } else if (code >= kFirstCharaCode && code <= kLastCharaCode) {
        first = resolveSpecialId(cmd.getIntOr(1, -1));
        if (first != nullptr)
            cmd = withCharaIdAt1(cmd, first);
    } else {
        return false;
    }
    if (first != nullptr && offerCharaCommand(first, dt, cmd))
        return true;
    // A walk over a copy: a command may create or end characters.
    const std::vector<BtlChara*> charas = m_charas;
    for (BtlChara* chara : charas)
        if (chara != first && offerCharaCommand(chara, dt, cmd))
            return true;
    return false;
}

void BtlCharaMgr::updateEventCommands(float dt) {
    const std::vector<BtlChara*> charas = m_charas;
    for (BtlChara* chara : charas) {
        if (!contains(chara))
            continue;
        // A character whose model carries its executors runs them through the model's queues;
        // any other runs its own.
        const bool viaModel = chara->runsExecsThroughModel();
        if (!viaModel) {
            if (BtlEventExecChara* exec = chara->getExecA())
                exec->processQueue(dt);
            if (contains(chara))
                if (BtlEventExecChara* exec = chara->getExecB())
                    exec->processQueue(dt);
        }
        // The model's queues run while the character animates.
        if (contains(chara) && chara->getFlag(BTL_FLAG_ANIMATES) && chara->getModel() != nullptr &&
            chara->getBody() == nullptr) {
            for (Chara* model : {chara->getModel(), chara->getPartnerModel()})
                if (model != nullptr)
                    for (EventExec* exec : {static_cast<EventExec*>(model->getEventExec1()),
                                            static_cast<EventExec*>(model->getEventExec2())})
                        if (exec != nullptr && contains(chara))
                            exec->processQueue(dt);
        }
    }
}

bool BtlCharaMgr::checkEventWait(const EventCmdArgList& command, bool& done) {
    EventCmdArgList cmd = command;
    BtlChara* first = nullptr;
    const uint32_t code = cmd.getCode();
    if (code == 0x70000003u || code == 0x70000004u || code == 0x73000048u) {
        first = resolveSpecialId(cmd.getIntOr(1, -1));
        if (first != nullptr)
            cmd = withCharaIdAt1(cmd, first);
    }
    auto ask = [&](BtlChara* chara) {
        for (BtlEventExecChara* exec : {chara->getExecA(), chara->getExecB()})
            if (exec != nullptr && exec->isMyWaitCommand(cmd))
                return exec->checkWait(cmd, done);
        EventExec* model = modelExec(chara);
        if (model == nullptr)
            return false;
        if (model->isMyWaitCommand(cmd))
            return model->checkWait(cmd, done);
        // A wait on the partner model that mirrors the character.
        Chara* partner = chara->getPartnerModel();
        EventExec* partnerExec = partner != nullptr ? partner->getEventExec() : nullptr;
        return partnerExec != nullptr && partnerExec->isMyWaitCommand(cmd) && partnerExec->checkWait(cmd, done);
    };
    if (first != nullptr && ask(first))
        return true;
    for (BtlChara* chara : m_charas)
        if (chara != first && ask(chara))
            return true;
    return false;
}

bool BtlCharaMgr::queryEvent(const EventCmdArgList& cmd, EventQueryResult& result) {
    switch (cmd.getCode()) {
    case kQueryIdList:
        for (const BtlChara* chara : m_charas)
            result.list.push_back(getSpecialId(chara));
        result.count = int32_t(result.list.size());
        return true;
    case kQueryChara: {
        BtlChara* chara = findByBattleId(cmd.getIntOr(1, -1));
        result.value = chara != nullptr ? chara->getCharaId() : -1;
        result.data = result.value;
        result.object = chara;
        return true;
    }
    case kQueryCharaId:
        result.value = toCharaId(cmd.getIntOr(1, -1));
        result.data = result.value;
        return true;
    case kQueryBattleId:
        result.value = toBattleId(cmd.getIntOr(1, -1));
        result.data = result.value;
        return true;
    case kQueryFacing:
        if (m_actor == nullptr || m_target == nullptr)
            return false;
        result.angle = groundYaw(m_actor->getModelPosition(), m_target->getModelPosition(),
                                 m_actor->getModel() != nullptr ? m_actor->getModel()->getRotation().getY() : 0.0f);
        return true;
    case kQueryActorYaw: {
        const BtlChara* source = m_actor;
        if (source != nullptr && source->getCreator() != nullptr && source->getCreator()->getModel() != nullptr)
            source = source->getCreator();
        const Chara* model = source != nullptr ? source->getModel() : nullptr;
        result.angle = model != nullptr ? model->getRotation().getY() : 0.0f;
        return true;
    }
    case kQueryModel: {
        const BtlChara* chara = findByBattleId(cmd.getIntOr(2, -1));
        result.object = chara != nullptr ? chara->getModel() : nullptr;
        return true;
    }
    default:
        break;
    }
    for (BtlChara* chara : m_charas) {
        for (BtlEventExecChara* exec : {chara->getExecA(), chara->getExecB()})
            if (exec != nullptr && exec->queryCommand(cmd, result))
                return true;
        EventExec* model = modelExec(chara);
        if (model == nullptr)
            continue;
        if (model->queryCommand(cmd, result))
            return true;
        Chara* partner = chara->getPartnerModel();
        if (EventExec* partnerExec = partner != nullptr ? partner->getEventExec() : nullptr;
            partnerExec != nullptr && partnerExec->queryCommand(cmd, result))
            return true;
    }
    return false;
}

void BtlCharaMgr::prepareRestart() {
    for (BtlChara* chara : m_charas)
        if (Chara* model = chara->getModel()) {
            model->stopCurves();
            model->freeEffectSlots();
        }
}

void BtlCharaMgr::restoreAttachedEffects() {
    // Only models whose effects were released are built again: a linked part shares its body's
    // model, and the parts that joined with the new phase already carry theirs; building a model's
    // slots twice would drop the first slots with their effects still playing.
    for (BtlChara* chara : m_charas)
        if (Chara* model = chara->getModel(); model != nullptr && model->getEffectSlots().empty())
            model->buildEffectSlots();
}

void BtlCharaMgr::setupAfterRestart() {
    const int32_t bodyId = m_battle != nullptr ? m_battle->getBossFacts().getBodyCharaId() : -1;
    if (bodyId != -1)
        if (BtlChara* body = findByCharaId(bodyId))
            if (const auto* monster = dynamic_cast<const BtlCharaMonster*>(body))
                spawnBossParts(monster->getEnemyIndex(), body, false);
    std::vector<BtlChara*> everyone;
    collectCharas(everyone, kSelectEveryone, 0);
    for (BtlChara* chara : everyone) {
        chara->resetVars();
        chara->resetFlags();
        chara->getActionQueue().clear();
        chara->resetPose(true); // queues, fade-in, side's facing, home position, idle pose
        if (auto* monster = dynamic_cast<BtlCharaMonster*>(chara))
            monster->applyChainStage();
    }
}

void BtlCharaMgr::resetAfterTurn() {
    if (m_battle != nullptr) {
        m_battle->setBattleVar(23, -1);
        m_battle->setBattleVar(26, 100);
        m_battle->setBattleVar(37, 0);
    }
    std::vector<BtlChara*> group;
    collectCharas(group, kSelectParty, 0);
    for (BtlChara* chara : group) {
        chara->setFlag(13, false);
        chara->setFlag(18, false);
    }
    group.clear();
    collectCharas(group, kSelectEveryone, 0);
    for (BtlChara* chara : group) {
        for (int32_t var : {2, 3, 7, 9, 10, 11})
            chara->setVar(var, 0);
        for (int32_t var = 19; var <= 28; ++var)
            chara->setVar(var, 0);
        for (int32_t var : {13, 15, 17, 18})
            chara->setVar(var, -1);
    }
    if (m_turnChara != nullptr) {
        m_turnChara->setFlag(18, false);
        m_turnChara->setFlag(19, false);
        // A turn that granted a further action (variable 5) keeps the grant's counter (6).
        if (m_turnChara->getVar(5) != 0)
            m_turnChara->setVar(5, 0);
        else
            m_turnChara->setVar(6, 0);
        m_turnChara->setVar(30, -1);
        for (int32_t var : {20, 21, 22, 24})
            m_turnChara->setVar(var, 0);
    }
}

void BtlCharaMgr::checkStageChange() {
    if (m_battle == nullptr)
        return;
    const int32_t pending = m_battle->getBattleVar(44);
    if (pending != -1) {
        m_battle->startStageEffect(pending);
        m_battle->setBattleVar(44, -1);
        return;
    }
    if (!m_battle->isStageEffectRunning())
        return;
    bool marked = false;
    for (const BtlChara* chara : m_charas)
        marked = chara->hasMarkedStatus() || marked;
    if (!marked)
        m_battle->stopStageEffect();
}

void BtlCharaMgr::clearTurnCounters() {
    for (BtlChara* chara : m_charas)
        for (int32_t var : {37, 38, 39})
            chara->setVar(var, 0);
}
