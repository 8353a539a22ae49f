// The party's comments on the field (tweets). FMTweet, owned by the field world, chooses comments
// when a trigger fires (arriving on a map or area, examining a gimmick, taking an item, ...),
// remembers those already used while the world lives and hands queued comments to the log at a
// steady pace: 6 s after a single comment, 0.25 s inside a chain, the timer frozen while the log
// shows one. FMTweetLog, owned by the field's notices, shows one comment at a time in the pane of
// its speaker (layout "05_field_tweet") with its voice on channel 1, and only in free movement.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "field/hud/FMHudElementBase.h"

namespace ambrix {
class AXLayout;
}
struct FMTweetRecord;

// The character ids of the three party slots; -1 for an empty slot.
using FMPartySpeakers = std::array<int32_t, 3>;

class FMTweetLog {
public:
    static constexpr int32_t kPaneCount = 3;
    static constexpr int32_t kVoiceChannel = 1;
    static constexpr int32_t kTweetSe = 315;  // "SE_TWEET01"
    static constexpr float kMinimumSeconds = 4.0f;

    // One speaker's pane.
    class TweetLog : public FMHudElementBase {
    public:
        TweetLog(ambrix::AXLayout* layout, int32_t speaker);
        void update(float dt) override;
        void reset() override;
        // Writes the line, starts its voice and the comment sound, and comes in.
        void show(const FMTweetRecord& record);
        float getDisplayTime() const { return m_displayTime; }

    private:
        vxgl::scl::CPaneBase* m_textPane = nullptr;
        vxgl::scl::CPaneBase* m_framePane = nullptr;
        int32_t m_voiceId = -1;
        float m_displayTime = 0.0f;
    };

    FMTweetLog();
    ~FMTweetLog();
    FMTweetLog(const FMTweetLog&) = delete;
    FMTweetLog& operator=(const FMTweetLog&) = delete;

    void update(float dt);
    void draw();
    // Empties both queues and takes a showing comment off at once.
    void clear();
    // False for a negative id. The comment chooser queues from its frame job beside the notices'
    // job that steps the log: the comment waits apart until beginFrame, so the frame it starts on
    // never hangs on which of the two jobs ran first.
    bool enqueue(int32_t tweetId, bool priority);
    bool isBusy() const;
    // On the game thread before the frame's jobs: the comments queued since join the queues, and
    // the log's busy state is kept for the chooser's job to read.
    void beginFrame();
    bool wasBusyAtFrameStart() const;
    void setVisible(bool visible) { m_visible = visible; }

    int32_t getCurrentIndex() const { return m_current; }
    TweetLog* getPane(int32_t speaker) const;
    // The waiting comments, those queued this frame included.
    size_t getQueuedCount() const;
    ambrix::AXLayout* getLayout() const { return m_layout; }

private:
    void startNext();

    // The comment chooser's frame job queues and asks while the notices' frame job steps the log.
    mutable std::mutex m_lock;

    ambrix::AXLayout* m_layout = nullptr;
    std::array<std::unique_ptr<TweetLog>, kPaneCount> m_panes;
    int32_t m_current = -1;
    bool m_visible = true;
    std::deque<int32_t> m_normal;
    std::deque<int32_t> m_priority;
    // Queued since the frame began: {id, priority}.
    std::vector<std::pair<int32_t, bool>> m_queuedThisFrame;
    bool m_busyAtFrameStart = false;
};

class FMTweet : public ambrix::AXSingleton<FMTweet> {
public:
    static constexpr float kSingleSeconds = 6.0f;
    static constexpr float kChainSeconds = 0.25f;
    // Trigger types of the condition table.
    static constexpr int32_t kTriggerGeneric = 0;
    static constexpr int32_t kTriggerMap = 1;
    static constexpr int32_t kTriggerEnemies = 3;
    static constexpr int32_t kTriggerItem = 10;
    static constexpr int32_t kTriggerGimmick = 17;
    static constexpr int32_t kTriggerFollowUp = 20;
    static constexpr int32_t kTriggerArea = 24;

    struct Candidate {
        int32_t id = -1;
        int32_t speaker = -1;
        int32_t nextId = -1;
    };

    FMTweet() = default;
    virtual ~FMTweet() = default;

    virtual void initialize() {}
    // Drops the waiting comments; the used ones stay used.
    virtual void clear();
    virtual bool update(float dt);

    bool tweetGeneric(const FMPartySpeakers& party);
    bool tweetEnemies(const FMPartySpeakers& party);
    bool tweetItem(const FMPartySpeakers& party, int32_t itemId);
    bool tweetGimmick(const FMPartySpeakers& party, int32_t key);
    bool tweetByTrigger(int32_t type, const FMPartySpeakers& party, int32_t key);
    // True when the map (area) has a comment for this party at all, used before or not.
    bool tweetMap(const FMPartySpeakers& party, int32_t mapId);
    bool tweetArea(const FMPartySpeakers& party, int32_t areaId);

    // The log the comments go to; by default the field notices' log.
    void setLog(FMTweetLog* log) { m_log = log; }
    FMTweetLog* getLog() const;

    const std::deque<Candidate>& getMainQueue() const { return m_mainQueue; }
    const std::deque<Candidate>& getChainQueue() const { return m_chainQueue; }
    float getNextTweetTimer() const { return m_nextTweetTimer; }

    // The character ids of the party's three slots.
    static FMPartySpeakers currentPartySpeakers();

protected:
    // The field map whose area record allows or forbids comments.
    virtual int32_t currentMap() const;

private:
    void collectCandidates(int32_t type, const FMPartySpeakers& party, std::vector<Candidate>* out,
                           std::vector<Candidate>* outAll, bool skipUsed) const;
    bool chooseAndQueue(const std::vector<Candidate>& candidates);
    Candidate findFollowUp(int32_t nextId) const;
    bool isUsed(int32_t id) const;
    bool logBusy() const;
    // Collects, filters by the key and chooses; answers whether any comment of outAll matched.
    bool tweetKeyed(int32_t type, const FMPartySpeakers& party, int32_t key, bool firstOnly, bool answerAny);

    std::deque<Candidate> m_mainQueue;
    std::deque<Candidate> m_chainQueue;
    std::vector<int32_t> m_shownSingles;
    std::vector<int32_t> m_shownChains;
    float m_nextTweetTimer = 1.0f;
    FMTweetLog* m_log = nullptr;
};
