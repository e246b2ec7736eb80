// kolvane-bench-web: the browser's server under load. 50 clients at once, each running 200 requests on a
// connection of its own (kept alive, as a browser's), alternating a search page (a filter drawn from a few, the
// next page followed now and then through the cursor) and a clip; every answer must be right (200 or 206). Prints
// the median and 95th percentile of a search page (the whole answer) and of a clip's first byte beside the
// targets. The recordings (written by our own writer) and their archive are kept in the folder given and reused.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <latch>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "archive/Archive.h"
#include "archive/ArchiveIndexer.h"
#include "decode/RecordDecoder.h"
#include "tools/Demo.h"
#include "web/WebServer.h"
#include "web/api/WebApi.h"

namespace {

// Builds the recordings and the archive over them, or reuses those already in the folder, then
// serves that archive on a port of the server's choosing from a thread of its own. It collects
// every row id by paging the search endpoint, then starts kClients threads together, each timing
// its own requests in local vectors. The threads merge those vectors into shared ones under one
// mutex when they finish, and count failures in a shared atomic. Once every client is joined and
// the server stopped, the p50 and p95 of each kind are printed beside their targets.
constexpr int kClients = 50;
constexpr int kRequestsPerClient = 200;
constexpr int kRecordings = 12;
constexpr double kSearchTargetMs = 100;
constexpr double kClipTargetMs = 50;

using Clock = std::chrono::steady_clock;

// Drops progress counts and passes the indexer's messages to stderr, so the benchmark's output
// stays its own.
class Quiet : public CArchiveIndexer::IWatcher {
public:
    void Progress(std::size_t, std::size_t) override {}
    void Message(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
};

// The recordings (20 minutes each, 8000 Hz, 120 transmissions) and the archive over them, made once.
bool MakeArchive(const std::string& folder, const std::string& archivePath)
{
    std::filesystem::create_directories(folder + "/recordings");
    // A recording already present is skipped, so a rerun in the same folder writes only what an
    // earlier run did not finish.
    for (int i = 0; i < kRecordings; ++i) {
        const std::string path = folder + "/recordings/day-" + std::to_string(i) + ".wav";
        if (std::filesystem::exists(path))
            continue;
        DemoOptions demo;
        demo.minutes = 20;
        demo.transmissions = 120;
        demo.rate = 8000;
        demo.seed = static_cast<uint64_t>(100 + i);
        demo.channels = 40;
        // Each start is 1200 s (20 minutes, the recording's length) after the previous one, so
        // recording i begins where i - 1 ends.
        demo.start = 1717200000 + static_cast<int64_t>(i) * 1200; // 2024/06/01, one after another
        // Written under a ".part" name and renamed only on success, so an interrupted write never
        // leaves a file that the exists check above would accept.
        if (!MakeDemo(path + ".part", demo)) {
            std::fprintf(stderr, "can not write %s\n", path.c_str());
            return false;
        }
        std::filesystem::rename(path + ".part", path);
    }
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(archivePath, CArchive::Access::Index, error);
    if (!archive) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    Quiet quiet;
    CArchiveIndexer indexer(*archive, quiet);
    // Indexing runs on every start, over the whole recordings folder, whether or not any recording
    // was just written.
    return indexer.Index({folder + "/recordings"});
}

// Nearest rank with rounding on a sorted copy: for 100 values and 0.95, at = 0.95 * 99 + 0.5 =
// 94.55, truncated to 94, the 95th smallest. No values gives 0.
double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    // The min keeps a fraction above 1 inside the vector.
    return values[std::min(at, values.size() - 1)];
}

std::vector<std::string> Ids(const std::string& json)
{
    // Accepts "id": with or without one space before the quoted value; compiled once and reused.
    static const std::regex id("\"id\": ?\"([^\"]+)\"");
    std::vector<std::string> ids;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), id); it != std::sregex_iterator(); ++it)
        ids.push_back((*it)[1]);
    return ids;
}

