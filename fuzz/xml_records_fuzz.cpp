// The XML record loader over arbitrary table text: parse, walk and all eight binding kinds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/records/FileXmlLoader.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "data/records/XmlRecordList.h"

namespace {

struct Record {
    bool flag = false;
    int32_t number = 0;
    int32_t id = -1;
    float value = 0.0f;
    float unset = 0.0f;
    Vector3 position{1.0f, 2.0f, 3.0f};
    Vector4 colour{1.0f, 2.0f, 3.0f, 4.0f};
    std::string name;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileXmlLoader loader;
    loader.reset();
    loader.addBool(&Record::flag, "flag");
    loader.addInt(&Record::number, "number");
    loader.addId(&Record::id, "id");
    loader.addFloat(&Record::value, "value");
    loader.addFloatUnset(&Record::unset, "unset");
    loader.addVector3(&Record::position, "pos");
    loader.addVector4(&Record::colour, "colour");
    loader.addString(&Record::name, "name");
    std::vector<Record> records;
    if (parseXmlRecords(loader, data, size, records)) {
        // Names read from tables go on to the tag and text-name lookups.
        for (const Record& record : records) {
            findTagValue(record.name.c_str());
            TextTable::findTextId(record.name.c_str());
        }
    }
    return 0;
}
