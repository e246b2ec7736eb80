#include "audio/ClipLocation.h"

#include <cstdlib>

std::string ClipDirectory(const std::string& exeDir, IFileSystem& files)
{
    // A folder that is missing or otherwise unusable is not moved away from: the play then fails and says which
    // clip it could not create. Only a folder this user may not write to (an installed program's) is.
    if (files.CheckDir(exeDir) != DirAccess::WriteProtected)
        return exeDir;

    std::string cache;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is invalid and must be ignored.
    if (xdg != nullptr && xdg[0] == '/') {
        cache = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return exeDir;
        cache = std::string(home) + "/.cache";
        if (!files.MakeDir(cache, true))
            return exeDir;
    }
    if (!files.MakeDir(cache, true))
        return exeDir;
    const std::string dir = cache + "/kolvane";
    if (!files.MakeDir(dir, true) || files.CheckDir(dir) != DirAccess::Writable)
        return exeDir;
    return dir + "/";
}
