/*
 * Fills the archive at db, opened for indexing, with kItems made-up items by storing kItems /
 * kItemsPerRecording recordings through CArchive::Store. A fixed-seed mt19937_64 draws the
 * channels, levels, information texts and audio figures, so each call writes the same items. It
 * prints the archive's error and returns false when the open or any store fails.
 */
#pragma once

// The archive the archive benchmarks search: a million items put in through the archive's own insert code.
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "decode/LogItem.h"

constexpr int kItems = 1000000;
constexpr int kItemsPerRecording = 1000;

// A million items as the decoder writes them, over two years, on a few hundred channels.
inline bool FillMillion(const std::string& db)
{
    std::string error;
    std::unique_ptr<CArchive> archive = CArchive::Open(db, CArchive::Access::Index, error);
    if (!archive) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    static const char* const kModes[] = {"ANALOG", "P25", "D-STAR", "EJ-47", "T98/NXDN", "dPMR", "YAESU", "DMR"};
    std::mt19937_64 random(7);
    // Yields low to high inclusive through a modulo of the span; range(20, 120) gives levels from
    // -20 down to -120.
    const auto range = [&](int low, int high) { return static_cast<int>(low + random() % (high - low + 1)); };
    std::vector<double> channels;
    // 300 frequencies from 26.000 to 1300.000 in steps of 0.001, plus 438.25, the frequency the
    // search benchmark filters on; each item draws one of these 301 at random.
    for (int c = 0; c < 300; ++c)
        channels.push_back(range(26000, 1300000) / 1000.0);
    channels.push_back(438.25);
    char text[64];
    for (int r = 0; r < kItems / kItemsPerRecording; ++r) {
        // Each recording covers a few hours of one day; days run through 2024 and 2025.
        const int day = r * 730 / (kItems / kItemsPerRecording);
        const int year = 2024 + day / 365;
        const int month = 1 + (day % 365) / 31 % 12;
        const int dayOfMonth = 1 + (day % 365) % 31 % 28;
        LogList items(kItemsPerRecording);
        for (int i = 0; i < kItemsPerRecording; ++i) {
            LogItem& item = items[static_cast<std::size_t>(i)];
            // Items start at 08:00:00, one every 30 s, and each ends 5 s later; the last, i = 999,
            // starts at 16:19:30.
            const int second = 8 * 3600 + i * 30;
            std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", year, month, dayOfMonth, second / 3600,
                          second / 60 % 60, second % 60);
            item[LogStart] = text;
            std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", year, month, dayOfMonth,
                          (second + 5) / 3600, (second + 5) / 60 % 60, (second + 5) % 60);
            item[LogEnd] = text;
            std::snprintf(text, sizeof text, "%11.6lf", channels[random() % channels.size()]);
            item[LogFrequency] = text;
            std::snprintf(text, sizeof text, "%04d", -range(20, 120));
            item[LogLevel] = text;
            item[LogMode] = kModes[i % 8];
            std::snprintf(text, sizeof text, "NAC:0x%03X ", range(0, 4095));
            // Only items with i % 8 == 1 carry a NAC text; items with i % 8 == 0 get "NFM ", and
            // the rest get none.
            item[LogInformation] = i % 8 == 1 ? text : i % 8 == 0 ? "NFM " : "";
            const int at = i * 30;
            std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", at / 3600, at / 60 % 60, at % 60, range(0, 99));
            item[LogAudioStart] = text;
            std::snprintf(text, sizeof text, "%7.3lf", range(1000, 30000) / 1000.0);
            item[LogAudioLength] = text;
        }
        CArchive::Recording recording;
        recording.m_path = "/srv/receiver/" + std::to_string(year) + "/recording-" + std::to_string(r) + ".wav";
        recording.m_size = 230000000;
        if (!archive->Store(recording, items, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return false;
        }
    }
    return true;
}
