// What the support equipment screen's windows read of the teams being edited: the party member
// whose team is shown, the members that may be equipped, the one under the list's cursor and the
// teams. The screen implements it and hands it to the windows it makes, so a window knows the
// teams without knowing the screen.
#pragma once

#include <cstdint>
#include <vector>

class SupportEquipTeamView {
public:
    virtual int32_t getPartyIndex() const = 0;
    virtual const std::vector<int32_t>& getAvailableMembers() const = 0;
    // The available member at the pad cursor; -1 when no member is available.
    virtual int32_t getCursorMember() const = 0;
    virtual const std::vector<int32_t>& getCurrentTeam() const = 0;
    // Team n; an empty team outside 0..2.
    virtual const std::vector<int32_t>& getTeam(int32_t n) const = 0;

protected:
    ~SupportEquipTeamView() = default;
};
