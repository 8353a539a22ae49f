// The event character variables: scripts may name a character by a variable that the event bound
// to one, by a role (the acting character, its target, the defaults) or by the map player's
// placeholder. When an event starts, the event manager passes its commands in script order through
// rewrite, which binds and clears variables as it meets the binding commands and replaces the
// character arguments of the other commands, so the executors only ever see real character ids.
#pragma once

#include <array>
#include <cstdint>

#include "event/EventCmdArgList.h"
#include "vxgl/math/Vector.h"

class VariIndexTable {
public:
    // Identifier ranges of the character arguments.
    static constexpr int32_t kCharaIdCount = 655;
    static constexpr int32_t kFirstShortId = 655;
    static constexpr int32_t kLastShortId = 9999;
    static constexpr int32_t kShortIdShift = 9345;
    static constexpr int32_t kFirstRoleId = 10000; // current, target, default, second default
    static constexpr int32_t kRoleCount = 4;
    static constexpr int32_t kFirstVariableId = 10027;
    static constexpr int32_t kSlotCount = 53;
    static constexpr int32_t kLastVariableId = kFirstVariableId + kSlotCount - 1;
    // The map player's placeholder; the save data's event flag 4 names who stands for it.
    static constexpr int32_t kMapPlayerId = 413;
    static constexpr int32_t kMapPlayerFlag = 4;
    static constexpr int32_t kUnbound = -1;

    static constexpr uint32_t kIndexStart = 0x74300001u;
    static constexpr uint32_t kIndexSetting = 0x74300002u;
    static constexpr uint32_t kCameraTypeSet = 0x74000001u;

    VariIndexTable() { reset(); }
    virtual ~VariIndexTable() = default;

    // Every variable unbound at (0, 0, 0); the role values stay.
    void reset();
    // Nothing for an id that is not a variable id.
    void setValue(int32_t variableId, int32_t charaId);
    void setPosition(int32_t variableId, const Vector3& position);
    // The bound character; the id itself when it is no variable or the variable is unbound.
    int32_t resolveVariable(int32_t id) const;
    // (0, 0, 0) for an id that is not a variable id.
    Vector3 getPosition(int32_t variableId) const;
    // 413: the character of event flag 4; a role id: its value when set; any other id unchanged.
    int32_t resolveRole(int32_t id) const;
    static int32_t expandShortId(int32_t id) {
        return id >= kFirstShortId && id <= kLastShortId ? id + kShortIdShift : id;
    }
    static bool isCharaId(int32_t id) { return id >= 0 && id < kCharaIdCount; }
    static bool isVariableId(int32_t id) { return id >= kFirstVariableId && id <= kLastVariableId; }
    static bool isRoleId(int32_t id) { return id >= kFirstRoleId && id < kFirstRoleId + kRoleCount; }
    static int32_t variableIdOfSlot(int32_t slot) {
        return slot >= 0 && slot < kSlotCount ? kFirstVariableId + slot : kUnbound;
    }
    // The variable id of the first slot holding the character, -1 when none does.
    int32_t findVariableOfValue(int32_t charaId) const;

    // The role values the event system sets (10000 current, 10001 target, 10002 default, 10003
    // second default); -1 unsets one, and other ids change nothing. resolveRole reads them.
    void setRoleValue(int32_t roleId, int32_t charaId);

    // Expands, resolves the variable and then the role of the element at position p (the element
    // after the code is position 1); a position past the command's end is left alone.
    void resolvePosition(EventCmdArgList& cmd, size_t position) const;
    // Binds or clears variables for the binding commands and resolves the character positions of
    // the commands that name characters; true when the command's positions went through the
    // resolution. Virtual so the event manager's pass can be watched.
    virtual bool rewrite(EventCmdArgList& cmd);

private:
    struct Slot {
        int32_t value = kUnbound;
        Vector3 position{0.0f, 0.0f, 0.0f};
    };
    std::array<Slot, kSlotCount> m_slots{};
    std::array<int32_t, kRoleCount> m_roles{kUnbound, kUnbound, kUnbound, kUnbound};
};
