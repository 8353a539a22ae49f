// The talk topic states kept in the save data (30 int32, "talkMatterStatus"): a topic is revealed
// by the story or a field gimmick, new until looked at, blocked while one of its block windows is
// open, used when chosen in the picker, and expired once its appearance window closes. An event
// window (start, end) is open when the start has run (-1 counts as run) and the end has not (-1
// counts as not run); a window with both ends -1 is absent.
#pragma once

#include <cstdint>
#include <vector>

struct TalkMatterRecord;

namespace TalkMatterStatus {
enum State : int32_t {
    kUnseen = 0,
    kNew = 1,
    kRead = 2,
    kNewBlocked = 3,
    kReadBlocked = 4,
    kUsed = 5,
    kExpired = 6,
};
inline constexpr int32_t kMarqueeTopic = 5;

void set(int32_t topic, int32_t state);
bool isNew(int32_t topic);
bool isBlocked(int32_t topic);
bool isUnseen(int32_t topic);
// Any state but 0, 5 and 6 (so an id outside 0..29, whose state reads -1, counts as live).
bool isLive(int32_t topic);
bool isUsed(int32_t topic);
bool isExpired(int32_t topic);
bool hasNewTopic();
bool isEventTopic(int32_t topic);
bool isGimmickTopic(int32_t topic);
// A record exists and its appearance window is absent or open.
bool canAppearNow(int32_t topic);
// 1 -> 2 and 3 -> 4; other states stay.
void markRead(int32_t topic);
// For every record in table order: appear as an event topic, block update, expiry.
void onEventExecuted();
// For the topic's record: appear as a gimmick topic, block update, expiry.
void onGimmickUsed(int32_t topic);
void appearEventTopic(int32_t topic);
void refreshBlocks();
// The live topics in table order, less those whose table chat has news.
void collectOfferedTopics(std::vector<const TalkMatterRecord*>& out);
} // namespace TalkMatterStatus
