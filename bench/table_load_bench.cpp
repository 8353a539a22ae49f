// Loading the largest data table, the monster data (nine encoded files: every monster with three
// modes, 19 skills a mode, drops, 92 treasures, part layouts), through the game's pipeline (read,
// decode, parse, bind, resolve tags, build) against the bare peer: a tinyxml2 parse of the same
// nine XML texts. The decoding of the nine files alone is measured beside them. Likewise the six
// library tables at their full sizes (every attribute given), their decoding alone and a tinyxml2
// parse of their texts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "DemoTableNames.h"
#include "MenuTables.h"
#include "TableXml.h"
#include "data/files/DataFileEncoder.h"
#include "data/files/EncodedDataFile.h"
#include "data/battle/EnemyXml.h"
#include "data/items/ItemTagTable.h"
#include "menu/library/LibraryData.h"

namespace {

// The data, movement, skill and reaction tables get this many rows a monster, the drop table one.
constexpr int kModesPerMonster = 3;

std::string monster(int value) { return demoTagName(TagGroup::Monster, value); }

// The nine files' texts, in load order, keyed by the name the reader asks for.
const std::vector<std::pair<std::string, std::string>>& enemyTexts() {
    // Built by the lambda on the first call and kept for the whole run, so the encoder, the
    // tinyxml2 parse and the byte count all work on the same texts.
    static const std::vector<std::pair<std::string, std::string>> texts = [] {
        TableXml data, movement, think, skills, reactions, drops, sizes, treasure, parts;
        for (int m = 0; m < kEnemyMonsterCount; ++m) {
            for (int mode = 0; mode < kModesPerMonster; ++mode) {
                // Only the mode 0 row names its monster. The rows of modes 1 and 2 leave the tag
                // empty and carry no mode attribute, so their place right after the mode 0 row is
                // all that ties them to it: keep the mode loop inside the monster loop. The
                // remainders cycle the tags; monster 27 gets race 1 and size 2.
                data.row().set("monster_tag", mode == 0 ? monster(m) : "").set("common", "monster")
                    .set("race_tag", demoTagName(TagGroup::Race, m % 26)).set("size", demoTagName(TagGroup::Size, m % 5))
                    .set("att0", demoTagName(TagGroup::Att, m % 38)).set("lv", m + mode).set("hp", 100 * m)
                    .set("atk", m).set("def", m).set("agi", m).set("luc", m).set("stun", 50).set("lv_hp", 10);
                movement.row().set("monster_tag", monster(m)).set("mode", mode)
                    .set("pattern", demoTagName(TagGroup::Pattern, m % 25));
                // A set() without a row() before it goes on with the row begun above, so the nine
                // movement columns land in that one row.
                for (int i = 0; i < 9; ++i)
                    movement.set("movement_" + std::to_string(i), i);
                skills.row().set("monster_tag", monster(m)).set("mode", mode);
                // The mode is not part of the index, so a monster's three modes share their
                // skills: at 19 skills a row, monster 2 gets skills 14 to 32. The remainder wraps
                // a sum of 533 back to skill 0.
                for (int i = 0; i < kEnemySkillsPerRow; ++i)
                    skills.set("skill_tag_" + std::to_string(i), demoTagName(TagGroup::Skill, (m * 7 + i) % 533));
                reactions.row().set("monster_tag", monster(m)).set("mode", mode).set("cond_0", "25")
                    .set("reaction_tag", demoTagName(TagGroup::Reaction, m % 39));
            }
            drops.row().set("monster_tag", monster(m)).set("rate_0", 50).set("num_0", 1);
        }
        // Four rows a pattern at rate 25 add up to 100, each row with a different movement.
        for (int p = 0; p < kEnemyPatternCount; ++p)
            for (int k = 0; k < 4; ++k)
                think.row().set("pattern_tag", demoTagName(TagGroup::Pattern, p)).set("rate", 25)
                    .set("movement", demoTagName(TagGroup::Movement, k));
        for (int s = 0; s < 5; ++s)
            sizes.row().set("vs", s).set("vb", s).set("hs", s).set("hb", s);
        // The upper money bound is twice the lower, so it never falls below it: treasure 10 spans
        // 10 to 20, treasure 0 is 0 to 0.
        for (int t = 0; t < kEnemyTreasureCount; ++t)
            treasure.row().set("money_min", t).set("money_max", 2 * t).set("num_min", 1).set("num_max", 3);
        // Only the first ten monsters get a part layout.
        for (int k = 0; k < 10; ++k)
            parts.row().set("monster_tag", monster(k)).set("main_pos", "0,1,2").set("parts_pos_01", "3,4,5");
        // MemoryFiles looks these names up by exact match, so the "ROOT:" prefix and the ".e"
        // ending must stay as the loader asks for them; any other spelling is found with size 0.
        return std::vector<std::pair<std::string, std::string>>{
            {"ROOT:Saves/enemy/enemy_data.xml.e", data.text()},    {"ROOT:Saves/enemy/movement_data.xml.e", movement.text()},
            {"ROOT:Saves/enemy/think_data.xml.e", think.text()},   {"ROOT:Saves/enemy/monster_skill.xml.e", skills.text()},
            {"ROOT:Saves/enemy/reaction_data.xml.e", reactions.text()}, {"ROOT:Saves/enemy/drop_data.xml.e", drops.text()},
            {"ROOT:Saves/enemy/size_data.xml.e", sizes.text()},    {"ROOT:Saves/enemy/treasure_data.xml.e", treasure.text()},
            {"ROOT:Saves/enemy/enemy_parts.xml.e", parts.text()},
        };
    }();
    return texts;
}

using NamedTexts = std::vector<std::pair<std::string, std::string>>;

// The six library files, every entry with its tag, note, permit and (words and help topics) both
// events, five pictures, five page texts and a tab.
const NamedTexts& libraryTexts() {
    static const NamedTexts texts = [] {
        // Takes the place of a sink that writes files: writeLibraryTable hands over a table's path
        // and text, and they are kept in memory in the order they come.
        class Capture final : public TableSink {
        public:
            NamedTexts files;
            bool addTable(const std::string& path, const std::string& text, bool) override {
                // Turns a path such as "a/b.xml" into "ROOT:a/b.xml.e", the form of the monster
                // files' names.
                files.emplace_back("ROOT:" + path + ".e", text);
                return true;
            }
        } capture;
        const auto textName = [](const char* group, int n) {
            char name[48];
            // The number is padded to at least three digits: 7 gives "_007", 1234 gives "_1234".
            // The longest result for the group used here is far below 48 characters.
            std::snprintf(name, sizeof name, "%s_%03d", group, n);
            return std::string(name);
        };
        for (int kind = 0; kind < 6; ++kind) {
            std::vector<LibraryFileRow> rows(static_cast<size_t>(kLibraryTableSizes[kind]));
            for (int i = 0; i < kLibraryTableSizes[kind]; ++i) {
                LibraryFileRow& row = rows[size_t(i)];
                static constexpr TagGroup kGroups[] = {TagGroup::Fragment, TagGroup::FragmentBase, TagGroup::Monster};
                // kGroups has three entries, so the kind < 3 test must guard the index. Kind 3
                // takes item names; kinds 4 and 5 have no tag.
                row.tag = kind < 3 ? demoTagName(kGroups[kind], i) : kind == 3 ? ItemTagTable::itemName(i) : "";
                row.noteId = textName("STR_LIBRARY_HELP", i);
                // Rows 0, 3, 6 and so on are not permitted, so both values occur.
                row.permit = i % 3 != 0;
                row.startEvent = demoTagName(TagGroup::Event, i);
                // The offset keeps a row's end event apart from its start event: row 5 has events
                // 5 and 1005.
                row.endEvent = demoTagName(TagGroup::Event, 1000 + i);
                for (int page = 0; page < 5; ++page) {
                    // Pictures do not repeat between entries, while page texts overlap: entry 2
                    // has pictures 10 to 14 and texts 2 to 6, the first of them the same as its
                    // note.
                    row.images[size_t(page)] = demoTagName(TagGroup::Ipu, 5 * i + page);
                    row.pageTexts[size_t(page)] = textName("STR_LIBRARY_HELP", i + page);
                }
                row.tab = demoTagName(TagGroup::LibraryTab, i % 15);
            }
            writeLibraryTable(capture, kind, rows);
        }
        return capture.files;
    }();
    return texts;
}

// Serves the encoded files from memory.
class MemoryFiles final : public IDataFileReader {
public:
    // Encoding happens here, ahead of the timed loops, so the benchmarks pay only for reading and
    // decoding. Without an argument the monster texts are served.
    explicit MemoryFiles(const NamedTexts& texts = enemyTexts()) {
        for (const auto& [name, text] : texts) {
            ByteBuffer encoded;
            encodeDataFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), DataFileEncodeOptions{}, encoded);
            // The encoded bytes are copied out because the buffer ends with this turn of the loop.
            // A name given twice would keep its last content.
            m_files[name].assign(encoded.data(), encoded.data() + encoded.size());
        }
    }
    uint32_t getFileSize(const char* name) override {
        const auto it = m_files.find(name);
        return it != m_files.end() ? uint32_t(it->second.size()) : 0;
    }
    // The size must equal the stored one, as getFileSize returns it, and the destination must hold
    // that many bytes. An unknown name or another size returns false and leaves the destination
    // untouched.
    bool readFile(const char* name, uint8_t* destination, uint32_t size) override {
        const auto it = m_files.find(name);
        if (it == m_files.end() || it->second.size() != size)
            return false;
        std::copy(it->second.begin(), it->second.end(), destination);
        return true;
    }

