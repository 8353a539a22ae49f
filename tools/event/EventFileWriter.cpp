// Writing the event files.
#include "EventFileWriter.h"

namespace eventfiles {

namespace {

// Serialises event structures into flat byte streams through one small append-only writer. Each
// function fills its own Out front to back, with a count before each list and a byte length before
// each text, and ends by taking the buffer. Nothing is padded and no offsets are stored, so the
// order of the calls is the file format.
class Out {
public:
    void word(uint32_t value) {
        // Low byte first whatever the host's byte order: 0x7f000000 goes out as 00 00 00 7f.
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(uint8_t(value >> shift));
    }
    void count(size_t n) { word(uint32_t(n)); }
    void words(const std::vector<uint32_t>& list) {
        count(list.size());
        for (uint32_t value : list)
            word(value);
    }
    // The length counts bytes, and no terminator is added here; a caller whose format wants one
    // puts it into value.
    void text(const std::string& value) {
        count(value.size());
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace

std::vector<uint8_t> writeEventScript(const EventScript& script) {
    Out out;
    out.count(script.pages.size());
    for (const ScriptPage& page : script.pages) {
        out.words(page.header);
        out.text(page.name);
        out.text(page.comment);
        out.words(page.words);
    }
    out.count(script.blocks.size());
    for (const std::vector<uint32_t>& block : script.blocks)
        out.words(block);
    // A single string is dropped and a zero count written in its place, so the file still ends
    // with a string list.
    if (script.strings.size() < 2) {
        out.count(0);
        return out.take();
    }
    out.count(script.strings.size());
    for (const std::string& text : script.strings)
        out.text(text);
    return out.take();
}

std::vector<uint8_t> writeEventMessages(const std::vector<EventMessage>& messages) {
    Out out;
    out.count(messages.size());
    for (const EventMessage& message : messages) {
        // The order of this list is the order in the file; -1 is stored as 0xffffffff.
        for (int32_t value : {message.kind, message.speakerId, message.word3, message.nameEntry,
                              message.motion, message.expression, message.voiceIndex, message.frameStyle})
            out.word(uint32_t(value));
        // The zero byte is built as a one-character string because appending the literal "\0"
        // would add nothing. It counts in the length, so "Hi" is stored with length 3.
        out.text(message.text + std::string(1, '\0'));
    }
    return out.take();
}

std::vector<uint8_t> writeEventProcessData(const std::vector<std::vector<std::vector<uint32_t>>>& events) {
    Out out;
    out.count(events.size());
    for (const std::vector<std::vector<uint32_t>>& lists : events) {
        // An event without lists still writes a zero count, which keeps the later events at their
        // index.
        out.count(lists.size());
        for (const std::vector<uint32_t>& list : lists)
            out.words(list);
    }
    return out.take();
}

std::vector<uint8_t> writeEventCheckData(const std::vector<EventCheckEntry>& entries) {
    Out out;
    out.count(entries.size());
    // Fourteen words, 56 bytes, precede the group count in each record.
    for (const EventCheckEntry& entry : entries) {
        // The reserved words are written as zero.
        for (int32_t value : {entry.id, entry.priority, entry.repeatable, 0, entry.needsFlag1, 0, 0, 0, entry.from[0],
                              entry.from[1], entry.from[2], entry.to[0], entry.to[1], entry.to[2]})
            out.word(uint32_t(value));
        out.count(entry.groups.size());
        for (const std::vector<int32_t>& group : entry.groups)
            out.words(std::vector<uint32_t>(group.begin(), group.end()));
    }
    return out.take();
}

std::vector<uint8_t> writeBalloonSelectData(const std::vector<std::vector<std::string>>& groups) {
    Out out;
    out.count(groups.size());
    for (const std::vector<std::string>& group : groups) {
        out.count(group.size());
        // c_str() ends in a zero byte, so copying size() + 1 characters takes it along: "Yes"
        // becomes four bytes.
        for (const std::string& choice : group)
            out.text(std::string(choice.c_str(), choice.size() + 1));
    }
    return out.take();
}

} // namespace eventfiles
