// The core data tables of the demo set, written by the table writers into the set's language
// archives.
#include "DemoDataTables.h"
#include "DemoSetTableSink.h"
#include "DemoTables.h"

namespace demodata {

namespace {

constexpr const char* kSavesFolder = "Saves/";

} // namespace

bool DemoSetTableSink::addTable(const std::string& path, const std::string& text, bool encoded) {
    if (path.rfind(kSavesFolder, 0) != 0) {
        m_set.fail("the table " + path + " does not lie under " + kSavesFolder);
        return false;
    }
    m_set.addTable(path.substr(std::char_traits<char>::length(kSavesFolder)),
                   encoded ? TableForm::Encoded : TableForm::Plain, text);
    return true;
}

void writeCoreTables(DemoDataSet& set) {
    DemoSetTableSink sink(set);
    // A writer that stops early leaves tables out: the set must not be written as complete.
    if (!writeDemoTables(sink))
        set.fail("the core tables could not all be stored");
}

} // namespace demodata
