// Using a healing item on party members from the item screen. Every read of an action's values
// draws them anew: each target gets its own draw of every action when the item is applied, except
// an area raise (405), which is applied with the values that judged the item useful, so a use
// accepted because its bonus exceeds the member's never sets a smaller one. Useful acts: the HP
// heals (21, 26, 28) while HP is below max HP, the MP heal (22) while MP is below max MP, a
// permanent raise (404) and a growth reset (406) always, an area bonus (405) when its figure
// a - 42 (a in 42..47) has a temporary bonus below b. After its actions every target's figures
// are recomputed and its HP and MP filled to their maxima, whatever the acts were.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class PartyMember;

namespace itemmenu {

inline constexpr int32_t kActHealHp = 21;
inline constexpr int32_t kActHealMp = 22;
inline constexpr int32_t kActHealHpCompare = 26;
inline constexpr int32_t kActHealHpInverse = 28;
inline constexpr int32_t kActPlusParamEternal = 404;
inline constexpr int32_t kActPlusParamArea = 405;
inline constexpr int32_t kActGrowthReset = 406;
// Parameters 42..47 are the permanent parts of the six figures.
inline constexpr int32_t kFirstRaisedParam = 42;
inline constexpr int32_t kLastRaisedParam = 47;
// Menu effect groups of the raises.
inline constexpr int32_t kEffectEternal = 17;
inline constexpr int32_t kEffectArea = 16;
inline constexpr int32_t kUseSound = 272;

struct DrawnAction {
    int32_t act = -1;
    int32_t a = 0;
    int32_t b = 0;
    // Whether a and b were drawn (act -1, and actions not read by a test, have none).
    bool drawn = false;
};

// The item's actions in list order with their values a and b drawn (both 0 for act -1).
std::vector<DrawnAction> drawItemActions(int32_t item);
// Whether one of the actions is useful on the member; false for no member.
bool isUsefulFor(const std::vector<DrawnAction>& actions, const PartyMember* member);
// Whether one of the item's actions, tested in list order, is useful on the member; false for no
// member. Only an area raise draws its values for the test, up to the first useful action;
// judged (may be null) receives the actions with what the test drew.
bool judgeItemFor(int32_t item, const PartyMember* member, std::vector<DrawnAction>* judged);
// One target's draw of the item's actions, with an area raise's values taken from judged.
std::vector<DrawnAction> drawForTarget(int32_t item, const std::vector<DrawnAction>& judged);
// Applies the drawn actions to the member; effect (group, party number) is called for each raise.
void applyItemActions(const std::vector<DrawnAction>& actions, PartyMember& member,
                      const std::function<void(int32_t group, int32_t number)>& effect);

} // namespace itemmenu
