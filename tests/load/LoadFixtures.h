#pragma once

#include <functional>
#include <string>
#include <vector>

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
