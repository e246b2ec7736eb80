// A whole load, probe to END, of arbitrary bytes as a recording, through the same driver the window and the
// command-line tool use.
#include <cstdint>
#include <string>

#include "decode/Console.h"
#include "fileio/MemoryFileSystem.h"
#include "load/FreshLoad.h"
#include "load/QuietLoadView.h"

namespace {

// The progress a window would show must stay within 0 to 100 whatever the header claims.
class CProgressCheckView : public CQuietLoadView {
public:
    using CQuietLoadView::CQuietLoadView;
    void SetWaitPos(int percent) override
    {
        if (percent < 0 || percent > 100)
            __builtin_trap();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFileSystem files;
    const std::string path = "input.wav";
    files.AddFile(path, std::string(reinterpret_cast<const char*>(data), size));
    std::string trace;
    Console console(&trace);
    std::string wavPath, csvPath;
    LogList all;
    LogIndexList shown;
    CProgressCheckView view(all, shown, console);
    LoadFresh(path, view, LoadTarget{wavPath, csvPath, all, shown, nullptr}, console, CLogLoader::Probe::MustExist,
              files);
    if (shown.size() > all.size())
        __builtin_trap();
    for (const std::uint32_t index : shown) {
        if (index >= all.size())
            __builtin_trap();
    }
    return 0;
}
