/*
 * Serves the web interface over sockets it handles itself: cpp-httplib parses each request and
 * writes each answer through a Connection stream, which bounds the head's size and time, the whole
 * request's time and every read and write, and adds TLS when Bind set up a context. BoundedPool
 * gives httplib a fixed set of worker threads and a bounded queue, and a connection that overflows
 * it is refused on the accepting thread. State::Http replaces httplib's per-socket handling with a
 * keep-alive loop, and t_connection lets Dispatch mark each head as read. Dispatch checks Host,
 * key, method and path, then sends API paths to the handler through Answer, serves page files or
 * answers 404. The calls go in order: construct, Bind, Run (which blocks), then Stop from another
 * thread or the destructor.
 */
#include "web/WebServer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

// cpp-httplib takes requests apart and writes answers; the connections themselves (limits, timeouts, TLS) are
// this file's own. Only this file includes it, so that a build may bring its own form of the library.
#include <httplib.h>

#include "lang/Messages.h"
#include "web/SocketCalls.h"
#include "web/WebRules.h"

#ifdef KOLVANE_WEB_TLS
#include <openssl/err.h>
#include <openssl/ssl.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The cookie that carries the key: Dispatch sets it when the page's address is visited with ?key=,
// and Authorized reads it on later requests.
constexpr const char* kKeyCookie = "kolvane_key";
// Most bytes read from a file per call of a content provider; httplib calls the provider again for
// whatever is still left.
constexpr std::size_t kReadBlock = 64 * 1024;

// A wait time for WaitSocket. A deadline already past gives 0, so the wait only polls instead of
// blocking. The value is capped at one day so it fits an int; a deadline 1500 ms away gives 1500.
int MillisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
}

// The connection the calling thread serves, so that the request's handler can tell it the head has arrived.
class Connection;
// Set only around process_request in process_and_close_socket, so it is null on any other thread
// and between requests; Dispatch checks for null before using it.
thread_local Connection* t_connection = nullptr;
// Set while the accepting thread hands over a connection no thread can take: it is refused at once.
thread_local bool t_refuse = false;

// One connection: reads and writes with their time limits, the request's head bounded in size and time, TLS when
// the server has it. httplib reads requests from it and writes answers to it.
class Connection : public httplib::Stream {
public:
    // The buffer holds one socket read of up to 16 KiB, which read hands out piece by piece. If
    // SSL_new fails, the connection starts dead and Handshake returns false. options is a
    // reference, so the server's options must outlive the connection.
    Connection(socket_t sock, const CWebServer::Options& options, void* tls)
        : m_sock(sock), m_options(options), m_buffer(16 * 1024)
    {
#ifdef KOLVANE_WEB_TLS
        if (tls != nullptr) {
            m_ssl = ::SSL_new(static_cast<SSL_CTX*>(tls));
            if (m_ssl != nullptr)
                ::SSL_set_fd(m_ssl, static_cast<int>(sock));
            else
                m_dead = true;
        }
#else
        (void)tls;
#endif
        // Gives the request deadline a value before the first BeginRequest, because Refuse and
        // write both take the earlier of it and the I/O time.
        m_requestDeadline = Clock::now() + m_options.m_headTime;
    }
    // Frees only the TLS object; process_and_close_socket cuts and closes the socket after the
    // connection is destroyed.
    ~Connection() override
    {
#ifdef KOLVANE_WEB_TLS
        if (m_ssl != nullptr)
            ::SSL_free(m_ssl);
#endif
    }

    // The TLS handshake, within the time a head may take. True without TLS.
    bool Handshake()
    {
#ifdef KOLVANE_WEB_TLS
        // No SSL object means either a plain connection, which returns true, or a failed SSL_new,
        // which returns false through m_dead.
        if (m_ssl == nullptr)
            return !m_dead;
        // One deadline covers the whole handshake, however many rounds of waiting it takes.
        const Clock::time_point deadline = Clock::now() + m_options.m_headTime;
        for (;;) {
            ::ERR_clear_error();
            // On the non-blocking socket, SSL_accept returns WANT_READ or WANT_WRITE while the
            // handshake needs more traffic. The loop waits for that direction and tries again.
            const int result = ::SSL_accept(m_ssl);
            if (result == 1)
                return true;
            const int error = ::SSL_get_error(m_ssl, result);
            SocketWait events = SocketWait::Read;
            if (error == SSL_ERROR_WANT_WRITE)
                events = SocketWait::Write;
            else if (error != SSL_ERROR_WANT_READ)
                return Die();
            // Any wait that does not report the socket ready ends the connection, whether it timed
            // out, failed or was interrupted.
            if (WaitSocket(m_sock, events, MillisecondsUntil(deadline)) <= 0)
                return Die();
        }
#else
        return !m_dead;
#endif
    }

