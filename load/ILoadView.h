#pragma once

#include "load/IListView.h"
#include "load/IProgressView.h"

// What the load driver needs of the window it runs in: the progress part every long job uses and the list part a
// load fills. The main dialog implements it with real controls; the command-line tool with plain output; tests
// record the calls.
class ILoadView : public IProgressView, public IListView {};
