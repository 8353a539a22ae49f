// The weapon node switch of a character.
#include "event/chara/CharaWeaponSwitch.h"

#include <algorithm>
#include <atomic>

#include "event/chara/Chara.h"

namespace {
// Relaxed order is enough because these are plain tallies and no other data is published through
// them.
std::atomic<uint64_t> g_shownWrites{0};
std::atomic<uint64_t> g_hiddenWrites{0};
} // namespace

CharaWeaponSwitch::WriteCounts CharaWeaponSwitch::getWriteCounts() {
    return {g_shownWrites.load(std::memory_order_relaxed), g_hiddenWrites.load(std::memory_order_relaxed)};
}

void CharaWeaponSwitch::attach(Chara* chara) {
    m_owner = chara;
    m_base = chara != nullptr ? chara->getBaseId() : -1;
    rebuild();
}

// Resolves node names to indices once, so apply needs no name lookups. The sets stay empty without
// an owner, a valid base id or table data.
void CharaWeaponSwitch::rebuild() {
    m_sets.clear();
    if (m_owner == nullptr || m_base < 0)
        return;
    const CharaWeaponSets* sets = CharaDataTable::getInstance()->findWeaponSets(m_base);
    if (sets == nullptr)
        return;
    for (const CharaWeaponSet& source : sets->sets) {
        Set set;
        set.weaponNo = source.weaponNo;
        for (int32_t slot = 0; slot < kSlots; ++slot)
            if (!source.nodes[size_t(slot)].empty())
                set.nodes[size_t(slot)] = m_owner->findNodeIndex(source.nodes[size_t(slot)].c_str());
        m_sets.push_back(set);
    }
}

// Writes the mask and weapon number to the model. If no set carries m_weaponNo, no node is
// touched.
void CharaWeaponSwitch::apply() {
    if (m_owner == nullptr || m_base < 0)
        return;
    const auto current = std::find_if(m_sets.begin(), m_sets.end(),
                                      [&](const Set& set) { return set.weaponNo == m_weaponNo; });
    if (current == m_sets.end())
        return;
    for (const Set& set : m_sets) {
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            const int32_t node = set.nodes[size_t(slot)];
            if (node <= 0)
                continue;
            // Sets can share a node. One that the current set lists follows the mask alone, so
            // walking another weapon's set doesn't hide it again. If weapons 1 and 2 both have
            // node 7 in slot 0, both passes write bit 0.
            const bool listedByCurrent =
                std::find(current->nodes.begin(), current->nodes.end(), node) != current->nodes.end();
            const bool visible =
                listedByCurrent ? maskBit(slot) : set.weaponNo == m_weaponNo && maskBit(slot);
            m_owner->setNodeVisible(node, visible);
            (visible ? g_shownWrites : g_hiddenWrites).fetch_add(1, std::memory_order_relaxed);
        }
    }
}

// Changes only the mask; the nodes follow at the next apply. Turning on slot 2 makes mask 1 into
// 5. Slots out of range are ignored.
void CharaWeaponSwitch::setSlotVisible(bool on, int32_t slot) {
    if (slot < 0 || slot >= kSlots)
        return;
    if (on)
        m_mask = uint8_t(m_mask | (1u << slot));
    else
        m_mask = uint8_t(m_mask & ~(1u << slot));
}

bool CharaWeaponSwitch::isSlotVisible(int32_t slot) const {
    return slot >= 0 && slot < kSlots && maskBit(slot);
}