    // Waits for the next request to begin, at most wait. False when the peer closed, the server stopped or the
    // time passed: the connection ends quietly.
    bool WaitForRequest(std::chrono::milliseconds wait)
    {
        if (m_dead)
            return false;
        // Bytes already in the buffer (a pipelined request) or decrypted bytes OpenSSL holds do
        // not show as socket readiness, so either one counts as a request beginning without
        // waiting.
        if (m_begin < m_end || Pending())
            return true;
        const Clock::time_point deadline = Clock::now() + wait;
        for (;;) {
            const int ready = WaitSocket(m_sock, SocketWait::Read, MillisecondsUntil(deadline));
            if (ready > 0)
                return true;
            // A wait interrupted by a signal is tried again with the time that is left; a timeout
            // or any other failure ends the connection quietly.
            if (ready == 0 || !SocketInterrupted())
                return false;
        }
    }

    // A request begins: its head must arrive within the head's time and size, and the whole request be done
    // within the request's time.
    void BeginRequest()
    {
        // Head bytes are counted per request, so heads earlier on a keep-alive connection do not
        // add up against the limit. Both deadlines start when the request begins.
        m_inHead = true;
        m_headBytes = 0;
        m_headDeadline = Clock::now() + m_options.m_headTime;
        m_requestDeadline = Clock::now() + m_options.m_requestTime;
    }
    // Dispatch calls this once httplib has parsed the head; from then on, read no longer counts
    // bytes against the head limit. process_and_close_socket reads InHead after the request: still
    // true means the request never reached Dispatch.
    void HeadDone()
    {
        m_inHead = false;
    }
    bool InHead() const
    {
        return m_inHead;
    }
    bool Dead() const
    {
        return m_dead;
    }

    // Refuses the connection with a short answer, written as far as the socket takes it at once.
    void Refuse(int status, const char* reason, Msg message)
    {
        // The deadline is the earlier of the I/O time and the request's deadline. Writing stops at
        // the first write that sends nothing, and the connection is marked dead either way, so
        // nothing more is read or written on it.
        const std::string answer = ClosingAnswer(status, reason, Text(message));
        const Clock::time_point deadline = std::min(Clock::now() + m_options.m_ioTime, m_requestDeadline);
        std::size_t sent = 0;
        while (sent < answer.size()) {
            const long long n = WriteOnce(answer.data() + sent, answer.size() - sent, deadline);
            if (n <= 0)
                break;
            sent += static_cast<std::size_t>(n);
        }
        m_dead = true;
    }

    // Sends the TLS close alert only on a connection still alive; after a failure or a refusal it
    // is skipped. The socket itself stays open here.
    void Close()
    {
#ifdef KOLVANE_WEB_TLS
        if (m_ssl != nullptr && !m_dead)
            ::SSL_shutdown(m_ssl);
#endif
    }

    // Buffered or TLS-pending bytes answer true at once; otherwise this waits up to the I/O time
    // for the socket.
    bool is_readable() const override
    {
        if (m_dead)
            return false;
        if (m_begin < m_end || Pending())
            return true;
        return WaitSocket(m_sock, SocketWait::Read, static_cast<int>(m_options.m_ioTime.count())) > 0;
    }
    bool is_writable() const override
    {
        return !m_dead && WaitSocket(m_sock, SocketWait::Write, static_cast<int>(m_options.m_ioTime.count())) > 0;
    }

    // Takes from the buffer and refills it only when it is empty, so one call returns at most what
    // one socket read gave. It returns 0 when the peer closed and -1 on a timeout, a failure or a
    // refusal.
    ssize_t read(char* ptr, size_t size) override
    {
        if (m_dead)
            return -1;
        if (m_begin == m_end) {
            const long long got = Fill();
            if (got <= 0)
                return static_cast<ssize_t>(got);
        }
        // If httplib asks for 4096 bytes and 10000 are buffered, 4096 are handed out and 5904 stay
        // for the next call.
        const std::size_t n = std::min(size, m_end - m_begin);
        // Counts the bytes handed to httplib while the head is being read. With a limit of 8192,
        // handing out 8000 bytes and then 500 more gives 8500, which is answered with 431 and ends
        // the connection.
        if (m_inHead) {
            m_headBytes += n;
            if (m_headBytes > m_options.m_headBytes) {
                Refuse(431, "Request Header Fields Too Large", Msg::WebHeadTooLarge);
                return -1;
            }
        }
        std::memcpy(ptr, m_buffer.data() + m_begin, n);
        m_begin += n;
        return static_cast<ssize_t>(n);
    }

