// Writes the fuzzers' seed corpora with our own recording maker: small recordings of every mode, corrupt frames and
// hostile headers. Usage: kolvane-fuzz-seeds OUTDIR  (writes OUTDIR/wav_reader, OUTDIR/frame_decoder, OUTDIR/load)
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/FrameEncoder.h"
#include "tools/RecordingWriter.h"

namespace {

// One mode's sample transmission: a file-name label plus the start and term records to encode.
struct ModeSample {
    const char* name;
    StartRecord start;
    TermRecord term;
};

// Builds one sample per mode, all with the same date, time and level 56, differing in mode,
// frequency and info block. The ej47 and dpmr samples get a value-initialized info block.
std::vector<ModeSample> EveryMode()
{
    std::vector<ModeSample> modes;
    auto add = [&](const char* name, uint8_t mode, uint32_t freq, const std::array<uint8_t, kTermInfoSize>& info) {
        const StartRecord start{
            .freqHz = freq, .mode = mode, .year = 2024, .month = 5, .day = 1, .hour = 12, .minute = 34, .second = 56};
        modes.push_back({name, start, TermRecord{.level = 56, .info = info}});
    };
    add("analog", kModeAnalog, 145000000, AnalogInfo(1, "88.5", 19));
    add("p25", kModeP25, 851012500, P25Info(0x293));
    add("dstar", kModeDStar, 439010000, DStarInfo("CQCQCQ  JA1ABC  /ID51 HELLO"));
    add("ej47", kModeEj47, 467000000, {});
    add("nxdn", kModeNxdn, 154000000, NxdnInfo(12, 7, 34, 99));
    add("dpmr", kModeDpmr, 446100000, {});
    add("yaesu", kModeYaesu, 430500000, YaesuInfo(true));
    add("dmr", kModeDmr, 438000000, DmrInfo(1));
    return modes;
}

bool Save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // A failed write is reported on stderr and returned as false, so the caller can still go on to
    // the next seed.
    if (!WriteFileBytes(path.string(), bytes)) {
        std::fprintf(stderr, "%s: can not write\n", path.c_str());
        return false;
    }
    return true;
}

// A short recording: signature, a little audio, the transmissions given (each 300 samples long), a little audio.
std::vector<uint8_t> Recording(const std::vector<ModeSample>& items, const WavHeaderOverride& override = {})
{
    // The writer emits, in order, the signature, 20 units of tone, then for each item its
    // transmission followed by 16 units of audio. FileBytes is read only after Finish.
    CRecordingWriter writer(CRecordingWriter::kDefaultRate, 7);
    writer.OverrideHeader(override);
    writer.Signature();
    writer.Audio(20, AudioKind::Tone(1000.0, 2000));
    for (const ModeSample& item : items) {
        writer.Transmission(item.start, item.term, 300, AudioKind::Tone(700.0, 4000));
        writer.Audio(16);
    }
    writer.Finish();
    return writer.FileBytes();
}

