// Loading the jukebox tracks.
#include "data/sound/JukeboxDataTable.h"

#include "../records/DataTableHolder.h"
#include "../records/TableRows.h"

namespace {

// Keeps the one shared jukebox table and fills it from its table file. loadAll runs each loader in
// the list and gives up at the first that fails; the single loader reads the file into temporary
// rows and then turns them into records. The old records are dropped only after the read has
// succeeded, so a failed reload leaves them in place.
DataTableHolder<JukeboxDataTable> g_jukeboxTable;

struct JukeboxRow {
    std::string strTag;
    std::string refBgmTag;
    int32_t viewImage = 0;
    std::string startEventTag;
    int32_t sec = 0;
    int32_t useTag = 0;
    float volume = 0.0f;
    // The keys are spelled as in the file and need not resemble the members: st_evTag fills
    // startEventTag.
    static void bind(FileXmlLoader& loader) {
        loader.addString(&JukeboxRow::strTag, "str_tag");
        loader.addString(&JukeboxRow::refBgmTag, "ref_bgm_tag");
        loader.addInt(&JukeboxRow::viewImage, "view_image");
        loader.addString(&JukeboxRow::startEventTag, "st_evTag");
        loader.addInt(&JukeboxRow::sec, "sec");
        loader.addInt(&JukeboxRow::useTag, "use_tag");
        loader.addFloat(&JukeboxRow::volume, "volume");
    }
};

bool loadJukeboxRecords(JukeboxDataTable& table) { return table.loadRecords(); }

// The load table: one loader.
constexpr JukeboxDataTable::Loader kJukeboxLoaders[] = {&loadJukeboxRecords};

} // namespace

JukeboxDataTable* JukeboxDataTable::getInstance() { return g_jukeboxTable.get(); }
void JukeboxDataTable::releaseInstance() { g_jukeboxTable.release(); }

bool JukeboxDataTable::loadAll() {
    for (Loader loader : kJukeboxLoaders)
        if (!loader(*this))
            return false;
    return true;
}

bool JukeboxDataTable::loadRecords() {
    std::vector<JukeboxRow> rows;
    if (!loadTableRows(kFile, rows))
        return false;
    m_records.clear();
    m_records.reserve(rows.size());
    // The rows die on return, so their strings are moved out. The braces fill a record by
    // position, so this order must follow the record's field order.
    for (JukeboxRow& row : rows)
        m_records.push_back({std::move(row.strTag), std::move(row.refBgmTag), row.viewImage,
                             std::move(row.startEventTag), row.sec, row.useTag, row.volume});
    return true;
}
