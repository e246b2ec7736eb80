// kolvane-web: serves an archive to a browser. See --help.
#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "decode/RecordDecoder.h"
#include "fileio/WholeFile.h"
#include "fileio/ProgramEnvironment.h"
#include "lang/Language.h"
#include "lang/Messages.h"
#include "lang/Version.h"
#include "loglist/ChannelFile.h"
#include "web/AccessKey.h"
#include "web/WebPage.h"
#include "web/WebRules.h"
#include "web/WebServer.h"
#include "web/WebUpkeep.h"
#include "web/api/WebApi.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

// The folder the clips a browser plays are cut into: the user's cache, as the window's clip.
std::string ClipFolder()
{
#ifdef _WIN32
    const std::string base = EnvironmentVariable("LOCALAPPDATA");
    return base.empty() ? std::string() : base + "/Kolvane/web-clips";
#else
    std::string base = EnvironmentVariable("XDG_CACHE_HOME");
    if (base.empty() && !EnvironmentVariable("HOME").empty())
        base = EnvironmentVariable("HOME") + "/.cache";
    return base.empty() ? std::string() : base + "/kolvane/web-clips";
#endif
}

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

// The host part of the address to open: the host listened on, or, for every address of this computer (0.0.0.0,
// ::), its name, which other devices on a home network usually know it by.
std::string AddressHost(const std::string& listened)
{
    std::string host = listened;
    if (listened == "0.0.0.0" || listened == "::") {
        char name[256] = "";
#ifdef _WIN32
        DWORD size = sizeof name;
        if (::GetComputerNameExA(ComputerNameDnsHostname, name, &size) && size > 0)
            host = name;
#else
        if (::gethostname(name, sizeof name - 1) == 0 && name[0] != '\0')
            host = name;
#endif
    }
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

struct Settings {
    std::string m_archive;
    std::string m_listen = "127.0.0.1:8480";
    std::string m_channels;
    std::vector<std::string> m_index;
    std::vector<std::string> m_tls;
};

CWebServer* g_server = nullptr;

#ifdef _WIN32
BOOL WINAPI OnConsoleEvent(DWORD event)
{
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT) {
        if (g_server != nullptr)
            g_server->Stop();
        return TRUE;
    }
    return FALSE;
}
#endif

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_NUMERIC, "C");
    PinLocalTimeZone();
    SetLanguage(SystemLanguage());

    Settings settings;
    CLI::App app("Serves a Kolvane archive to a browser: search, listen, a day at a glance, summaries.", "kolvane-web");
    app.add_option("ARCHIVE", settings.m_archive, "the archive to serve (made by kolvane-cli --index)")->required();
    app.add_option("--listen", settings.m_listen,
                   "the address to listen on, HOST:PORT (default 127.0.0.1:8480; port 0 picks a free one); any "
                   "address but the loopback address asks for the access key");
    app.add_option("--channels", settings.m_channels, "the channel list naming channels (read again when it changes)");
    app.add_option("--index", settings.m_index,
                   "a folder of recordings to index into the archive at start and every minute (repeatable)");
    app.add_option("--tls", settings.m_tls, "serve HTTPS with this certificate chain and private key (PEM files)")
        ->expected(2);
    app.set_version_flag("--version", std::string("kolvane-web ") + KolvaneVersion());
    try {
        // CLI11 takes a vector of arguments last one first.
        std::vector<std::string> arguments = ProgramArguments(argc, argv);
        std::reverse(arguments.begin(), arguments.end());
        app.parse(arguments);
    } catch (const CLI::Success& success) {
        return app.exit(success);
    } catch (const CLI::ParseError& error) {
        std::fputs((Text(Msg::WebUsageError, {error.what()}) + "\n").c_str(), stderr);
        return 2;
    }

    CWebServer::Options server;
    if (!ParseListen(settings.m_listen, server.m_host, server.m_port)) {
        std::fputs((Text(Msg::WebUsageError, {Text(Msg::WebBadListen, {settings.m_listen})}) + "\n").c_str(), stderr);
        return 2;
    }
    if (!settings.m_tls.empty()) {
        server.m_tlsCertificate = settings.m_tls[0];
        server.m_tlsKey = settings.m_tls[1];
    }
    IFileSystem& files = IFileSystem::Native();
    const bool loopback = IsLoopbackListen(server.m_host);
    server.m_loopbackHost = loopback;
    server.m_page = WebPageFiles();
    server.m_files = &files;

