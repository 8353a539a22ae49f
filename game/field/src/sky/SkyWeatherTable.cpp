// The weather rules.
#include "field/sky/SkyWeatherTable.h"

#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/records/XmlRecordList.h"
#include "field/sky/FMSkyIds.h"

namespace {

// One row as it stands in the file. The names stay text until parse turns them into ids.
struct SkyWeatherXml {
    std::string begin, end, weather;
};

SkyWeatherTable* g_skyWeatherTable = nullptr;

// An event named without its prefix; -1 for an empty name or one not in the tag table.
int32_t skyRuleEvent(const std::string& name) {
    if (name.empty())
        return -1;
    return findEventTag(("EVENT_" + name).c_str());
}

} // namespace

SkyWeatherTable* SkyWeatherTable::getInstance() {
    // Made on the first call; the rules still have to be brought in with load or parse.
    if (g_skyWeatherTable == nullptr)
        g_skyWeatherTable = new SkyWeatherTable();
    return g_skyWeatherTable;
}

void SkyWeatherTable::destroyInstance() {
    delete g_skyWeatherTable;
    // Reset so that a later getInstance makes a new table instead of returning the deleted one.
    g_skyWeatherTable = nullptr;
}

bool SkyWeatherTable::load() {
    m_rules.clear();
    // This loader only fetches the text; parse sets up another one with the column bindings.
    FileXmlLoader loader;
    if (!loader.load(kFile) || loader.textBuffer() == nullptr)
        return false;
    const ByteBuffer* text = loader.textBuffer();
    return parse(std::string(reinterpret_cast<const char*>(text->data()), text->size()));
}

bool SkyWeatherTable::parse(const std::string& text) {
    m_rules.clear();
    FileXmlLoader loader;
    loader.addString(&SkyWeatherXml::begin, "begin");
    loader.addString(&SkyWeatherXml::end, "end");
    loader.addString(&SkyWeatherXml::weather, "weather");
    std::vector<SkyWeatherXml> rows;
    if (!parseXmlRecords(loader, text.data(), text.size(), rows, kFile))
        return false;
    // A row whose event is empty or unknown is kept with -1 in that place, so rule indices follow
    // the rows.
    for (const SkyWeatherXml& row : rows)
        m_rules.push_back({skyRuleEvent(row.begin), skyRuleEvent(row.end), weatherFromTag(row.weather.c_str())});
    return true;
}

// Null when out of range. The pointer leads into the vector, so the next load or parse makes it
// invalid.
const SkyWeatherRule* SkyWeatherTable::get(int32_t i) const {
    return i >= 0 && size_t(i) < m_rules.size() ? &m_rules[size_t(i)] : nullptr;
}
