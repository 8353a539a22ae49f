// One line of event text as the message files hold it and the speech balloon shows it. Its own
// header, so the file readers know the record without the balloon.
#pragma once

#include <cstdint>
#include <string>

// One line of event text (fields in record order). Text ids of 0x7FFF0000 and above are not
// looked up: the record carries its own text.
struct BalloonMessageRecord {
    static constexpr int32_t kInlineTextMark = 0x7FFF0000;
    static constexpr int32_t kResetMode = -1;
    static constexpr int32_t kResetFrameKind = -1;

    // The BALLOON_MODE_ kind.
    int32_t mode = kResetMode;
    // The speaking character.
    int32_t character = -1;
    // Carried, not read.
    int32_t secondWord = -1;
    // The field character (an NPC) the balloon points at instead of the speaker; -1 none.
    int32_t thirdWord = -1;
    // The speaker name entry of the name plate and the log.
    int32_t speakerName = -1;
    // Body motion set 0..85 and facial expression 0..31 of the speaker.
    int32_t fifthWord = -1;
    int32_t sixthWord = -1;
    // Relative to the event's message base; -1 no voice.
    int32_t voiceNumber = -1;
    int32_t frameKind = kResetFrameKind;
    int32_t textId = -1;
    std::string text;
    // The message's place in the shown-message history; written only when shown messages are
    // copied out of a balloon.
    int32_t historyIndex = -1;

    void reset() { *this = BalloonMessageRecord(); }
};
