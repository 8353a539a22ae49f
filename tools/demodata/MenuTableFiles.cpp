// The menus' start-up tables of the demo set: the library, the craft recipes and the support
// members' fragment fields in the language archives, and the downloadable music catalogue as loose
// files under DLC/bgm/ (the game reads it from the folder, not from an archive).
#include <vector>

#include "DemoSetTableSink.h"
#include "DemoTables.h"
#include "MenuTables.h"

namespace demodata {

namespace {

// Keeps the catalogue's plain files as loose files at the paths they are given.
class LooseFileSink final : public TableSink {
public:
    explicit LooseFileSink(DemoDataSet& set) : m_set(set) {}
    bool addTable(const std::string& path, const std::string& text, bool encoded) override {
        if (encoded) {
            m_set.fail("the loose file " + path + " cannot be stored encoded");
            return false;
        }
        m_set.addLooseFile(path, std::vector<uint8_t>(text.begin(), text.end()));
        return true;
    }

private:
    DemoDataSet& m_set;
};

} // namespace

void writeMenuTableFiles(DemoDataSet& set) {
    DemoSetTableSink tables(set);
    if (!writeDemoMenuTables(tables))
        set.fail("the menus' tables could not all be stored");
    LooseFileSink loose(set);
    if (!writeDemoMusicCatalogue(loose))
        set.fail("the music catalogue could not be stored");
}

} // namespace demodata
