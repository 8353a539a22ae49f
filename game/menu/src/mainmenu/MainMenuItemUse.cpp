// Item use: drawing, testing and applying an item's actions.
#include "menu/mainmenu/MainMenuItemUse.h"

#include "data/items/ItemStatusData.h"
#include "save/party/PartyMember.h"
#include "save/party/UserDataParty.h"
#include "vxgl/math/Random.h"

namespace itemmenu {

namespace {

// Decides whether an item would help a party member, and carries out its actions. An item's
// actions are built, their value ranges are drawn at random, and the drawn values are applied to
// the member. Judging may already draw an area raise, so drawForTarget carries that draw over and
// the value judged is the value applied.
constexpr int32_t kItemUseHp = 0;
constexpr int32_t kItemUseMp = 1;

bool isRaisedItemParam(int32_t a) {
    return a >= kFirstRaisedParam && a <= kLastRaisedParam;
}

// Healing helps only below the derived maximum. An area raise must beat the one in force: with 20
// already set, a drawn 15 is of no use and neither is another 20.
bool isActionUseful(const DrawnAction& action, const PartyMember& member) {
    switch (action.act) {
    case kActHealHp:
    case kActHealHpCompare:
    case kActHealHpInverse:
        return member.getParam(kItemUseHp) < member.getParam(PartyMember::kDerivedOffset + kItemUseHp);
    case kActHealMp:
        return member.getParam(kItemUseMp) < member.getParam(PartyMember::kDerivedOffset + kItemUseMp);
    case kActPlusParamEternal:
    case kActGrowthReset:
        return true;
    case kActPlusParamArea:
        return isRaisedItemParam(action.a) &&
               UserDataParty::getTempUpParam(member.getSlot(), action.a - kFirstRaisedParam) < action.b;
    default:
        return false;
    }
}

void drawValues(const ItemAction& action, DrawnAction& d) {
    d.a = randRangeInt(action.values.min1, action.values.max1);
    d.b = randRangeInt(action.values.min2, action.values.max2);
    d.drawn = true;
}

} // namespace

// Keeps an entry even for an act of -1, left undrawn, so that positions match the built actions;
// drawForTarget pairs its two lists by index.
std::vector<DrawnAction> drawItemActions(int32_t item) {
    std::vector<ItemAction> built;
    buildItemActions(item, built);
    std::vector<DrawnAction> drawn;
    drawn.reserve(built.size());
    for (const ItemAction& action : built) {
        DrawnAction d;
        d.act = action.values.act;
        if (d.act != -1)
            drawValues(action, d);
        drawn.push_back(d);
    }
    return drawn;
}

bool isUsefulFor(const std::vector<DrawnAction>& actions, const PartyMember* member) {
    if (member == nullptr)
        return false;
    for (const DrawnAction& action : actions)
        if (isActionUseful(action, *member))
            return true;
    return false;
}

// Stops testing and drawing at the first useful action, but still records the later ones undrawn
// so that the judged list keeps its full length. A null member gives false and an empty list.
bool judgeItemFor(int32_t item, const PartyMember* member, std::vector<DrawnAction>* judged) {
    if (judged != nullptr)
        judged->clear();
    if (member == nullptr)
        return false;
    std::vector<ItemAction> built;
    buildItemActions(item, built);
    bool useful = false;
    for (const ItemAction& action : built) {
        DrawnAction d;
        d.act = action.values.act;
        // Only the area raise reads its values to judge; the others' values are drawn when applied.
        if (!useful && d.act == kActPlusParamArea)
            drawValues(action, d);
        if (!useful)
            useful = isActionUseful(d, *member);
        if (judged != nullptr)
            judged->push_back(d);
    }
    return useful;
}

std::vector<DrawnAction> drawForTarget(int32_t item, const std::vector<DrawnAction>& judged) {
    std::vector<DrawnAction> drawn = drawItemActions(item);
    // Only an area raise that was really drawn while judging replaces the fresh draw; other
    // actions keep their new values.
    for (size_t i = 0; i < drawn.size() && i < judged.size(); ++i)
        if (drawn[i].act == kActPlusParamArea && judged[i].act == kActPlusParamArea && judged[i].drawn)
            drawn[i] = judged[i];
    return drawn;
}

// A permanent raise is added to the parameter, whereas an area raise is set in place of the
// earlier one. The effect callback may be empty, so it is tested before each call.
void applyItemActions(const std::vector<DrawnAction>& actions, PartyMember& member,
                      const std::function<void(int32_t group, int32_t number)>& effect) {
    const int32_t number = member.getSlot();
    for (const DrawnAction& action : actions) {
        switch (action.act) {
        case kActPlusParamEternal:
            if (isRaisedItemParam(action.a))
                member.addParam(action.a, action.b);
            if (effect)
                effect(kEffectEternal, number);
            break;
        case kActPlusParamArea:
            if (isRaisedItemParam(action.a))
                UserDataParty::setTempUpParam(number, action.a - kFirstRaisedParam, action.b);
            if (effect)
                effect(kEffectArea, number);
            break;
        case kActGrowthReset:
            member.resetDistribution();
            break;
        default:
            break;
        }
    }
    // Parameters are recalculated before HP and MP are restored, so that the restore works with
    // the raises or the reset just applied.
    member.recalcParams();
    member.restoreHpMp();
}

} // namespace itemmenu
