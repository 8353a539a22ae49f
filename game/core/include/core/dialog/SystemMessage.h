// The system message table: short messages of the game's own (confirmations, errors) with an
// optional speaker, portrait and voice, which the dialogs and the save screens turn into balloon
// messages. One entry per row of "Saves/systemMessage/SysMess.xml".
#pragma once

#include <cstdint>
#include <vector>

#include "event/Balloon.h"

class SystemMessage {
public:
    struct Entry {
        int32_t character = -1;   // "CharaTag", CHARA_ index
        int32_t speakerName = -1; // "NameTag"
        int32_t portraitTag = -1; // "BucTag"
        int32_t balloonMode = -1; // "BalloonMode", 0..9
        int32_t voiceNumber = -1; // "VoiceNo"
        int32_t textId = -1;      // "STRING_ID"; 0 and -1 both mean no text
    };

    // The data-load table's entry for the table.
    static constexpr int32_t kDataLoadEntry = 4;

    // Created on first use; released with the data tables.
    static SystemMessage* getInstance();
    static void releaseInstance();
    // Installs the table's load and release in the data-load table (null: removes them).
    static void installDataLoadEntry(bool install);

    // Rebuilds the entries from the system message file; false (entries kept) when it cannot be
    // read.
    bool loadAll();

    void setEntries(std::vector<Entry> entries);
    // Null outside 0 .. count - 1.
    const Entry* getEntry(int32_t n) const;
    size_t getCount() const { return m_entries.size(); }

    // Resets the record, then takes mode and frame kind from the entry's balloon mode and the
    // speaker, voice and text from the entry; nothing when either is null.
    static void toBalloonMessage(BalloonMessageRecord* record, const Entry* entry);
    // toBalloonMessage with entry n.
    void makeBalloonMessage(BalloonMessageRecord* record, int32_t n) const;
    // The record the in-mode dialogs build from entry n (mode and frame kind by whether a
    // character speaks); false (record untouched) outside the table.
    bool makeDialogMessage(BalloonMessageRecord& record, int32_t n) const;

private:
    std::vector<Entry> m_entries;
};
