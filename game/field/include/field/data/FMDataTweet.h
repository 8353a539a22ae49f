// The party's field comments: 37 condition records (built in) and up to 256 comment records, read
// from "Saves/FieldMap/tweet.xml" by load once the game's archives are mounted, filed by the
// trigger type of their condition. One "row" element per comment, in row order, with the integer
// attributes condition (a row of the condition table), member (the speaker, 0 .. 16), afterEvent
// (must have run) and beforeEvent (must not have run; -1 none), voiceId, reserved, nextId (a
// follow-up comment, -1 none) and textId (an absent one reads as 0, nextId as -1); the id is the
// row number. A condition's kind is the trigger type; its spare[0] the further parameter item
// comments require to be 0 or less. A document with too many rows or a
// value out of range is refused whole with a log line, leaving no comments.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "field/data/FMIData.h"

struct FMTweetCondition {
    int32_t id = 0;
    int32_t chance = 0; // percent
    int32_t second = 0;
    int32_t kind = 0;
    int32_t parameter = 0;
    std::array<int32_t, 4> spare{-1, -1, -1, -1};
};

struct FMTweetRecord {
    int32_t id = 0;
    int32_t condition = 0;
    int32_t member = 0;
    int32_t afterEvent = -1;
    int32_t beforeEvent = -1;
    int32_t voiceId = 0;
    int32_t reserved = 0;
    int32_t nextId = -1;
    int32_t textId = 0;
};

class FMDataTweet : public FMIData, public ambrix::AXSingleton<FMDataTweet> {
public:
    static constexpr int32_t kConditionCount = 37;
    static constexpr int32_t kTweetCount = 256;
    static constexpr const char* kFile = "Saves/FieldMap/tweet.xml";

    // Fills the conditions; no comments yet.
    void initialize(int index) override;
    // Reads the comments; false, with none, when the document is missing or refused.
    bool load();
    // Fills the comments from a document's text (what load does after reading the file).
    bool parse(const std::string& text);

    const FMTweetCondition* getCondition(int32_t row) const;
    const FMTweetRecord* getTweet(int32_t row) const;
    size_t getTweetCount() const { return m_tweets.size(); }
    // The comments whose condition has this trigger type, in table order; null when none.
    const std::vector<const FMTweetRecord*>* getTweetsOfKind(int32_t kind) const;

private:
    void buildIndex();

    std::array<FMTweetCondition, kConditionCount> m_conditions{};
    std::vector<FMTweetRecord> m_tweets;
    std::map<int32_t, std::vector<const FMTweetRecord*>> m_index;
};
