// The marquee table.
#include "field/data/FMDataMarqueeXml.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlRecordList.h"

namespace {

// The kinds in order; the data table names a record by the tag without its prefix.
constexpr const char* kMarqueeKindTags[FMDataMarqueeXml::kKindCount] = {
    "FM_MARQUEE_CHAT_UPDATE",       "FM_MARQUEE_JUKEBOX_UPDATE",      "FM_MARQUEE_TALVO_NEWS_UPDATE",
    "FM_MARQUEE_TRAIN_GAME_UPDATE", "FM_MARQUEE_TODAYS_PREMBO_UPDATE", "FM_MARQUEE_TALK_MATTER_GET",
};

struct MarqueeXmlRecord {
    std::string tag;
    std::string startEvent;
    std::string endEvent;
    int32_t textId = 0;
    int32_t priority = 0;
};

// Empty names give -1 without a lookup, so a row may leave either event blank. Other names get the
// "EVENT_" prefix the tag table expects.
int32_t marqueeEventIndex(const std::string& name) {
    if (name.empty())
        return -1;
    return findEventTag(("EVENT_" + name).c_str());
}

} // namespace

FMDataMarqueeXml* FMDataMarqueeXml::s_instance = nullptr;

FMDataMarqueeXml* FMDataMarqueeXml::getInstance() {
    if (s_instance == nullptr)
        s_instance = new FMDataMarqueeXml();
    return s_instance;
}

void FMDataMarqueeXml::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

// Compares the full tag, prefix included, and returns its place in kMarqueeKindTags:
// "FM_MARQUEE_JUKEBOX_UPDATE" gives 1. Null and unknown tags give -1. The array's order therefore
// fixes the kind numbers.
int32_t FMDataMarqueeXml::kindOfTag(const char* tag) {
    if (tag == nullptr)
        return -1;
    for (int32_t kind = 0; kind < kKindCount; ++kind)
        if (std::strcmp(tag, kMarqueeKindTags[kind]) == 0)
            return kind;
    return -1;
}

// The old records go first, so a failed load returns false and leaves the table empty.
bool FMDataMarqueeXml::reloadAllXml() {
    m_records.clear();
    FileXmlLoader loader;
    loader.addString(&MarqueeXmlRecord::tag, "FM_MARQUEE_TAG");
    loader.addString(&MarqueeXmlRecord::startEvent, "sEventTag");
    loader.addString(&MarqueeXmlRecord::endEvent, "fEventTag");
    loader.addInt(&MarqueeXmlRecord::textId, "STRING_ID");
    loader.addInt(&MarqueeXmlRecord::priority, "Num");
    if (!loader.loadEncoded(kFile))
        return false;
    std::vector<MarqueeXmlRecord> parsed;
    // The text belongs to the loader, so parsing has to finish before release() is called.
    const ByteBuffer* text = loader.textBuffer();
    const bool ok = parseXmlRecords(loader, text->data(), text->size(), parsed, kFile);
    loader.release();
    // Runs even when parsing failed: rows read up to then are still stored, and the caller learns
    // of the failure from the return value.
    for (const MarqueeXmlRecord& x : parsed) {
        const int32_t kind = kindOfTag(("FM_MARQUEE_" + x.tag).c_str());
        // A text id of 0 becomes -1, the same "none" value the event lookups give; the priority is
        // taken as it stands.
        m_records[kind] = {marqueeEventIndex(x.startEvent), marqueeEventIndex(x.endEvent),
                           x.textId == 0 ? -1 : x.textId, x.priority};
    }
    return ok;
}

const FMMarqueeRecord& FMDataMarqueeXml::getRecord(int32_t kind) { return m_records[kind]; }
