// The interface of the field's data tables: the data manager creates each table, fills it with
// initialize (given the table's position in its list), releases it and deletes it. Every table is
// also a singleton of its own class, reached through getInstance while it exists.
#pragma once

class FMIData {
public:
    virtual ~FMIData() = default;
    virtual void initialize(int index) { (void)index; }
    virtual void release() {}
    // Nothing calls it; kept as the tables' common extension point.
    virtual void hook() {}
};
