// The skill list's rows.
#include "battle/hud/BtlHudSkill.h"

#include "battle/chara/BtlChara.h"

// Builds the rows of one skill list from the skills the character can use now. A row holds a skill
// index, through which getSkillWaitAt finds that skill's wait.
int32_t BtlHudSkill::fillList(BtlChara* chara, int32_t list) {
    m_indexes.clear();
    if (chara == nullptr)
        return 0;
    const int32_t count = chara->getSkillCount();
    for (int32_t index = 0; index < count; ++index)
        if (chara->canUseSkill(index, list))
            m_indexes.push_back(index);
    return int32_t(m_indexes.size());
}

int32_t BtlHudSkill::getSkillWaitAt(const BtlChara* chara, int32_t row) const {
    const int32_t index = getSkillIndexAt(row);
    return chara != nullptr && index >= 0 ? chara->getSkillWait(index) : 0;
}
