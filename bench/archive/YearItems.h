#pragma once

// A year of a busy receiver: 30,000,000 items over 2025 on 2,000 channels, a recording of 1,000 items every
// 17.5 minutes, put in through the archive's own store code in large transactions. Written once into the bench
// build folder and kept: the benchmarks that use it reopen it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "decode/LogItem.h"
#include "loglist/ChannelList.h"

constexpr long kYearItems = 30000000;
constexpr int kYearChannels = 2000;
constexpr int kYearItemsPerRecording = 1000;

// The texts the year's searches look for: the rarest channel's frequency (heard a few thousand times a year), an
// information text of a few dozen channels.
constexpr const char* kYearRareFrequency = "27.185";
constexpr const char* kYearInformation = "NAC:0x2";

// The channels of the year and how often each is heard: a few busy ones, many quiet ones, the last the rarest.
class CYearChannels {
public:
    CYearChannels()
    {
        static const char* const kModes[] = {"ANALOG", "P25", "D-STAR", "EJ-47", "T98/NXDN", "dPMR", "YAESU", "DMR"};
        char text[64];
        double total = 0;
        for (int c = 0; c < kYearChannels; ++c) {
            const double mhz = c == kYearChannels - 1 ? 27.185 : 136.0 + c * 0.0125;
            std::snprintf(text, sizeof text, "%11.6f", mhz);
            m_frequency.emplace_back(text);
            m_mode.emplace_back(kModes[c % 8]);
            std::snprintf(text, sizeof text, "NAC:0x%03X ", (c * 7) % 4096);
            m_information.emplace_back(c % 5 == 0 ? text : c % 5 == 1 ? "NFM " : "");
            total += 1.0 / (1.0 + c / 50.0);
            m_cumulative.push_back(total);
        }
        for (double& weight : m_cumulative)
            weight /= total;
    }
    // The channel heard at a draw u in [0, 1).
    int At(double u) const
    {
        const auto it = std::upper_bound(m_cumulative.begin(), m_cumulative.end(), u);
        return std::min<int>(kYearChannels - 1, static_cast<int>(it - m_cumulative.begin()));
    }

    std::vector<std::string> m_frequency;
    std::vector<std::string> m_mode;
    std::vector<std::string> m_information;

private:
    std::vector<double> m_cumulative;
};

// A user's channel list naming every channel of the year, one line each (2,000 lines), in groups of 50 channels:
// the rarest is "CB channel 19" of the group "CB"; the channels with a NAC are named by frequency, mode and NAC.
inline std::string YearChannelListText()
{
    const CYearChannels channels;
    std::string text = "Frequency,Mode,Match,Name,Group\n";
    for (int c = 0; c < kYearChannels; ++c) {
        const auto at = static_cast<std::size_t>(c);
        std::string frequency = channels.m_frequency[at];
        frequency.erase(0, frequency.find_first_not_of(' '));
        if (c == kYearChannels - 1) {
            text += frequency + ",,,CB channel 19,CB\n";
            continue;
        }
        const std::string match = CChannelList::MatchOfInformation(channels.m_information[at]);
        text += frequency + "," + (match.empty() ? "" : channels.m_mode[at]) + "," + match + ",Channel " +
                std::to_string(c) + ",Group " + std::to_string(c / 50) + "\n";
    }
    return text;
}

// Recording r of count recordings spread evenly over 2025, its items one after another, about a second apart.
inline void YearRecording(const CYearChannels& channels, long r, long count, std::mt19937_64& random, std::string& path,
                          LogList& items)
{
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const auto time = [](long second, char* text, std::size_t size) {
        int day = static_cast<int>(second / 86400);
        int month = 0;
        while (month < 11 && day >= kMonthDays[month])
            day -= kMonthDays[month++];
        std::snprintf(text, size, "2025/%02d/%02d %02ld:%02ld:%02ld", month + 1, day + 1, second / 3600 % 24,
                      second / 60 % 60, second % 60);
    };
    const double step = 365.0 * 86400.0 / static_cast<double>(count * kYearItemsPerRecording);
    path = "/srv/receiver/2025/rec-" + std::to_string(r) + ".wav";
    items.assign(kYearItemsPerRecording, LogItem());
    char text[64];
    std::uniform_real_distribution<double> draw(0.0, 1.0);
    for (int i = 0; i < kYearItemsPerRecording; ++i) {
        LogItem& item = items[static_cast<std::size_t>(i)];
        const long second = static_cast<long>(static_cast<double>(r * kYearItemsPerRecording + i) * step);
        const int length = 1 + static_cast<int>(random() % 20);
        time(second, text, sizeof text);
        item[LogStart] = text;
        time(std::min(second + length, 365L * 86400 - 1), text, sizeof text);
        item[LogEnd] = text;
        const int c = channels.At(draw(random));
        item[LogFrequency] = channels.m_frequency[static_cast<std::size_t>(c)];
        item[LogMode] = channels.m_mode[static_cast<std::size_t>(c)];
        item[LogInformation] = channels.m_information[static_cast<std::size_t>(c)];
        std::snprintf(text, sizeof text, "%04d", -static_cast<int>(20 + random() % 100));
        item[LogLevel] = text;
        const long at = static_cast<long>(i * step);
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld:%02d", at / 3600, at / 60 % 60, at % 60,
                      static_cast<int>(random() % 100));
        item[LogAudioStart] = text;
        std::snprintf(text, sizeof text, "%7.3lf", length - static_cast<double>(random() % 1000) / 1000.0);
        item[LogAudioLength] = text;
    }
}

// The year's archive at path, written unless it is there already; with fewer items (a year scaled down, for a
// quick look) when asked. Returns false (with a message on standard error) when it could not be written.
inline bool MakeYearArchive(const std::string& path, long itemCount = kYearItems)
{
    if (std::filesystem::exists(path))
        return true;
    const std::string part = path + ".part";
    for (const char* suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(part + suffix);
    std::string error;
    {
        std::unique_ptr<CArchive> archive = CArchive::Open(part, CArchive::Access::Index, error);
        if (!archive) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
        const CYearChannels channels;
        std::mt19937_64 random(2025);
        const long count = itemCount / kYearItemsPerRecording;
        constexpr long kPerTransaction = 200;
        std::string name;
        LogList items;
        for (long first = 0; first < count; first += kPerTransaction) {
            if (!archive->Begin(error))
                break;
            for (long r = first; r < std::min(count, first + kPerTransaction) && error.empty(); ++r) {
                YearRecording(channels, r, count, random, name, items);
                CArchive::Recording recording;
                recording.m_path = name;
                recording.m_size = 115000000;
                archive->Put(recording, items, error);
            }
            if (!error.empty() || !archive->Commit(error))
                break;
            if ((first / kPerTransaction) % 15 == 0)
                std::fprintf(stderr, "\r  %ld of %ld recordings written", first + kPerTransaction, count);
        }
        std::fprintf(stderr, "\n");
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    std::filesystem::rename(part, path);
    return true;
}
