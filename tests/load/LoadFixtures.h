#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "load/QuietLoadView.h"
#include "decode/Console.h"
#include "decode/LogItem.h"
#include "loglist/LogFilter.h"
#include "tests/support/TempDir.h"
#include "tools/FrameEncoder.h"
#include "tools/RecordingWriter.h"

// Writes a recording to path with the signature, then whatever body writes. Returns false when it could not.
inline bool WriteRecording(const std::string& path, const std::function<void(CRecordingWriter&)>& body,
                           const WavHeaderOverride& header = {})
{
    CRecordingWriter writer(path);
    writer.OverrideHeader(header);
    writer.Signature();
    body(writer);
    return writer.Finish();
}

// Writes DIR/other.wav, a WAV file of another recorder (its own signature, then plain audio), and gives its path.
inline std::string OtherRecorderFile(const TempDir& dir)
{
    const std::string path = dir.File("other.wav");
    CRecordingWriter writer(path);
    writer.Signature("SOMEONE ELSE");
    writer.Audio(1000);
    EXPECT_TRUE(writer.Finish());
    return path;
}

inline StartRecord Start(uint8_t mode, int second = 0)
{
    StartRecord start;
    start.mode = mode;
    start.year = 2024;
    start.month = 5;
    start.day = 1;
    start.hour = 12;
    start.minute = 34;
    start.second = second;
    return start;
}

inline TermRecord Term(uint8_t level, const std::array<uint8_t, kTermInfoSize>& info = {})
{
    TermRecord term;
    term.level = level;
    term.info = info;
    return term;
}

// A recording a little over 25 hours long as a sparse file: the signature, a hole of silence, then one analog
// transmission of two seconds whose start frame ends at position at, then a second of audio. Its data size, over
// 2 GiB, reads as a negative 32-bit value. Returns false when it could not be written.
inline bool WriteSparseDayRecording(const std::string& path, int64_t at)
{
    return WriteRecording(path, [&](CRecordingWriter& w) {
        w.Hole(at - w.Position() - static_cast<int64_t>(EncodeStartFrame(Start(kModeAnalog)).size()) + 1);
        w.Transmission(Start(kModeAnalog), Term(40), 2 * CRecordingWriter::kDefaultRate, AudioKind::Speech());
        w.Audio(CRecordingWriter::kDefaultRate);
    });
}

// Whether the samples of the clip file at clip (behind its 44-byte header) are those of the recording at path from
// sample index first of its data chunk on, and are not all silence. False when either file cannot be read.
inline bool ClipIsRecordingFrom(const std::string& clip, const std::string& path, int64_t first)
{
    std::ifstream in(clip, std::ios::binary);
    const std::string clipBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (clipBytes.size() <= kWavHeaderSize)
        return false;
    const std::string samples = clipBytes.substr(kWavHeaderSize);
    std::ifstream recording(path, std::ios::binary);
    recording.seekg(static_cast<std::streamoff>(kWavHeaderSize) + 2 * first);
    std::string expected(samples.size(), '\0');
    recording.read(expected.data(), static_cast<std::streamsize>(expected.size()));
    return recording.gcount() == static_cast<std::streamsize>(expected.size()) && samples == expected &&
           samples.find_first_not_of('\0') != std::string::npos;
}

// The window of a load as a list of what the driver asked of it, in order. Progress positions and pumps are kept
// apart, since how many there are depends on the recording's size.
class CRecordingView : public CQuietLoadView {
public:
    using CQuietLoadView::CQuietLoadView;

    void ShowMessage(const std::string& text) override
    {
        CQuietLoadView::ShowMessage(text);
        m_calls.push_back("message:" + text);
    }
    void ShowWait(bool show) override { m_calls.push_back(show ? "wait:show" : "wait:hide"); }
    void SetWaitPos(int percent) override { m_positions.push_back(percent); }
    void EnableCtrls(bool enable) override { m_calls.push_back(enable ? "ctrls:on" : "ctrls:off"); }
    void SetFileText(const std::string& text) override { m_calls.push_back("file:" + text); }
    void SetFilterDefault() override
    {
        m_calls.push_back("filter:" + std::to_string(AllLogs().size()));
        CQuietLoadView::SetFilterDefault();
    }
    void PumpMessages(int n) override
    {
        if (n == 1)
            ++m_pumps;
    }
    void ClearListView() override { m_calls.push_back("clear"); }
    bool CancelRequested() override
    {
        ++m_cancelAsks;
        return m_cancelAt > 0 && m_cancelAsks >= m_cancelAt;
    }

    std::vector<std::string> m_calls;
    std::vector<int> m_positions;
    int m_pumps = 0;
    int m_cancelAt = 0; // 0: the user never cancels; n: the nth question about a cancel and every later one say yes
    int m_cancelAsks = 0;
};
