// HUD part 8, the skill list of one command slot: the skill indexes of the acting character that
// it can use from that list, in order, with their rows. The list's layout is not drawn yet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "battle/BtlHud.h"

class BtlChara;

class BtlHudSkill final : public BtlHud {
public:
    BtlHudSkill() : BtlHud(0) {}

    // The character's usable skills of the list; answers their count.
    int32_t fillList(BtlChara* chara, int32_t list);
    int32_t getSkillIndexAt(int32_t row) const {
        return row >= 0 && row < int32_t(m_indexes.size()) ? m_indexes[size_t(row)] : -1;
    }
    // The wait the skill at the row puts on the timeline for the character.
    int32_t getSkillWaitAt(const BtlChara* chara, int32_t row) const;
    int32_t getCount() const { return int32_t(m_indexes.size()); }

private:
    std::vector<int32_t> m_indexes;
};
