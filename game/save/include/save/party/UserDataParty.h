// The "party" save section: the three party member records, the squad (which slots take part in
// exploration and battle, packed to the front, -1 empty), temporary stat boosts and the support
// members equipped to each member. The lead (the member whose character is event flag 4) never
// leaves the squad through this section.
#pragma once

#include <cstdint>
#include <vector>

#include "save/party/PartyMember.h"
#include "save/archive/UserDataBase.h"

class UserDataParty : public UserDataBase {
public:
    static constexpr int32_t kSlotCount = 3;
    static constexpr int32_t kSupporterCount = 4;
    static constexpr int16_t kVersion = 2;

    const char* getRecordName() const override { return "party"; }
    void write() override;
    bool read() override;

    static PartyMember* getMember(int32_t slot);
    static PartyMember* getMemberByChara(int32_t characterId);
    static int32_t findSlot(int32_t characterId);
    static int32_t getLeadSlot();
    static void getSquadCharaIds(int32_t out[kSlotCount]);
    static void collectActiveMembers(std::vector<PartyMember*>& list);
    static void collectJoinedMembers(std::vector<PartyMember*>& list);
    static bool isMemberActive(int32_t slot);
    static void setMemberActive(int32_t slot, bool active);
    static void restoreHpMpOfActive();
    static void rememberActiveMembers();
    static void restoreActiveMembers();
    static void clearTempUpParams();
    static void setTempUpParam(int32_t slot, int32_t index, int32_t value);
    static int32_t getTempUpParam(int32_t slot, int32_t index);
    static void setEquipedSupporters(int32_t slot, const std::vector<int32_t>& ids);
    static void getEquipedSupporters(int32_t slot, std::vector<int32_t>& ids);

    // The three squad places, place 0 first.
    static const int32_t* squad();
    static void swapSquadPlacesRaw(int32_t a, int32_t b);
    static int32_t getSquadIndex(int32_t slot);
    static bool isInSquad(int32_t slot);
    static int32_t getSquadCount();
    static bool findInSquad(int32_t slot, int32_t& index);
    static bool findCharaInSquad(int32_t characterId, int32_t& index);
    static bool joinSquad(int32_t slot);
    static bool joinSquadByChara(int32_t characterId);
    static bool leaveSquad(int32_t slot);
    static bool leaveSquadByChara(int32_t characterId);
    static void leaveSquadExceptFirst();
    static void keepOnlyLead();
    static void reset();

    // Called after a member joins the squad so the event characters' list follows (the event
    // characters install it; null: nothing to refresh).
    static void setSquadJoinedHook(void (*hook)());

private:
    // One member in the save record's stream order: a "Party" record, then "bGPGainFlg".
    static void writeMember(UserDataBase& out, PartyMember& member);
    static void readMember(UserDataBase& in, PartyMember& member);
};

void releasePartyLists();
