// A whole load, probe to END, of arbitrary bytes as a recording, through the same driver the window and the
// command-line tool use.
#include <cstdint>
#include <string>

#include "load/ILoadView.h"
#include "load/LogLoader.h"
#include "decode/Console.h"
#include "decode/FrameReader.h"
#include "decode/RecordDecoder.h"
#include "fuzz/FuzzFile.h"
#include "loglist/LogFilter.h"

namespace {

class CQuietView : public ILoadView {
public:
    CQuietView(const LogList& all, LogList& shown, Console& console) : m_all(all), m_shown(shown), m_console(console) {}
    void ShowMessage(const std::string&) override {}
    void ShowWait(bool) override {}
    void SetWaitPos(int percent) override
    {
        if (percent < 0 || percent > 100)
            __builtin_trap();
    }
    void EnableCtrls(bool) override {}
    void SetFileText(const std::string&) override {}
    void SetFilterDefault() override
    {
        CLogFilter filter;
        for (int k = 0; k < 9; ++k)
            filter.m_modeFlag[k] = 1;
        filter.m_levelAll = true;
        filter.Apply(m_all, m_shown, m_console);
    }
    void PumpMessages(int) override {}
    void ClearListView() override {}

private:
    const LogList& m_all;
    LogList& m_shown;
    Console& m_console;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzFile file(data, size);
    if (!file.Ok())
        return 0;
    std::string trace;
    Console console(&trace);
    FrameReader reader(console);
    RecordDecoder decoder(console);
    std::string wavPath, csvPath;
    LogList all, shown;
    CQuietView view(all, shown, console);
    CLogLoader loader(reader, decoder, console, CLogLoader::Probe::MustExist);
    loader.LoadLogFile(file.Path(), view, LoadTarget{wavPath, csvPath, all, shown});
    if (shown.size() > all.size())
        __builtin_trap();
    return 0;
}