    // Makes one WriteOnce per call and may write fewer than size bytes; httplib calls again for
    // the rest. A failure or timeout marks the connection dead, so every later write fails at
    // once.
    ssize_t write(const char* ptr, size_t size) override
    {
        if (m_dead)
            return -1;
        const Clock::time_point deadline = std::min(Clock::now() + m_options.m_ioTime, m_requestDeadline);
        const long long n = WriteOnce(ptr, size, deadline);
        if (n <= 0) {
            m_dead = true;
            return -1;
        }
        return static_cast<ssize_t>(n);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        SocketAddress(m_sock, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        SocketAddress(m_sock, false, ip, port);
    }
    socket_t socket() const override
    {
        return m_sock;
    }

private:
    // Lets the failure paths mark the connection dead and return false in one statement.
    bool Die()
    {
        m_dead = true;
        return false;
    }

    // Decrypted bytes that OpenSSL holds from a record it already read. The socket shows no
    // readiness for them, so waiting on the socket alone could stall a request that has already
    // arrived.
    bool Pending() const
    {
#ifdef KOLVANE_WEB_TLS
        return m_ssl != nullptr && ::SSL_pending(m_ssl) > 0;
#else
        return false;
#endif
    }

    // Reads what the peer sent into the buffer. Returns the bytes, 0 when the peer closed, -1 when the time ran
    // out (the head's: answered with 408) or the read failed.
    long long Fill()
    {
        // Fill is only called when the buffer is empty, so it starts again from the buffer's
        // beginning.
        m_begin = 0;
        m_end = 0;
        for (;;) {
            // The deadline is worked out again on each round. Each wait gets at most the I/O time,
            // but never runs past the request's deadline, nor past the head's deadline while the
            // head is being read. With 5 s of I/O time and the head deadline 2 s away, the wait
            // lasts 2 s.
            Clock::time_point deadline = std::min(Clock::now() + m_options.m_ioTime, m_requestDeadline);
            if (m_inHead)
                deadline = std::min(deadline, m_headDeadline);
            SocketWait wanted = SocketWait::Read;
            // -2 means the read would have to wait; the code falls through to WaitSocket in the
            // direction wanted names.
            const long long n = ReadOnce(wanted);
            if (n > 0) {
                m_end = static_cast<std::size_t>(n);
                return n;
            }
            // The peer closed its end: the connection is marked dead, and read passes the 0 on to
            // httplib as the end of the stream.
            if (n == 0) {
                m_dead = true;
                return 0;
            }
            if (n == -1) {
                Die();
                return -1;
            }
            const int ready = WaitSocket(m_sock, wanted, MillisecondsUntil(deadline));
            // A signal interrupted the wait: the loop goes round again with a deadline worked out
            // anew.
            if (ready < 0 && SocketInterrupted())
                continue;
            if (ready <= 0) {
                // Only a head that runs out of time is answered with 408; a timeout later in the
                // request ends the connection without an answer.
                if (m_inHead)
                    Refuse(408, "Request Timeout", Msg::WebHeadTooSlow);
                Die();
                return -1;
            }
        }
    }

    // One read into the buffer: bytes, 0 at the peer's end, -1 on failure, -2 when it would wait (wanted says for
    // what).
    long long ReadOnce(SocketWait& wanted)
    {
#ifdef KOLVANE_WEB_TLS
        // During a TLS exchange, SSL_read may need to write first. wanted tells Fill which
        // readiness to wait for. SSL_ERROR_ZERO_RETURN is the peer's orderly close and maps to 0;
        // every other error maps to -1.
        if (m_ssl != nullptr) {
            ::ERR_clear_error();
            const int n = ::SSL_read(m_ssl, m_buffer.data(), static_cast<int>(m_buffer.size()));
            if (n > 0)
                return n;
            const int error = ::SSL_get_error(m_ssl, n);
            if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
                wanted = error == SSL_ERROR_WANT_READ ? SocketWait::Read : SocketWait::Write;
                return -2;
            }
            return error == SSL_ERROR_ZERO_RETURN ? 0 : -1;
        }
#endif
        wanted = SocketWait::Read;
        const long long n = ReceiveSome(m_sock, m_buffer.data(), m_buffer.size());
        if (n >= 0)
            return n;
        // On a plain socket, both a read that would block and an interrupted read map to -2 and
        // are tried again after a wait.
        return SocketWouldBlock() || SocketInterrupted() ? -2 : -1;
    }

