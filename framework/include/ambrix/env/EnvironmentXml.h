// Environment documents: an environment parameter block read from an XML file over its current
// values. A document has one root element; its "ver" attribute (0 when absent) picks the layout:
// with a version every value is an attribute of the root named group prefix + key ("fog_start"),
// without one every group is an element of its own, found in document order after the previous
// group's, carrying plain keys (the post-effect group's keys sit on the root itself). A value whose
// attribute is absent keeps what the block held. The groups are a fixed table: nothing in a
// document chooses which field is written.
#pragma once

#include <cstdint>

namespace ambrix {

struct EnvData;

// The groups in reading order.
inline constexpr int32_t kEnvironmentGroupCount = 24;
// The prefix of group 0..23 ("trueHDR_", ..., "parallelLight00_", "parallelLight01_", ...,
// "illustration_"); null outside.
const char* getEnvironmentGroupPrefix(int32_t group);

// Reads "ROOT:" + path into block. False, with block untouched, when the document has no root
// element (missing, empty or not XML).
bool readEnvironmentXml(EnvData& block, const char* path);
// The same over a document's text (tests and tools).
bool readEnvironmentXmlText(EnvData& block, const char* text, uint64_t length);
// The "ver" of the last document read.
int32_t getEnvironmentXmlVersion();

class RenderManager;

// Where a map's override environment lies: folder + "env_" + map name + ".xml".
inline constexpr const char* kOverrideEnvironmentFolder = "Saves/FieldMap/override_env/";
// Reads the map's override environment over the render manager's environment block, which the
// manager then takes whole (both ends of a blend too). False, with nothing changed, without a
// render manager, a block or a name, or when the file cannot be read.
bool applyOverrideEnvironment(RenderManager* renderManager, const char* mapName);

} // namespace ambrix
