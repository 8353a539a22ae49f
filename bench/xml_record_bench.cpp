// Loading a 5 MB table through the record loader (parse, walk, eight bindings per record) against
// the bare peer: a tinyxml2 parse of the same text and a walk over the root's child elements that
// reads the same eight attributes with tinyxml2's own queries into the same records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "data/records/FileXmlLoader.h"
#include "data/records/XmlRecordList.h"

namespace {

// 5,242,880 bytes. It is a lower bound on the text: rows are added until the size reaches it, then
// the closing tag follows.
constexpr size_t kTableBytes = 5u << 20;

// Every member has a default, so an attribute missing from an element still leaves a defined value
// in the record.
struct Row {
    int32_t id = -1;
    int32_t count = 0;
    bool flag = false;
    float rate = 0.0f;
    float limit = 0.0f;
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector4 colour{0.0f, 0.0f, 0.0f, 1.0f};
    std::string name;
};

const std::string& tableText() {
    // Built once, on the first call. Both benchmarks take the text before their timed loops, so
    // generating it is not measured and both parse identical bytes.
    static const std::string text = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<table>\n";
        char row[256];
        for (int i = 0; xml.size() < kTableBytes; ++i) {
            // For i = 10 the row has id 10, count 30, flag false, rate 10.25, limit 3.5, pos
            // 10.5,10,-1, colour 0.5,0.25,2,1 and name ENEMY_NAME_00010. A longer format must
            // still fit the 256-byte buffer, since snprintf would cut off the closing of the
            // element.
            std::snprintf(row, sizeof row,
                          "  <row id=\"%d\" count=\"%d\" flag=\"%s\" rate=\"%d.25\" limit=\"%d.5\" "
                          "pos=\"%d.5,%d,-%d\" colour=\"0.5,0.25,%d,1\" name=\"ENEMY_NAME_%05d\"/>\n",
                          i, i * 3, i % 2 ? "true" : "false", i % 100, i % 7, i, i % 50, i % 9, i % 4, i);
            xml += row;
        }
        return xml + "</table>\n";
    }();
    return text;
}

// The names must match the attributes written by tableText, and the fields those read by hand in
// the tinyxml2 walk, or the two sides stop doing the same work.
void bind(FileXmlLoader& loader) {
    loader.reset();
    loader.addId(&Row::id, "id");
    loader.addInt(&Row::count, "count");
    loader.addBool(&Row::flag, "flag");
    loader.addFloat(&Row::rate, "rate");
    loader.addFloatUnset(&Row::limit, "limit");
    loader.addVector3(&Row::position, "pos");
    loader.addVector4(&Row::colour, "colour");
    loader.addString(&Row::name, "name");
}

void BM_RecordLoader(benchmark::State& state) {
    const std::string& text = tableText();
    FileXmlLoader loader;
    bind(loader);
    for (auto _ : state) {
        // A new vector per pass, so growing it from empty is timed here as it is in the peer.
        std::vector<Row> rows;
        benchmark::DoNotOptimize(parseXmlRecords(loader, text.data(), text.size(), rows));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_Tinyxml2ParseAndWalk(benchmark::State& state) {
    const std::string& text = tableText();
    for (auto _ : state) {
        tinyxml2::XMLDocument document(true);
        document.Parse(text.data(), text.size());
        std::vector<Row> rows;
        // The XML declaration is not an element, so this is the table node.
        const tinyxml2::XMLElement* root = document.FirstChildElement();
        for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
            Row row;
            row.id = e->IntAttribute("id", -1);
            row.count = e->IntAttribute("count", 0);
            row.flag = e->BoolAttribute("flag", false);
            row.rate = e->FloatAttribute("rate", 0.0f);
            row.limit = e->FloatAttribute("limit", 3.40282347e38f);
            // sscanf stores only the numbers it matches, so a shorter list leaves the later
            // components at their defaults.
            if (const char* p = e->Attribute("pos"))
                std::sscanf(p, "%f,%f,%f", &row.position[0], &row.position[1], &row.position[2]);
            if (const char* c = e->Attribute("colour"))
                std::sscanf(c, "%f,%f,%f,%f", &row.colour[0], &row.colour[1], &row.colour[2], &row.colour[3]);
            if (const char* n = e->Attribute("name"))
                row.name = n;
            rows.push_back(row);
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

BENCHMARK(BM_RecordLoader)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tinyxml2ParseAndWalk)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
