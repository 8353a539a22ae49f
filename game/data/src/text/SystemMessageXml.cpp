// Reading the system message file.
#include "data/text/SystemMessageXml.h"

#include <string>

#include "../records/TableRows.h"
#include "data/tags/TagTables.h"

namespace {

struct SystemMessageFileRow {
    std::string charaTag;
    std::string nameTag;
    std::string bucTag;
    std::string balloonMode;
    // An absent voice number reads as 0.
    int32_t voiceNumber = 0;
    // A decimal text id; absent, 0 or -1 mean no text.
    int32_t textId = 0;

    static void bind(FileXmlLoader& loader) {
        loader.addString(&SystemMessageFileRow::charaTag, "CharaTag");
        loader.addString(&SystemMessageFileRow::nameTag, "NameTag");
        loader.addString(&SystemMessageFileRow::bucTag, "BucTag");
        loader.addString(&SystemMessageFileRow::balloonMode, "BalloonMode");
        loader.addInt(&SystemMessageFileRow::voiceNumber, "VoiceNo");
        loader.addInt(&SystemMessageFileRow::textId, "STRING_ID");
    }
};

// The file could not be read at all: missing, unreadable, too large, or empty.
bool isReadFailure(ambrix::AXXMLError result) {
    return result == ambrix::AX_XML_ERROR_FILE_NOT_FOUND || result == ambrix::AX_XML_ERROR_FILE_COULD_NOT_BE_OPENED ||
           result == ambrix::AX_XML_ERROR_FILE_READ_ERROR || result == ambrix::AX_XML_ERROR_FILE_TOO_LARGE ||
           result == ambrix::AX_XML_ERROR_EMPTY_DOCUMENT;
}

} // namespace

bool SystemMessageXml::loadSystemMessage(std::vector<SystemMessageRow>& rows) {
    rows.clear();
    // A plain file, not an encoded table.
    ambrix::AXXMLDocument document;
    const ambrix::AXXMLError result = document.loadFile(kFile);
    std::vector<SystemMessageFileRow> fileRows;
    if (result != ambrix::AX_XML_SUCCESS) {
        noteDataFileProblem(kFile, document.describeError());
        // A file that was read but does not parse leaves the table empty; only one that cannot be
        // read fails the load.
        return !isReadFailure(result);
    }
    FileXmlLoader loader;
    loader.reset();
    SystemMessageFileRow::bind(loader);
    xmlrecords::walk(loader, document, fileRows);
    loader.release();
    rows.reserve(fileRows.size());
    for (const SystemMessageFileRow& row : fileRows) {
        SystemMessageRow out;
        out.character = findCharaTag(row.charaTag.c_str());
        out.speakerName = findNameTag(row.nameTag.c_str());
        out.portraitTag = findBucTag(row.bucTag.c_str());
        out.balloonMode = findBalloonModeTag(row.balloonMode.c_str());
        out.voiceNumber = row.voiceNumber;
        out.textId = row.textId == 0 ? -1 : row.textId;
        rows.push_back(out);
    }
    return true;
}
