// The raising state of one visit.
#include "freespace/raising/FreeSpaceGrowState.h"

#include <algorithm>
#include <climits>

#include "save/sections/UserDataSNS.h"
#include "vxgl/math/Random.h"

namespace freespace {

namespace {

// Holds one visit's raising: loads it from the save data or draws a new one, picks the table rows
// whose conditions it meets, applies answers, and writes the result back when destroyed. init has
// to run first, since it fills the parameters that the condition tests index. The row choices are
// made once there and are not redone when an answer changes the parameters. Evolution is decided
// in save, so it shows on the next visit. This record also keeps a trace of the visits in the run.
GrowRunRecord g_runRecord;

// Dealt out one at a time over the parameters from kGrowVitality to kGrowWit when a new raising is
// drawn.
constexpr int32_t kInitialPoints = 10;
// Read back through int8_t in init, this byte becomes -1, which getMainRow treats as no monster.
constexpr uint8_t kNoMonsterByte = 255;

// Every parameter's value for the condition kinds that compare one parameter: which parameter,
// whether the sum or the current value, and whether at least (true) or at most.
struct Comparison {
    int32_t param;
    bool summed;
    bool atLeast;
};
// Indexed directly by the condition kind, so the entries must stay in the order of the kinds. The
// -1 in the first entry is never used as an index, because testCondition handles that kind before
// it reaches the table.
constexpr Comparison kComparisons[] = {
    {-1, false, false}, // evolution number: separate
    {kGrowVitality, true, true}, {kGrowVitality, false, true},   {kGrowVitality, false, false},
    {kGrowCharm, true, true},    {kGrowCharm, false, true},      {kGrowCharm, false, false},
    {kGrowWit, true, true},      {kGrowWit, false, true},        {kGrowWit, false, false},
    {kGrowStress, true, true},   {kGrowStress, true, false},     {kGrowStress, false, true},
    {kGrowStress, false, false}, {kGrowCompletion, false, true}, {kGrowCompletion, false, false},
};

// Returns row positions in table order, which lets init choose the first or the last match.
template <class Row>
std::vector<int32_t> matchingRows(const FreeSpaceGrowState& state, const std::vector<Row>& rows) {
    std::vector<int32_t> found;
    for (size_t i = 0; i < rows.size(); ++i)
        if (state.matches(rows[i].conditions))
            found.push_back(int32_t(i));
    return found;
}

template <class Row> const Row* pickRow(const std::vector<int32_t>& matched, const std::vector<Row>& rows) {
    if (matched.empty())
        return nullptr;
    // Both ends can be drawn: with three matches the position is 0, 1 or 2. The empty list has to
    // be turned away first, or the upper end would be -1.
    const int32_t at = randRange(0, int32_t(matched.size()) - 1);
    return &rows[size_t(matched[size_t(at)])];
}

} // namespace

const GrowRunRecord& getGrowRunRecord() { return g_runRecord; }

FreeSpaceGrowState::FreeSpaceGrowState(bool* resetRequest) : m_resetRequest(resetRequest) {}

FreeSpaceGrowState::~FreeSpaceGrowState() {
    save();
}

void FreeSpaceGrowState::init(const FreeSpaceGrowData& data) {
    m_gameState = UserDataSNS::getGameState();
    if (m_gameState != kGrowNone) {
        // The narrowing turns the saved byte 255 back into -1.
        m_tag = int8_t(UserDataSNS::getMonsterTag());
        UserDataSNS::getMonsterParams(m_current);
        UserDataSNS::getMonsterParamSums(m_sums);
    } else {
        drawInitialParams();
    }
    // Saved lists may be short. They are filled up with zeros before any matching, because
    // testCondition indexes them without a check.
    m_current.resize(kGrowParamCount, 0);
    m_sums.resize(kGrowParamCount, 0);
    // The rows are copied before the matching starts: the evolution-number condition looks into
    // m_main, and the pointers handed out later lead into these copies, not into the shared
    // tables.
    m_main = data.getMain();
    m_questionRows = data.getQuestions();
    m_normalRows = data.getNormalMessages();
    m_evolutionRows = data.getEvolutionMessages();
    m_endingRows = data.getEndings();
    m_questions = matchingRows(*this, m_questionRows);
    m_normalMessages = matchingRows(*this, m_normalRows);
    const std::vector<int32_t> evolution = matchingRows(*this, m_evolutionRows);
    // With several matches the first evolution message wins, but further down the last ending
    // does, so the order of the rows in both tables sets their priority.
    m_evolutionMessage = evolution.empty() ? -1 : evolution.front();
    const std::vector<int32_t> endings = matchingRows(*this, m_endingRows);
    m_ending = endings.empty() ? -1 : endings.back();
}

void FreeSpaceGrowState::drawInitialParams() {
    m_tag = 0;
    int32_t counts[kGrowParamCount] = {};
    for (int32_t placed = 0; placed < kInitialPoints;) {
        const int32_t index = randRange(kGrowVitality, kGrowWit);
        // A full parameter costs nothing and the draw is repeated. The loop ends only because the
        // maxima of the three parameters together leave room for all kInitialPoints points.
        if (counts[index] == kGrowParamMax[size_t(index)])
            continue;
        ++counts[index];
        ++placed;
    }
    m_current.assign(counts, counts + kGrowParamCount);
    m_sums = m_current;
}

bool FreeSpaceGrowState::testCondition(int32_t kind, int32_t value) const {
    if (kind == kGrowCondEvolutionNumber) {
        const GrowMainData* row = getMainRow();
        return row != nullptr && row->evolutionNo == value;
    }
    if (kind > kGrowCondEvolutionNumber && kind < kGrowCondAllNowHigh) {
        const Comparison& c = kComparisons[kind];
        // For the entry {kGrowStress, true, false} and value 8, the summed stress must be at most
        // 8. A sum of 8 passes and 9 fails.
        const int32_t v = (c.summed ? m_sums : m_current)[size_t(c.param)];
        return c.atLeast ? v >= value : v <= value;
    }
    if (kind == kGrowCondAllNowHigh || kind == kGrowCondAllNowLow) {
        const bool atLeast = kind == kGrowCondAllNowHigh;
        // Vitality to wit must all pass, and stress and completion are left out. With 3, 4, 2 and
        // value 3, the high kind fails on the 2 and the low kind fails on the 4.
        for (int32_t p = kGrowVitality; p <= kGrowWit; ++p) {
            const int32_t v = m_current[size_t(p)];
            if (atLeast ? v < value : v > value)
                return false;
        }
        return true;
    }
    // The days kind is never true: no count of days is kept. Kinds outside the list are false.
    return false;
}

bool FreeSpaceGrowState::isTargetMonster(int32_t kind, int32_t tag) const {
    return kind == kGrowCondTargetMonster && m_tag == tag;
}

// The conditions are joined by "and", read from slot 0. An unused slot ends the list: after at
// least one condition that held it means a match, but in slot 0 it means the row never matches. A
// row meant to match at all times needs kGrowCondNoCondition instead.
bool FreeSpaceGrowState::matches(const GrowConditions& conditions) const {
    for (size_t i = 0; i < conditions.size(); ++i) {
        const GrowCondition& c = conditions[i];
        if (c.kind == kGrowCondNone)
            return i != 0;
        if (c.kind == kGrowCondNoCondition)
            return true;
        const bool holds = c.kind == kGrowCondTargetMonster ? isTargetMonster(c.kind, c.tag)
                                                            : testCondition(c.kind, c.value);
        if (!holds)
            return false;
    }
    return true;
}

void FreeSpaceGrowState::addParams(const std::vector<int32_t>& changes) {
    ++g_runRecord.answers;
    const size_t n = std::min(changes.size(), size_t(kGrowParamCount));
    // Saved values and file changes may be anything: the sums are taken in 64 bits and held at
    // the ends of the 32-bit range.
    for (size_t i = 0; i < n; ++i) {
        // A longer list of changes is cut to the known parameters, and a shorter one leaves the
        // rest alone, sums included.
        int64_t v = int64_t(m_current[i]) + changes[i];
        if (i != size_t(kGrowCompletion))
            v = std::clamp<int64_t>(v, 0, kGrowParamMax[i]);
        else
            v = std::clamp<int64_t>(v, INT32_MIN, kGrowParamMax[i]);
        m_current[i] = int32_t(v);
        // The sum grows by the new value, not by the change. With a current value of 2, a change
        // of +1 and a sum of 5, the value becomes 3 and the sum 8.
        m_sums[i] = int32_t(std::clamp<int64_t>(int64_t(m_sums[i]) + v, INT32_MIN, INT32_MAX));
    }
}

bool FreeSpaceGrowState::isComplete() const {
    return m_current.size() > size_t(kGrowCompletion) &&
           m_current[kGrowCompletion] == kGrowParamMax[kGrowCompletion];
}

const GrowQuestionData* FreeSpaceGrowState::pickQuestion() const {
    return pickRow(m_questions, m_questionRows);
}
const GrowMessageData* FreeSpaceGrowState::pickNormalMessage() const {
    return pickRow(m_normalMessages, m_normalRows);
}
const GrowMessageData* FreeSpaceGrowState::getEvolutionMessage() const {
    return m_evolutionMessage >= 0 ? &m_evolutionRows[size_t(m_evolutionMessage)] : nullptr;
}
const GrowEndingData* FreeSpaceGrowState::getEnding() const {
    return m_ending >= 0 ? &m_endingRows[size_t(m_ending)] : nullptr;
}
const GrowMainData* FreeSpaceGrowState::getMainRow() const {
    return m_tag >= 0 && size_t(m_tag) < m_main.size() ? &m_main[size_t(m_tag)] : nullptr;
}

// Row 0 is skipped, as it is the monster that every new raising starts with and so no target for
// an evolution. The conditions are tested against the present monster and parameters.
std::vector<int32_t> FreeSpaceGrowState::collectEvolutionCandidates() const {
    std::vector<int32_t> found;
    for (size_t i = 1; i < m_main.size(); ++i)
        if (matches(m_main[i].conditions))
            found.push_back(int32_t(i));
    return found;
}

void FreeSpaceGrowState::save() {
    // Runs once per state, whether it is called directly or by the destructor. A negative game
    // state means there is nothing to write.
    if (m_saved || m_gameState < 0)
        return;
    m_saved = true;
    uint8_t tag = kNoMonsterByte;
    uint8_t state = kGrowNone;
    // The request comes before everything else and is used up here, so it ends one raising and not
    // the next. The tag and state then keep their "no monster" values, just as for a visit on
    // which no raising was started.
    if (m_resetRequest != nullptr && *m_resetRequest) {
        *m_resetRequest = false;
    } else if (m_gameState != kGrowNone) {
        // Several matching rows are drawn from with equal chance. Without a match the monster
        // stays as it is, and an evolved one goes back to the plain raising state, so evolution is
        // announced for one visit.
        const std::vector<int32_t> candidates = collectEvolutionCandidates();
        if (!candidates.empty()) {
            const int32_t row = candidates[size_t(randRange(0, int32_t(candidates.size()) - 1))];
            tag = uint8_t(m_main[size_t(row)].monsterTag);
            state = kGrowEvolved;
        } else {
            tag = uint8_t(m_tag);
            state = kGrowRaising;
        }
    }
    UserDataSNS::setMonsterState(tag, m_current.data(), m_sums.data(), state);
    if (g_runRecord.visits < GrowRunRecord::kVisitsKept) {
        g_runRecord.tags[g_runRecord.visits] = int8_t(tag);
        g_runRecord.states[g_runRecord.visits] = state;
    }
    // Counts on past kVisitsKept, so visits can exceed the number of filled entries in tags and
    // states.
    ++g_runRecord.visits;
    std::copy_n(m_current.begin(), kGrowParamCount, g_runRecord.current);
    std::copy_n(m_sums.begin(), kGrowParamCount, g_runRecord.sums);
}

} // namespace freespace
