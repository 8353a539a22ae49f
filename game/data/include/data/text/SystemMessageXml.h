// The system message file "Saves/systemMessage/SysMess.xml": one row per message with the
// speaking character, the speaker's name, the portrait and the balloon mode as tag names, the
// voice number and the text id as a decimal number. Tags and names resolve to indices at load
// time, -1 when empty or unknown; a text id of 0 (or none) is -1.
#pragma once

#include <cstdint>
#include <vector>

struct SystemMessageRow {
    int32_t character = -1;   // "CharaTag"
    int32_t speakerName = -1; // "NameTag"
    int32_t portraitTag = -1; // "BucTag"
    int32_t balloonMode = -1; // "BalloonMode"
    int32_t voiceNumber = -1; // "VoiceNo"
    int32_t textId = -1;      // "STRING_ID"
};

namespace SystemMessageXml {

inline constexpr const char* kFile = "Saves/systemMessage/SysMess.xml";

// Reads the plain file's rows into rows (replaced). False, with rows empty, when the file cannot
// be read; a file that does not parse leaves rows empty and answers true.
bool loadSystemMessage(std::vector<SystemMessageRow>& rows);

} // namespace SystemMessageXml
