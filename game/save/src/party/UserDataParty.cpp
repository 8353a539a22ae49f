// The party section: member records, squad rules, boosts, supporters and their save record.
#include "save/party/UserDataParty.h"

#include <algorithm>
#include <cstring>

#include "data/battle/PartyData.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Holds the party in one shared state object, which the static methods change and the section
// object writes to and reads from the save. Members are addressed by slot; the squad is a separate
// ordering of those slots, with -1 for an empty place, and characters are turned into slots
// through the party data table. Joining or leaving the squad also switches the member's active
// flag, whereas the raw swap and the cut down to the lead touch the places alone. Reading takes
// the fields in the order they were written and repairs a squad that names a bad or repeated slot.
constexpr int32_t kSlots = UserDataParty::kSlotCount;
constexpr int32_t kStats = PartyMember::kStatCount;
constexpr int32_t kSupporters = UserDataParty::kSupporterCount;

// The squad maps a place to a slot, while the other arrays are indexed by slot. With squad {2, 0,
// -1}, slot 2 stands first and its supporters are in supporters[2].
struct PartyState {
    PartyMember members[kSlots];
    int32_t squad[kSlots] = {-1, -1, -1};
    int32_t tempUp[kSlots][kStats] = {};
    int32_t supporters[kSlots][kSupporters] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}, {-1, -1, -1, -1}};
    uint8_t remembered[kSlots] = {};
    void (*joinedHook)() = nullptr;
};

// Built on the first call, so it does not depend on the order of static initialisation. Section
// objects and static callers work on this same state.
PartyState& partyState() {
    static PartyState s;
    return s;
}

// Squad places share the range of slots, so this check also guards place indices. It turns away
// the -1 of an empty place.
bool isPartySlot(int32_t slot) { return slot >= 0 && slot < kSlots; }

} // namespace

// The order, sizes and alignments here are the stored format, and readMember repeats them one for
// one. A change on one side alone shifts the values that follow.
void UserDataParty::writeMember(UserDataBase& out, PartyMember& m) {
    out.beginRecord("Party");
    out.writeBytes(&m.m_charaId, 4, 4);
    out.writeBytes(&m.m_level, 4, 4);
    out.writeBlob(m.m_params, sizeof m.m_params, 4);
    out.writeBytes(&m.m_gp, 4, 4);
    out.writeBlob(m.m_distribution, sizeof m.m_distribution, 4);
    out.writeBlob(m.m_reservedSlots, sizeof m.m_reservedSlots, 4);
    out.writeBytes(&m.m_reservedA, 4, 4);
    out.writeBytes(&m.m_reservedB, 4, 4);
    out.writeBytes(&m.m_conditionValue, 4, 4);
    out.writeU8(m.m_joined);
    out.writeU8(m.m_active);
    out.endRecord();
    // Written after endRecord, so the flag lies behind the "Party" record and not inside it.
    out.writeField("bGPGainFlg", &m.m_gpGainFlag, 1, 4);
}

// Expects the "Party" record to be open already, which read() does with findRecord.
void UserDataParty::readMember(UserDataBase& in, PartyMember& m) {
    in.readBytes(&m.m_charaId, 4, 4);
    in.readBytes(&m.m_level, 4, 4);
    in.readBlob(m.m_params, sizeof m.m_params, 4, nullptr);
    in.readBytes(&m.m_gp, 4, 4);
    in.readBlob(m.m_distribution, sizeof m.m_distribution, 4, nullptr);
    in.readBlob(m.m_reservedSlots, sizeof m.m_reservedSlots, 4, nullptr);
    in.readBytes(&m.m_reservedA, 4, 4);
    in.readBytes(&m.m_reservedB, 4, 4);
    in.readBytes(&m.m_conditionValue, 4, 4);
    in.readU8(m.m_joined);
    in.readU8(m.m_active);
    // The record has to be closed before the flag is read, because the flag was written behind it.
    in.closeRecord();
    in.readField("bGPGainFlg", &m.m_gpGainFlag, 1, 4);
    // A level outside 1 to 50 from the file is brought back into range.
    m.m_level = std::clamp(m.m_level, 1, PartyMember::kMaxLevel);
}

