/*
 * Gives kolvane-web one set of socket calls over winsock or POSIX, chosen at compile time by
 * _WIN32; each wrapper passes straight to the system call and returns its result. SocketWouldBlock
 * and SocketInterrupted read the thread's last error, so they must be called right after the call
 * that failed. Sizes handed to send and recv are capped at kMostAtOnce, so one call may move only
 * part of a larger buffer, as its return value shows.
 */
#include "web/SocketCalls.h"

#include <algorithm>
#include <cstdlib>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
// The most one call moves: winsock counts in int.
constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
} // namespace

#ifdef _WIN32

int WaitSocket(SocketHandle sock, SocketWait wait, int milliseconds)
{
    // Only one descriptor is polled, so any positive count becomes 1, leaving 0 for timeout and -1
    // for failure; a negative milliseconds waits without limit.
    WSAPOLLFD fd{static_cast<SOCKET>(sock), static_cast<SHORT>(wait == SocketWait::Read ? POLLIN : POLLOUT), 0};
    const int ready = ::WSAPoll(&fd, 1, milliseconds);
    return ready > 0 ? 1 : ready;
}
bool SocketWouldBlock()
{
    return ::WSAGetLastError() == WSAEWOULDBLOCK;
}
bool SocketInterrupted()
{
    return ::WSAGetLastError() == WSAEINTR;
}
void SetNonBlocking(SocketHandle sock)
{
    u_long on = 1;
    ::ioctlsocket(static_cast<SOCKET>(sock), FIONBIO, &on);
}
long long SendSome(SocketHandle sock, const char* data, std::size_t size)
{
    // The cast to int stays in range because the size is capped at 2^30 bytes.
    return ::send(static_cast<SOCKET>(sock), data, static_cast<int>(std::min(size, kMostAtOnce)), 0);
}
long long ReceiveSome(SocketHandle sock, char* data, std::size_t size)
{
    return ::recv(static_cast<SOCKET>(sock), data, static_cast<int>(std::min(size, kMostAtOnce)), 0);
}
void CutSocket(SocketHandle sock)
{
    ::shutdown(static_cast<SOCKET>(sock), SD_BOTH);
}
void CloseSocket(SocketHandle sock)
{
    ::closesocket(static_cast<SOCKET>(sock));
}

#else

int WaitSocket(SocketHandle sock, SocketWait wait, int milliseconds)
{
    // Any positive count becomes 1, as on Windows; a negative milliseconds makes poll wait without
    // limit.
    pollfd fd{sock, static_cast<short>(wait == SocketWait::Read ? POLLIN : POLLOUT), 0};
    const int ready = ::poll(&fd, 1, milliseconds);
    return ready > 0 ? 1 : ready;
}
bool SocketWouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}
bool SocketInterrupted()
{
    return errno == EINTR;
}
void SetNonBlocking(SocketHandle sock)
{
    // The existing flags are read so that O_NONBLOCK is added to them rather than replacing them;
    // neither fcntl result is checked.
    const int flags = ::fcntl(sock, F_GETFL, 0);
    ::fcntl(sock, F_SETFL, flags | O_NONBLOCK);
}
long long SendSome(SocketHandle sock, const char* data, std::size_t size)
{
    // MSG_NOSIGNAL makes a send to a closed peer fail with -1 instead of raising SIGPIPE.
    return ::send(sock, data, std::min(size, kMostAtOnce), MSG_NOSIGNAL);
}
long long ReceiveSome(SocketHandle sock, char* data, std::size_t size)
{
    return ::recv(sock, data, std::min(size, kMostAtOnce), 0);
}
void CutSocket(SocketHandle sock)
{
    ::shutdown(sock, SHUT_RDWR);
}
void CloseSocket(SocketHandle sock)
{
    ::close(sock);
}

#endif

// sockaddr_storage holds either an IPv4 or an IPv6 address. getnameinfo with the numeric flags
// turns it into text without any lookup, and atoi then reads the port string. ip and port stay
// untouched when either call fails.
bool SocketAddress(SocketHandle sock, bool remote, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
#ifdef _WIN32
    const auto handle = static_cast<SOCKET>(sock);
#else
    const SocketHandle handle = sock;
#endif
    const int result = remote ? ::getpeername(handle, raw, &length) : ::getsockname(handle, raw, &length);
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (result != 0 ||
        ::getnameinfo(raw, length, host, sizeof host, service, sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return false;
    ip = host;
    port = std::atoi(service);
    return true;
}
