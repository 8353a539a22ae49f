// The NPC cache among the demo tables.
#include "NpcCacheWriter.h"

#include <cstdio>
#include <string>

#include "field/data/FMDataNpcXml.h"

// Encodes the whole cache into memory before the sink is touched, so a failed encoding stores
// nothing. A refusal by the sink is passed on without a message here.
bool writeNpcCache(TableSink& sink, const FMDataNpcTables& mission, const std::map<int32_t, FMDataNpcTables>& maps) {
    std::string bytes;
    if (!FMDataNpcXml::encodeCache(mission, maps, bytes)) {
        std::fprintf(stderr, "tables: the NPC tables hold a text too long for %s\n", FMDataNpcXml::kCacheFile);
        return false;
    }
    return sink.addTable(FMDataNpcXml::kCacheFile, bytes, false);
}
