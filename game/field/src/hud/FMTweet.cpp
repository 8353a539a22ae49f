// The party's comments on the field and their log.
#include "field/hud/FMTweet.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/items/ItemStatusData.h"
#include "data/sound/SeRequest.h"
#include "data/text/TextTable.h"
#include "data/sound/VoiceRequest.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataTweet.h"
#include "field/mode/FMGlobal.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorldFacts.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"
#include "vxgl/math/Random.h"

namespace {

// Chooses party comments for field triggers and plays them one at a time, each in its speaker's
// pane. FMTweet filters the tweet table by party, event window and earlier use, rolls a chance and
// queues the result. Its update paces those queues and hands single ids to FMTweetLog::enqueue.
// FMTweetLog::beginFrame moves these into a priority or a normal queue, from which the log's
// update starts the next comment once no pane is current. The log guards its queues and current
// speaker with one mutex.
std::string tweetPaneName(const char* format, int32_t speaker) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, format, speaker);
    return buffer;
}

// Comments wait while another field state than free movement is in front. This reads the front
// state's id, as the comment feed asks, so a screen over the field that reports the free-movement
// id (the school map) lets comments through; the run records' stricter test is
// FMStateCore::isFreeMovementInFront.
bool isFreeMovementIdInFront() {
    const FMStateCore* states = FMStateCore::getInstance();
    // Without a state core nothing can be in front, so comments are let through.
    return states == nullptr || states->getCurrentStateId() == FM_STATE_NORMAL;
}

} // namespace

// ---- one speaker's pane ----

FMTweetLog::TweetLog::TweetLog(ambrix::AXLayout* layout, int32_t speaker)
    : FMHudElementBase(layout, tweetPaneName("Null_twt_pc0%d", speaker).c_str(),
                       tweetPaneName("Tag_fld_tweet_pc0%d_in", speaker).c_str(),
                       tweetPaneName("Tag_fld_tweet_pc0%d_out", speaker).c_str()),
      m_textPane(fmhud::findPane(layout, "Txt_tweet")), m_framePane(fmhud::findPane(layout, "fld_twt_msg_base")) {}

// Restarts the clock and keeps the voice id, because update later polls both to decide when the
// pane may close.
void FMTweetLog::TweetLog::show(const FMTweetRecord& record) {
    std::string text;
    TextTable::copyText(record.textId, text);
    ambrix::setPaneText(m_textPane, text.c_str(), true);
    m_displayTime = 0.0f;
    m_voiceId = record.voiceId;
    SoundUtil::playVoice(m_voiceId, kVoiceChannel);
    SoundUtil::playSe(kTweetSe);
    in();
}

// Once the entry animation ends, the comment stays until the minimum time has passed and its voice
// has stopped; then out() starts the exit.
void FMTweetLog::TweetLog::update(float dt) {
    FMHudElementBase::update(dt);
    if (isIn()) {
        fmhud::setVisible(m_textPane, true);
        fmhud::setVisible(m_framePane, true);
    } else {
        // The root stays visible until the exit animation has finished, otherwise the pane would
        // vanish at once.
        if (!fmhud::isPlaying(m_outAnim))
            fmhud::setVisible(m_root, false);
        return;
    }
    if (fmhud::isPlaying(m_inAnim))
        return;
    // Time counts only after the entry animation. The frame that crosses the minimum still
    // returns, so closing is considered one update later at the earliest.
    if (m_displayTime <= kMinimumSeconds) {
        m_displayTime += dt;
        return;
    }
    // A negative voice id means a silent comment, which does not wait for the channel.
    if (m_voiceId >= 0 && SoundUtil::isVoiceChannelPlaying(kVoiceChannel))
        return;
    out();
}

// Text and frame are hidden here and shown again by update while the pane is in.
void FMTweetLog::TweetLog::reset() {
    fmhud::setVisible(m_textPane, false);
    fmhud::setVisible(m_framePane, false);
    FMHudElementBase::reset();
}

// ---- the log ----

FMTweetLog::FMTweetLog() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load("05_field_tweet");
    for (int32_t k = 0; k < kPaneCount; ++k)
        m_panes[size_t(k)] = std::make_unique<TweetLog>(m_layout, k);
}