    // Writes what the socket takes of data before deadline. Returns the bytes written, or 0 when none could be.
    long long WriteOnce(const char* data, std::size_t size, Clock::time_point deadline)
    {
        // Tries again until something is written or the deadline passes, waiting in between in
        // whichever direction the last attempt asked for.
        for (;;) {
            SocketWait wanted = SocketWait::Write;
#ifdef KOLVANE_WEB_TLS
            if (m_ssl != nullptr) {
                ::ERR_clear_error();
                // The length is capped at 2^30 so it fits SSL_write's int; the caller writes the
                // rest on later calls.
                const int n = ::SSL_write(m_ssl, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
                if (n > 0)
                    return n;
                const int error = ::SSL_get_error(m_ssl, n);
                if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE)
                    return 0;
                wanted = error == SSL_ERROR_WANT_READ ? SocketWait::Read : SocketWait::Write;
            } else
#endif
            {
                const long long n = SendSome(m_sock, data, size);
                if (n > 0)
                    return n;
                if (n < 0 && !SocketWouldBlock() && !SocketInterrupted())
                    return 0;
            }
            // A timeout or failed wait returns 0, which write turns into a dead connection and
            // Refuse takes as the end of its answer.
            const int ready = WaitSocket(m_sock, wanted, MillisecondsUntil(deadline));
            if (ready < 0 && SocketInterrupted())
                continue;
            if (ready <= 0)
                return 0;
        }
    }

    socket_t m_sock;
    // A reference to the server's options, shared by every connection.
    const CWebServer::Options& m_options;
#ifdef KOLVANE_WEB_TLS
    SSL* m_ssl = nullptr;
#endif
    // The bytes from m_begin up to m_end were read from the socket but not yet handed to httplib.
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    // Once set, every read and write fails at once and WaitForRequest returns false.
    bool m_dead = false;
    // Starts true, so bytes read before the first BeginRequest also count as head bytes.
    bool m_inHead = true;
    std::size_t m_headBytes = 0;
    Clock::time_point m_headDeadline;
    Clock::time_point m_requestDeadline;
};

// The threads that serve connections: a fixed number, and a bounded queue of connections waiting for one. A
// connection that finds the queue full is refused at once (on the accepting thread, with t_refuse set).
class BoundedPool : public httplib::TaskQueue {
public:
    // Starts at least one worker, even when threads is 0. A job is queued only while fewer than
    // waiting jobs are waiting.
    BoundedPool(std::size_t threads, std::size_t waiting) : m_waiting(waiting)
    {
        for (std::size_t i = 0; i < std::max<std::size_t>(threads, 1); ++i)
            m_threads.emplace_back([this] { Work(); });
    }
    ~BoundedPool() override { shutdown(); }

    // A job that cannot be queued (the queue is full, or the pool is shutting down) runs at once
    // on the calling accepting thread, with t_refuse set. process_and_close_socket then refuses
    // the connection instead of serving it. The lock is released first so the workers are not held
    // up.
    void enqueue(std::function<void()> fn) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_jobs.size() >= m_waiting || m_shutdown) {
            lock.unlock();
            t_refuse = true;
            fn();
            t_refuse = false;
            return;
        }
        m_jobs.push_back(std::move(fn));
        m_wake.notify_one();
    }

    // Every worker finishes the jobs still queued before it returns, so join waits for them. A
    // second call finds the threads no longer joinable and joins nothing.
    void shutdown() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shutdown = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) {
            if (thread.joinable())
                thread.join();
        }
    }

private:
    void Work()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_shutdown || !m_jobs.empty(); });
                // Connections still waiting when the server stops are run too: they see it and close at once.
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // The job runs outside the lock, so other workers can take jobs while it serves its
            // connection.
            job();
        }
    }

    std::size_t m_waiting;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    bool m_shutdown = false;
};

} // namespace

// Shared by CWebServer, Http and the handlers' lambdas, which hold references to it; CWebServer
// keeps it behind a unique_ptr so its address never changes.
struct CWebServer::State {
    class Http;

    Options m_options;
    Handler m_handler;
    std::unique_ptr<Http> m_http;
    void* m_tls = nullptr; // SSL_CTX
    int m_port = 0;
    // Set only by a successful Bind; Run returns false until it is set.
    bool m_bound = false;

    std::mutex m_mutex;
    std::set<socket_t> m_open; // connections being served, cut by Stop
    // Once set, any connection that arrives afterwards is closed unserved.
    bool m_stopping = false;

