// Party member records: parameters, derived stats, growth branches and skill lists.
#include "save/party/PartyMember.h"

#include <algorithm>
#include <numeric>

#include "save/party/PartyDataManager.h"
#include "save/archive/SaveSectionServices.h"
#include "save/party/UserDataParty.h"

namespace {

// Keeps a member's figures in one flat parameter array, where current HP and MP, base values,
// bonuses and derived stats each have their own offset. The branch distribution is the source of
// the level: refresh passes it through applyDistribution for level, base values and branch
// bonuses, then recalcParams works out the derived stats, then restoreHpMp fills HP and MP. Table
// lookups find their slot from m_charaId, so that has to be set first. The skill lists are rebuilt
// separately, and skills are addressed by their position in them.
constexpr int32_t kHp = 0;
constexpr int32_t kMp = 1;
constexpr int32_t kGrowthStats = 6;

struct StatLimit {
    int32_t low, high;
};

// The first six stats can't drop below 1, while the later ones may go negative.
StatLimit limitOf(int32_t stat) {
    if (stat <= 5)
        return {1, 999};
    if (stat == 15)
        return {-999, 999};
    return {-100, 100};
}

// Lowers to the maximum first, then raises to the minimum.
int32_t clampHighFirst(int32_t value, int32_t low, int32_t high) {
    // The order matters when the maximum lies below the minimum: a maximum of 0 with a minimum of
    // 1 gives 1. std::clamp doesn't allow such limits.
    if (value > high)
        value = high;
    if (value < low)
        value = low;
    return value;
}

// The boost is a percentage: 150 with a boost of 20 gives 150 * 120 / 100 = 180. The division
// drops the fraction, so 33 with 10 gives 36. The 64-bit product keeps large sums from
// overflowing.
int32_t boosted(int64_t value, int32_t boost) { return int32_t(value * (int64_t(boost) + 100) / 100); }

// Derived stat i from the base, fragment, permanent and (for the first six) branch-bonus parts,
// raised by the slot's temporary boost and kept within the stat's limits.
int32_t derivedStat(const int32_t* params, int32_t i, int32_t slot) {
    int64_t sum = int64_t(params[PartyMember::kBaseOffset + i]) + params[PartyMember::kFragmentBonusOffset + i] +
                  params[PartyMember::kPermanentOffset + i];
    if (i < kGrowthStats)
        sum += params[PartyMember::kBranchBonusOffset + i];
    const StatLimit limit = limitOf(i);
    return clampHighFirst(boosted(sum, UserDataParty::getTempUpParam(slot, i)), limit.low, limit.high);
}

} // namespace

int32_t PartyMember::slotForTables() const { return UserDataParty::findSlot(m_charaId); }
int32_t PartyMember::getSlot() const { return UserDataParty::findSlot(m_charaId); }

void PartyMember::createLists() {
    m_baseSkills = std::make_unique<std::vector<int32_t>>();
    m_extraSkills = std::make_unique<std::vector<int32_t>>();
    m_skills = std::make_unique<std::vector<int32_t>>();
}

void PartyMember::releaseLists() {
    m_baseSkills.reset();
    m_extraSkills.reset();
    m_skills.reset();
}

// The id comes first because refresh and rebuildSkillLists look the slot up by it. The start
// distribution has to be in place before refresh, which derives the level from it: nothing is
// placed above the start, so the level becomes 1 and the base values are filled again for it.
void PartyMember::init(int32_t slot) {
    m_charaId = PartyDataManager::getRecordCharaId(slot);
    std::fill(std::begin(m_params), std::end(m_params), 0);
    for (int32_t i = 0; i < kGrowthStats; ++i)
        m_params[kBaseOffset + i] = PartyDataManager::getGrowthValue(slot, m_level, kBaseOffset + i);
    for (int32_t b = 0; b < kBranchCount; ++b)
        m_distribution[b] = std::max(PartyDataManager::getStartDistributionValue(slot, b), 0);
    m_gp = PartyDataManager::getStartGrowthPoints(slot);
    std::fill(std::begin(m_reservedSlots), std::end(m_reservedSlots), -1);
    refresh();
    m_params[kHp] = m_params[kDerivedOffset + kHp];
    m_params[kMp] = m_params[kDerivedOffset + kMp];
    rebuildSkillLists();
    m_active = 0;
    m_joined = 0;
}

