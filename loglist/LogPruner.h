#pragma once

#include "decode/Console.h"
#include "decode/LogItem.h"

// Drops every item whose Audio Length reads below 1.0 second (text that is no number reads 0.0) from logs, in
// place, keeping the order of the rest. Writes the banner "==================== merge ===========================\n"
// and one "delete:" line per dropped item, its fields each as "[%s], ", to console. Cannot fail.
void MergeLog(LogList& logs, Console& console);
