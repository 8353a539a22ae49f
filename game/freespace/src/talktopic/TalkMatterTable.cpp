// Loading the talk topic table.
#include "freespace/talktopic/TalkMatterTable.h"

#include <string>

#include "../FreeTimeSingleton.h"
#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlRecordList.h"

namespace {

// Holds the one talk topic table and fills it from an encoded XML file. Each row is first read as
// plain strings through the field bindings, then its names are turned into text ids and tag
// numbers and stored as a TalkMatterRecord. Lookups hand out pointers into that record list, so a
// reload makes earlier results invalid.
FreeTimeSingleton<TalkMatterTable> g_talkMatterTable;

struct TalkMatterXmlRecord {
    std::string name, description, topic, category, start, end;
    // Start and end names alternate: window i has its start at 2 * i and its end at 2 * i + 1. The
    // binding and the conversion in loadXml() both depend on this layout.
    std::string blocks[TalkMatterRecord::kBlockCount * 2];
    static void bind(FileXmlLoader& loader) {
        loader.addString(&TalkMatterXmlRecord::name, "name_str_id");
        loader.addString(&TalkMatterXmlRecord::description, "desc_str_id");
        loader.addString(&TalkMatterXmlRecord::topic, "talk_matter_tag");
        loader.addString(&TalkMatterXmlRecord::category, "category");
        loader.addString(&TalkMatterXmlRecord::start, "event_start");
        loader.addString(&TalkMatterXmlRecord::end, "event_end");
        for (int32_t i = 0; i < TalkMatterRecord::kBlockCount; ++i) {
            const uint32_t base = xmlFieldOffset(&TalkMatterXmlRecord::blocks);
            // The file numbers its windows from 1, the array from 0: for i = 1 the fields
            // disabled_event_start_2 and disabled_event_end_2 go into blocks[2] and blocks[3].
            const std::string n = std::to_string(i + 1);
            loader.addField(XML_FIELD_STRING, base + uint32_t(2 * i * sizeof(std::string)),
                            ("disabled_event_start_" + n).c_str());
            loader.addField(XML_FIELD_STRING, base + uint32_t((2 * i + 1) * sizeof(std::string)),
                            ("disabled_event_end_" + n).c_str());
        }
    }
};

} // namespace

TalkMatterTable* TalkMatterTable::getInstance() { return g_talkMatterTable.get(); }
TalkMatterTable* TalkMatterTable::peekInstance() { return g_talkMatterTable.peek(); }
void TalkMatterTable::destroyInstance() { g_talkMatterTable.release(); }

bool TalkMatterTable::load(TalkMatterTable& table) { return table.loadXml(); }

bool TalkMatterTable::loadXml() {
    FileXmlLoader loader;
    loader.reset();
    TalkMatterXmlRecord::bind(loader);
    // A file that cannot be loaded leaves the present records untouched and still answers true;
    // only the parse result can make the load answer false.
    if (!loader.loadEncoded(kFile))
        return true;
    std::vector<TalkMatterXmlRecord> rows;
    rows.reserve(30);
    const bool ok = parseXmlRecords(loader, loader.textBuffer()->data(), loader.textBuffer()->size(), rows, kFile);
    // The rows own their strings, so the loader can be released before they are converted.
    loader.release();
    // The old records are replaced by whatever rows were read, even when ok is false.
    m_records.clear();
    m_records.reserve(rows.size());
    for (const TalkMatterXmlRecord& row : rows) {
        TalkMatterRecord record;
        record.nameTextId = TextTable::findTextId(row.name.c_str());
        record.descriptionTextId = TextTable::findTextId(row.description.c_str());
        record.topic = findTalkMatterTag(row.topic.c_str());
        record.category = findTalkMatterCategoryTag(row.category.c_str());
        record.startEvent = findEventTag(row.start.c_str());
        record.endEvent = findEventTag(row.end.c_str());
        for (int32_t i = 0; i < TalkMatterRecord::kBlockCount; ++i) {
            record.blockStart[i] = findEventTag(row.blocks[2 * i].c_str());
            record.blockEnd[i] = findEventTag(row.blocks[2 * i + 1].c_str());
        }
        m_records.push_back(record);
    }
    return ok;
}

const TalkMatterRecord* TalkMatterTable::findByTopic(int32_t topic) const {
    // Records with a negative topic can therefore never be found here. When several records share
    // a topic, the first in file order wins.
    if (topic < 0)
        return nullptr;
    for (const TalkMatterRecord& record : m_records)
        if (record.topic == topic)
            return &record;
    return nullptr;
}
