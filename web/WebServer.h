#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "fileio/IFileSystem.h"
#include "web/WebPage.h"
#include "web/api/WebApi.h"

// The HTTP side of kolvane-web: takes requests apart, lets through only what the rules allow, answers the page's
// files itself and hands every request for /api/ to a handler (CWebApi::Handle in the program).
//
// What is let through: GET and HEAD (else 405), the exact paths of the page and /api/ (a path that cannot be
// decoded is 400; anything else 404, never a file of the disk). Listening on the loopback address, the Host header
// must name it (421: another name could be a DNS rebinding); with a key, every request must carry it (a cookie,
// "Authorization: Bearer", or "/?key=" which answers with the cookie) or it is 401. Every answer carries the
// security headers; API answers are never cached; errors are JSON in the request's language.
//
// What is bounded: a request's head (its bytes and the time it may take to arrive), each read and write, the time
// of a whole request, the connections served at once and those waiting for a thread (more are refused at once
// with 503), the requests on one connection.
class CWebServer {
public:
    using Handler = std::function<WebResponse(const WebRequest&)>;

    struct Options {
        std::string m_host = "127.0.0.1"; // the address to listen on
        int m_port = 8480;                // 0: any free port (Port() tells which)
        // The access key every request must carry (32 hex digits); empty: none needed. The program asks for one
        // on every address but the loopback address.
        std::string m_key;
        // Whether the Host header must name the loopback address (the program's choice when listening on it).
        bool m_loopbackHost = true;
        // TLS (Linux builds): the certificate chain and the private key, PEM files. Both empty: plain HTTP.
        std::string m_tlsCertificate;
        std::string m_tlsKey;
        std::span<const WebPageFile> m_page; // the page's files
        IFileSystem* m_files = &IFileSystem::Native();

        std::size_t m_threads = 24;          // connections served at once
        std::size_t m_waiting = 96;          // connections waiting for a thread; more are refused
        std::size_t m_headBytes = 16 * 1024; // a request's line and headers together
        std::size_t m_requestsPerConnection = 100;
        std::chrono::milliseconds m_headTime{10000};     // for a request's head to arrive whole
        std::chrono::milliseconds m_ioTime{5000};        // for each read or write to make progress
        std::chrono::milliseconds m_keepAliveTime{5000}; // for the next request on an open connection
        std::chrono::milliseconds m_requestTime{600000}; // for a whole request, the answer sent included
    };

    // handler answers every request under /api/ that passed the checks; it is called from many threads at once.
    CWebServer(Options options, Handler handler);
    // Stops the server (see Stop) and waits for its threads.
    ~CWebServer();
    CWebServer(const CWebServer&) = delete;
    CWebServer& operator=(const CWebServer&) = delete;

    // Loads the TLS files and binds the address. Returns false with error set (one line, in the process's
    // language) when the TLS files cannot be used, this build has no TLS, or the address cannot be bound.
    bool Bind(std::string& error);
    // The port bound; 0 before Bind succeeded.
    int Port() const;
    // Serves on the calling thread until Stop. Returns false when nothing was bound.
    bool Run();
    // Ends Run soon: no new connection is taken, those open are cut at once. Any thread; safe before Run and
    // after it returned.
    void Stop();

    // Whether this build can serve TLS.
    static bool HasTls();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