    void Dispatch(const httplib::Request& req, httplib::Response& res);
    void Answer(const WebResponse& answer, const httplib::Ranges& ranges, Language language, httplib::Response& res);
    bool Authorized(const httplib::Request& req, const std::vector<std::pair<std::string, std::string>>& params);
};

// Derives from httplib::Server only to replace how one accepted socket is served, and to close the
// listening socket from Stop.
class CWebServer::State::Http : public httplib::Server {
public:
    explicit Http(State& state) : m_state(state) {}

    // Closes the listening socket, whether or not the accepting loop runs yet (it then ends at once).
    void StopListening()
    {
        // The exchange lets only one caller close the listening socket, however often Stop runs.
        // Cutting the socket before closing it wakes an accept waiting on it.
        const socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
        if (sock != INVALID_SOCKET) {
            CutSocket(sock);
            CloseSocket(sock);
        }
    }

private:
    // Runs on a pool worker for each accepted connection, or on the accepting thread when the pool
    // refused it.
    bool process_and_close_socket(socket_t sock) override
    {
        const CWebServer::Options& options = m_state.m_options;
        // Non-blocking, so every wait goes through WaitSocket with a deadline.
        SetNonBlocking(sock);
        if (t_refuse) {
            // The 503 is written only without TLS, since a client expecting a TLS handshake cannot
            // read a plain answer. It is sent with one attempt, so the accepting thread never
            // waits on a slow peer.
            if (m_state.m_tls == nullptr) {
                const std::string answer = ClosingAnswer(503, "Service Unavailable", Text(Msg::WebServerBusy));
                SendSome(sock, answer.data(), answer.size());
            }
            CutSocket(sock);
            CloseSocket(sock);
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(m_state.m_mutex);
            // The check and the insert happen under the lock Stop takes. So a connection is either
            // in m_open when Stop cuts the open ones, or it sees m_stopping and closes.
            if (m_state.m_stopping) {
                CloseSocket(sock);
                return false;
            }
            m_state.m_open.insert(sock);
        }
        bool ok = false;
        {
            // Scoped so that the connection and its TLS object are gone before the socket is
            // closed.
            Connection connection(sock, options, m_state.m_tls);
            ok = connection.Handshake();
            // Serves up to m_requestsPerConnection requests, and at least one. With 100, left runs
            // from 100 down to 1. The request with left at 1 is passed to process_request as the
            // last one, so its answer closes the connection.
            for (std::size_t left = std::max<std::size_t>(options.m_requestsPerConnection, 1); ok && left > 0; --left) {
                // The first request gets the head time to begin; each later one gets the
                // keep-alive time.
                const bool first = left == options.m_requestsPerConnection;
                if (svr_sock_ == INVALID_SOCKET ||
                    !connection.WaitForRequest(first ? options.m_headTime : options.m_keepAliveTime))
                    break;
                connection.BeginRequest();
                t_connection = &connection;
                bool closed = false;
                // httplib sets closed when the connection must not carry another request.
                ok = process_request(connection, left == 1, closed, nullptr);
                t_connection = nullptr;
                // A request that never reached the dispatcher (one httplib could not read) ends the connection: what
                // follows it cannot be trusted to start a request.
                if (closed || connection.Dead() || connection.InHead())
                    break;
            }
            connection.Close();
        }
        // Taken out of the open set before it is closed, so that Stop never cuts a number the system gave again.
        std::lock_guard<std::mutex> lock(m_state.m_mutex);
        m_state.m_open.erase(sock);
        CutSocket(sock);
        CloseSocket(sock);
        return ok;
    }

    State& m_state;
};

// Either the cookie or a Bearer header may carry the key, and both are compared through SameKey.
// Dispatch calls this only when a key is set.
bool CWebServer::State::Authorized(const httplib::Request& req,
                                   const std::vector<std::pair<std::string, std::string>>& params)
{
    (void)params;
    const std::string& key = m_options.m_key;
    if (SameKey(CookieValue(req.get_header_value("Cookie"), kKeyCookie), key))
        return true;
    return SameKey(BearerKey(req.get_header_value("Authorization")), key);
}

