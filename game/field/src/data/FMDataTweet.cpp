// The party's field comments.
#include "field/data/FMDataTweet.h"

#include "data/records/FileXmlLoader.h"
#include "data/records/XmlRecordList.h"
#include "vxgl/system/Log.h"

namespace {

// Holds the party's comments: initialize() computes the condition rows in code, and load() reads
// the comment rows from XML and hands the text to parse(). parse() checks the rows in local
// storage and keeps them only when all pass, then buildIndex() groups them by the kind of their
// condition. The index reads m_conditions, so initialize() has to come before load() or parse().
struct TweetXml {
    int32_t condition = -1;
    int32_t member = -1;
    int32_t afterEvent = -1;
    int32_t beforeEvent = -1;
    int32_t voiceId = 0;
    int32_t reserved = 0;
    int32_t nextId = -1;
    int32_t textId = 0;
};

constexpr int32_t kTweetMemberMax = 16;

// Condition row n: {n, chance, second, kind, parameter}.
FMTweetCondition tweetCondition(int32_t n) {
    FMTweetCondition c;
    c.id = n;
    // Row 0 sets only the parameter; its chance, second and kind keep the defaults of
    // FMTweetCondition.
    if (n == 0) {
        c.parameter = 100;
    } else if (n <= 10) {
        c.chance = 100;
        c.kind = 24;
        // Row 1 gets 0, while rows 2 to 10 get 3 to 11.
        c.parameter = n == 1 ? 0 : n + 1;
    } else if (n <= 13) {
        const int32_t parameters[3] = {0, 5, 4};
        c.chance = 30;
        c.second = 100;
        c.kind = 10;
        // Rows 11, 12 and 13 give 0, 5 and 4.
        c.parameter = parameters[n - 11];
    } else if (n == 14) {
        c.chance = 100;
        c.kind = 3;
        c.parameter = -1;
    } else {
        c.chance = 50;
        c.kind = 1;
        // Row 15 gives 61, row 16 gives 62 and so on; row 36 would come to 82 by that step but
        // takes 84.
        c.parameter = n == 36 ? 84 : 61 + (n - 15);
    }
    return c;
}

} // namespace

void FMDataTweet::initialize(int) {
    for (int32_t n = 0; n < kConditionCount; ++n)
        m_conditions[size_t(n)] = tweetCondition(n);
    // The index holds pointers into m_tweets, so the two are emptied together.
    m_tweets.clear();
    m_index.clear();
}

bool FMDataTweet::load() {
    m_tweets.clear();
    m_index.clear();
    FileXmlLoader loader;
    if (!loader.load(kFile)) {
        debugPrintf("field: %s could not be read; the party makes no comments\n", kFile);
        return false;
    }
    const ByteBuffer* text = loader.textBuffer();
    // The string is built with an explicit length, so the buffer needs no terminating zero.
    return parse(std::string(reinterpret_cast<const char*>(text->data()), text->size()));
}

// A refused text leaves the table empty, as the old rows are gone before the first check.
bool FMDataTweet::parse(const std::string& text) {
    m_tweets.clear();
    m_index.clear();
    FileXmlLoader loader;
    loader.addInt(&TweetXml::condition, "condition");
    loader.addInt(&TweetXml::member, "member");
    loader.addInt(&TweetXml::afterEvent, "afterEvent");
    loader.addInt(&TweetXml::beforeEvent, "beforeEvent");
    loader.addInt(&TweetXml::voiceId, "voiceId");
    loader.addInt(&TweetXml::reserved, "reserved");
    loader.addInt(&TweetXml::nextId, "nextId");
    loader.addInt(&TweetXml::textId, "textId");
    auto refuse = [](const std::string& reason) {
        debugPrintf("field: %s is refused: %s\n", kFile, reason.c_str());
        return false;
    };
    std::vector<TweetXml> rows;
    if (!parseXmlRecords(loader, text.data(), text.size(), rows, kFile))
        return refuse("it does not parse");
    if (rows.size() > size_t(kTweetCount))
        return refuse(std::to_string(rows.size()) + " rows, more than 256");
    std::vector<FMTweetRecord> tweets;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TweetXml& x = rows[i];
        if (x.condition < 0 || x.condition >= kConditionCount)
            return refuse("row " + std::to_string(i) + " names condition " + std::to_string(x.condition));
        // Member 16 is still accepted, and a row left at the default -1 is refused.
        if (x.member < 0 || x.member > kTweetMemberMax)
            return refuse("row " + std::to_string(i) + " names member " + std::to_string(x.member));
        if (x.afterEvent < -1 || x.beforeEvent < -1)
            return refuse("row " + std::to_string(i) + " names an event below -1");
        // -1 means no follow-up here. The upper bound is the table limit, not the number of rows
        // read, so getTweet() can answer null for an accepted follow-up.
        if (x.nextId < -1 || x.nextId >= kTweetCount)
            return refuse("row " + std::to_string(i) + " names follow-up " + std::to_string(x.nextId));
        tweets.push_back({int32_t(i), x.condition, x.member, x.afterEvent, x.beforeEvent, x.voiceId, x.reserved,
                          x.nextId, x.textId});
    }
    m_tweets = std::move(tweets);
    // Indexing waits until the rows sit in m_tweets, since it stores their addresses.
    buildIndex();
    return true;
}

void FMDataTweet::buildIndex() {
    m_index.clear();
    for (const FMTweetRecord& tweet : m_tweets) {
        // The condition is a valid subscript because parse() has already checked its range.
        std::vector<const FMTweetRecord*>& list = m_index[m_conditions[size_t(tweet.condition)].kind];
        if (list.empty())
            list.reserve(64);
        list.push_back(&tweet);
    }
}

const FMTweetCondition* FMDataTweet::getCondition(int32_t row) const {
    return row >= 0 && row < kConditionCount ? &m_conditions[size_t(row)] : nullptr;
}

const FMTweetRecord* FMDataTweet::getTweet(int32_t row) const {
    return row >= 0 && size_t(row) < m_tweets.size() ? &m_tweets[size_t(row)] : nullptr;
}

// A kind without comments gives null, not an empty list. The pointers handed out last until the
// next initialize(), load() or parse().
const std::vector<const FMTweetRecord*>* FMDataTweet::getTweetsOfKind(int32_t kind) const {
    const auto found = m_index.find(kind);
    return found != m_index.end() ? &found->second : nullptr;
}
