// Squad accessors and passes by place.
#include "core/rules/SquadOperations.h"

#include "save/party/UserDataParty.h"

namespace {
constexpr int32_t kPlaces = UserDataParty::kSlotCount;
}

// Returns -1 for a place out of range, the same value that the passes below treat as an empty
// place.
int32_t SquadOperations::getSquadSlot(int32_t place) {
    return place >= 0 && place < kPlaces ? UserDataParty::squad()[place] : -1;
}

// The array parameter is really a pointer, so the caller must provide room for kPlaces values.
// Empty places are copied too.
void SquadOperations::copySquad(int32_t out[3]) {
    for (int32_t p = 0; p < kPlaces; ++p)
        out[p] = UserDataParty::squad()[p];
}

void SquadOperations::collectSquadSlots(std::vector<int32_t>& list) {
    for (int32_t p = 0; p < kPlaces; ++p)
        if (getSquadSlot(p) != -1)
            list.push_back(getSquadSlot(p));
}

// Compares slots, not places, so the lead is left out wherever it stands.
void SquadOperations::collectSquadSlotsExceptLead(std::vector<int32_t>& list) {
    const int32_t lead = UserDataParty::getLeadSlot();
    for (int32_t p = 0; p < kPlaces; ++p)
        if (getSquadSlot(p) != -1 && getSquadSlot(p) != lead)
            list.push_back(getSquadSlot(p));
}

PartyMember* SquadOperations::getSquadMember(int32_t place) { return UserDataParty::getMember(getSquadSlot(place)); }

// Keeps positions: a place without a member stores null, whereas collectSquadMembers skips it.
void SquadOperations::getSquadMembers(PartyMember* out[3]) {
    for (int32_t p = 0; p < kPlaces; ++p)
        out[p] = getSquadMember(p);
}

void SquadOperations::collectSquadMembers(std::vector<PartyMember*>& list) {
    // Room is added to the current size because the list may already hold members.
    list.reserve(list.size() + size_t(UserDataParty::getSquadCount()));
    for (int32_t p = 0; p < kPlaces; ++p)
        if (PartyMember* member = getSquadMember(p))
            list.push_back(member);
}

void SquadOperations::swapSquadPlaces(int32_t a, int32_t b) { UserDataParty::swapSquadPlacesRaw(a, b); }

void SquadOperations::restoreSquadHpMp() {
    for (int32_t p = 0; p < kPlaces; ++p)
        if (PartyMember* member = getSquadMember(p))
            member->restoreHpMp();
}

// Only members whose parameter 0 is zero or less are changed, and they get 1; the others keep
// their value.
void SquadOperations::reviveSquad() {
    for (int32_t p = 0; p < kPlaces; ++p)
        if (PartyMember* member = getSquadMember(p); member != nullptr && member->getParam(0) <= 0)
            member->setParam(0, 1);
}

// Averages over the members present, not over all places, and integer division drops the fraction:
// levels 10, 11 and 13 give 34 / 3 = 11.
int32_t SquadOperations::getSquadAverageLevel() {
    int32_t sum = 0, count = 0;
    for (int32_t p = 0; p < kPlaces; ++p)
        if (const PartyMember* member = getSquadMember(p)) {
            sum += member->getLevel();
            ++count;
        }
    // An empty squad gives 0 instead of dividing by zero.
    return count != 0 ? sum / count : 0;
}