int32_t PartyMember::getParam(int32_t index) const {
    return index >= 0 && index < kParamCount ? m_params[index] : -1;
}

// HP stays within 1 and its derived maximum, MP within 0 and its own. Other indexes pass through
// unchanged, so callers needn't check which parameter they wrote.
void PartyMember::clampCurrent(int32_t index) {
    if (index == kHp)
        m_params[kHp] = clampHighFirst(m_params[kHp], 1, m_params[kDerivedOffset + kHp]);
    else if (index == kMp)
        m_params[kMp] = clampHighFirst(m_params[kMp], 0, m_params[kDerivedOffset + kMp]);
}

// Only the one parameter changes. A new base or bonus value reaches the derived stats at the next
// recalcParams, which also overwrites a derived value set here.
void PartyMember::setParam(int32_t index, int32_t value) {
    if (index < 0 || index >= kParamCount)
        return;
    m_params[index] = value;
    clampCurrent(index);
}

void PartyMember::addParam(int32_t index, int32_t delta) {
    if (index < 0 || index >= kParamCount)
        return;
    // Added as unsigned because signed overflow is undefined; the sum wraps instead.
    m_params[index] = int32_t(uint32_t(m_params[index]) + uint32_t(delta));
    clampCurrent(index);
}

void PartyMember::restoreHpMp() {
    m_params[kHp] = m_params[kDerivedOffset + kHp];
    m_params[kMp] = m_params[kDerivedOffset + kMp];
}

void PartyMember::setHp(int32_t value) {
    setParam(kHp, std::max(std::min(value, m_params[kDerivedOffset + kHp]), 1));
}
// Summed in 64 bits, so a huge delta can't wrap round. With 30 HP, a delta of -50 gives -20 and is
// raised to 1, as HP never reaches 0 here.
void PartyMember::addHp(int32_t delta) {
    const int64_t sum = int64_t(m_params[kHp]) + delta;
    setParam(kHp, int32_t(std::max<int64_t>(std::min<int64_t>(sum, m_params[kDerivedOffset + kHp]), 1)));
}
void PartyMember::addMp(int32_t delta) {
    const int64_t sum = int64_t(m_params[kMp]) + delta;
    setParam(kMp, int32_t(std::max<int64_t>(std::min<int64_t>(sum, m_params[kDerivedOffset + kMp]), 0)));
}

// The index is a position in the parameter array, not a stat number. HP and MP are refilled even
// when it lies outside the permanent block.
void PartyMember::addPermanentBonus(int32_t index, int32_t delta) {
    if (index >= kPermanentOffset && index < kPermanentOffset + kGrowthStats)
        setParam(index, m_params[index] + delta);
    restoreHpMp();
}

// Changes the level and base values but not the distribution, so the next refresh works the level
// out again from the branches.
void PartyMember::setLevel(int32_t value) {
    m_level = std::clamp(value, 1, kMaxLevel);
    const int32_t slot = slotForTables();
    for (int32_t i = 0; i < kGrowthStats; ++i)
        m_params[kBaseOffset + i] = PartyDataManager::getGrowthValue(slot, m_level, kBaseOffset + i);
    recalcParams();
}

// The fragment bonuses are fetched first because derivedStat adds them in. The lock is released by
// hand, so a return added in between has to unlock first.
void PartyMember::recalcParams() {
    m_lock.lock();
    const SaveSectionServices& services = saveServices();
    for (int32_t stat = 0; stat < kGrowthStats; ++stat)
        m_params[kFragmentBonusOffset + stat] =
            services.fragmentStatBonus != nullptr ? services.fragmentStatBonus(m_charaId, stat) : 0;
    const int32_t slot = getSlot();
    for (int32_t i = 0; i < kStatCount; ++i)
        m_params[kDerivedOffset + i] = derivedStat(m_params, i, slot);
    // Clamped after the derived stats, because these hold the new maxima. A lowered maximum pulls
    // the current value down, while a raised one leaves it alone.
    clampCurrent(kHp);
    clampCurrent(kMp);
    m_lock.unlock();
}

