// The run's summary: what the executable prints once the game has shut down. A new summary line
// goes into printRun (RunSummary.cpp); the executable's main only calls it.
#pragma once

#include <string>

#include "LimitedRunApp.h"
#include "ambrix/system/AppProfile.h"

// Prints what the run went through, subsystem by subsystem, one "nerith: " line each.
void printRun(const LimitedRunApp& app);

// "settings written" only when the file was written; otherwise one warning. The run itself went
// through, so the exit status stays 0.
void printSettingsOutcome(const ambrix::AppProfile& profile, const std::string& folderProblem);
