#pragma once

#include <sys/socket.h>
#include <sys/time.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <httplib.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "web/WebServer.h"

// A CWebServer on 127.0.0.1 and a free port, served on a thread of its own while the object lives.
class RunningServer {
public:
    RunningServer(CWebServer::Options options, CWebServer::Handler handler)
    {
        options.m_host = "127.0.0.1";
        options.m_port = 0;
        m_server = std::make_unique<CWebServer>(std::move(options), std::move(handler));
        m_bound = m_server->Bind(m_error);
        if (m_bound)
            m_thread = std::thread([this] { m_server->Run(); });
    }
    ~RunningServer()
    {
        m_server->Stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Bound() const { return m_bound; }
    const std::string& Error() const { return m_error; }
    int Port() const { return m_server->Port(); }
    CWebServer& Server() { return *m_server; }

    // A client of the server. The long read timeout only keeps a broken server from hanging the test run.
    std::unique_ptr<httplib::Client> Client() const
    {
        auto client = std::make_unique<httplib::Client>("127.0.0.1", Port());
        client->set_read_timeout(std::chrono::seconds(60));
        client->set_connection_timeout(std::chrono::seconds(60));
        return client;
    }

private:
    std::unique_ptr<CWebServer> m_server;
    std::thread m_thread;
    bool m_bound = false;
    std::string m_error;
};

// A plain TCP connection for what no proper client sends: broken requests, slow ones, floods.
class RawConnection {
public:
    explicit RawConnection(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // Only against a broken server that would hang the run; every test waits for an answer or the close.
        timeval limit{60, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool Connected() const { return m_connected; }
    int Fd() const { return m_fd; }
    bool Send(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }
    // Everything the server sends until it closes the connection.
    std::string ReadToEnd()
    {
        std::string text;
        char block[4096];
        for (ssize_t n; (n = ::recv(m_fd, block, sizeof block, 0)) > 0;)
            text.append(block, static_cast<std::size_t>(n));
        return text;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

// The status of a raw answer ("HTTP/1.1 431 ..." gives 431); 0 for no answer.
inline int StatusOf(const std::string& answer)
{
    if (answer.size() < 12 || answer.compare(0, 5, "HTTP/") != 0)
        return 0;
    return std::atoi(answer.c_str() + 9);
}