#ifndef _WIN32
    // SIGINT and SIGTERM are taken by a thread of their own (sigwait), never in the middle of another thread's
    // work; a peer that goes away mid-answer is an error of the write, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
#endif

    // The folders of --index are indexed on a connection of its own; opening it first makes a missing archive, so
    // that there is one to serve from the start.
    CWebUpkeep::Options upkeepOptions;
    upkeepOptions.m_archive = settings.m_archive;
    upkeepOptions.m_folders = settings.m_index;
    upkeepOptions.m_channels = settings.m_channels;
    upkeepOptions.m_files = &files;
    std::unique_ptr<CWebApi> api;
    CWebUpkeep upkeep(upkeepOptions, Say, [&api](std::shared_ptr<const CChannelList> channels) {
        if (api)
            api->SetChannels(std::move(channels));
    });
    std::string error;
    if (!upkeep.Open(error)) {
        Say(error);
        return 1;
    }

    CWebApi::Options apiOptions;
    apiOptions.m_archive = settings.m_archive;
    apiOptions.m_namesColumns = !settings.m_channels.empty();
    if (!settings.m_channels.empty())
        apiOptions.m_channels = CWebUpkeep::LoadChannels(files, settings.m_channels, Say);
    apiOptions.m_clipFolder = ClipFolder();
    apiOptions.m_files = &files;
    if (!apiOptions.m_clipFolder.empty())
        files.MakeDir(FolderOf(apiOptions.m_clipFolder), true);
    api = std::make_unique<CWebApi>(apiOptions);
    if (!api->Open(error)) {
        Say(error);
        return 1;
    }

    // The key is shown once, in the address printed at the start that made it; later starts say where it is kept,
    // so that it does not pile up in terminals and logs.
    bool printKey = false;
    if (!loopback) {
        const std::string keyPath =
            AccessKeyPath(files, settings.m_archive, FolderOf(DefaultChannelListPath(EnvironmentVariable)));
        bool made = false;
        if (keyPath.empty()) {
            Say(Text(Msg::WebKeyNotKept, {settings.m_archive + ".key", FileErrorText(FileError::Denied)}));
            return 1;
        }
        if (!LoadOrMakeAccessKey(files, keyPath, server.m_key, made, error)) {
            Say(error);
            return 1;
        }
        if (made)
            Say(Text(Msg::WebKeyMade, {keyPath}));
        else
            Say(Text(Msg::WebKeyKept, {keyPath}));
        printKey = made;
    }

    CWebServer web(server, [&api](const WebRequest& request) { return api->Handle(request); });
    if (!web.Bind(error)) {
        Say(error);
        return 1;
    }
    g_server = &web;
    const std::string host = AddressHost(server.m_host);
    std::string address = std::string(server.m_tlsCertificate.empty() ? "http" : "https") + "://" + host + ":" +
                          std::to_string(web.Port()) + "/";
    if (printKey)
        address += "?key=" + server.m_key;
    std::fputs((Text(Msg::WebOpen, {address}) + "\n").c_str(), stdout);
    std::fflush(stdout);

    upkeep.Start();
#ifdef _WIN32
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    const bool served = web.Run();
#else
    std::atomic<bool> signalled{false};
    std::thread signals([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        signalled = true;
        web.Stop();
    });
    const bool served = web.Run();
    // The server ended by itself: the signal thread is woken with a signal of the kind it waits for.
    if (!signalled)
        ::kill(::getpid(), SIGTERM);
    signals.join();
#endif
    g_server = nullptr;
    upkeep.Stop();
    web.Stop();
    if (served)
        Say(Text(Msg::WebStopped));
    return served ? 0 : 1;
}
