// The variable character index table an event manager owns: event commands may name a character
// through a variable id, which the table resolves before the event runs. Variable ids 10027 to
// 10079 are 53 slots, each with a character id (-1 unassigned) and a position; ids 10000 to 10003
// name four special characters. The character commands that fill the table and rewrite command
// words are not built yet: every command passes through unchanged.
#pragma once

#include <array>
#include <cstdint>

#include "event/EventCmdArgList.h"
#include "vxgl/math/Vector.h"

class VariableIndexTable {
public:
    static constexpr int32_t kSlotCount = 53;
    static constexpr int32_t kFirstSlotId = 10027;
    static constexpr int32_t kFirstSpecialId = 10000;
    static constexpr int32_t kSpecialCount = 4;
    static constexpr int32_t kUnassigned = -1;

    struct Slot {
        int32_t character = kUnassigned;
        Vector3 value{0.0f, 0.0f, 0.0f};
    };

    virtual ~VariableIndexTable() = default;
    // Resolves the variable ids of one command in place; true when a word changed.
    virtual bool resolveCommand(EventCmdArgList&) { return false; }

    // Every slot unassigned at (0, 0, 0); the special ids keep their characters.
    void reset() { m_slots.fill(Slot{}); }
    // The slot of a variable id 10027..10079; null for any other id.
    Slot* findSlot(int32_t variableId) {
        const int32_t slot = variableId - kFirstSlotId;
        return slot >= 0 && slot < kSlotCount ? &m_slots[size_t(slot)] : nullptr;
    }
    const Slot* findSlot(int32_t variableId) const { return const_cast<VariableIndexTable*>(this)->findSlot(variableId); }
    // Special id 10000..10003; other ids change nothing / answer -1.
    void setSpecial(int32_t id, int32_t character) {
        if (id >= kFirstSpecialId && id < kFirstSpecialId + kSpecialCount)
            m_specials[size_t(id - kFirstSpecialId)] = character;
    }
    int32_t getSpecial(int32_t id) const {
        return id >= kFirstSpecialId && id < kFirstSpecialId + kSpecialCount ? m_specials[size_t(id - kFirstSpecialId)]
                                                                             : kUnassigned;
    }

private:
    std::array<Slot, kSlotCount> m_slots{};
    std::array<int32_t, kSpecialCount> m_specials{kUnassigned, kUnassigned, kUnassigned, kUnassigned};
};
