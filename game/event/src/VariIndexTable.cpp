// The event character variables: binding, resolving and the rewrite of one command's character
// arguments, by command code.
#include "event/VariIndexTable.h"

#include <algorithm>
#include <span>

#include "save/sections/UserDataEvent.h"

namespace {

// Commands whose character arguments sit at fixed positions, by group.
constexpr uint32_t kVariPositionOne[] = {
    0x70000003u, // the character wait macro
    0x71000003u, 0x71000004u, 0x71000005u, 0x71000007u, 0x71000008u, 0x71000009u, 0x71000019u, 0x7100001au,
    0x7100001eu, 0x71000021u, 0x71000028u, // field characters
    0x73000003u, 0x73000005u, 0x73000006u, 0x73000007u, 0x73000008u, 0x73000009u, 0x7300000au, 0x7300000bu,
    0x7300000cu, 0x7300000du, 0x7300000eu, 0x7300000fu, 0x73000010u, 0x73000011u, 0x73000013u, 0x73000015u,
    0x73000017u, 0x7300001au, 0x7300001du, 0x7300001eu, 0x73000021u, 0x73000022u, 0x73000023u, 0x73000024u,
    0x73000025u, 0x73000027u, 0x7300002au, 0x7300002bu, 0x7300002cu, 0x7300002du, 0x7300002eu, 0x7300002fu,
    0x73000030u, 0x73000031u, 0x7300003du, 0x7300003fu, 0x73000040u, 0x73000041u, 0x73000042u, 0x73000045u,
    0x73000046u, 0x73000051u, 0x73000052u, 0x7300005du, 0x7300005fu, 0x73000060u, 0x73000061u, 0x73000062u,
    0x73000063u, 0x73000064u, 0x73000065u, 0x73000067u, 0x73000068u, 0x73000069u, 0x7300006au, 0x7300006du,
    0x7300006eu, 0x7300006fu, 0x7300009au, 0x7300009bu, 0x7300009cu, 0x7300009du, 0x7300009eu, 0x730000a2u,
    0x730000a3u, 0x730000a4u, 0x730000a5u, 0x730000a6u, // characters
    0x74100011u, 0x74100012u,                           // field camera
    0x7500002bu, 0x7500002cu, 0x7500002du, 0x7800000au,
};
constexpr uint32_t kVariPositionsOneTwo[] = {0x73000044u, 0x73000048u, 0x73000049u, 0x7300004au, 0x7300004cu};
// Position targets: the target's id follows its kind at position 3.
constexpr uint32_t kVariPositionsOneThree[] = {
    0x73000004u, 0x73000012u, 0x73000014u, 0x73000018u, 0x73000019u, 0x7300001bu, 0x7300001cu, 0x73000020u,
    0x73000033u, 0x73000035u, 0x73000037u, 0x73000043u, 0x73000053u, 0x73000054u, 0x73000055u, 0x73000056u,
};
constexpr uint32_t kVariPositionsOneFour[] = {0x73000029u};
constexpr uint32_t kVariPositionsOneSix[] = {0x73000026u, 0x73000028u};
constexpr uint32_t kVariPositionTwo[] = {0x74000003u, 0x74000004u, 0x74000006u, 0x74000007u, 0x74000011u};
constexpr uint32_t kVariPositionsTwoEight[] = {0x74000009u};

// Ties a list of command codes to the argument positions that hold character ids. Only the first
// count entries of positions are read, so the 0 in a one-position group is filler and never
// rewrites argument 0.
struct VariGroup {
    std::span<const uint32_t> codes;
    size_t positions[2];
    size_t count;
};
// No code stands in two lists, so the order of the groups does not matter; a code added to a
// second list would get only the first group's positions. For example, 0x74000009 has arguments 2
// and 8 rewritten.
constexpr VariGroup kVariGroups[] = {
    {kVariPositionOne, {1, 0}, 1},       {kVariPositionsOneTwo, {1, 2}, 2},
    {kVariPositionsOneThree, {1, 3}, 2}, {kVariPositionsOneFour, {1, 4}, 2},
    {kVariPositionsOneSix, {1, 6}, 2},   {kVariPositionTwo, {2, 0}, 1},
    {kVariPositionsTwoEight, {2, 8}, 2},
};

// Camera types whose third element names a character.
constexpr int32_t kVariCameraCharaTypes[] = {2, 3};
constexpr size_t kVariCameraCharaPosition = 3;

const VariGroup* findVariGroup(uint32_t code) {
    for (const VariGroup& group : kVariGroups)
        if (std::find(group.codes.begin(), group.codes.end(), code) != group.codes.end())
            return &group;
    return nullptr;
}

} // namespace

