// Reading event scripts and event messages.
#include "event/EventFiles.h"

#include "EventFileBytes.h"
#include "ambrix/file/AXBufferedFileInputStreamMemory.h"
#include "ambrix/language/LanguageSetting.h"
#include "event/EventTables.h"

namespace {

constexpr const char* kEventRoot = "ROOT:Event/";
// The smallest page record: four counts.
constexpr size_t kPageRecordBytes = 16;
// The smallest message record: eight words and the text length.
constexpr size_t kMessageRecordBytes = 36;
// The largest event file read: its bytes are copied into operator new's heap (User, 64 MiB), with
// the records parsed from them beside it. A larger file is refused as its stream opens.
constexpr uint64_t kMaxEventFileBytes = 16ull << 20;

// A word list of count words (held to the bytes left).
std::vector<uint32_t> readWords(EventFileBytes& in, int32_t count) {
    std::vector<uint32_t> words;
    if (count <= 0)
        return words;
    words.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        words.push_back(uint32_t(in.readInt()));
    return words;
}

} // namespace

std::string eventFilePath(const char* relative) {
    const std::string path = std::string(kEventRoot) + (relative != nullptr ? relative : "");
    return ambrix::localizePath(path.c_str());
}

std::vector<uint8_t> readEventFile(const char* relative) {
    const std::string path = eventFilePath(relative);
    ambrix::AXBufferedFileInputStreamMemory stream;
    stream.setSizeLimit(kMaxEventFileBytes);
    stream.setCopiedToDefaultHeap(true);
    std::vector<uint8_t> bytes;
    if (stream.open(path.c_str()) && stream.getData() != nullptr)
        bytes.assign(stream.getData(), stream.getData() + stream.getSize());
    stream.close();
    return bytes;
}

void parseEventScript(std::span<const uint8_t> bytes, EventData& data) {
    EventFileBytes in(bytes, "event script");
    const int32_t pageCount = in.readCount(kPageRecordBytes);
    for (int32_t page = 0; page < pageCount; ++page) {
        const std::vector<uint32_t> header = readWords(in, in.readCount(4));
        if (!header.empty())
            data.setPageHeader(page, header);
        const int32_t nameLength = in.readCount(1);
        if (nameLength > 0)
            data.setPageName(page, in.readText(nameLength));
        const int32_t commentLength = in.readCount(1);
        if (commentLength > 0)
            data.setPageComment(page, in.readText(commentLength));
        const std::vector<uint32_t> words = readWords(in, in.readCount(4));
        if (!words.empty())
            data.setPageWords(page, words, kEventWordsToEnd);
    }
    const int32_t blockCount = in.readCount(4);
    for (int32_t block = 0; block < blockCount; ++block)
        data.setPostProcessPage(readWords(in, in.readCount(4)));
    const int32_t stringCount = in.readCount(4);
    if (stringCount <= 1)
        return;
    for (int32_t number = 0; number < stringCount; ++number)
        data.setString(number, in.readText(in.readCount(1)));
}

bool loadEventScript(const char* relative, EventData& data) {
    const std::vector<uint8_t> bytes = readEventFile(relative);
    // A file that is missing or cannot be read holds no script, and says so: answering true here
    // would report a failed load as a success to any caller that tests the answer.
    if (bytes.empty())
        return false;
    parseEventScript(bytes, data);
    return true;
}

void parseEventMessages(std::span<const uint8_t> bytes, std::vector<BalloonMessageRecord>& list) {
    list.clear();
    EventFileBytes in(bytes, "event messages");
    const int32_t count = in.readCount(kMessageRecordBytes);
    for (int32_t i = 0; i < count; ++i) {
        BalloonMessageRecord record;
        record.mode = in.readInt();
        record.character = in.readInt();
        record.secondWord = in.readInt();
        record.speakerName = in.readInt();
        record.fifthWord = in.readInt();
        record.sixthWord = in.readInt();
        record.voiceNumber = in.readInt();
        record.frameKind = in.readInt();
        // The file has no placement: the balloon stands at the speaker.
        record.thirdWord = -1;
        record.textId = kEventMessageTextId;
        std::string text = in.readText(in.readCount(1));
        const size_t zero = text.find('\0');
        if (zero != std::string::npos)
            text.resize(zero);
        record.text = std::move(text);
        list.push_back(std::move(record));
    }
}

bool loadEventMessages(const char* relative, std::vector<BalloonMessageRecord>& list) {
    const std::vector<uint8_t> bytes = readEventFile(relative);
    parseEventMessages(bytes, list);
    return true;
}

bool loadEventMessagesOf(int32_t eventIndex, std::vector<BalloonMessageRecord>& list) {
    const char* path = getEventMessagePath(eventIndex);
    if (path == nullptr) {
        list.clear();
        return true;
    }
    return loadEventMessages(path, list);
}
