// An arbitrary byte stream through the frame reader and the record decoder, with sample positions that jump about,
// as a damaged or crafted recording would deliver them.
#include <cstdint>
#include <cstring>
#include <string>

#include "decode/Console.h"
#include "decode/FrameReader.h"
#include "decode/LogItem.h"
#include "decode/RecordDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string trace;
    Console console(&trace);
    FrameReader reader(console);
    RecordDecoder decoder(console);
    LogItem item;
    uint8_t frame[1024];
    std::memset(frame, 0, sizeof frame);

    // Every fourth byte steers the position: small steps mostly, now and then a jump to an extreme.
    int64_t position = 0;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = data[i];
        if (i % 4 == 3) {
            if (b == 0xFF)
                position = INT64_MAX - 1000;
            else if (b == 0xFE)
                position = INT64_MIN + 1000;
            else // wraps like the unsigned count the load keeps
                position = static_cast<int64_t>(static_cast<uint64_t>(position) + b);
            continue;
        }
        if (reader.GetLogFrame(0, frame, b, sizeof frame)) {
            if (decoder.CnvLogData(frame, position, item) && item.size() != kLogFieldCount)
                __builtin_trap();
        }
        if (trace.size() > (1u << 20))
            trace.clear();
    }
    reader.GetLogFrame(1, frame, 0, sizeof frame);
    return 0;
}