// The offsets choose which parts are summed, so a caller can ask for the base and permanent parts
// alone. The boost and limits then apply to that partial sum, and offsets that lead outside the
// array are skipped.
int32_t PartyMember::getStatTotal(int32_t stat, const std::vector<int32_t>& offsets) const {
    if (stat < 0 || stat >= kStatCount)
        return 0;
    int64_t sum = 0;
    for (int32_t o : offsets)
        if (stat + o >= 0 && stat + o < kParamCount)
            sum += m_params[stat + o];
    const StatLimit limit = limitOf(stat);
    return clampHighFirst(boosted(sum, UserDataParty::getTempUpParam(getSlot(), stat)), limit.low, limit.high);
}

// The level of a distribution and the base and branch-bonus parameters it gives.
int32_t PartyMember::applyDistribution(int32_t slot, const int32_t distribution[kBranchCount], int32_t* params) {
    int32_t start = 0;
    int32_t total = 0;
    for (int32_t b = 0; b < kBranchCount; ++b) {
        start += std::max(PartyDataManager::getStartDistributionValue(slot, b), 0);
        total += distribution[b];
    }
    // One level per point above the start distribution: with 4 points at the start and 9 in total,
    // the level is 9 - 4 + 1 = 6. A total below the start still gives level 1.
    const int32_t level = std::clamp(total - start + 1, 1, kMaxLevel);
    for (int32_t i = 0; i < kGrowthStats; ++i)
        params[kBaseOffset + i] = PartyDataManager::getGrowthValue(slot, level, kBaseOffset + i);
    int32_t bonus[kGrowthStats];
    PartyDataManager::computeBranchBonus(slot, distribution, bonus);
    for (int32_t k = 0; k < kGrowthStats; ++k)
        params[kBranchBonusOffset + k] = bonus[k];
    return level;
}

// Refills HP and MP as well, so every change of the distribution leaves the member fully restored.
void PartyMember::refresh() {
    m_level = applyDistribution(slotForTables(), m_distribution, m_params);
    recalcParams();
    restoreHpMp();
}

// Works on a copy of the parameters, so the member is untouched. The fragment and permanent
// bonuses keep their present values; only level, base values and branch bonuses follow the
// proposed distribution.
int32_t PartyMember::previewGrowth(const int32_t distribution[kBranchCount], int32_t figures[kPreviewFigures]) const {
    int32_t params[kParamCount];
    std::copy(std::begin(m_params), std::end(m_params), params);
    const int32_t level = applyDistribution(slotForTables(), distribution, params);
    const int32_t slot = getSlot();
    for (int32_t k = 0; k < kPreviewFigures; ++k)
        figures[k] = derivedStat(params, k, slot);
    return level;
}

void PartyMember::getDistribution(std::vector<int32_t>& list) const {
    list.assign(std::begin(m_distribution), std::end(m_distribution));
}
int32_t PartyMember::getDistributionTotal() const {
    return std::accumulate(std::begin(m_distribution), std::end(m_distribution), 0);
}

// Branch -1 addresses the unspent growth points. Nothing is moved between points and branches, so
// a caller that spends a point has to change both.
void PartyMember::setDistribution(int32_t value, int32_t branch) {
    if (branch < -1 || branch >= kBranchCount)
        return;
    (branch == -1 ? m_gp : m_distribution[branch]) = value;
    refresh();
}

void PartyMember::addDistribution(int32_t delta, int32_t branch) {
    if (branch < -1 || branch >= kBranchCount)
        return;
    int32_t& target = branch == -1 ? m_gp : m_distribution[branch];
    target = int32_t(uint32_t(target) + uint32_t(delta));
    refresh();
}

void PartyMember::resetDistribution() {
    const int32_t slot = slotForTables();
    // The level minus 1 is the number of points spent above the start, so level 6 gives back 5.
    // This has to come before refresh, which sets the level back to 1.
    m_gp += m_level - 1;
    for (int32_t b = 0; b < kBranchCount; ++b)
        m_distribution[b] = std::max(PartyDataManager::getStartDistributionValue(slot, b), 0);
    refresh();
    // Runs after refresh, so the callback sees the member at the reset level.
    if (saveServices().dropUnusableSkillChoices != nullptr)
        saveServices().dropUnusableSkillChoices(*this);
}

