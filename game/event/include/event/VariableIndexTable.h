// The variable character index table an event manager owns: event commands may name a character
// through a variable id, which the table resolves before the event runs. The character commands
// that fill the table and rewrite command words are not built yet: every command passes through
// unchanged.
#pragma once

#include "event/EventCmdArgList.h"

class VariableIndexTable {
public:
    virtual ~VariableIndexTable() = default;
    // Resolves the variable ids of one command in place; true when a word changed.
    virtual bool resolveCommand(EventCmdArgList&) { return false; }
};
