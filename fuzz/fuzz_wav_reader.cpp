// Arbitrary bytes as a WAV file: opening, reading in blocks of changing size, skipping, and reopening must stay
// within bounds whatever the header claims.
#include <cstdint>
#include <vector>

#include "audio/Sound.h"
#include "fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzFile file(data, size);
    if (!file.Ok())
        return 0;

    CSound sound;
    int ch = 0, bit = 0, smpl = 0;
    int64_t count = 0;
    if (!sound.OpenRead(file.Path(), ch, bit, smpl, count))
        return 0;

    std::vector<int16_t> block(0x8000);
    // Block sizes come from the input's first bytes so odd sizes and the end of the file meet in many ways.
    const int sizes[] = {64, 1, 0x8000, 3, size > 0 ? data[0] + 1 : 7, 0};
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
    CSound again;
    if (again.OpenRead(file.Path(), ch, bit, smpl, count))
        again.ReadMono(block.data(), 0x8000);
    return 0;
}