// No cap applies here; getUsableGrowthPoints trims any surplus later.
void PartyMember::addGrowthPoints(int32_t n) {
    if (n > 0)
        m_gpGainFlag = 1;
    m_gp = int32_t(uint32_t(m_gp) + uint32_t(n));
}

void PartyMember::setGrowthPoints(int32_t n) {
    // Only a rise counts as a gain, so the trimming in getUsableGrowthPoints doesn't raise the
    // flag.
    if (n > m_gp)
        m_gpGainFlag = 1;
    m_gp = n;
}

// Deactivating later clears only m_active, so m_joined keeps telling that the member was once
// activated.
void PartyMember::activate() {
    if (m_active == 0) {
        m_active = 1;
        m_joined = 1;
    }
}

void PartyMember::setActive(bool active) {
    if ((m_active != 0) == active)
        return;
    if (active)
        activate();
    else
        m_active = 0;
}

void PartyMember::rebuildSkillLists() {
    // The three lists are created and released together, so checking one covers them all.
    if (!m_skills)
        createLists();
    // The collectors append, so without clearing, each rebuild would repeat the skills.
    m_baseSkills->clear();
    m_extraSkills->clear();
    m_skills->clear();
    PartyDataManager::collectSkillIds(slotForTables(), *m_baseSkills);
    if (saveServices().growthSkillsOf != nullptr)
        saveServices().growthSkillsOf(m_charaId, *m_extraSkills);
    // The member's own skills go first, in table order, so a position among them is also the index
    // of the table entry. collectSkillsLearntBy depends on this.
    m_skills->insert(m_skills->end(), m_baseSkills->begin(), m_baseSkills->end());
    m_skills->insert(m_skills->end(), m_extraSkills->begin(), m_extraSkills->end());
}

int32_t PartyMember::getSkillCount() const { return m_skills ? int32_t(m_skills->size()) : 0; }

int32_t PartyMember::getSkillIdAt(int32_t i) const {
    return i >= 0 && i < getSkillCount() ? (*m_skills)[size_t(i)] : -1;
}

int32_t PartyMember::findSkillIndex(int32_t skillId) const {
    for (int32_t i = 0; i < getSkillCount(); ++i)
        if ((*m_skills)[size_t(i)] == skillId)
            return i;
    return -1;
}

// The index picks the rule: shared skills are always usable, those above them need the growth
// skill service to report them unlocked, and those below go by the member's table entry and level.
// Without the service, growth skills count as locked.
bool PartyMember::isSkillUsable(int32_t i) const {
    if (i >= kFirstSharedSkill && i <= kLastSharedSkill)
        return true;
    if (i > kLastSharedSkill)
        return saveServices().isGrowthSkillUnlocked != nullptr && saveServices().isGrowthSkillUnlocked(m_charaId, i);
    return PartyDataManager::isSkillLearntAt(slotForTables(), i, m_level);
}

void PartyMember::collectSkillsLearntBy(std::vector<int32_t>& list, int32_t level) const {
    const int32_t slot = slotForTables();
    // Positions past the member's own table entries fail both checks, so growth skills are never
    // added here.
    for (int32_t i = 0; i < getSkillCount(); ++i)
        if (!PartyDataManager::isSkillLearntAt(slot, i, m_level) && PartyDataManager::isSkillLearntAt(slot, i, level))
            list.push_back(getSkillIdAt(i));
}

// Goes by the minimum level alone, not the condition's events, and then lets the service append
// the growth skills already learned.
void PartyMember::collectAvailableSkills(std::vector<int32_t>& list) const {
    const int32_t slot = slotForTables();
    PartySkillEntry entry;
    for (int32_t i = 0; PartyDataManager::getSkillEntry(slot, i, entry); ++i)
        if (entry.condition.minimum <= m_level)
            list.push_back(entry.skillId);
    if (saveServices().learnedGrowthSkillsOf != nullptr)
        saveServices().learnedGrowthSkillsOf(m_charaId, list);
}