private:
    std::map<std::string, std::vector<uint8_t>> m_files;
};

// Counts the plain XML bytes, not the encoded ones. The three monster benchmarks all report
// against this sum, so their byte rates can be compared directly.
size_t totalTextBytes() {
    size_t bytes = 0;
    for (const auto& entry : enemyTexts())
        bytes += entry.second.size();
    return bytes;
}

void BM_EnemyXmlLoadAll(benchmark::State& state) {
    MemoryFiles files;
    // The reader is a pointer to a local object, so it has to be taken back before this function
    // returns.
    setDataFileReader(&files);
    for (auto _ : state) {
        EnemyXml* enemies = EnemyXml::getInstance();
        if (!enemies->loadAll())
            state.SkipWithError("the monster data did not load");
        benchmark::DoNotOptimize(enemies->getEnemy(kEnemyMonsterCount - 1));
        // Releasing inside the loop makes the next pass load into a new instance; the cost of
        // tearing down is therefore part of the measured time.
        EnemyXml::releaseInstance();
    }
    setDataFileReader(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalTextBytes()));
}

// The decoding share of the load: the nine files decoded, nothing parsed.
void BM_DecodeTheSameFiles(benchmark::State& state) {
    // Called directly, without being set as the global reader, so nothing of the loader takes
    // part.
    MemoryFiles files;
    for (auto _ : state) {
        for (const auto& entry : enemyTexts()) {
            // Both buffers are made anew for each file, so their allocation and the copy out of
            // the map are timed along with the decoding.
            ByteBuffer encoded;
            encoded.resize(files.getFileSize(entry.first.c_str()));
            files.readFile(entry.first.c_str(), encoded.data(), encoded.size());
            ByteBuffer decoded;
            benchmark::DoNotOptimize(decodeEncodedDataBytes(encoded.data(), encoded.size(), decoded));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalTextBytes()));
}

