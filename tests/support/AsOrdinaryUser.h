#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Runs check where file permissions hold: in this process for an ordinary user, and in a child that has become the
// user "nobody" when the tests run as root (root passes every permission check). Returns what check returned;
// false also when the child could not drop root or did not end normally.
inline bool AsOrdinaryUser(const std::function<bool()>& check)
{
    if (::geteuid() != 0)
        return check();
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
