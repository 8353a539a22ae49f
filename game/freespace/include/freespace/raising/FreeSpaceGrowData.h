// The monster-raising tables of the phone's raising app, read once with the game's other data from
// five files under "Saves/channel/": the monsters (one row per monster tag, in tag order), the
// questions with their three answers, the monster's everyday and evolution messages, and the
// endings. Every row carries four conditions in a small language of kinds (GrowCondKind) that the
// raising state evaluates.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace freespace {

// The five raising parameters, in the order of every parameter vector.
enum GrowParam : int32_t {
    kGrowVitality = 0,
    kGrowCharm = 1,
    kGrowWit = 2,
    kGrowStress = 3,
    kGrowCompletion = 4,
    kGrowParamCount = 5,
};
// The largest value of each parameter: 5 for the first four, 10 for the completion gauge (which
// has no lower bound).
inline constexpr std::array<int32_t, kGrowParamCount> kGrowParamMax = {5, 5, 5, 5, 10};

// Condition kinds, by their names' order in the grow condition tag list.
enum GrowCondKind : int32_t {
    kGrowCondNone = -1,
    kGrowCondEvolutionNumber = 0,
    kGrowCondVitalityTotalHigh = 1,
    kGrowCondVitalityNowHigh = 2,
    kGrowCondVitalityNowLow = 3,
    kGrowCondCharmTotalHigh = 4,
    kGrowCondCharmNowHigh = 5,
    kGrowCondCharmNowLow = 6,
    kGrowCondWitTotalHigh = 7,
    kGrowCondWitNowHigh = 8,
    kGrowCondWitNowLow = 9,
    kGrowCondStressTotalHigh = 10,
    kGrowCondStressTotalLow = 11,
    kGrowCondStressNowHigh = 12,
    kGrowCondStressNowLow = 13,
    kGrowCondCompletionHigh = 14,
    kGrowCondCompletionLow = 15,
    kGrowCondAllNowHigh = 16,
    kGrowCondAllNowLow = 17,
    kGrowCondTargetMonster = 18,
    kGrowCondDays = 19,
    kGrowCondNoCondition = 20,
};

inline constexpr int32_t kGrowConditionCount = 4;
inline constexpr int32_t kGrowAnswerCount = 3;
inline constexpr int32_t kGrowEndingPages = 4;
inline constexpr int32_t kGrowMonsterCount = 10;

struct GrowCondition {
    int32_t kind = -1;
    // A monster tag; only for kTargetMonster.
    int32_t tag = -1;
    // The compared value of every other kind.
    int32_t value = -1;
};
using GrowConditions = std::array<GrowCondition, kGrowConditionCount>;

struct GrowMainData {
    int32_t monsterTag = -1;
    int32_t nameText = -1;
    int32_t imageNo = -1;
    int32_t evolutionNo = -1;
    GrowConditions conditions;
};

struct GrowAnswer {
    int32_t text = -1;
    std::array<int32_t, kGrowParamCount> changes = {-1, -1, -1, -1, -1};
    int32_t reactionText = -1;
};

struct GrowQuestionData {
    int32_t questionTag = -1;
    int32_t questionText = -1;
    std::array<GrowAnswer, kGrowAnswerCount> answers;
    GrowConditions conditions;
};

// The everyday and the evolution messages alike.
struct GrowMessageData {
    int32_t text = -1;
    GrowConditions conditions;
};

struct GrowEndingData {
    std::array<int32_t, kGrowEndingPages> pages = {-1, -1, -1, -1};
    GrowConditions conditions;
};

// The condition of one file field: kind name and parameter text. A kind name outside the list is
// -1; the parameter of the target-monster kind is a monster tag name, every other one a decimal
// integer read like atoi.
GrowCondition makeGrowCondition(const char* kindName, const char* parameter);

class FreeSpaceGrowData {
public:
    enum Table : int32_t {
        kMain = 0,
        kQuestion = 1,
        kNormalMessage = 2,
        kEvolutionMessage = 3,
        kEnding = 4,
        kTableCount = 5
    };
    static constexpr const char* kFiles[kTableCount] = {
        "Saves/channel/grow_main_data.xml", "Saves/channel/grow_question_data.xml",
        "Saves/channel/grow_normal_message_data.xml", "Saves/channel/grow_evol_message_data.xml",
        "Saves/channel/grow_ending_data.xml"};

    // The tables, created empty on first use; null only when no memory is left.
    static FreeSpaceGrowData* getInstance();
    static FreeSpaceGrowData* peekInstance();
    static void destroyInstance();

    // Loads the five tables in order and stops at the first that fails. A missing file keeps its
    // table as it was and is no failure; a file that does not parse empties its table and fails.
    bool loadAll();
    bool loadTable(int32_t table);
    void clear();

    const std::vector<GrowMainData>& getMain() const { return m_main; }
    const std::vector<GrowQuestionData>& getQuestions() const { return m_questions; }
    const std::vector<GrowMessageData>& getNormalMessages() const { return m_normalMessages; }
    const std::vector<GrowMessageData>& getEvolutionMessages() const { return m_evolutionMessages; }
    const std::vector<GrowEndingData>& getEndings() const { return m_endings; }
    // The main row of a monster tag; null outside the table.
    const GrowMainData* findMain(int32_t tag) const;

private:
    std::vector<GrowMainData> m_main;
    std::vector<GrowQuestionData> m_questions;
    std::vector<GrowMessageData> m_normalMessages;
    std::vector<GrowMessageData> m_evolutionMessages;
    std::vector<GrowEndingData> m_endings;
};

} // namespace freespace
