// Environment documents: an environment parameter block written to or read from an XML file. A
// document has one root element; its "ver" attribute (0 when absent) picks the layout: with a
// version every value is an attribute of the root named block prefix + key ("fog_start"),
// without one every block is an element of its own, found in document order after the previous
// block's, carrying plain keys (the post-effect keys sit on the root itself). A value whose
// attribute is absent keeps what the block held. The blocks and their keys are a fixed table:
// nothing in a document chooses which field is written.
#pragma once

#include <cstdint>
#include <string>

#include "ambrix/env/EnvDataXml.h"

namespace ambrix {

// The blocks in document order.
inline constexpr int32_t kEnvironmentGroupCount = 24;

// Reads "ROOT:" + path into block. False, with block untouched, when the document has no root
// element (missing, empty or not XML). In the older layout a block whose element is not found
// after the previous block's leaves it and every later block unchanged; the document still
// counts as read.
bool readEnvironmentDocument(EnvData& block, const char* path);
// The same over a document's text (tests and tools).
bool readEnvironmentDocumentText(EnvData& block, const char* text, uint64_t length);
// The versioned document of every keyed value of block ("ver" 100).
std::string environmentDocumentText(const EnvData& block);
// Saves that document as "ROOT:" + path; false when the file cannot be written.
bool writeEnvironmentDocument(const EnvData& block, const char* path);

class RenderManager;

// Where a map's override environment lies: folder + "env_" + map name + ".xml".
inline constexpr const char* kOverrideEnvironmentFolder = "Saves/FieldMap/override_env/";
// Reads the map's override environment over the render manager's environment block, which the
// manager then takes whole (both ends of a blend too). False, with nothing changed, without a
// render manager, a block or a name, or when the file cannot be read.
bool applyOverrideEnvironment(RenderManager* renderManager, const char* mapName);

} // namespace ambrix