FMTweetLog::~FMTweetLog() {
    // The panes hold pointers into the layout, so they go before it is deleted.
    for (auto& pane : m_panes)
        pane.reset();
    ambrix::deleteLayout(m_layout);
}

FMTweetLog::TweetLog* FMTweetLog::getPane(int32_t speaker) const {
    // Any speaker outside the panes gives null. m_current uses -1 for "nobody speaking" and relies
    // on this.
    return speaker >= 0 && speaker < kPaneCount ? m_panes[size_t(speaker)].get() : nullptr;
}

void FMTweetLog::update(float dt) {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (TweetLog* pane = getPane(m_current)) {
        pane->update(dt);
        // Clearing m_current here leaves the next comment to the following update, so two panes
        // never overlap.
        if (!pane->isActive())
            m_current = -1;
    } else {
        startNext();
    }
    if (m_layout != nullptr)
        m_layout->update(dt);
}

// Call this with m_lock held, as update does; std::mutex is not recursive, so locking again here
// would be an error.
void FMTweetLog::startNext() {
    // The state test only holds back new comments. One already on show runs to its end, and the
    // waiting ids stay queued.
    if ((m_priority.empty() && m_normal.empty()) || !isFreeMovementIdInFront())
        return;
    std::deque<int32_t>& queue = m_priority.empty() ? m_normal : m_priority;
    const int32_t id = queue.front();
    // The id is removed before it is looked up, so an unknown tweet or a speaker without a pane
    // costs one update and cannot block the queue.
    queue.pop_front();
    const FMDataTweet* table = FMDataTweet::getInstance();
    const FMTweetRecord* record = table != nullptr ? table->getTweet(id) : nullptr;
    // Only speakers 0 to 2 have a pane; any other comment is dropped.
    TweetLog* pane = record != nullptr ? getPane(record->member) : nullptr;
    if (pane == nullptr)
        return;
    m_current = record->member;
    pane->show(*record);
}

void FMTweetLog::draw() {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_visible && m_layout != nullptr)
        m_layout->draw();
}

// Drops waiting ids, including those not yet sorted by beginFrame, and cuts off the pane on show
// without its exit animation.
void FMTweetLog::clear() {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_normal.clear();
    m_priority.clear();
    m_queuedThisFrame.clear();
    m_busyAtFrameStart = false;
    if (TweetLog* pane = getPane(m_current))
        pane->reset();
    m_current = -1;
}

bool FMTweetLog::enqueue(int32_t tweetId, bool priority) {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (tweetId < 0)
        return false;
    // Parked until beginFrame, so a comment cannot start before the next frame begins.
    m_queuedThisFrame.emplace_back(tweetId, priority);
    return true;
}

void FMTweetLog::beginFrame() {
    const std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& [id, priority] : m_queuedThisFrame)
        (priority ? m_priority : m_normal).push_back(id);
    m_queuedThisFrame.clear();
    const TweetLog* pane = getPane(m_current);
    // A snapshot taken once per frame: FMTweet::update gets the same answer whether or not the log
    // has already advanced its pane.
    m_busyAtFrameStart = pane != nullptr && pane->isActive();
}

bool FMTweetLog::wasBusyAtFrameStart() const {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_busyAtFrameStart;
}

size_t FMTweetLog::getQueuedCount() const {
    const std::lock_guard<std::mutex> guard(m_lock);
    // Counts waiting comments only; the one on show has already left its queue.
    return m_normal.size() + m_priority.size() + m_queuedThisFrame.size();
}

bool FMTweetLog::isBusy() const {
    const std::lock_guard<std::mutex> guard(m_lock);
    const TweetLog* pane = getPane(m_current);
    // Queued comments do not make the log busy, only a pane that is still active.
    return pane != nullptr && pane->isActive();
}

// ---- choosing ----

FMTweetLog* FMTweet::getLog() const {
    // A log set on this object takes precedence over the one owned by the notices.
    if (m_log != nullptr)
        return m_log;
    FMAdvertiseCore* notices = FMGlobal::getAdvertiseCore();
    return notices != nullptr ? notices->getTweetLog() : nullptr;
}

bool FMTweet::logBusy() const {
    const FMTweetLog* log = getLog();
    return log != nullptr && log->isBusy();
}

int32_t FMTweet::currentMap() const { return getCurrentFieldMapId(); }

