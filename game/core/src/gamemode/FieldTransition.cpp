// The values handed to the field-map mode across mode changes.
#include "core/gamemode/FieldTransition.h"

#include "FieldTransitionRecords.h"

#include <cstring>

#include "save/party/UserDataParty.h"

namespace fieldtransitionrecords {

TransitionState g_state;

} // namespace fieldtransitionrecords

using fieldtransitionrecords::g_state;

void FieldTransition::setGatherHolderFactory(GatherHolderFactory factory) { g_state.factory = factory; }
FieldTransition::GatherHolder* FieldTransition::getGatherHolder() { return g_state.gatherHolder.get(); }

void FieldTransition::reset() {
    g_state.indices[0] = g_state.indices[1] = -1;
    std::memset(g_state.memberMarks, 0, sizeof g_state.memberMarks);
    g_state.gatherHolder = g_state.factory != nullptr ? g_state.factory() : std::make_unique<GatherHolder>();
    if (g_state.gatherHolder)
        g_state.gatherHolder->initialize();
    g_state.records = std::make_unique<std::vector<Record>>();
}

void FieldTransition::release() {
    g_state.records.reset();
    g_state.gatherHolder.reset();
}

void FieldTransition::setStartKind(int32_t kind) { g_state.startKind = kind; }
int32_t FieldTransition::getStartKind() { return g_state.startKind; }

void FieldTransition::setChangeRequest(int32_t kind, int32_t value, int32_t flag) {
    g_state.change[0] = kind;
    g_state.change[1] = value;
    g_state.change[2] = flag;
}
void FieldTransition::resetChangeRequest() { setChangeRequest(-1, 0, 0); }
void FieldTransition::getChangeRequest(int32_t& kind, int32_t& value, int32_t& flag) {
    kind = g_state.change[0];
    value = g_state.change[1];
    flag = g_state.change[2];
}
void FieldTransition::setChangeRequestBytes(const uint8_t bytes[kChangeRequestBytes]) {
    std::memcpy(g_state.change, bytes, kChangeRequestBytes);
}
void FieldTransition::getChangeRequestBytes(uint8_t out[kChangeRequestBytes]) {
    std::memcpy(out, g_state.change, kChangeRequestBytes);
}

void FieldTransition::setPendingAction(int32_t value, uint8_t flag) {
    g_state.pendingAction = value;
    g_state.pendingFlag = flag;
}
int32_t FieldTransition::getPendingAction() { return g_state.pendingAction; }
void FieldTransition::clearPendingAction() { g_state.pendingAction = -1; }
bool FieldTransition::isPendingAction(int32_t value) { return g_state.pendingAction == value; }
uint8_t FieldTransition::getPendingFlag() { return g_state.pendingFlag; }
void FieldTransition::clearPendingFlag() { g_state.pendingFlag = 0; }

void FieldTransition::setLastMapEntry(const uint8_t entry[kMapEntryBytes]) {
    std::memcpy(g_state.lastMapEntry, entry, kMapEntryBytes);
}

void FieldTransition::setNpcBatchFlag(bool on) { g_state.npcBatch = on; }
bool FieldTransition::getNpcBatchFlag() { return g_state.npcBatch; }

void FieldTransition::setIndex(int32_t value, int32_t index) {
    if (index == 0 || index == 1)
        g_state.indices[index] = value;
}
int32_t FieldTransition::getIndex(int32_t index) { return index == 0 || index == 1 ? g_state.indices[index] : -1; }

void FieldTransition::setMemberMark(int32_t slot, uint8_t mark) {
    if (slot >= 0 && slot < kMemberCount)
        g_state.memberMarks[slot] = mark;
}
void FieldTransition::setMemberMarkByChara(int32_t characterId, uint8_t mark) {
    setMemberMark(UserDataParty::findSlot(characterId), mark);
}
uint8_t FieldTransition::getMemberMark(int32_t slot) {
    return slot >= 0 && slot < kMemberCount ? g_state.memberMarks[slot] : 0;
}
uint8_t FieldTransition::getMemberMarkByChara(int32_t characterId) {
    return getMemberMark(UserDataParty::findSlot(characterId));
}

void FieldTransition::addRecord(const Record& record) {
    if (!g_state.records)
        g_state.records = std::make_unique<std::vector<Record>>();
    g_state.records->push_back(record);
}
const std::vector<FieldTransition::Record>* FieldTransition::getRecords() { return g_state.records.get(); }
void FieldTransition::clearRecords() {
    if (g_state.records)
        g_state.records->clear();
}
