// Reading the system message file.
#include "data/text/SystemMessageXml.h"

#include <cstdlib>
#include <string>

#include "../records/TableRows.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"

namespace {

struct SystemMessageFileRow {
    std::string charaTag;
    std::string nameTag;
    std::string bucTag;
    std::string balloonMode;
    // An absent voice number reads as 0.
    int32_t voiceNumber = 0;
    std::string text;

    static void bind(FileXmlLoader& loader) {
        loader.addString(&SystemMessageFileRow::charaTag, "CharaTag");
        loader.addString(&SystemMessageFileRow::nameTag, "NameTag");
        loader.addString(&SystemMessageFileRow::bucTag, "BucTag");
        loader.addString(&SystemMessageFileRow::balloonMode, "BalloonMode");
        loader.addInt(&SystemMessageFileRow::voiceNumber, "VoiceNo");
        loader.addString(&SystemMessageFileRow::text, "STRING_ID");
    }
};

// A STR_ name, or a text id written as a decimal number; 0 and -1 both mean no text.
int32_t textIdOf(const std::string& text) {
    if (text.empty())
        return -1;
    int32_t id = -1;
    if (text[0] == '-' || (text[0] >= '0' && text[0] <= '9'))
        id = int32_t(std::strtol(text.c_str(), nullptr, 10));
    else
        id = TextTable::findTextId(text.c_str());
    return id == 0 ? -1 : id;
}

} // namespace

bool SystemMessageXml::loadSystemMessage(std::vector<SystemMessageRow>& rows) {
    std::vector<SystemMessageFileRow> fileRows;
    if (!loadTableRows(kFile, fileRows))
        return false;
    rows.clear();
    rows.reserve(fileRows.size());
    for (const SystemMessageFileRow& row : fileRows) {
        SystemMessageRow out;
        out.character = findCharaTag(row.charaTag.c_str());
        out.speakerName = findNameTag(row.nameTag.c_str());
        out.portraitTag = findBucTag(row.bucTag.c_str());
        out.balloonMode = findBalloonModeTag(row.balloonMode.c_str());
        out.voiceNumber = row.voiceNumber;
        out.textId = textIdOf(row.text);
        rows.push_back(out);
    }
    return true;
}
