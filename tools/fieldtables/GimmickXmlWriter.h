// The writer of gimmick placement files: a "Root" element with one "Property" per gimmick whose
// fixed id is not negative, every field written (tags as their names, so the file reads back as
// written) and the ten parameters as "Value" children of "Parameter".
#pragma once

#include <string>
#include <vector>

#include "TableFiles.h"
#include "field/gimmick/FMGimmickProperty.h"

std::string gimmickXmlDocument(const std::vector<FMGimmickProperty>& records);
// Stores the document under the game path name (for example gimmickFileName(mapTag)).
bool writeGimmickXml(TableSink& sink, const std::string& name, const std::vector<FMGimmickProperty>& records);