PartyMember* UserDataParty::getMember(int32_t slot) { return isPartySlot(slot) ? &partyState().members[slot] : nullptr; }
PartyMember* UserDataParty::getMemberByChara(int32_t characterId) { return getMember(findSlot(characterId)); }
// The slot whose party-data record names the character; -1 without one or without the table.
int32_t UserDataParty::findSlot(int32_t characterId) {
    const PartyData* data = PartyData::findInstance();
    if (data == nullptr)
        return -1;
    for (int32_t slot = 0; slot < kSlots; ++slot)
        if (const PartyDataRecord* record = data->getPartyData(slot); record != nullptr && record->charaId == characterId)
            return slot;
    return -1;
}
// Looked up on each call from the character id held by the event section. Without the party data
// table the result is -1, and then no slot counts as the lead.
int32_t UserDataParty::getLeadSlot() { return findSlot(UserDataEvent::getFlagValue4()); }
void UserDataParty::setSquadJoinedHook(void (*hook)()) { partyState().joinedHook = hook; }

void UserDataParty::getSquadCharaIds(int32_t out[kSlotCount]) {
    for (int32_t p = 0; p < kSlots; ++p) {
        const PartyMember* member = getMember(partyState().squad[p]);
        // An empty place holds -1, for which getMember gives null, so it comes out as -1 here. The
        // places keep their positions in the output.
        out[p] = member != nullptr ? member->getCharaId() : -1;
    }
}

// Appends in slot order, not squad order, and does not clear the list first. The pointers lead
// into the shared state.
void UserDataParty::collectActiveMembers(std::vector<PartyMember*>& list) {
    for (PartyMember& m : partyState().members)
        if (m.isActive())
            list.push_back(&m);
}

void UserDataParty::collectJoinedMembers(std::vector<PartyMember*>& list) {
    for (PartyMember& m : partyState().members)
        if (m.isJoined())
            list.push_back(&m);
}

bool UserDataParty::isMemberActive(int32_t slot) { return isPartySlot(slot) && partyState().members[slot].isActive(); }

void UserDataParty::setMemberActive(int32_t slot, bool active) {
    // The lead can be switched on but not off; such a request is dropped without notice.
    if (!isPartySlot(slot) || (!active && slot == getLeadSlot()))
        return;
    partyState().members[slot].setActive(active);
}

void UserDataParty::restoreHpMpOfActive() {
    // The lead is restored even while inactive; the loop below covers only active members.
    if (PartyMember* lead = getMember(getLeadSlot()))
        lead->restoreHpMp();
    for (PartyMember& m : partyState().members)
        if (m.isActive())
            m.restoreHpMp();
}

void UserDataParty::rememberActiveMembers() {
    for (int32_t s = 0; s < kSlots; ++s)
        partyState().remembered[s] = partyState().members[s].isActive() ? 1 : 0;
}

void UserDataParty::restoreActiveMembers() {
    // The squad is reduced first, since leaving it clears active flags that the loop then sets
    // from the remembered ones. The squad places themselves are not rebuilt.
    leaveSquadExceptFirst();
    for (int32_t s = 0; s < kSlots; ++s)
        setMemberActive(s, partyState().remembered[s] != 0);
}

void UserDataParty::clearTempUpParams() {
    std::memset(partyState().tempUp, 0, sizeof partyState().tempUp);
    // The recalculation comes after the table is zeroed, so it cannot pick up the old boosts.
    for (PartyMember& m : partyState().members)
        m.recalcParams();
}

// Stores the value only; unlike clearTempUpParams it does not recalculate the member.
void UserDataParty::setTempUpParam(int32_t slot, int32_t index, int32_t value) {
    if (isPartySlot(slot) && index >= 0 && index < kStats)
        partyState().tempUp[slot][index] = value;
}

int32_t UserDataParty::getTempUpParam(int32_t slot, int32_t index) {
    return isPartySlot(slot) && index >= 0 && index < kStats ? partyState().tempUp[slot][index] : 0;
}