FMPartySpeakers FMTweet::currentPartySpeakers() {
    int32_t ids[UserDataParty::kSlotCount];
    UserDataParty::getSquadCharaIds(ids);
    return {ids[0], ids[1], ids[2]};
}

// Comments already handed to the log still play, and the used lists and pacing timer are kept.
void FMTweet::clear() {
    m_mainQueue.clear();
    m_chainQueue.clear();
}

bool FMTweet::isUsed(int32_t id) const {
    return std::find(m_shownSingles.begin(), m_shownSingles.end(), id) != m_shownSingles.end() ||
           std::find(m_shownChains.begin(), m_shownChains.end(), id) != m_shownChains.end();
}

// Fills out with comments that fit the party and the event window, leaving out used ones if
// skipUsed is set. outAll, when given, also receives the used ones. An unknown type adds nothing
// to either.
void FMTweet::collectCandidates(int32_t type, const FMPartySpeakers& party, std::vector<Candidate>* out,
                                std::vector<Candidate>* outAll, bool skipUsed) const {
    const FMDataTweet* table = FMDataTweet::getInstance();
    const std::vector<const FMTweetRecord*>* tweets = table != nullptr ? table->getTweetsOfKind(type) : nullptr;
    if (tweets == nullptr)
        return;
    for (const FMTweetRecord* tweet : *tweets) {
        for (int32_t slot : party) {
            // An empty slot (-1) never matches.
            if (slot < 0 || tweet->member != slot || !UserDataEvent::isBetween(tweet->afterEvent, tweet->beforeEvent, false))
                continue;
            const Candidate candidate{tweet->id, tweet->member, tweet->nextId};
            if (outAll != nullptr)
                outAll->push_back(candidate);
            if (!skipUsed || !isUsed(tweet->id))
                out->push_back(candidate);
            // One match is enough; going on would add the comment twice if two slots held the same
            // id.
            break;
        }
    }
}

FMTweet::Candidate FMTweet::findFollowUp(int32_t nextId) const {
    const FMDataTweet* table = FMDataTweet::getInstance();
    const std::vector<const FMTweetRecord*>* tweets =
        table != nullptr ? table->getTweetsOfKind(kTriggerFollowUp) : nullptr;
    if (tweets != nullptr)
        for (const FMTweetRecord* tweet : *tweets)
            if (tweet->id == nextId)
                return {tweet->id, tweet->member, tweet->nextId};
    return {};
}

bool FMTweet::chooseAndQueue(const std::vector<Candidate>& candidates) {
    const FMDataInformation* info = FMDataInformation::getInstance();
    const FMAreaRecord* area = info != nullptr ? info->getAreaInfo(currentMap()) : nullptr;
    // The area record's flag1 is the byte that allows comments on the map.
    if (area == nullptr || area->flag1 == 0 || candidates.empty())
        return false;
    // The upper bound is the last valid index, so the empty check above must come first: an empty
    // list would give -1.
    const Candidate& chosen = candidates[size_t(randRange(0, int32_t(candidates.size()) - 1))];
    // Candidates are built from this same table, so a list that is not empty implies that it
    // exists.
    const FMDataTweet* table = FMDataTweet::getInstance();
    const FMTweetRecord* record = table->getTweet(chosen.id);
    const FMTweetCondition* kind = record != nullptr ? table->getCondition(record->condition) : nullptr;
    // A failed roll marks nothing as used, so the comment can be chosen on a later trigger.
    if (kind == nullptr || !randPercent(kind->chance))
        return false;
    if (chosen.nextId == -1) {
        m_mainQueue.push_back(chosen);
        // Marked when queued, not when shown, so a comment dropped by clear() still counts as
        // used.
        m_shownSingles.push_back(chosen.id);
    } else {
        // The opening comment goes in before its answer, and both are marked as used so that
        // neither is picked again alone.
        m_chainQueue.push_back(chosen);
        const Candidate followUp = findFollowUp(chosen.nextId);
        m_chainQueue.push_back(followUp);
        m_shownChains.push_back(chosen.id);
        m_shownChains.push_back(followUp.id);
    }
    return true;
}

bool FMTweet::tweetGeneric(const FMPartySpeakers& party) {
    if (logBusy())
        return false;
    std::vector<Candidate> candidates;
    collectCandidates(kTriggerGeneric, party, &candidates, nullptr, true);
    return chooseAndQueue(candidates);
}