// The only route. The pre-routing handler sends every request here and reports it handled, so
// httplib's own routing is never used.
void CWebServer::State::Dispatch(const httplib::Request& req, httplib::Response& res)
{
    // httplib calls here only after it has read the whole head, so the head limit stops applying.
    if (t_connection != nullptr)
        t_connection->HeadDone();
    // Ranges are served here, for the answers that have them; httplib is left none to apply to anything else.
    const httplib::Ranges ranges = req.ranges;
    // If the Range list were left in place, httplib would cut a range out of any answer itself.
    // With it cleared, only Answer's ByteRange applies, and page files and errors are always sent
    // whole.
    const_cast<httplib::Request&>(req).ranges.clear();

    std::vector<std::pair<std::string, std::string>> params;
    // A failed decoding is only reported after the Host, key and method checks. The language still
    // comes from whatever parameters were decoded.
    const bool queryDecoded = DecodeQuery(req.target, params);
    std::string langParam;
    // Only the first lang parameter is taken.
    for (const auto& [name, value] : params) {
        if (name == "lang") {
            langParam = value;
            break;
        }
    }
    const Language language = RequestLanguage(langParam, req.get_header_value("Accept-Language"));
    const auto fail = [&](int status, Msg message) {
        res.status = status;
        res.set_content(JsonError(TextIn(language, message)), "application/json");
    };

    // The Host check comes before the key check, so a wrong Host is refused before any key
    // question is asked.
    if (m_options.m_loopbackHost && !IsLoopbackHostHeader(req.get_header_value("Host")))
        return fail(421, Msg::WebWrongHost);
    std::string path;
    const bool pathDecoded = DecodeTargetPath(req.target, path);
    const bool isGet = req.method == "GET" || req.method == "HEAD";
    if (!m_options.m_key.empty()) {
        // The address as printed carries the key once: it is answered with the cookie and sent on to the page
        // without it, so the key stays out of the history and of bookmarks.
        if (isGet && pathDecoded && path == "/") {
            for (const auto& [name, value] : params) {
                if (name != "key")
                    continue;
                if (!SameKey(value, m_options.m_key))
                    return fail(401, Msg::WebKeyWanted);
                res.status = 303;
                res.set_header("Location", "/");
                // SameSite=Strict keeps the cookie off requests that come from other sites. Secure
                // is added only with TLS, because a browser would not send a Secure cookie over
                // plain HTTP.
                res.set_header("Set-Cookie", std::string(kKeyCookie) + "=" + m_options.m_key +
                                                 "; HttpOnly; SameSite=Strict; Path=/" +
                                                 (m_tls != nullptr ? "; Secure" : ""));
                res.set_header("Cache-Control", "no-store");
                return;
            }
        }
        if (!Authorized(req, params))
            return fail(401, Msg::WebKeyWanted);
    }
    // Coming after the key check, this means a request without the key gets 401 whatever its
    // method.
    if (!isGet) {
        fail(405, Msg::WebMethod);
        res.set_header("Allow", "GET, HEAD");
        return;
    }
    if (!pathDecoded || !queryDecoded)
        return fail(400, Msg::WebBadPath);

    // API answers are never stored by a cache; their Range list is passed to Answer.
    if (path.starts_with("/api/")) {
        res.set_header("Cache-Control", "no-store");
        WebRequest request;
        request.m_path = path;
        request.m_params = std::move(params);
        request.m_language = language;
        return Answer(m_handler(request), ranges, language, res);
    }
    // The decoded path must equal a page file's path exactly.
    for (const WebPageFile& file : m_options.m_page) {
        if (file.m_path == path) {
            res.status = 200;
            res.set_content(file.m_bytes.data(), file.m_bytes.size(), std::string(file.m_contentType));
            res.set_header("Cache-Control", "no-cache");
            return;
        }
    }
    res.status = 404;
    // The path is shown raw, as ShownPath writes it, so any target can be quoted inside the JSON.
    res.set_content(JsonError(TextIn(language, Msg::WebNotFound, {ShownPath(req.target)})), "application/json");
}

