// The run's record of numbered events.
#include "core/event/EventRunLog.h"

#include <algorithm>
#include <cmath>

#include "camera/PositionTarget.h"
#include "event/EventTables.h"
#include "event/chara/Chara.h"
#include "event/chara/EventExecChara.h"
#include "save/sections/UserDataEvent.h"

namespace {

EventRunLog::FrameSource g_frameSource = nullptr;
// One log for the whole program, shared by all managers; the first g_count entries are valid.
EventRunRecord g_records[EventRunLog::kMaxRecords];
int32_t g_count = 0;
int64_t g_charaCommandsAtStart = 0;
int32_t g_captionSinceStart = -1;

} // namespace

void EventRunLog::setFrameSource(FrameSource source) {
    g_frameSource = source;
}

int32_t EventRunLog::currentFrame() {
    // -1 stands for an unknown frame as long as no source is set.
    return g_frameSource != nullptr ? g_frameSource() : -1;
}

void EventRunLog::recordStart() {
    // The taken count is a running total, so an event's share is a difference: 120 at the start
    // and 134 at the end give 14 commands.
    g_charaCommandsAtStart = EventExecChara::getTakenCount();
    g_captionSinceStart = -1;
}

// A later caption replaces an earlier one, so the record keeps the last one noted.
void EventRunLog::noteCaption(int32_t number) { g_captionSinceStart = number; }

void EventRunLog::recordEnd(int32_t eventIndex, int32_t startFrame, std::span<const int32_t> pagesEntered) {
    // Once the log is full, further events are dropped and the oldest records stay.
    if (eventIndex < 0 || g_count >= kMaxRecords)
        return;
    EventRunRecord& record = g_records[g_count++];
    // clear() resets only the count, so a reused slot can hold old values. Without this,
    // playerFound could stay true from an earlier event, since it is only written when a player is
    // found.
    record = EventRunRecord();
    record.eventIndex = eventIndex;
    record.startFrame = startFrame;
    record.endFrame = currentFrame();
    // A longer list is cut to the first kMaxPages pages, the size of the record's array.
    record.pageCount = int32_t(std::min(pagesEntered.size(), size_t(EventRunRecord::kMaxPages)));
    std::copy_n(pagesEntered.begin(), record.pageCount, record.pages);
    record.charaCommands = EventExecChara::getTakenCount() - g_charaCommandsAtStart;
    record.caption = g_captionSinceStart;
    if (const Chara* player = queryEventChara(OBJ_TYPE_CHARA, UserDataEvent::getFlagValue4())) {
        record.playerFound = true;
        record.playerX = player->getPosition().getX();
        record.playerZ = player->getPosition().getZ();
    }
}

int32_t EventRunLog::getCount() {
    return g_count;
}

const EventRunRecord* EventRunLog::get(int32_t index) {
    // Points into the fixed array: the pointer stays valid, but its contents change when the slot
    // is reused after clear().
    return index >= 0 && index < g_count ? &g_records[index] : nullptr;
}

void EventRunLog::clear() {
    g_count = 0;
}

std::string EventRunLog::describe(const EventRunRecord& record) {
    const char* name = getEventIdName(record.eventIndex);
    std::string text = std::string("event ") + (name != nullptr ? name : "?") + ": started at frame " +
                       std::to_string(record.startFrame) + ", ended at frame " +
                       std::to_string(record.endFrame) + " (pages";
    for (int32_t i = 0; i < record.pageCount; ++i)
        text += " " + std::to_string(record.pages[i]);
    text += ")";
    // Caption 0 counts as shown; only a negative number means none.
    if (record.caption >= 0)
        text += "; caption " + std::to_string(record.caption) + " shown";
    return text;
}

void EventRunLog::noteConversation(int32_t linesShown, int32_t choice, int32_t logLines) {
    // Adds to the newest record, so it has to be called after recordEnd for the event in question;
    // with an empty log the values are dropped.
    if (g_count == 0)
        return;
    EventRunRecord& record = g_records[g_count - 1];
    record.linesShown = linesShown;
    record.choice = choice;
    record.logLines = logLines;
}

std::string EventRunLog::describeCharacters(const EventRunRecord& record) {
    // An empty string tells the caller that there is nothing to report about characters.
    if (record.charaCommands == 0 && !record.playerFound)
        return std::string();
    const char* name = getEventIdName(record.eventIndex);
    std::string text = std::string("event ") + (name != nullptr ? name : "?") +
                       ": character commands taken " + std::to_string(record.charaCommands) + "; ";
    if (!record.playerFound)
        return text + "no player character";
    // lround rounds halves away from zero: 12.5 becomes 13 and -12.5 becomes -13.
    return text + "player moved to (" + std::to_string(std::lround(record.playerX)) + ", " +
           std::to_string(std::lround(record.playerZ)) + ")";
}

std::string EventRunLog::describeConversation(const EventRunRecord& record) {
    const char* name = getEventIdName(record.eventIndex);
    std::string text = std::string("event ") + (name != nullptr ? name : "?") + ": " +
                       std::to_string(record.linesShown) + " lines shown, ";
    text += record.choice >= 0 ? "choice " + std::to_string(record.choice) + " taken" : std::string("no choice");
    return text + "; message log " + std::to_string(record.logLines) + " lines";
}