// Unlike the other triggers, this one neither waits for the log nor skips used comments, so enemy
// comments can repeat.
bool FMTweet::tweetEnemies(const FMPartySpeakers& party) {
    std::vector<Candidate> candidates;
    collectCandidates(kTriggerEnemies, party, &candidates, nullptr, false);
    return chooseAndQueue(candidates);
}

bool FMTweet::tweetItem(const FMPartySpeakers& party, int32_t itemId) {
    if (logBusy())
        return false;
    const ItemDataRecord* item = ItemStatusData::find(itemId);
    const FMDataTweet* table = FMDataTweet::getInstance();
    if (table == nullptr)
        return false;
    std::vector<Candidate> candidates, filtered;
    collectCandidates(kTriggerItem, party, &candidates, nullptr, true);
    for (const Candidate& c : candidates) {
        const FMTweetCondition* kind = table->getCondition(table->getTweet(c.id)->condition);
        // An unknown item or a negative parameter matches nothing, and a positive spare[0]
        // excludes the comment. Only the item's first category is compared.
        if (item != nullptr && kind->parameter >= 0 && kind->parameter == item->categories[0] && kind->spare[0] <= 0)
            filtered.push_back(c);
    }
    return chooseAndQueue(filtered);
}

// With answerAny the result tells whether the party has a comment for the key, not whether one was
// queued. If the only comment for key 12 is already used, filtered is empty and nothing is queued,
// yet all still holds it and the answer is true. A busy log gives false before any of this.
bool FMTweet::tweetKeyed(int32_t type, const FMPartySpeakers& party, int32_t key, bool firstOnly, bool answerAny) {
    if (logBusy())
        return false;
    const FMDataTweet* table = FMDataTweet::getInstance();
    if (table == nullptr)
        return false;
    auto matches = [&](const Candidate& c) {
        return table->getCondition(table->getTweet(c.id)->condition)->parameter == key;
    };
    std::vector<Candidate> candidates, all, filtered;
    collectCandidates(type, party, &candidates, answerAny ? &all : nullptr, true);
    for (const Candidate& c : candidates) {
        if (!matches(c))
            continue;
        filtered.push_back(c);
        // Keeping just the first match makes the choice follow table order instead of chance.
        if (firstOnly)
            break;
    }
    const bool queued = chooseAndQueue(filtered);
    if (!answerAny)
        return queued;
    return std::any_of(all.begin(), all.end(), matches);
}

bool FMTweet::tweetGimmick(const FMPartySpeakers& party, int32_t key) {
    return tweetKeyed(kTriggerGimmick, party, key, false, false);
}

bool FMTweet::tweetByTrigger(int32_t type, const FMPartySpeakers& party, int32_t key) {
    return tweetKeyed(type, party, key, true, false);
}

bool FMTweet::tweetMap(const FMPartySpeakers& party, int32_t mapId) {
    return tweetKeyed(kTriggerMap, party, mapId, false, true);
}

bool FMTweet::tweetArea(const FMPartySpeakers& party, int32_t areaId) {
    return tweetKeyed(kTriggerArea, party, areaId, false, true);
}

// ---- pacing ----

bool FMTweet::update(float dt) {
    FMTweetLog* log = getLog();
    if (m_nextTweetTimer > 0.0f) {
        // The pause between comments does not run down while one was on show at frame start. With
        // 0.5 left and a dt of 0.6 the timer stops at 0, and the next update hands out a comment.
        if (log == nullptr || !log->wasBusyAtFrameStart())
            m_nextTweetTimer = std::max(0.0f, m_nextTweetTimer - dt);
        return true;
    }
    // Chains go before singles here and enter the log's priority queue, so a waiting single does
    // not come between a comment and its answer.
    if (!m_chainQueue.empty()) {
        if (log != nullptr)
            log->enqueue(m_chainQueue.front().id, true);
        // Removed even without a log, so old comments do not pile up and play later.
        m_chainQueue.pop_front();
        m_nextTweetTimer = kChainSeconds;
    } else if (!m_mainQueue.empty()) {
        if (log != nullptr)
            log->enqueue(m_mainQueue.front().id, false);
        m_mainQueue.pop_front();
        m_nextTweetTimer = kSingleSeconds;
    }
    return true;
}
