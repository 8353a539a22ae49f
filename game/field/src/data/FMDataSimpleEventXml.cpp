// The simple-event table.
#include "field/data/FMDataSimpleEventXml.h"

#include "data/tags/TagTables.h"

namespace {

// Loads the simple-event table from its XML document through a shared single object. A plain
// record of texts and numbers is filled first, then converted into the runtime row, with names
// resolved to ids and numbers to flags. The constructor supplies both steps as callbacks, one
// binding attributes to fields and one building the rows.
struct SimpleEventXml {
    std::string sysMess;
    std::string se;
    int32_t start = -1;
    int32_t loop = -1;
    int32_t end = -1;
    int32_t loopNum = -1;
    int32_t waitMotionEnd = 0;
    int32_t useObjMotion = 0;
    std::string next;
};

} // namespace

FMDataSimpleEventXml* FMDataSimpleEventXml::s_instance = nullptr;

FMDataSimpleEventXml::FMDataSimpleEventXml() {
    // The second callback captures this object, so it must not run after destroyInstance().
    addDocument(
        kFile,
        [](FileXmlLoader& loader) {
            loader.addString(&SimpleEventXml::sysMess, "sysMess");
            loader.addString(&SimpleEventXml::se, "se");
            loader.addId(&SimpleEventXml::start, "start");
            loader.addId(&SimpleEventXml::loop, "loop");
            loader.addId(&SimpleEventXml::end, "end");
            loader.addId(&SimpleEventXml::loopNum, "loopNum");
            loader.addInt(&SimpleEventXml::waitMotionEnd, "waitMotionEnd");
            loader.addInt(&SimpleEventXml::useObjMotion, "useObjMotion");
            loader.addString(&SimpleEventXml::next, "next");
        },
        [this](FileXmlLoader& loader) {
            const auto records = parseRecords<SimpleEventXml>(loader, kFile);
            // Replaces the previous rows, so parsing again does not append; row i comes from
            // record i.
            m_rows.assign(records.size(), FMSimpleEventRow{});
            for (size_t i = 0; i < records.size(); ++i) {
                const SimpleEventXml& x = records[i];
                // The values are matched by position, so their order must follow the fields of
                // FMSimpleEventRow. A number other than 0 becomes true for the two flags.
                m_rows[i] = {findSystemMessageTag(x.sysMess.c_str()),
                             findSeTag(x.se.c_str()),
                             x.start,
                             x.loop,
                             x.end,
                             x.loopNum,
                             x.waitMotionEnd != 0,
                             x.useObjMotion != 0,
                             findFmSimpleEventTag(x.next.c_str())};
            }
        });
}

// Built on first use; later calls return the same object until it is destroyed.
FMDataSimpleEventXml* FMDataSimpleEventXml::getInstance() {
    if (s_instance == nullptr)
        s_instance = new FMDataSimpleEventXml();
    return s_instance;
}

void FMDataSimpleEventXml::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}
