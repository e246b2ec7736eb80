// Arbitrary bytes as a WAV file: opening, reading in blocks of changing size, skipping, and reopening must stay
// within bounds whatever the header claims.
#include <cstdint>
#include <vector>

#include <string>

#include "audio/Sound.h"
#include "fileio/MemoryFileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The file lies in memory; its last byte also decides how finely the reads are handed out, so short reads meet
    // every header and block size too.
    MemoryFileSystem files;
    const std::string path = "input.wav";
    files.AddFile(path, std::string(reinterpret_cast<const char*>(data), size));
    MemoryFileSystem::Faults faults;
    faults.maxRead = size > 0 ? data[size - 1] % 8 : 0;
    files.SetFaults(path, faults);

    CSound sound(files);
    int ch = 0, bit = 0, smpl = 0;
    int64_t count = 0;
    if (!sound.OpenRead(path, ch, bit, smpl, count))
        return 0;

    std::vector<int16_t> block(kBlockSamples);
    // Block sizes come from the input's first bytes so odd sizes and the end of the file meet in many ways.
    const int sizes[] = {64, 1, kBlockSamples, 3, size > 0 ? data[0] + 1 : 7, 0};
    int total = 0;
    for (int round = 0; round < 64; ++round) {
        const int want = sizes[round % 6];
        const int got = sound.ReadMono(block.data(), want);
        if (got < 0 || got > want)
            __builtin_trap();
        total += got;
        if (round == 10)
            sound.SkipMono(size > 1 ? data[1] * 7 : 1);
    }
    (void)total;
    sound.Close();
    // A second object on the same file after the first closed it.
    CSound again(files);
    if (again.OpenRead(path, ch, bit, smpl, count))
        again.ReadMono(block.data(), kBlockSamples);
    return 0;
}
