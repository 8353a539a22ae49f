// The peripheral tables of the demo set (event shadow sets, day events, bonuses, effect packs,
// friends), written by the table library's writers through a sink that files them in the set.
#include "DemoTables.h"

#include "PeripheralTables.h"

namespace demodata {

namespace {

constexpr const char* kSavesPrefix = "Saves/";

// Takes the tables the writers name by their game path ("Saves/...") into the set.
class DemoSetSink final : public TableSink {
public:
    explicit DemoSetSink(DemoDataSet& set) : m_set(set) {}
    bool addTable(const std::string& path, const std::string& text, bool encoded) override {
        if (path.rfind(kSavesPrefix, 0) != 0) {
            m_set.fail("the table " + path + " lies outside Saves/");
            return false;
        }
        m_set.addTable(path.substr(std::char_traits<char>::length(kSavesPrefix)),
                       encoded ? TableForm::Encoded : TableForm::Plain, text);
        return true;
    }

private:
    DemoDataSet& m_set;
};

} // namespace

void writePeripheralTables(DemoDataSet& set) {
    DemoSetSink sink(set);
    if (!writeDemoPeripheralTables(sink))
        set.fail("the peripheral tables could not be written");
}

} // namespace demodata