// Copies the handler's status and headers first. Then the body comes from exactly one of three
// sources: a stream, a file or m_body.
void CWebServer::State::Answer(const WebResponse& answer, const httplib::Ranges& ranges, Language language,
                               httplib::Response& res)
{
    res.status = answer.m_status;
    for (const auto& [name, value] : answer.m_headers)
        res.set_header(name, value);
    const auto fail = [&](int status, Msg message, std::initializer_list<std::string_view> args) {
        res.status = status;
        res.set_content(JsonError(TextIn(language, message, args)), "application/json");
    };

    // Sent as chunked content, and the range is ignored. Each call of the stream gives one chunk;
    // when the stream returns false for more, the sink is ended. The function sits in a shared_ptr
    // so every copy of the provider lambda calls the same one.
    if (answer.m_stream) {
        auto stream = std::make_shared<std::function<bool(std::string&)>>(answer.m_stream);
        res.set_chunked_content_provider(answer.m_contentType, [stream](std::size_t, httplib::DataSink& sink) {
            std::string chunk;
            const bool more = (*stream)(chunk);
            // An empty chunk with more still true writes nothing, and httplib calls the provider
            // again.
            if (!chunk.empty() && !sink.write(chunk.data(), chunk.size()))
                return false;
            if (!more)
                sink.done();
            return true;
        });
        return;
    }

    // The whole answer's length, and how to send a part of it.
    std::size_t total = answer.m_body.size();
    std::shared_ptr<IFile> file;
    // A file that cannot be opened, or whose size cannot be read, is answered with 500 before any
    // header about its length is set.
    if (!answer.m_file.empty()) {
        FileError error = FileError::None;
        file = m_options.m_files->OpenRead(answer.m_file, FileLock::Shared, error);
        const int64_t size = file != nullptr ? file->Size() : -1;
        if (size < 0)
            return fail(500, Msg::WebCanNotSend, {});
        total = static_cast<std::size_t>(size);
        res.set_header("Accept-Ranges", "bytes");
    }
    std::size_t offset = 0;
    std::size_t length = total;
    // Only a single range of a 200 answer is served, whether the body is a file or m_body; several
    // ranges give the whole answer. For total 1000 and "bytes=100-" (first 100, last -1), the
    // offset is 100 and the length 900, giving "bytes 100-999/1000".
    if (answer.m_status == 200 && ranges.size() == 1) {
        if (!ByteRange(ranges.front().first, ranges.front().second, total, offset, length)) {
            // No part of the range lies in the answer: 416, with Content-Range giving the whole
            // length.
            res.set_header("Content-Range", "bytes */" + std::to_string(total));
            return fail(416, Msg::WebBadRange, {std::to_string(total)});
        }
        res.status = 206;
        res.set_header("Content-Range", "bytes " + std::to_string(offset) + "-" + std::to_string(offset + length - 1) +
                                            "/" + std::to_string(total));
    }
    if (!file) {
        res.set_content(answer.m_body.data() + offset, length, answer.m_contentType);
        return;
    }
    // The lambda holds both the file and m_hold, so they live as long as httplib keeps the
    // provider.
    std::shared_ptr<const void> hold = answer.m_hold;
    res.set_content_provider(length, answer.m_contentType,
                             [file, hold, offset](std::size_t at, std::size_t size, httplib::DataSink& sink) {
                                 // at counts the bytes already sent, so each call seeks to the
                                 // range's offset plus at before it reads.
                                 if (!file->Seek(static_cast<int64_t>(offset + at)))
                                     return false;
                                 std::vector<char> block(std::min(size, kReadBlock));
                                 bool failed = false;
                                 const std::size_t got = ReadFull(*file, block.data(), block.size(), failed);
                                 // A file that shrank since it was measured ends the answer short, and the
                                 // connection with it, rather than pad it.
                                 if (failed || got == 0)
                                     return false;
                                 return sink.write(block.data(), got);
                             });
}

// The handlers capture references to State and its options; the unique_ptr keeps both at a fixed
// address.
CWebServer::CWebServer(Options options, Handler handler) : m_state(std::make_unique<State>())
{
    m_state->m_options = std::move(options);
    m_state->m_handler = std::move(handler);
    m_state->m_http = std::make_unique<State::Http>(*m_state);
    State& state = *m_state;
    httplib::Server& http = *m_state->m_http;
    const Options& o = m_state->m_options;
    // httplib calls this when listening starts, to make the pool that runs every connection.
    http.new_task_queue = [&o] { return new BoundedPool(o.m_threads, o.m_waiting); };
    // Added to every answer, errors included.
    http.set_default_headers({{"Content-Security-Policy", kContentSecurityPolicy},
                              {"X-Content-Type-Options", "nosniff"},
                              {"Referrer-Policy", "no-referrer"}});
    http.set_pre_routing_handler([&state](const httplib::Request& req, httplib::Response& res) {
        state.Dispatch(req, res);
        return httplib::Server::HandlerResponse::Handled;
    });
    // The answers httplib makes itself (a request it cannot read, a request line too long) get a JSON error too.
    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request& req,
                                                                   httplib::Response& res) {
        // An answer that already has a body or content length is left as it is.
        if (!res.body.empty() || res.content_length_ > 0)
            return httplib::Server::HandlerResponse::Unhandled;
        const_cast<httplib::Request&>(req).ranges.clear();
        const Language language = RequestLanguage(req.get_param_value("lang"), req.get_header_value("Accept-Language"));
        Msg message = Msg::WebBadRequest;
        // 414 gets its own text; any status of 500 or more gets the failure text; everything else
        // is a bad request.
        if (res.status == 414)
            message = Msg::WebLineTooLong;
        else if (res.status >= 500)
            message = Msg::WebFailed;
        res.set_content(JsonError(TextIn(language, message)), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
    http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        const Language language = RequestLanguage(req.get_param_value("lang"), req.get_header_value("Accept-Language"));
        res.set_content(JsonError(TextIn(language, Msg::WebFailed)), "application/json");
    });
    // No request has a body: none is read beyond the head.
    http.set_payload_max_length(0);
    // httplib's own timeouts are set to the I/O time. The keep-alive time is given in whole
    // seconds and is at least 1: 2500 ms gives 2 s, 500 ms gives 1 s.
    http.set_read_timeout(std::chrono::duration_cast<std::chrono::microseconds>(o.m_ioTime));
    http.set_write_timeout(std::chrono::duration_cast<std::chrono::microseconds>(o.m_ioTime));
    http.set_keep_alive_timeout(std::max<time_t>(1, static_cast<time_t>(o.m_keepAliveTime.count() / 1000)));
}

