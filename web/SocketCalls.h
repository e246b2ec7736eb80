#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few socket calls kolvane-web's connections make, the same on POSIX and on Windows (winsock).
#ifdef _WIN32
using SocketHandle = std::uintptr_t; // SOCKET
#else
using SocketHandle = int;
#endif

enum class SocketWait { Read, Write };

// Waits until sock can be read (or was closed by the peer) or written, at most milliseconds. Returns 1 when it can,
// 0 when the time ran out, -1 when the wait failed (SocketInterrupted: a signal came).
int WaitSocket(SocketHandle sock, SocketWait wait, int milliseconds);
// Whether the last failing call would have had to wait (a non-blocking socket), or was interrupted by a signal.
bool SocketWouldBlock();
bool SocketInterrupted();
// Makes every later call on sock return at once rather than wait.
void SetNonBlocking(SocketHandle sock);
// Sends or receives what the socket takes at once. Returns the bytes, 0 when the peer closed (receiving), -1 on
// failure (SocketWouldBlock: nothing could be taken yet). A send to a peer gone never raises a signal.
long long SendSome(SocketHandle sock, const char* data, std::size_t size);
long long ReceiveSome(SocketHandle sock, char* data, std::size_t size);
// Ends both directions: a thread waiting on sock wakes. The socket stays open until CloseSocket.
void CutSocket(SocketHandle sock);
void CloseSocket(SocketHandle sock);
// The numeric address and port of the peer (remote) or of this end. Returns false, leaving them, when the system
// cannot say.
bool SocketAddress(SocketHandle sock, bool remote, std::string& ip, int& port);
