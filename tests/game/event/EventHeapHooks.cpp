// The characters of the registry and the character data table, which the event code makes on first
// use in whatever heaps a test has up, go with those heaps, so that no test finds another's
// leftovers in heaps made after them.
#include "HeapTestSupport.h"

#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaRegistry.h"

namespace {
const testsupport::HeapTeardownHook kReleaseCharas(&clearAllCharaLists);
const testsupport::HeapTeardownHook kReleaseCharaTable(&CharaDataTable::destroy);
}
