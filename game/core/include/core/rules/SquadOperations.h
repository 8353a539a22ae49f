// Operations over the party section's squad by place (0 to 2): accessors, collectors, the place
// swap and the per-member passes that the save screen, the main menu, the battle field, the field
// states and the event characters use. Joining, leaving and packing are the party section's own.
#pragma once

#include <cstdint>
#include <vector>

class PartyMember;

class SquadOperations {
public:
    static int32_t getSquadSlot(int32_t place);
    static void copySquad(int32_t out[3]);
    static void collectSquadSlots(std::vector<int32_t>& list);
    static void collectSquadSlotsExceptLead(std::vector<int32_t>& list);
    static PartyMember* getSquadMember(int32_t place);
    static void getSquadMembers(PartyMember* out[3]);
    static void collectSquadMembers(std::vector<PartyMember*>& list);
    static void swapSquadPlaces(int32_t a, int32_t b);
    static void restoreSquadHpMp();
    static void reviveSquad();
    // 0 when no place holds a member.
    static int32_t getSquadAverageLevel();
};
