// The monster's thinking.
#include "battle/model/BtlThink.h"

#include "battle/model/BattleContext.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "core/rules/MonsterDataManager.h"
#include "platform/window/Window.h"
#include "vxgl/math/Random.h"
#include "vxgl/system/Log.h"

namespace {

// "Every row was tried to the end and none was decided", in code page 932.
constexpr char kNoRowDecidedText[] =
    "\x8f\x49\x92\x5b\x82\xdc\x82\xc5\x8e\x8e\x8d\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x82\xaa"
    "\x8a\x6d\x92\xe8\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";

// Chooses a monster's next movement by a weighted draw from its think tables. loadPatterns fills a
// normal and an advanced list for the monster and form, each with a use counter per row;
// selectMovement keeps the rows whose condition holds and whose uses are not spent, draws one by
// its rate and counts the use. The lists hold pointers to the rows of MonsterDataManager's tables,
// so those rows must stay in place as long as the lists are used.
void thinkLoadList(int32_t pattern, std::vector<const EnemyThinkEntry*>& entries, std::vector<int32_t>& uses) {
    const std::vector<EnemyThinkEntry>* table = MonsterDataManager::getThinkTable(pattern);
    // A pattern id without rows names no table.
    if (table == nullptr || table->empty())
        return;
    entries.clear();
    uses.clear();
    for (const EnemyThinkEntry& row : *table) {
        entries.push_back(&row);
        uses.push_back(0);
    }
}

} // namespace

void BtlThink::loadPatterns(int32_t monsterId, int32_t form) {
    m_monsterId = monsterId;
    m_form = form;
    const int32_t* patterns = MonsterDataManager::getThinkPatterns(monsterId, form);
    if (patterns == nullptr)
        return;
    // A pattern with rows replaces its list and sets the use counters back to 0; one without rows
    // leaves both as they were.
    thinkLoadList(patterns[0], m_normalEntries, m_normalUses);
    thinkLoadList(patterns[1], m_advancedEntries, m_advancedUses);
}

bool BtlThink::checkCondition(const EnemyThinkEntry& entry) const {
    const int32_t param = entry.condParam;
    switch (entry.condTag) {
    case BTL_THINK_NOTHING:
        return true;
    // With param 3 this holds when variable 12 is 2, 5 or 8; with param 1 it holds on every turn.
    case BTL_THINK_PAST_TURN:
        // Every param-th turn; a parameter below 1 names no turn.
        return m_monster != nullptr && param >= 1 && m_monster->getVar(12) % param == param - 1;
    // Holds at or below param percent: with parameter 3 at 500 and param 30, parameter 1 must be
    // 150 or less. The product is taken in 64 bits so that it cannot overflow.
    case BTL_THINK_REST_HP:
        return m_monster != nullptr && int64_t(m_monster->getParam(3)) * param / 100 >= m_monster->getParam(1);
    case BTL_THINK_SET:
        return m_monster != nullptr && m_monster->getVar(14) == param;
    case BTL_THINK_IS_ALIVE: {
        const BtlCharaMgr* mgr = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
        const BtlChara* chara = mgr != nullptr ? mgr->findByCharaId(param) : nullptr;
        return chara != nullptr && chara->getFlag(BTL_FLAG_ALIVE);
    }
    default:
        // BTL_THINK_EXEC_TURN has no rule; unknown kinds never hold.
        return false;
    }
}

void BtlThink::selectMovement(bool advanced, int32_t& outMovement, int32_t& outTargetCondition) {
    const std::vector<const EnemyThinkEntry*>& entries = advanced ? m_advancedEntries : m_normalEntries;
    std::vector<int32_t>& uses = advanced ? m_advancedUses : m_normalUses;
    outMovement = -1;
    std::vector<size_t> eligible;
    int64_t total = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const EnemyThinkEntry& row = *entries[i];
        // A set of -1 puts no limit on a row; with set 2 the row drops out once it has been drawn
        // twice.
        if (!checkCondition(row) || (row.set != -1 && uses[i] >= row.set))
            continue;
        eligible.push_back(i);
        // A rate of 0 or less adds no weight, and the draw below skips the same rows, so its
        // running sum ends at this total.
        if (row.rate > 0)
            total += row.rate;
    }
    if (total > 0 && total <= INT32_MAX) {
        const int32_t r = randRaw() % int32_t(total);
        int32_t sum = 0;
        for (size_t i : eligible) {
            const int32_t w = entries[i]->rate;
            if (w <= 0)
                continue;
            // Each row owns a stretch as long as its rate: rates 30 and 70 give a total of 100,
            // where r 0 to 29 draws the first and 30 to 99 the second.
            if (r >= sum && r < sum + w) {
                ++uses[i];
                outMovement = entries[i]->movement;
                outTargetCondition = entries[i]->targetCond;
                break;
            }
            sum += w;
        }
    }
    // Besides an empty draw, this also catches a drawn row whose own movement is -1; its use has
    // been counted by then.
    if (outMovement == -1) {
        debugPrintf("battle: monster %d (form %d) found no think row to draw (%s list); it uses movement 0\n",
                    m_monsterId, m_form, advanced ? "advanced" : "normal");
        // Every row was tried to the end and none was decided: the game thread stops on a modal
        // box (its text in code page 932) until it is closed.
        platform::MessageBoxA(nullptr, kNoRowDecidedText, "ERROR", platform::kMbOk);
        outMovement = 0;
        outTargetCondition = 0;
    }
}
