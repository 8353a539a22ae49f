// Reading and handing out the event process lists.
#include "event/EventProcessData.h"

#include "EventProcessDataRecords.h"

#include "EventFileBytes.h"
#include "event/EventCmdArgList.h"
#include "event/EventExec.h"
#include "event/EventFiles.h"

namespace processdatarecords {

// The one holder of the parsed lists: it is created, filled from the file, and then read by event
// index and list number. The free functions below accept a null holder: loading then does nothing,
// and reading gives an end command and a count of 0.
EventProcessData* g_processData = nullptr;

} // namespace processdatarecords

namespace {

using processdatarecords::g_processData;

} // namespace

void EventProcessData::parse(std::span<const uint8_t> bytes) {
    m_events.clear();
    EventFileBytes in(bytes, "event process data");
    // An entry is at least its list count, a list at least its word count.
    const int32_t eventCount = in.readCount(4);
    for (int32_t event = 0; event < eventCount; ++event) {
        const int32_t listCount = in.readCount(4);
        for (int32_t list = 0; list < listCount; ++list) {
            const int32_t wordCount = in.readCount(4);
            // An empty list gets no map entry, so getWords() answers for it as for an unknown one.
            // Its number is still used up, so the lists after it keep theirs.
            if (wordCount <= 0)
                continue;
            std::vector<uint32_t>& words = m_events[event][list];
            words.reserve(size_t(wordCount));
            for (int32_t i = 0; i < wordCount; ++i)
                words.push_back(uint32_t(in.readInt()));
        }
        // Tested between events, so a quit leaves the events read so far with all their lists, and
        // the later ones absent.
        if (EventExec::isQuitRequested())
            return;
    }
}

void EventProcessData::load() {
    // parse() copies the words into its own vectors, so the file's bytes need to last only for
    // this call.
    parse(readEventFile(kEventProcessDataPath));
}

// Copies a list whole or not at all: 8 words fit a span of 8, while 9 are reported and left out.
// When it returns 0, a span that is not empty starts with ECT_END, so old words in the caller's
// buffer are not taken for a list.
int32_t EventProcessData::getWords(int32_t eventIndex, int32_t list, std::span<uint32_t> out) const {
    const std::vector<uint32_t>* words = nullptr;
    if (const auto event = m_events.find(eventIndex); event != m_events.end())
        if (const auto found = event->second.find(list); found != event->second.end())
            words = &found->second;
    if (words != nullptr && words->size() <= out.size()) {
        std::copy(words->begin(), words->end(), out.begin());
        return int32_t(words->size());
    }
    if (words != nullptr)
        debugPrintf("event: process list %d of event %d has %zu words, more than the %zu the caller holds; "
                    "it is not run\n",
                    list, eventIndex, words->size(), out.size());
    if (!out.empty())
        out[0] = ECT_END;
    return 0;
}

EventProcessData* createEventProcessData() {
    // A repeated call returns the existing holder with its lists intact.
    if (g_processData == nullptr)
        g_processData = new EventProcessData();
    return g_processData;
}

void destroyEventProcessData() {
    delete g_processData;
    // Clearing the pointer lets a later create build a new holder.
    g_processData = nullptr;
}

void loadEventProcessData() {
    if (g_processData != nullptr)
        g_processData->load();
}

int32_t getEventProcessWords(int32_t eventIndex, int32_t list, std::span<uint32_t> out) {
    if (g_processData != nullptr)
        return g_processData->getWords(eventIndex, list, out);
    if (!out.empty())
        out[0] = ECT_END;
    return 0;
}