// The TLS context is freed only after Stop.
CWebServer::~CWebServer()
{
    Stop();
#ifdef KOLVANE_WEB_TLS
    if (m_state->m_tls != nullptr)
        ::SSL_CTX_free(static_cast<SSL_CTX*>(m_state->m_tls));
#endif
}

// Decided when the program is built, not by the options.
bool CWebServer::HasTls()
{
#ifdef KOLVANE_WEB_TLS
    return true;
#else
    return false;
#endif
}

// When a certificate or key file is named, the TLS context is built first, with TLS 1.2 at least.
// A failure at any step frees the context and reports OpenSSL's first queued error with both file
// names.
bool CWebServer::Bind(std::string& error)
{
    const Options& o = m_state->m_options;
    if (!o.m_tlsCertificate.empty() || !o.m_tlsKey.empty()) {
#ifdef KOLVANE_WEB_TLS
        SSL_CTX* context = ::SSL_CTX_new(::TLS_server_method());
        ::ERR_clear_error();
        if (context == nullptr || ::SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) != 1 ||
            ::SSL_CTX_use_certificate_chain_file(context, o.m_tlsCertificate.c_str()) != 1 ||
            ::SSL_CTX_use_PrivateKey_file(context, o.m_tlsKey.c_str(), SSL_FILETYPE_PEM) != 1 ||
            ::SSL_CTX_check_private_key(context) != 1) {
            char reason[256] = "";
            ::ERR_error_string_n(::ERR_get_error(), reason, sizeof reason);
            if (context != nullptr)
                ::SSL_CTX_free(context);
            error = Text(Msg::WebTlsRefused, {o.m_tlsCertificate, o.m_tlsKey, reason});
            return false;
        }
        m_state->m_tls = context;
#else
        error = Text(Msg::WebNoTls);
        return false;
#endif
    }
    // Cleared so a bind failure that sets no error shows "?" and not an older error.
    errno = 0;
    int port = o.m_port;
    bool bound = false;
    // Port 0 binds any free port, and the port actually bound is kept for Port.
    if (o.m_port == 0) {
        port = m_state->m_http->bind_to_any_port(o.m_host);
        bound = port > 0;
    } else {
        bound = m_state->m_http->bind_to_port(o.m_host, o.m_port);
    }
    if (!bound) {
        // A host holding ':' is put in brackets: "::1" with 8480 gives "[::1]:8480".
        const std::string where = (o.m_host.find(':') != std::string::npos ? "[" + o.m_host + "]" : o.m_host) + ":" +
                                  std::to_string(o.m_port);
        error = Text(Msg::WebCanNotListen, {where, errno != 0 ? std::strerror(errno) : "?"});
        return false;
    }
    m_state->m_port = port;
    m_state->m_bound = true;
    return true;
}

int CWebServer::Port() const
{
    return m_state->m_port;
}

// Blocks in httplib's accept loop until Stop closes the listening socket.
bool CWebServer::Run()
{
    if (!m_state->m_bound)
        return false;
    return m_state->m_http->listen_after_bind();
}

// Under the lock, this marks the server as stopping and cuts every connection being served, so
// their reads and writes fail and their loops end. It then closes the listening socket. A second
// call only cuts again.
void CWebServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_state->m_mutex);
        m_state->m_stopping = true;
        for (const socket_t sock : m_state->m_open)
            CutSocket(sock);
    }
    m_state->m_http->StopListening();
}