// Clears the variable slots only; role bindings stay as they are.
void VariIndexTable::reset() {
    m_slots.fill(Slot{});
}

// An id outside the variable range is ignored. The slot's position is left alone, as value and
// position are set independently.
void VariIndexTable::setValue(int32_t variableId, int32_t charaId) {
    if (isVariableId(variableId))
        m_slots[size_t(variableId - kFirstVariableId)].value = charaId;
}

void VariIndexTable::setPosition(int32_t variableId, const Vector3& position) {
    if (isVariableId(variableId))
        m_slots[size_t(variableId - kFirstVariableId)].position = position;
}

// Looks up one step only: a bound value that is itself a variable id is not followed. An unbound
// variable comes back as its own id.
int32_t VariIndexTable::resolveVariable(int32_t id) const {
    if (!isVariableId(id))
        return id;
    const int32_t value = m_slots[size_t(id - kFirstVariableId)].value;
    return value != kUnbound ? value : id;
}

Vector3 VariIndexTable::getPosition(int32_t variableId) const {
    return isVariableId(variableId) ? m_slots[size_t(variableId - kFirstVariableId)].position
                                    : Vector3(0.0f, 0.0f, 0.0f);
}

// The map player is read from the saved flag at each call and takes precedence over the role
// table, so its result follows the flag without any binding here.
int32_t VariIndexTable::resolveRole(int32_t id) const {
    if (id == kMapPlayerId)
        return UserDataEvent::getFlagValue(kMapPlayerFlag);
    if (isRoleId(id)) {
        const int32_t value = m_roles[size_t(id - kFirstRoleId)];
        return value != kUnbound ? value : id;
    }
    return id;
}

// When several slots hold the same character, the lowest slot wins.
int32_t VariIndexTable::findVariableOfValue(int32_t charaId) const {
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (m_slots[size_t(slot)].value == charaId)
            return variableIdOfSlot(slot);
    return kUnbound;
}

// Storing kUnbound undoes a binding: resolveRole then gives the role id back.
void VariIndexTable::setRoleValue(int32_t roleId, int32_t charaId) {
    if (isRoleId(roleId))
        m_roles[size_t(roleId - kFirstRoleId)] = charaId;
}

// Rewrites one argument in place; a command too short to have it is left as it is. The variable is
// resolved before the role, so a variable bound to a role id still ends at the role's character,
// while a role bound to a variable id stops there.
void VariIndexTable::resolvePosition(EventCmdArgList& cmd, size_t position) const {
    if (!cmd.hasArgument(position))
        return;
    int32_t id = expandShortId(cmd.getInt(position));
    if (isVariableId(id))
        id = resolveVariable(id);
    id = resolveRole(id);
    cmd.setWord(position, uint32_t(id));
}

// Arguments take the bindings held at the time of the call, so the index commands must pass
// through before the commands that rely on them. True means the code is one that can carry
// character arguments, even if no id changed.
bool VariIndexTable::rewrite(EventCmdArgList& cmd) {
    const uint32_t code = cmd.getCode();
    if (code == kIndexStart) {
        reset();
        return false;
    }
    if (code == kIndexSetting) {
        // A slot number, or a variable id itself.
        int32_t variable = cmd.getIntOr(1, kUnbound);
        // Slot 3 becomes kFirstVariableId + 3, while a number already at or above kFirstVariableId
        // is kept.
        if (variable < kFirstVariableId)
            variable += kFirstVariableId;
        // Without a second argument the old binding stays. The value is stored as given, and a
        // role id in it is resolved only on use.
        if (cmd.hasArgument(2))
            setValue(variable, cmd.getInt(2));
        return false;
    }
    if (code == kCameraTypeSet) {
        const int32_t type = cmd.getIntOr(1, -1);
        // A missing type reads as -1 and matches neither 2 nor 3, so argument 3 stays untouched
        // for it, though the result is still true.
        if (std::find(std::begin(kVariCameraCharaTypes), std::end(kVariCameraCharaTypes), type) !=
            std::end(kVariCameraCharaTypes))
            resolvePosition(cmd, kVariCameraCharaPosition);
        return true;
    }
    const VariGroup* group = findVariGroup(code);
    if (group == nullptr)
        return false;
    for (size_t k = 0; k < group->count; ++k)
        resolvePosition(cmd, group->positions[k]);
    return true;
}
