// The curve-data table of the demo set: a few designer curves (an ease-in, an ease-out, a quick
// rise and a looping pulse) among the game's 72 entries; the entries not written have no keys.
// Entry 3 is the one a fallen monster's colour moves name before the wait on their end: a curve
// that loops never ends, and the monster stood on until the battle was over.
#include <cstdio>
#include <initializer_list>
#include <string>

#include "DemoTables.h"

namespace demodata {

namespace {

struct DemoKey {
    float point;
    int frame;
    int liner;
};

std::string curveElement(int id, bool loop, std::initializer_list<DemoKey> keys) {
    char name[16];
    std::snprintf(name, sizeof name, "curve_obj_%03d", id);
    std::string text = std::string("  <CurveData id=\"") + name + "\">\n" +
                       "    <CURVE_ENVELOPE_LINKER_DATA initData=\"0\" num=\"" + std::to_string(keys.size()) +
                       "\" bLoop=\"" + (loop ? "1" : "0") + "\" offset=\"0\">\n";
    for (const DemoKey& key : keys)
        text += "      <CURVE_ENVELOPE_DATA point=\"" + std::to_string(key.point) + "\" frame=\"" +
                std::to_string(key.frame) + "\" liner=\"" + std::to_string(key.liner) + "\"/>\n";
    return text + "    </CURVE_ENVELOPE_LINKER_DATA>\n  </CurveData>\n";
}

} // namespace

void writeCurveTables(DemoDataSet& set) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
    text += curveElement(1, false, {{0.0f, 0, 0}, {0.2f, 40, 0}, {1.0f, 60, 0}});
    text += curveElement(2, false, {{0.0f, 0, 0}, {0.8f, 20, 0}, {1.0f, 60, 0}});
    text += curveElement(3, false, {{0.0f, 0, 1}, {0.7f, 20, 1}, {1.0f, 60, 1}});
    text += curveElement(4, true, {{0.0f, 0, 1}, {1.0f, 30, 1}, {0.0f, 60, 1}});
    set.addTable("curve/curve_data.xml", TableForm::Plain, text + "</root>\n");
}

} // namespace demodata
