// One visit of the raising app: the monster and its parameters as saved (or a new monster drawn at
// random), the questions and messages whose conditions hold at the opening, the answers' changes,
// and at the close the evolution test and the write into the save data.
#pragma once

#include <cstdint>
#include <vector>

#include "freespace/raising/FreeSpaceGrowData.h"

namespace freespace {

// The saved raising states.
enum GrowGameState : int32_t { kGrowNone = 0, kGrowRaising = 1, kGrowEvolved = 2 };

// What the raising visits of the run wrote into the save data, for the run's summary: how many
// visits saved, the answers given in them, the saved monster tag (-1 none) and state of the first
// kVisitsKept visits, and the last visit's parameters. Plain storage: it outlives the heaps.
struct GrowRunRecord {
    static constexpr int32_t kVisitsKept = 8;
    int32_t visits = 0;
    int32_t answers = 0;
    int32_t tags[kVisitsKept] = {};
    int32_t states[kVisitsKept] = {};
    int32_t current[kGrowParamCount] = {};
    int32_t sums[kGrowParamCount] = {};
};
const GrowRunRecord& getGrowRunRecord();

class FreeSpaceGrowState {
public:
    // resetRequest: the owner's flag, set after the ending; the save clears it. May be null.
    explicit FreeSpaceGrowState(bool* resetRequest = nullptr);
    // Saves.
    ~FreeSpaceGrowState();
    FreeSpaceGrowState(const FreeSpaceGrowState&) = delete;
    FreeSpaceGrowState& operator=(const FreeSpaceGrowState&) = delete;

    // Reads the saved raising (or draws a new one), copies the tables and matches their rows.
    void init(const FreeSpaceGrowData& data);
    // Writes the raising into the save data: a reset after the ending, else the evolution test
    // while a raising runs. Runs once, from the destructor unless called before.
    void save();

    bool testCondition(int32_t kind, int32_t value) const;
    bool isTargetMonster(int32_t kind, int32_t tag) const;
    bool matches(const GrowConditions& conditions) const;

    // Adds the five changes, limits the first four to 0..5 and the completion gauge to at most
    // 10, and adds the new current values to the sums.
    void addParams(const std::vector<int32_t>& changes);
    void getParams(std::vector<int32_t>& out) const { out = m_current; }
    const std::vector<int32_t>& getSums() const { return m_sums; }
    bool isComplete() const;

    // A random row of the matched questions or messages; null when none matched.
    const GrowQuestionData* pickQuestion() const;
    const GrowMessageData* pickNormalMessage() const;
    // The first matching evolution message and the last matching ending; null when none.
    const GrowMessageData* getEvolutionMessage() const;
    const GrowEndingData* getEnding() const;
    // The main row of the monster; null when the tag has none.
    const GrowMainData* getMainRow() const;

    int32_t getMonsterTag() const { return m_tag; }
    int32_t getGameState() const { return m_gameState; }
    void setGameState(int32_t state) { m_gameState = state; }
    const std::vector<int32_t>& getMatchedQuestions() const { return m_questions; }
    const std::vector<int32_t>& getMatchedNormalMessages() const { return m_normalMessages; }
    // The main rows (from row 1) whose conditions hold now.
    std::vector<int32_t> collectEvolutionCandidates() const;

private:
    void drawInitialParams();

    bool* m_resetRequest;
    bool m_saved = false;
    int32_t m_tag = -1;
    std::vector<int32_t> m_current;
    std::vector<int32_t> m_sums;
    std::vector<GrowMainData> m_main;
    std::vector<GrowQuestionData> m_questionRows;
    std::vector<GrowMessageData> m_normalRows;
    std::vector<GrowMessageData> m_evolutionRows;
    std::vector<GrowEndingData> m_endingRows;
    std::vector<int32_t> m_questions;
    std::vector<int32_t> m_normalMessages;
    int32_t m_evolutionMessage = -1;
    int32_t m_ending = -1;
    int32_t m_gameState = -1;
};

} // namespace freespace
