#pragma once

#include <functional>
#include <string>

#include "fileio/IFileSystem.h"
#include "loglist/ChannelList.h"

// The channel list on the disk.

// The largest channel list read: far beyond any real one, it keeps a wrong file from filling the memory.
inline constexpr std::int64_t kChannelListMaxBytes = 64LL * 1024 * 1024;

// Reads the channel list at path. A missing file gives an empty list, with a problem only when mustExist (a list
// the user named, rather than the default place). A file that cannot be read or is too large gives a damaged list
// with the reason. Problems name lines only; ChannelProblemText adds the path.
CChannelList LoadChannelList(IFileSystem& files, const std::string& path, bool mustExist);

// A problem as the user reads it: "PATH, line N: what" (or "PATH: what" for the file as a whole).
std::string ChannelProblemText(const std::string& path, const ChannelProblem& problem);

// Changes the channel list at path as CChannelList::Edited does, reading the file again first so that changes made
// to it since it was loaded are kept, and writes it whole (a new file beside it, renamed over it), making its folder
// when missing. Returns false, leaving the file as it was, with message set when the file is damaged, cannot be read
// or cannot be written.
bool EditChannelList(IFileSystem& files, const std::string& path, const ChannelKey* remove, const ChannelRule* set,
                     std::string& message);

// Where the channel list is kept unless the user says otherwise: channels.csv in the program's folder of the user's
// configuration ($XDG_CONFIG_HOME/Kolvane, else $HOME/.config/Kolvane; on Windows %APPDATA%\Kolvane). environment
// reads a variable (empty when unset). Empty when none of them is set.
std::string DefaultChannelListPath(const std::function<std::string(const char*)>& environment);
