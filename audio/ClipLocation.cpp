#include "audio/ClipLocation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

bool IsWritableDir(const std::string& dir)
{
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}

// The folder is there but this user may not write to it (an installed program's folder). A folder that is missing
// or otherwise unusable is not moved away from: the play then fails and says which clip it could not create.
bool IsWriteProtectedDir(const std::string& dir)
{
    if (::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0)
        return false;
    return errno == EACCES || errno == EROFS || errno == EPERM;
}

bool MakeDir(const std::string& dir)
{
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::string ClipDirectory(const std::string& exeDir)
{
    if (!IsWriteProtectedDir(exeDir))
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
        if (!MakeDir(cache))
            return exeDir;
    }
    if (!MakeDir(cache))
        return exeDir;
    const std::string dir = cache + "/kolvane";
    if (!MakeDir(dir) || !IsWritableDir(dir))
        return exeDir;
    return dir + "/";
}
