#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fileio/IFileSystem.h"
#include "lang/Language.h"

class CChannelList;

// One request to the archive's interface (docs/web-api.md), as the HTTP server has taken it apart: the method and
// headers are already checked, the path and query decoded.
struct WebRequest {
    std::string m_path;                                        // "/api/search"
    std::vector<std::pair<std::string, std::string>> m_params; // the query's parameters, decoded, in order
    Language m_language = Language::English;                   // of the messages
};

// The answer. Exactly one of m_body, m_file and m_stream carries the content.
struct WebResponse {
    int m_status = 200;
    std::string m_contentType = "application/json";
    std::string m_body;
    // A file to send instead (a clip), read through the file seam; byte ranges are served from it. m_hold keeps
    // whatever the file needs (a cache entry) until the answer has been sent.
    std::string m_file;
    std::shared_ptr<const void> m_hold;
    // Or a body made piece by piece as it is sent (a large CSV): each call appends the next piece to chunk and
    // returns true; false once everything is sent (chunk may hold a last piece then). Called on the connection's
    // thread, one call at a time; it must stay usable after Handle returns.
    std::function<bool(std::string& chunk)> m_stream;
    std::vector<std::pair<std::string, std::string>> m_headers; // further headers (Content-Disposition)
};

// The archive's interface for the browser: search, count, summary, CSV, a day's timeline and clips, over one
// archive opened read-only. Safe to call from many threads at once: each call takes a connection of its own from
// a pool.
class CWebApi {
public:
    struct Options {
        std::string m_archive;                          // the archive's path
        std::shared_ptr<const CChannelList> m_channels; // the channel list, or null
        bool m_namesColumns = false;                    // a channel list was asked for: Name and Group in the CSV
        std::string m_clipFolder;                       // where clips are cut (made owner-only when missing)
        IFileSystem* m_files = &IFileSystem::Native();
        // How long a call waits for a connection while all are in use before it is answered 503.
        int m_waitMs = 10000;
    };
    // Connections to the archive open at once, at most; downloads (export.csv, read as they are sent) hold at most
    // kMaxDownloads of them, so that slow downloads never starve the searches: a download beyond that is 503.
    static constexpr std::size_t kMaxConnections = 8;
    static constexpr std::size_t kMaxDownloads = 4;
    explicit CWebApi(Options options);
    ~CWebApi();
    CWebApi(const CWebApi&) = delete;
    CWebApi& operator=(const CWebApi&) = delete;

    // Checks that the archive can be searched: false with error ("PATH: ...") when it cannot be opened.
    bool Open(std::string& error);
    // Replaces the channel list (the file changed); searches that run keep the list they began with.
    void SetChannels(std::shared_ptr<const CChannelList> channels);
    // Answers a request for a path under /api/; anything else is 404. Never throws: a failure is an answer (400 for
    // a bad parameter, 404, 409, 413 as docs/web-api.md says, 500 when the archive could not be read, 503 when every
    // connection stayed busy for m_waitMs).
    WebResponse Handle(const WebRequest& request);

private:
    struct State;
    std::unique_ptr<State> m_state;
};
