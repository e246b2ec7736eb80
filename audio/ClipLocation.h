#pragma once

#include <string>

#include "fileio/IFileSystem.h"

// The folder for the playback clip "out.wav". The clip lives beside the program, but an installed program's folder
// (/usr/bin, /usr/local/bin) is not writable by its user, so there every play would fail: then the clip goes to the
// user's cache folder instead ($XDG_CACHE_HOME/kolvane/, else $HOME/.cache/kolvane/), which is created on demand.
// Returns exeDir unless it exists and this user may not write to it (exeDir empty means the working directory, as
// before); then the cache folder, ending with "/"; exeDir again when no cache folder can be made, so the failure
// shows at play time.
std::string ClipDirectory(const std::string& exeDir, IFileSystem& files = IFileSystem::Native());
