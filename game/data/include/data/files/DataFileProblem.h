// Why a data file could not be used, kept for the data-load report. The readers of data files note
// the first problem they meet (the file and a reason: missing, does not decode, an XML error with
// its line, a bad record); the data-load pass takes it when an entry fails and names it. Kept per
// thread: each loading thread has its own.
#pragma once

#include <string>

// Keeps "file: reason" unless a problem is already kept since the last take.
void noteDataFileProblem(const std::string& file, const std::string& reason);
// The kept problem ("file: reason"), or empty; forgets it.
std::string takeDataFileProblem();
