// The readers of the shader tables the first data-load entry reads: any bytes parsed as an XML
// document, then read both as character shader parameter records and as shader table rows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ambrix/file/AXXMLDocument.h"
#include "core/DataLoadTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<DataLoadTable::ShaderParamRecord> records;
    DataLoadTable::parseShaderParamRecords(data, size, records);
    if (records.size() > size_t(DataLoadTable::kMaxShaderParamRecords))
        __builtin_trap();
    ambrix::AXXMLDocument document;
    if (document.parseMemory(data, size) != ambrix::AX_XML_SUCCESS || document.RootElement() == nullptr)
        return 0;
    std::vector<ShaderManager::TableRow> rows;
    DataLoadTable::readShaderTableRows(document.RootElement(), rows);
    return 0;
}
