// The readers of the shader tables the first data-load entry reads: any bytes parsed as an XML
// document, then read both as character shader parameter records and as shader table rows (rows
// skipped for missing attributes or overlong paths, the rest kept).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ambrix/file/AXXMLDocument.h"
#include "core/dataload/DataLoadTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<DataLoadTable::ShaderParamRecord> records;
    DataLoadTable::parseShaderParamRecords(data, size, records);
    if (records.size() > size_t(DataLoadTable::kMaxShaderParamRecords))
        __builtin_trap();
    ambrix::AXXMLDocument document;
    if (document.parseMemory(data, size) != ambrix::AX_XML_SUCCESS || document.RootElement() == nullptr)
        return 0;
    std::vector<ShaderManager::TableRow> rows;
    if (!DataLoadTable::readShaderTableRows(document.RootElement(), rows))
        __builtin_trap();
    // Rows come only from elements carrying every required attribute, and none names a path over
    // the limit.
    size_t complete = 0;
    for (const tinyxml2::XMLElement* element = document.RootElement()->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        bool hasAll = true;
        for (const char* required : {"Type", "Id", "String", "OutlineFlg", "File"})
            hasAll = hasAll && element->Attribute(required) != nullptr;
        complete += hasAll ? 1 : 0;
    }
    if (rows.size() > complete)
        __builtin_trap();
    for (const ShaderManager::TableRow& row : rows) {
        if (std::strlen(DataLoadTable::kShaderFolder) + row.file.size() > DataLoadTable::kShaderPathLimit)
            __builtin_trap();
    }
    return 0;
}
