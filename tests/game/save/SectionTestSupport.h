// Fixtures for the game save sections: a fixture that registers the real sections, starts every
// test from a new game with no game services installed and records the goal notifications; and
// helpers that write one section into an archive buffer, hand-build a section record, and read a
// section back from a buffer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "data/files/ByteBuffer.h"
#include "data/story/FriendData.h"
#include "save/archive/AchievementUpdater.h"
#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveArchive.h"
#include "save/archive/SaveSectionServices.h"
#include "save/archive/UserDataBase.h"
#include "save/sections/UserDataInfo.h"

namespace savetest {

class RecordingSink : public AchievementSink {
public:
    void handleEvent(const AchievementEvent& event) override { events.push_back(event); }
    void checkAll() override { ++checks; }
    int count(int32_t kind) const {
        int n = 0;
        for (const AchievementEvent& e : events)
            n += e.m_kind == kind ? 1 : 0;
        return n;
    }
    std::vector<AchievementEvent> events;
    int checks = 0;
};

class SectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        saveServices() = SaveSectionServices{};
        registerGameSaveSections();
        setGameDataLoaded(true);
        resetGameSections(true);
        AchievementUpdater::setSink(&sink);
    }
    void TearDown() override {
        AchievementUpdater::setSink(nullptr);
        unregisterGameSaveSections();
        saveServices() = SaveSectionServices{};
        FriendData::releaseInstance(); // the new-game reset asked it for the friends' limits
    }
    RecordingSink sink;
};

// An archive buffer: the header, then the records the writer adds at top level.
inline void buildArchive(ByteBuffer& buffer, const std::function<void(UserDataBase&)>& writer,
                         uint32_t capacity = kGameArchiveBytes) {
    buffer.reserve(capacity);
    buffer.clear();
    UserDataBase out;
    out.attachAppend(&buffer);
    const uint8_t header[kSaveArchiveHeaderBytes] = {};
    out.writeBytes(header, sizeof header, 1);
    writer(out);
}

// Writes one section's record into buffer.
inline void writeSection(UserDataBase& section, ByteBuffer& buffer) {
    buildArchive(buffer, [&](UserDataBase&) {
        section.resetCursor();
        section.attachAppend(&buffer);
        section.beginRecord(section.getRecordName());
        section.write();
        section.endRecord();
    });
}

// A record of the section's name whose payload the writer builds.
inline void buildSectionRecord(ByteBuffer& buffer, const char* name, const std::function<void(UserDataBase&)>& writer) {
    buildArchive(buffer, [&](UserDataBase& out) {
        out.beginRecord(name);
        writer(out);
        out.endRecord();
    });
}

// An array field whose blob claims more bytes than its record holds: the count says claimed, the
// record holds the first held bytes of data.
inline void writeCutShortArray(UserDataBase& out, const char* name, const void* data, uint32_t held, uint32_t claimed,
                               uint32_t elementSize) {
    out.beginRecord(name);
    out.writeBytes(&claimed, sizeof claimed, sizeof claimed);
    out.writeBytes(data, held, elementSize);
    out.endRecord();
}

// Finds the section's record and reads it; false when the record is missing.
inline bool readSection(UserDataBase& section, ByteBuffer& buffer, bool* answer = nullptr) {
    section.resetCursor();
    section.attach(&buffer, kSaveArchiveHeaderBytes);
    if (!section.findRecord(section.getRecordName()))
        return false;
    const bool result = section.read();
    if (answer != nullptr)
        *answer = result;
    return true;
}

// The payload bytes of the first record called name inside the buffer (searching every level).
inline std::vector<uint8_t> fieldBytes(ByteBuffer& buffer, const char* sectionName, const char* fieldName) {
    UserDataBase in;
    in.attach(&buffer, kSaveArchiveHeaderBytes);
    std::vector<uint8_t> bytes;
    if (!in.findRecord(sectionName) || !in.findRecord(fieldName))
        return bytes;
    const uint32_t length = in.getRecordLength() - kRecordLengthBytes - uint32_t(std::strlen(fieldName)) - 1;
    bytes.assign(buffer.data() + in.position(), buffer.data() + in.position() + length);
    return bytes;
}

// Text field n (0 the title, 1 the play time, 2 the date) of the info block as the written "Info"
// record holds it: the block goes out in 4-byte words, each byte-reversed; the text ends at its 0.
inline std::string writtenInfoText(size_t field) {
    UserDataInfo section;
    ByteBuffer buffer;
    writeSection(section, buffer);
    UserDataBase in;
    in.attach(&buffer, kSaveArchiveHeaderBytes);
    if (!in.findRecord("Info") || buffer.size() < in.position() + UserDataInfo::kBlockBytes)
        return "<no info record>";
    const uint8_t* text = buffer.data() + in.position() + field * UserDataInfo::kTextBytes;
    std::string out;
    for (size_t i = 0; i < UserDataInfo::kTextBytes && text[i ^ 3] != 0; ++i)
        out.push_back(char(text[i ^ 3]));
    return out;
}

} // namespace savetest