void BM_Tinyxml2ParseOfTheSameXml(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& entry : enemyTexts()) {
            // A new document for each text, with entity processing on; building and destroying its
            // tree both fall within the timing.
            tinyxml2::XMLDocument document(true);
            document.Parse(entry.second.data(), entry.second.size());
            benchmark::DoNotOptimize(document.FirstChildElement());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(totalTextBytes()));
}

size_t libraryTextBytes() {
    size_t bytes = 0;
    for (const auto& entry : libraryTexts())
        bytes += entry.second.size();
    return bytes;
}

void BM_LibraryDataLoadAll(benchmark::State& state) {
    // Runs once before the loop, so its cost stays out of the timing.
    ItemTagTable::install();
    MemoryFiles files(libraryTexts());
    setDataFileReader(&files);
    for (auto _ : state) {
        if (!LibraryData::loadAll())
            state.SkipWithError("the library tables did not load");
        benchmark::DoNotOptimize(library::getHelpEntry(LibraryData::kHelpCount - 1));
        // As with the monster data, the release is timed and lets the next pass start from
        // unloaded tables.
        LibraryData::releaseInstance();
    }
    // Must come before files goes out of scope, or the global reader would point at a dead object.
    setDataFileReader(nullptr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(libraryTextBytes()));
}

// The decoding share of the library load.
void BM_DecodeTheLibraryFiles(benchmark::State& state) {
    // The library texts have to be named here, since the default argument would encode the monster
    // files.
    MemoryFiles files(libraryTexts());
    for (auto _ : state) {
        for (const auto& entry : libraryTexts()) {
            ByteBuffer encoded;
            encoded.resize(files.getFileSize(entry.first.c_str()));
            files.readFile(entry.first.c_str(), encoded.data(), encoded.size());
            ByteBuffer decoded;
            benchmark::DoNotOptimize(decodeEncodedDataBytes(encoded.data(), encoded.size(), decoded));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(libraryTextBytes()));
}

// Works on the plain texts, so neither reading nor decoding is in this figure.
void BM_Tinyxml2ParseOfTheLibraryXml(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& entry : libraryTexts()) {
            tinyxml2::XMLDocument document(true);
            document.Parse(entry.second.data(), entry.second.size());
            benchmark::DoNotOptimize(document.FirstChildElement());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(libraryTextBytes()));
}

} // namespace

// Benchmarks run in the order they are registered, the library's three before the monster data's.
BENCHMARK(BM_LibraryDataLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTheLibraryFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tinyxml2ParseOfTheLibraryXml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnemyXmlLoadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeTheSameFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tinyxml2ParseOfTheSameXml)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
