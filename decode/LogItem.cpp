#include "decode/LogItem.h"

const char* const kColumnTitles[kLogFieldCount] = {
    "Start", "End", "Frequency(MHz)", "Level", "Mode", "Audio Start", "Audio Length", "Infomation",
};

const char* const ModeTable[10] = {
    "      ", "ANALOG", "P25", "D-STAR", "EJ-47", "T98/NXDN", "dPMR", "YAESU", "DMR", "TETRA",
};

// 7 and 8 are further narrow-band FM variants of the receiver; the log only ever names them "NFM".
const char* const AnalogModeTable[9] = {
    "WFM", "NFM", "AM", "SAM", "LSB", "USB", "CW", "NFM", "NFM",
};

int GetModeNo(std::string_view text)
{
    for (int i = 0; i < 10; ++i) {
        if (text == ModeTable[i])
            return i;
    }
    return 0;
}