// Ids beyond the supporter count are ignored and missing ones become -1, so {7} is stored as 7
// followed by -1 entries.
void UserDataParty::setEquipedSupporters(int32_t slot, const std::vector<int32_t>& ids) {
    if (!isPartySlot(slot))
        return;
    for (int32_t i = 0; i < kSupporters; ++i)
        partyState().supporters[slot][i] = size_t(i) < ids.size() ? ids[size_t(i)] : -1;
}

// A valid slot gives the full row with its -1 entries; an invalid slot gives an empty list.
void UserDataParty::getEquipedSupporters(int32_t slot, std::vector<int32_t>& ids) {
    ids.clear();
    if (isPartySlot(slot))
        ids.assign(std::begin(partyState().supporters[slot]), std::end(partyState().supporters[slot]));
}

const int32_t* UserDataParty::squad() { return partyState().squad; }

void UserDataParty::swapSquadPlacesRaw(int32_t a, int32_t b) {
    if (isPartySlot(a) && isPartySlot(b))
        std::swap(partyState().squad[a], partyState().squad[b]);
}

int32_t UserDataParty::getSquadIndex(int32_t slot) {
    // Without this check a search for -1 would match an empty place and report it as a squad
    // member.
    if (!isPartySlot(slot))
        return -1;
    for (int32_t p = 0; p < kSlots; ++p)
        if (partyState().squad[p] == slot)
            return p;
    return -1;
}

bool UserDataParty::isInSquad(int32_t slot) { return getSquadIndex(slot) >= 0; }

int32_t UserDataParty::getSquadCount() {
    return int32_t(std::count_if(std::begin(partyState().squad), std::end(partyState().squad), [](int32_t s) { return s != -1; }));
}

bool UserDataParty::findInSquad(int32_t slot, int32_t& index) {
    index = getSquadIndex(slot);
    return index >= 0;
}

bool UserDataParty::findCharaInSquad(int32_t characterId, int32_t& index) {
    return findInSquad(findSlot(characterId), index);
}

bool UserDataParty::joinSquad(int32_t slot) {
    if (!isPartySlot(slot) || getSquadCount() >= kSlots || isInSquad(slot))
        return false;
    // The count check above guarantees an empty place, so the search cannot end past the array.
    // The first gap is used, which may lie before occupied places.
    int32_t* place = std::find(std::begin(partyState().squad), std::end(partyState().squad), -1);
    *place = slot;
    setMemberActive(slot, true);
    // The hook runs last, when both the place and the active flag already show the new member.
    if (partyState().joinedHook != nullptr)
        partyState().joinedHook();
    return true;
}

bool UserDataParty::joinSquadByChara(int32_t characterId) { return joinSquad(findSlot(characterId)); }

bool UserDataParty::leaveSquad(int32_t slot) {
    const int32_t place = getSquadIndex(slot);
    if (slot == -1 || slot == getLeadSlot() || place < 0)
        return false;
    int32_t* squad = partyState().squad;
    squad[place] = -1;
    setMemberActive(slot, false);
    // One pass moves the single new gap to the end. When slot 1 leaves {0, 1, 2}, the squad goes
    // from {0, -1, 2} to {0, 2, -1}.
    for (int32_t p = 0; p < kSlots - 1; ++p)
        if (squad[p] == -1) {
            squad[p] = squad[p + 1];
            squad[p + 1] = -1;
        }
    return true;
}

bool UserDataParty::leaveSquadByChara(int32_t characterId) { return leaveSquad(findSlot(characterId)); }

// 1 and 2 are slots, not places, and leaveSquad refuses whichever of them is the lead.
void UserDataParty::leaveSquadExceptFirst() {
    leaveSquad(1);
    leaveSquad(2);
}

// The lead stays in its place and nothing is packed: with lead 0, {1, 2, 0} becomes {-1, -1, 0}.
// Active flags are not changed, and without a known lead all places are emptied.
void UserDataParty::keepOnlyLead() {
    const int32_t lead = getLeadSlot();
    for (int32_t& place : partyState().squad)
        if (place != lead)
            place = -1;
}

