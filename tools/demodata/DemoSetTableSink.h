// The sink through which the table writers of tools/tables put their tables into a demo set.
#pragma once

#include <string>

#include "DemoDataSet.h"
#include "TableFiles.h"

namespace demodata {

// Stores each table in the set under its path below "Saves/". A path anywhere else is refused
// and fails the set, so that a set missing a table is never written as complete.
class DemoSetTableSink final : public TableSink {
public:
    explicit DemoSetTableSink(DemoDataSet& set) : m_set(set) {}
    bool addTable(const std::string& path, const std::string& text, bool encoded) override;

private:
    DemoDataSet& m_set;
};

} // namespace demodata
