// The simple events: short field moments without an event script (a motion sequence of the
// player character, object motions, a system message, a sound, a following simple event), one
// row per FM_SIMPLE_EVENT_ tag in "Saves/FieldMap/simpleEvent.xml".
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "field/data/FieldXmlTable.h"

struct FMSimpleEventRow {
    int32_t sysMess = -1;
    int32_t se = -1;
    int32_t start = -1;
    int32_t loop = -1;
    int32_t end = -1;
    int32_t loopNum = -1;  // negative: loop until stopped
    bool waitMotionEnd = false;
    bool useObjMotion = false;
    int32_t next = -1;
};

class FMDataSimpleEventXml : public FieldXmlTable {
public:
    static constexpr const char* kFile = "Saves/FieldMap/simpleEvent.xml";
    static constexpr int32_t kDataLoadEntry = 13;

    static FMDataSimpleEventXml* getInstance();
    static FMDataSimpleEventXml* peekInstance() { return s_instance; }
    static void destroyInstance();

    bool loadAsync() { return loadAsyncOf(this); }

    const std::vector<FMSimpleEventRow>& getRows() const { return m_rows; }
    // Rows given directly (in place of a read), for tools and tests.
    void setRows(std::vector<FMSimpleEventRow> rows) { m_rows = std::move(rows); }
    // The row of a simple-event index; null beyond the rows read.
    const FMSimpleEventRow* getRow(int32_t index) const {
        return index >= 0 && size_t(index) < m_rows.size() ? &m_rows[size_t(index)] : nullptr;
    }

private:
    FMDataSimpleEventXml();
    static FMDataSimpleEventXml* s_instance;
    std::vector<FMSimpleEventRow> m_rows;
};
