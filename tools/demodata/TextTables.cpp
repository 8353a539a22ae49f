// The demo set's text table: a few texts of every kind the game shows (pad captions, menu words,
// a chapter title, battle messages), enough for the text table to load and answer ids.
#include "DemoTables.h"

#include <string>
#include <utility>

namespace demodata {

void writeTextTables(DemoDataSet& set) {
    static const std::pair<int, const char*> kTexts[] = {
        {65537, "Decide"},      {65538, "Back"},   {65539, "Menu"},  {65540, "Skip"},
        {131073, "New Game"},   {131074, "Continue"}, {131075, "Extras"}, {131076, "Options"},
        {196609, "Chapter 1"},  {196610, "Chapter 2"},
        // The battle's item message (one string placeholder, the item's name) and its result
        // screen's row when nothing was obtained.
        {4718603, "Used %s."},  {4718614, "No items obtained"},
    };
    std::string text = "<root>";
    for (const auto& [id, words] : kTexts)
        text += "<t String_No=\"" + std::to_string(id) + "\" Text=\"" + words + "\"/>";
    text += "</root>";
    set.addTable("Text/strCombineAll.xml", TableForm::Plain, text); // the text table reads it plain
}

} // namespace demodata
