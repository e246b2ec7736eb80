#include "cli/CheckedOutput.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <string>

#include "cli/LogTable.h"
#include "lang/Messages.h"

CCheckedOutput::CCheckedOutput(std::FILE* out, std::FILE* err) : m_out(out), m_err(err)
{
}

bool CCheckedOutput::Write(std::string_view text)
{
    if (m_failed || m_closed)
        return false;
    if (text.empty())
        return true;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), m_out) != text.size())
        return Fail(errno);
    return true;
}

bool CCheckedOutput::Flush()
{
    if (m_failed || m_closed)
        return false;
    errno = 0;
    if (std::fflush(m_out) != 0)
        return Fail(errno);
    return true;
}

bool CCheckedOutput::Close()
{
    if (m_closed)
        return false;
    const bool flushed = Flush();
    m_closed = true;
    errno = 0;
    // A stream that has failed is still closed, but its failure has been told already.
    if (std::fclose(m_out) != 0 && flushed)
        return Fail(errno);
    return flushed;
}

bool CCheckedOutput::Fail(int error)
{
    if (!m_failed) {
        m_failed = true;
        // A failure that leaves errno alone (a stream in error from before) still needs a reason.
        const std::string reason = PrintableText(std::strerror(error != 0 ? error : EIO));
        std::fputs((Text(Msg::CliStdoutCanNotWrite, {reason}) + "\n").c_str(), m_err);
        std::fflush(m_err);
    }
    return false;
}

void CCheckedOutput::KeepStandardDescriptorsTaken()
{
#ifdef _WIN32
    // The C runtime's descriptors 0 to 2 have no system handle when the program started without them.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) >= 0)
            continue;
        const int opened = ::_open("NUL", fd == 0 ? _O_WRONLY : _O_RDONLY);
        if (opened != fd && opened >= 0)
            ::_close(opened);
    }
#else
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        // open gives the lowest free descriptor, which is fd: the ones below it are taken by now.
        if (opened != fd && opened >= 0)
            ::close(opened);
    }
#endif
}
