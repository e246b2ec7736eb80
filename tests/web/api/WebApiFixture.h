#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/ArchiveCommand.h"
#include "cli/BatchRunner.h"
#include "cli/CheckedOutput.h"
#include "cli/CliChannels.h"
#include "cli/CliOptions.h"
#include "loglist/ChannelFile.h"
#include "loglist/ChannelList.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"
#include "tests/web/api/JsonReader.h"
#include "tools/Demo.h"
#include "web/api/WebApi.h"

// Helpers of the interface's tests: kolvane-cli's own code paths run on memory streams (what the interface must
// answer alike), requests made and answers read back.
namespace web_api_test {

using Args = std::vector<std::string>;
using Params = std::vector<std::pair<std::string, std::string>>;

// Runs kolvane-cli's parser and then the batch or the archive command, as main does.
inline ProgramRun RunCli(const Args& args)
{
    CCliOptions options;
    std::string error;
    ProgramRun run;
    if (options.Parse(args, error) != CCliOptions::ParseResult::Run) {
        run.code = 2;
        run.err = error;
        return run;
    }
    CChannelList list;
    if (!options.m_channelsPath.empty())
        LoadCliChannels(options, list, IFileSystem::Native(), [](const char*) { return std::string(); });
    return RunOnStreams([&](std::FILE* out, std::FILE* err, bool&) {
        if (!CArchiveCommand::Wanted(options)) {
            CBatchRunner runner(options);
            return runner.Run(out, err);
        }
        CCheckedOutput checked(out, err);
        CArchiveCommand command(options, false);
        const int code = command.Run(checked, err);
        return checked.Flush() ? code : 1;
    });
}

inline std::string FileBytes(const std::string& path)
{
    return ReadWholeFile(path);
}

inline JsonValue JsonOf(const WebResponse& response)
{
    JsonValue value;
    EXPECT_EQ(response.m_contentType, "application/json");
    EXPECT_TRUE(JsonReader::Read(response.m_body, value)) << response.m_body;
    return value;
}

// The whole body of a streamed answer.
inline std::string Streamed(const WebResponse& response)
{
    EXPECT_TRUE(response.m_stream);
    if (!response.m_stream)
        return {};
    std::string all;
    for (int pieces = 0; pieces < 100000; ++pieces) {
        std::string chunk;
        const bool more = response.m_stream(chunk);
        all += chunk;
        if (!more)
            break;
    }
    return all;
}

inline std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Options of an interface over archive, with the channel list at list when it is given.
inline CWebApi::Options ApiOptions(const std::string& archive, const std::string& clips, const std::string& list = {})
{
    CWebApi::Options options;
    options.m_archive = archive;
    options.m_clipFolder = clips;
    if (!list.empty()) {
        options.m_channels = std::make_shared<CChannelList>(LoadChannelList(IFileSystem::Native(), list, true));
        options.m_namesColumns = true;
    }
    return options;
}

// Asks api; no answer may name a folder of the test's (an internal path).
inline WebResponse Call(CWebApi& api, const std::string& path, const Params& params, const std::string& folder,
                        Language language = Language::English)
{
    WebRequest request;
    request.m_path = path;
    request.m_params = params;
    request.m_language = language;
    WebResponse response = api.Handle(request);
    EXPECT_EQ(response.m_body.find(folder), std::string::npos) << path << ": " << response.m_body;
    for (const auto& header : response.m_headers)
        EXPECT_EQ(header.second.find(folder), std::string::npos) << header.second;
    const int bodies =
        (response.m_body.empty() ? 0 : 1) + (response.m_file.empty() ? 0 : 1) + (response.m_stream ? 1 : 0);
    EXPECT_LE(bodies, 1) << path;
    return response;
}

} // namespace web_api_test
