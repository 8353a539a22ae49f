// The demo set's text table as the cases that check demo texts read it: every text by its id.
#pragma once

#include <cstdint>
#include <map>
#include <regex>
#include <string>

#include "DemoDataSet.h"
#include "DemoTables.h"

namespace demotexts {

// The texts the demo text table writer puts in "strCombineAll.xml", by id.
inline std::map<int32_t, std::string> demoTexts() {
    demodata::DemoDataSet set;
    demodata::writeTextTables(set);
    std::map<int32_t, std::string> texts;
    for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
        if (!entry.input.name.ends_with("\\strcombineall.xml"))
            continue;
        const std::string xml(entry.input.data.begin(), entry.input.data.end());
        const std::regex text("<t String_No=\"(-?[0-9]+)\" Text=\"([^\"]*)\"/>");
        for (auto it = std::sregex_iterator(xml.begin(), xml.end(), text); it != std::sregex_iterator(); ++it)
            texts[std::stoi((*it)[1].str())] = (*it)[2].str();
    }
    return texts;
}

} // namespace demotexts
