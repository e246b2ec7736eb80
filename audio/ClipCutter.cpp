#include "audio/ClipCutter.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "audio/Sound.h"
#include "fileio/WholeFile.h"
#include "lang/Messages.h"

namespace {

// The largest read and write of a cut: 64 KiB of samples, one buffer for the whole copy.

// rate x seconds as a sample count, truncated toward zero to an unsigned 32-bit count. Times that make no sense as a
// count (negative, NaN) give 0, and anything at or beyond 2^32 gives the largest count rather than an undefined
// conversion; every count a real recording can hold is in range and comes out exactly truncated.
uint32_t SampleCount(int rate, double seconds)
{
    const double samples = static_cast<double>(rate) * seconds;
    if (!(samples > 0.0))
        return 0;
    if (samples >= 4294967296.0)
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(samples);
}

void Report(const std::function<void(const std::string&)>& showMessage, const std::string& text)
{
    if (showMessage)
        showMessage(text);
}

// Why a file could not be opened: a lock held by another program is named as such.
std::string OpenFailure(const std::string& path, FileError error)
{
    // A file that opened but has no header to read samples by failed for what it holds, not in the system's words.
    const std::string reason = error == FileError::None ? Text(Msg::NoWavHeader) : FileErrorText(error);
    return error == FileError::Locked ? Text(Msg::InUse, {path}) : Text(Msg::CanNotOpen, {path, reason});
}

// Why the clip could not be written, in the system's words; a lock held by another program is named as such.
std::string WriteFailure(const std::string& clip, FileError error)
{
    if (error == FileError::Locked)
        return Text(Msg::InUse, {clip});
    return Text(Msg::CanNotWrite, {clip, FileErrorText(error)});
}

// Gives up a clip that is not whole: a new file goes and the old file stays; a clip written in place, its old
// contents already gone, is removed so that no cut clip looks whole.
void DropClip(CWholeFile& out, bool inPlace, const std::string& clip, IFileSystem& files)
{
    out.Drop();
    if (inPlace)
        files.Remove(clip);
}

// Writing the clip over the recording would truncate the recording before a single sample is read.
bool IsSameFile(IFileSystem& files, const std::string& a, const std::string& b)
{
    const PathInfo first = files.Stat(a, true);
    const PathInfo second = files.Stat(b, true);
    return first.kind != PathKind::None && second.kind != PathKind::None && first.id == second.id;
}

} // namespace

bool CutWav(const std::string& source, const std::string& clip, double start, double length,
            const std::function<void(const std::string&)>& showMessage, IFileSystem& files)
{
    CSound iwav(files);
    int ch = 0;
    int bit = 0;
    int smpl = 0;
    int64_t size = 0;
    if (!iwav.OpenRead(source, ch, bit, smpl, size)) {
        Report(showMessage, OpenFailure(source, iwav.GetFileError()));
        return false;
    }
    if (IsSameFile(files, source, clip)) {
        Report(showMessage, Text(Msg::CanNotOpen, {clip, Text(Msg::ClipIsTheRecording)}));
        iwav.Close();
        return false;
    }
    // The clip is written whole to a new file and only then takes its name: a kill or a failure leaves the old file
    // at that name, never a cut one.
    CWholeFile out(files);
    // Declared after out, so that it is gone before the file it writes into.
    CSound owav(files);
    FileError error = FileError::None;
    IFile* file = out.Open(clip, FileLock::Exclusive, error);
    if (file == nullptr || !owav.OpenWrite(*file, 1, 16, smpl)) {
        if (file != nullptr)
            error = owav.GetFileError();
        Report(showMessage, WriteFailure(clip, error));
        iwav.Close();
        DropClip(out, out.InPlace(), clip, files);
        return false;
    }
    const bool inPlace = out.InPlace();

    // Positioning lands exactly where reading and dropping the samples would, the end of the file at the latest.
    // A recording that is not 1-channel 16-bit refuses the skip and yields no samples below: an empty clip.
    iwav.SkipMono(SampleCount(smpl, start));

    std::vector<int16_t> data(kBlockSamples);
    uint32_t n = SampleCount(smpl, length);
    while (n > 0) {
        const int k = n < static_cast<uint32_t>(kBlockSamples) ? static_cast<int>(n) : kBlockSamples;
        const int got = iwav.ReadMono(data.data(), k);
        owav.WriteMono(data.data(), got);
        // A short read means the end of the file: every further read would give nothing, and a length far beyond
        // the recording would otherwise cost up to 131072 empty reads.
        if (got < k)
            break;
        n -= static_cast<uint32_t>(k);
    }

    // A clip cut short by a read error or a full disk must not be played or kept as if it were whole.
    const bool readFailed = iwav.GetFileError() != FileError::None;
    owav.Close();
    iwav.Close();
    error = owav.GetFileError();
    if (readFailed || error != FileError::None || !out.Keep(error)) {
        DropClip(out, inPlace, clip, files);
        Report(showMessage, readFailed ? Text(Msg::ReadError, {source}) : WriteFailure(clip, error));
        return false;
    }
    return true;
}
