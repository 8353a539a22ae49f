// The character's action: lookup, start with or without its motion, and the effects it leaves.
#include "event/chara/CharaActionTimeline.h"

#include "data/WrenActionList.h"
#include "event/chara/Chara.h"
#include "event/chara/CharaDataTable.h"

namespace {
// Slot of the base row's motion sets that holds its action base.
constexpr size_t kActionBaseSlot = 5;
} // namespace

const WrenAction* CharaActionTimeline::findAction(int32_t baseId, int32_t actNo) {
    const WrenActionList* list = WrenActionList::findInstance();
    if (list == nullptr)
        return nullptr;
    int32_t group = baseId;
    if (const CharaDataTable* table = CharaDataTable::getInstance()) {
        if (const CharaBaseRow* row = table->findBaseRow(baseId)) {
            const int32_t actionBase = row->motionSets[kActionBaseSlot];
            if (actionBase >= 0 && actionBase < kCharaBaseIdCount)
                group = actionBase;
        }
    }
    for (const WrenActionChara& chara : list->getList()) {
        if (chara.charaBaseId != group)
            continue;
        for (const WrenAction& action : chara.actions)
            if (action.ActNo == actNo)
                return &action;
        return nullptr;
    }
    return nullptr;
}

void CharaActionTimeline::start(const WrenAction* action, float startTime, float endTime, float blendTime,
                                bool loop, bool noMotion) {
    m_action = action;
    m_currentActNo = action != nullptr ? action->ActNo : -1;
    if (action == nullptr || noMotion)
        return;
    m_owner->playMotion(action->BMotNo, -1, blendTime, true);
    m_owner->setMotionRange(startTime, endTime);
    m_owner->setMotionLoop(loop);
    m_startFrame = m_owner->m_motion.current().frame;
}

void CharaActionTimeline::startByActNo(int32_t actNo) {
    m_askedActNo = actNo;
    const WrenAction* action = actNo >= 0 ? findAction(m_owner->getBaseId(), actNo) : nullptr;
    if (action != nullptr)
        start(action, -1.0f, -1.0f, 0.0f, false, true);
    else
        stop();
}

void CharaActionTimeline::stop() {
    m_action = nullptr;
    m_currentActNo = -1;
}

void CharaActionTimeline::killEffectsIn(const std::vector<int32_t>& handles) {
    CharaEffectHost* manager = m_owner->getEffectManager();
    if (manager == nullptr)
        return;
    for (int32_t handle : handles)
        if (handle != -1)
            manager->removeEffect(handle);
}

bool CharaActionTimeline::isMotionEnd() const {
    return m_owner->isMotionEnd();
}
