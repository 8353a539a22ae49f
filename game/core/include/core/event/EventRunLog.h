// What numbered events did in a run: the frame an event handed out its first command, the frame
// it ended and the pages it ran, for the run summary the executable prints. Kept in a fixed table,
// not the heaps, so it outlives them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct EventRunRecord {
    static constexpr int32_t kMaxPages = 8;

    int32_t eventIndex = -1;
    int32_t startFrame = -1;
    int32_t endFrame = -1;
    int32_t pages[kMaxPages] = {};
    int32_t pageCount = 0;
    // The conversation of the event: lines shown, the choice taken (-1 none) and the message
    // log's size when it ended; linesShown -1 when the event had no conversation.
    int32_t linesShown = -1;
    int32_t choice = -1;
    int32_t logLines = 0;
    // Character commands the characters' executors took while the event ran, and where the map
    // player's character stood at its end (when one answered).
    int64_t charaCommands = 0;
    bool playerFound = false;
    float playerX = 0.0f;
    float playerZ = 0.0f;
    // The last caption the event showed (-1 none).
    int32_t caption = -1;
};

class EventRunLog {
public:
    static constexpr int32_t kMaxRecords = 16;
    using FrameSource = int32_t (*)();

    // The application's frame counter (none: every frame reads -1).
    static void setFrameSource(FrameSource source);
    static int32_t currentFrame();
    // Notes that an event hands out its first command.
    static void recordStart();
    // Notes an ending numbered event (a negative index is no numbered event): the frame it handed
    // out its first command and the pages it entered, as the event queue hands them over. Events
    // past the table's size are not kept.
    static void recordEnd(int32_t eventIndex, int32_t startFrame, std::span<const int32_t> pagesEntered);
    static int32_t getCount();
    static const EventRunRecord* get(int32_t index);
    static void clear();
    // "event EVENT_CE01_010: started at frame 3, ended at frame 95 (pages 998 0 999)"
    static std::string describe(const EventRunRecord& record);
    // Adds the conversation to the newest record.
    static void noteConversation(int32_t linesShown, int32_t choice, int32_t logLines);
    // A caption came on screen while an event ran; the event's record keeps the last one.
    static void noteCaption(int32_t number);
    // "event EVENT_CE01_010: 3 lines shown, choice 0 taken; message log 3 lines"
    static std::string describeConversation(const EventRunRecord& record);
    // "event EVENT_CE01_010: character commands taken 4; player moved to (150, -20)"; empty when
    // the event took none and no player answered.
    static std::string describeCharacters(const EventRunRecord& record);
};
