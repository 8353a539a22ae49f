// Filling the published curve-data table from an in-memory element tree, for tests that build
// their curve entries without a file.
#pragma once

#include "ambrix/curve/CurveData.h"
#include "ambrix/curve/CurveDataFile.h"

namespace testsupport {

// createCurveDataTable(count), then readCurveData(document); false when either fails (the new
// table stays published, empty, when only the reading failed).
inline bool loadCurveDataFromDocument(const CurveDataDocument& document, int count) {
    if (!createCurveDataTable(count))
        return false;
    return readCurveData(document);
}

} // namespace testsupport
