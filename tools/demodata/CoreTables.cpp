// The core data tables of the demo set, written by the table writers into the set's language
// archives.
#include "DemoDataTables.h"
#include "DemoTables.h"

namespace demodata {

namespace {

constexpr const char* kSavesFolder = "Saves/";

// Stores each table in the set under its path below "Saves/".
class DemoSetTableSink final : public TableSink {
public:
    explicit DemoSetTableSink(DemoDataSet& set) : m_set(set) {}
    bool addTable(const std::string& path, const std::string& text, bool encoded) override {
        if (path.rfind(kSavesFolder, 0) != 0)
            return false;
        m_set.addTable(path.substr(std::char_traits<char>::length(kSavesFolder)),
                       encoded ? TableForm::Encoded : TableForm::Plain, text);
        return true;
    }

private:
    DemoDataSet& m_set;
};

} // namespace

void writeCoreTables(DemoDataSet& set) {
    DemoSetTableSink sink(set);
    writeDemoTables(sink);
}

} // namespace demodata