// The frame decoder's input takes every fourth byte as a step of the sample position.
std::vector<uint8_t> DecoderStream(const std::vector<std::vector<uint8_t>>& frames)
{
    std::vector<uint8_t> out;
    for (const auto& frame : frames) {
        for (uint8_t b : frame) {
            // The check uses out.size(), so its count runs on across frame boundaries. For
            // example, frame bytes a b c d e become a b c 40 d e, with the inserted byte at index
            // 3; the next one would go at index 7.
            if (out.size() % 4 == 3)
                out.push_back(40);
            out.push_back(b);
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong argument count exits with 2, which keeps it apart from the 1 for a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: kolvane-fuzz-seeds OUTDIR\n");
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    for (const char* dir : {"wav_reader", "frame_decoder", "load"})
        std::filesystem::create_directories(out / dir);

    // Every Save below comes before "&& ok", so a failed file never short-circuits the rest. All
    // seeds are still attempted, and ok ends false if any failed.
    bool ok = true;
    const std::vector<ModeSample> modes = EveryMode();

    // Whole recordings: one per mode, and one with all of them.
    for (const ModeSample& mode : modes)
        ok = Save(out / "load" / (std::string("mode-") + mode.name + ".wav"), Recording({mode})) && ok;
    ok = Save(out / "load" / "all-modes.wav", Recording(modes)) && ok;

    // Corrupt frames inside an otherwise sound recording.
    {
        CRecordingWriter writer(CRecordingWriter::kDefaultRate, 3);
        writer.Signature();
        // Each frame breaks one rule: a bad checksum, a start header whose 46-byte body is all
        // spaces, and a term header with an empty body.
        writer.Frame(CorruptChecksum(EncodeStartFrame(modes[0].start)));
        writer.Frame(EncodeFrameWithLength(kStartHeader, 46, std::vector<uint8_t>(46, 0x20)));
        writer.Frame(EncodeFrameWithLength(kTermHeader, 0, {}));
        writer.Frame(EncodeTermFrame(modes[1].term)); // a term with no start
        writer.Frame(EncodeStartFrame(modes[2].start));
        writer.Frame(EncodeStartFrame(modes[3].start)); // a second start before the term
        std::vector<uint8_t> truncated = EncodeTermFrame(modes[3].term);
        // Cutting the term frame to 20 bytes leaves a frame that ends before its full length.
        truncated.resize(20);
        writer.Frame(truncated);
        writer.Audio(64);
        writer.Finish();
        ok = Save(out / "load" / "corrupt-frames.wav", writer.FileBytes()) && ok;
    }

    // Headers that lie, for the reader.
    struct HeaderCase {
        const char* name;
        WavHeaderOverride override;
    };
    // Seven cases: the first overrides nothing and serves as the sound baseline, and each of the
    // others changes one header field of an otherwise normal single-mode recording.
    std::vector<HeaderCase> headers(7);
    headers[0] = {"sound.wav", {}};
    headers[1].name = "two-channels.wav";
    headers[1].override.channels = 2;
    headers[2].name = "eight-bits.wav";
    headers[2].override.bitsPerSample = 8;
    headers[3].name = "zero-bits.wav";
    headers[3].override.bitsPerSample = 0;
    headers[4].name = "block-align-zero.wav";
    headers[4].override.blockAlign = 0;
    headers[5].name = "data-size-huge.wav";
    headers[5].override.dataSize = 0x7FFFFFF0u;
    headers[6].name = "data-size-negative.wav";
    // This size has its top bit set, so it reads as negative when taken as a signed 32-bit value.
    headers[6].override.dataSize = 0x80000010u;
    for (const HeaderCase& h : headers)
        ok = Save(out / "wav_reader" / h.name, Recording({modes[0]}, h.override)) && ok;
    const auto headerOnly = MakeWavHeader(19200, 0);
    // A file holding only a header, with no sample data after it.
    ok = Save(out / "wav_reader" / "header-only.wav", std::vector<uint8_t>(headerOnly.begin(), headerOnly.end())) && ok;
    ok = Save(out / "load" / "no-signature.wav",
              [] {
                  CRecordingWriter writer;
                  // The signature is given a text other than the default, so the load sees a
                  // recording without the expected signature.
                  writer.Signature("KENWOOD");
                  writer.Audio(200);
                  writer.Finish();
                  return writer.FileBytes();
              }()) &&
         ok;

    // Byte streams for the decoder: each mode's pair, and the error paths.
    for (const ModeSample& mode : modes) {
        ok = Save(out / "frame_decoder" / (std::string("pair-") + mode.name),
                  DecoderStream({EncodeStartFrame(mode.start), EncodeTermFrame(mode.term)})) &&
             ok;
    }
    // The error stream holds a start with month 13, a start with mode 9, a term with no start, a
    // corrupt checksum and a term header whose body is 46 'D' bytes.
    StartRecord badDate = modes[0].start;
    badDate.month = 13;
    StartRecord badMode = modes[0].start;
    badMode.mode = 9;
    ok = Save(out / "frame_decoder" / "errors",
              DecoderStream({EncodeStartFrame(badDate), EncodeStartFrame(badMode), EncodeTermFrame(modes[0].term),
                             CorruptChecksum(EncodeStartFrame(modes[1].start)),
                             EncodeFrameWithLength(kTermHeader, 46, std::vector<uint8_t>(46, 'D'))})) &&
         ok;
    // Returns 1 when any file failed to write.
    return ok ? 0 : 1;
}
