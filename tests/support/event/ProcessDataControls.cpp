// The event process lists' reader that only tests call: the holder as created (null before).
#include "EventProcessDataRecords.h"

using namespace processdatarecords;

EventProcessData* getEventProcessData() {
    return g_processData;
}