std::string Next(const std::string& json)
{
    static const std::regex next("\"next\": ?\"([^\"]+)\"");
    std::smatch match;
    // An empty string means the page had no "next", which ends the id loop and a client's cursor
    // following.
    return std::regex_search(json, match, next) ? std::string(match[1]) : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    PinLocalTimeZone();
    const std::string folder = argc > 1 ? argv[1] : "web-bench";
    const std::string archivePath = folder + "/bench.kolvane";
    if (!MakeArchive(folder, archivePath))
        return 1;

    CWebApi::Options apiOptions;
    apiOptions.m_archive = archivePath;
    apiOptions.m_clipFolder = folder + "/clips";
    CWebApi api(apiOptions);
    std::string error;
    if (!api.Open(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    CWebServer::Options serverOptions;
    // Port 0 lets the server pick a free port; the real one is read from Port() after Bind.
    serverOptions.m_port = 0;
    CWebServer server(serverOptions, [&api](const WebRequest& request) { return api.Handle(request); });
    if (!server.Bind(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Run blocks this thread until Stop; every return after this point calls Stop and join first,
    // since destroying a joinable std::thread calls std::terminate.
    std::thread serving([&server] { server.Run(); });
    const int port = server.Port();

    // Every row's id, read once through the interface itself, for the clip requests.
    std::vector<std::string> ids;
    {
        httplib::Client client("127.0.0.1", port);
        std::string cursor;
        do {
            // Pages of 500 are followed through "after" until a page gives no cursor.
            const auto page =
                client.Get(("/api/search?limit=500" + (cursor.empty() ? "" : "&after=" + cursor)).c_str());
            if (!page || page->status != 200) {
                std::fprintf(stderr, "the search for the ids failed\n");
                server.Stop();
                serving.join();
                return 1;
            }
            const std::vector<std::string> found = Ids(page->body);
            ids.insert(ids.end(), found.begin(), found.end());
            cursor = Next(page->body);
        } while (!cursor.empty());
    }
    // The clip requests pick ids[random() % ids.size()], which needs at least one id.
    if (ids.empty()) {
        std::fprintf(stderr, "the archive has no rows\n");
        server.Stop();
        serving.join();
        return 1;
    }

    // The empty filter is an unfiltered search.
    const char* filters[] = {"", "&level=0:200", "&from=2024/06/01", "&freq=4", "&info=a", "&from=2024/06&to=2024/06"};
    std::mutex mutex;
    std::vector<double> searchMs;
    std::vector<double> clipMs;
    std::atomic<int> errors{0};
    // Each client arrives here after setting up its client, so all 50 start their requests at the
    // same moment.
    std::latch start(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            // A fixed seed of c + 1 gives each client a different request sequence that mt19937
            // repeats from run to run.
            std::mt19937 random(static_cast<unsigned>(c + 1));
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(std::chrono::seconds(120));
            std::vector<double> mySearch;
            std::vector<double> myClip;
            std::string cursor;
            start.arrive_and_wait(); // all clients begin together
            for (int r = 0; r < kRequestsPerClient; ++r) {
                // Even r is a search, odd r a clip: 100 of each per client.
                if (r % 2 == 0) {
                    std::string target = "/api/search?limit=100";
                    // Follows the last page's cursor about one time in three, and only when that
                    // page had one; otherwise a random filter starts afresh.
                    if (!cursor.empty() && random() % 3 == 0)
                        target += "&after=" + cursor;
                    else
                        target += filters[random() % std::size(filters)];
                    const Clock::time_point begun = Clock::now();
                    const auto answer = client.Get(target.c_str());
                    // Timed before the status is checked, so failed searches count in the search
                    // percentiles too.
                    mySearch.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begun).count());
                    if (!answer || answer->status != 200) {
                        ++errors;
                        // On a failure the cursor keeps its previous value.
                        continue;
                    }
                    cursor = Next(answer->body);
                } else {
                    const std::string& id = ids[random() % ids.size()];
                    const Clock::time_point begun = Clock::now();
                    double firstByte = -1;
                    int status = 0;
                    const auto answer =
                        client.Get(("/api/clip?id=" + id).c_str(), httplib::Headers(),
                                   [&](const httplib::Response& response) {
                                       status = response.status;
                                       return true;
                                   },
                                   [&](const char*, std::size_t) {
                                       if (firstByte < 0)
                                           firstByte =
                                               std::chrono::duration<double, std::milli>(Clock::now() - begun).count();
                                       return true;
                                   });
                    if (!answer || (status != 200 && status != 206) || firstByte < 0) {
                        ++errors;
                        continue;
                    }
                    myClip.push_back(firstByte);
                }
            }
            // Each client takes the lock once, after its loop, so timing never waits on another
            // client.
            std::lock_guard<std::mutex> lock(mutex);
            searchMs.insert(searchMs.end(), mySearch.begin(), mySearch.end());
            clipMs.insert(clipMs.end(), myClip.begin(), myClip.end());
        });
    }
    for (std::thread& client : clients)
        client.join();
    // Stopped only after every client has joined, so no request races the shutdown.
    server.Stop();
    serving.join();

    const double searchP50 = Percentile(searchMs, 0.5);
    const double searchP95 = Percentile(searchMs, 0.95);
    const double clipP50 = Percentile(clipMs, 0.5);
    const double clipP95 = Percentile(clipMs, 0.95);
    std::printf("%d clients x %d requests over %zu rows of %d recordings: %d errors (target: 0) %s\n", kClients,
                kRequestsPerClient, ids.size(), kRecordings, errors.load(), errors == 0 ? "PASS" : "MISS");
    std::printf("search page (100 rows): p50 %.1f ms, p95 %.1f ms (target: p95 <= %.0f ms) %s\n", searchP50, searchP95,
                kSearchTargetMs, searchP95 <= kSearchTargetMs ? "PASS" : "MISS");
    std::printf("clip, first byte: p50 %.1f ms, p95 %.1f ms (target: p95 <= %.0f ms) %s\n", clipP50, clipP95,
                kClipTargetMs, clipP95 <= kClipTargetMs ? "PASS" : "MISS");
    // The exit status follows the error count alone; a missed latency target prints MISS but still
    // exits 0.
    return errors == 0 ? 0 : 1;
}