void UserDataParty::reset() {
    for (int32_t s = 0; s < kSlots; ++s) {
        // The lists are created before init, for each member in turn. The joined hook and the
        // remembered flags are left as they are.
        partyState().members[s].createLists();
        partyState().members[s].init(s);
    }
    std::fill(std::begin(partyState().squad), std::end(partyState().squad), -1);
    std::memset(partyState().tempUp, 0, sizeof partyState().tempUp);
    for (auto& ids : partyState().supporters)
        std::fill(std::begin(ids), std::end(ids), -1);
}

void releasePartyLists() {
    for (int32_t s = 0; s < kSlots; ++s)
        UserDataParty::getMember(s)->releaseLists();
}

void UserDataParty::write() {
    writeField("version", &kVersion, 2, 2);
    const int32_t count = kSlots;
    writeBytes(&count, 4, 4);
    for (PartyMember& m : partyState().members)
        writeMember(*this, m);
    writeArray("m_squad", partyState().squad, sizeof partyState().squad, 4);
    writeArray("m_tempUpParam", partyState().tempUp, sizeof partyState().tempUp, 4);
    writeArray("m_m_equipedSupporter", partyState().supporters, sizeof partyState().supporters, 4);
}

bool UserDataParty::read() {
    PartyState& s = partyState();
    int16_t version = 1;
    readField("version", &version, 2, 2);
    int32_t stored = 0;
    readBytes(&stored, 4, 4);
    // The member count comes from the file: only 0 to 3 members are taken.
    const int32_t count = std::clamp(stored, 0, kSlots);
    for (int32_t slot = 0; slot < count; ++slot)
        if (findRecord("Party"))
            readMember(*this, s.members[slot]);
    // Slots the file does not cover start from their initial state, so with a stored count of 2
    // only slot 2 is initialised here.
    for (int32_t slot = count; slot < kSlots; ++slot)
        s.members[slot].init(slot);

    uint32_t bytes = 0;
    // A blob cut short by its record still changed the places it reached: they are checked too.
    if (readArray("m_squad", s.squad, sizeof s.squad, 4, &bytes) || bytes != 0) {
        // Only whole places count: 6 bytes give 6 / 4 = 1, so places 1 and 2 are emptied.
        for (uint32_t p = bytes / 4; p < uint32_t(kSlots); ++p)
            s.squad[p] = -1;
        // A place naming no slot, or a slot twice, is emptied and the squad packed. A sound squad
        // is kept as stored, empty places included (keeping only the lead leaves them).
        int32_t packed[kSlots] = {-1, -1, -1};
        int32_t n = 0;
        bool damaged = false;
        // {1, 1, 2} packs to {1, 2, -1} and is marked damaged by the repeat, while {-1, -1, 0} has
        // no fault and is kept. At most three places are taken, so packed cannot overflow.
        for (int32_t place : s.squad) {
            if (isPartySlot(place) && std::find(packed, packed + n, place) == packed + n)
                packed[n++] = place;
            else if (place != -1)
                damaged = true;
        }
        if (damaged)
            std::memcpy(s.squad, packed, sizeof packed);
    }
    bytes = 0;
    // The division rounds down, so a row that was only partly read is zeroed along with the
    // missing ones.
    if (readArray("m_tempUpParam", s.tempUp, sizeof s.tempUp, 4, &bytes))
        for (uint32_t m = bytes / (kStats * 4); m < uint32_t(kSlots); ++m)
            std::fill(std::begin(s.tempUp[m]), std::end(s.tempUp[m]), 0);
    bytes = 0;
    if (readArray("m_m_equipedSupporter", s.supporters, sizeof s.supporters, 4, &bytes))
        for (uint32_t m = bytes / (kSupporters * 4); m < uint32_t(kSlots); ++m)
            std::fill(std::begin(s.supporters[m]), std::end(s.supporters[m]), -1);
    return true;
}
