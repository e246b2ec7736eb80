#include "tools/Demo.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

#include "tools/Random.h"
#include "tools/RecordingWriter.h"

namespace {

// The decoder counts time at 19200 samples per second whatever the header says, so "under one second" is measured
// in its samples as well as in real time.
constexpr int64_t kDecoderSecond = 19200;
// A slot's start frame and a little room after its term frame.
constexpr int64_t kSlotFrames = static_cast<int64_t>(kStartFrameSize) + 8;
// The least silence before a transmission.
constexpr int64_t kLeastLead = kDemoKeptSlot - kDecoderSecond - kSlotFrames;

int64_t TotalSamples(double minutes, int rate)
{
    return static_cast<int64_t>(std::llround(minutes * 60.0 * rate));
}

// Room for the signature, and data that a WAV header can still size. The bound on the minutes keeps the arithmetic
// far from overflow.
bool FitsLength(double minutes, int rate)
{
    if (!(minutes > 0.0) || minutes > 1e6 || rate < kDemoMinRate || rate > kDemoMaxRate)
        return false;
    const int64_t total = TotalSamples(minutes, rate);
    return total >= CRecordingWriter::kSignatureSamples && total <= kDemoMaxSamples;
}

// Short transmissions laid before kept ones: one before every kept one whose number k (from 0) has k % 8 == 4.
int64_t ShortOnesFor(int64_t kept)
{
    return kept > 4 ? (kept - 5) / 8 + 1 : 0;
}

// Civil calendar arithmetic (proleptic Gregorian), so dates come out the same whatever the machine's time zone.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

void SetDateTime(StartRecord& start, int64_t secondsSinceEpoch)
{
    const int64_t days = secondsSinceEpoch / 86400;
    const int64_t rest = secondsSinceEpoch % 86400;
    CivilFromDays(days, start.year, start.month, start.day);
    start.hour = static_cast<int>(rest / 3600);
    start.minute = static_cast<int>(rest / 60 % 60);
    start.second = static_cast<int>(rest % 60);
}

template <typename T, std::size_t N>
const T& Pick(CRandom& random, const std::array<T, N>& from)
{
    return from[static_cast<std::size_t>(random.Range(0, static_cast<int64_t>(N) - 1))];
}

struct Band {
    double loMHz;
    double hiMHz;
    double stepKHz;
};

uint32_t FrequencyIn(CRandom& random, const Band& band)
{
    const int64_t steps = static_cast<int64_t>((band.hiMHz - band.loMHz) * 1000.0 / band.stepKHz);
    const double mhz = band.loMHz + static_cast<double>(random.Range(0, steps)) * band.stepKHz / 1000.0;
    return static_cast<uint32_t>(std::llround(mhz * 1e6));
}

constexpr std::array<std::string_view, 19> kCtcss = {"67.0",  "71.9",  "77.0",  "82.5",  "88.5",  "94.8",  "100.0",
                                                     "103.5", "110.9", "123.0", "131.8", "141.3", "151.4", "162.2",
                                                     "173.8", "186.2", "203.5", "225.7", "254.1"};
// DCS codes are named in octal, as radios show them.
constexpr std::array<int, 12> kDcs = {023, 047, 071, 0114, 0152, 0205, 0243, 0311, 0365, 0445, 0503, 0754};
constexpr std::array<uint16_t, 6> kNac = {0x293, 0x1A5, 0x3F1, 0x0F7, 0x555, 0x2C8};
constexpr std::array<std::string_view, 8> kCalls = {"JA1ABC", "JH3XYZ", "JR6DEF", "JE2KLM",
                                                    "7K1QRS", "JO1ZZZ", "JF8NOP", "JK4TUV"};
constexpr std::array<std::string_view, 4> kSuffixes = {"ID51", "ID52", "IC92", "ID50"};
constexpr std::array<std::string_view, 6> kMessages = {"HELLO",        "QRV 145 MHZ",  "73 DE TOKYO",
                                                       "MOBILE OSAKA", "GOOD MORNING", "CQ CQ DX"};

std::string Padded(std::string_view text, std::size_t width)
{
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

// A D-STAR header as a radio shows it: "CQCQCQ  JA1ABC  /ID51 HELLO" filled to 37 characters, letters, digits,
// blanks and '/' only.
std::string DStarText(CRandom& random)
{
    std::string text = "CQCQCQ  ";
    text += Padded(Pick(random, kCalls), 8);
    text += "/";
    text += Pick(random, kSuffixes);
    text += " ";
    text += Pick(random, kMessages);
    return Padded(text, kDStarTextSize);
}

// Fills in the mode-specific parts of one transmission with values a receiver plausibly meets.
void MakeRecords(CRandom& random, uint8_t mode, StartRecord& start, TermRecord& term)
{
    start.mode = mode;
    term.level = static_cast<uint8_t>(random.Range(20, 120));
    switch (mode) {
    case kModeAnalog: {
        const int64_t kind = random.Range(0, 9);
        if (kind == 0) {
            start.freqHz = FrequencyIn(random, {76.0, 107.9, 100.0});
            term.info = AnalogInfo(0);
        } else if (kind == 1) {
            start.freqHz = FrequencyIn(random, {118.0, 136.975, 25.0});
            term.info = AnalogInfo(2);
        } else if (kind == 2) {
            start.freqHz = FrequencyIn(random, {26.965, 27.405, 10.0});
            term.info = AnalogInfo(random.Chance(0.5) ? 4 : 5);
        } else {
            start.freqHz =
                FrequencyIn(random, random.Chance(0.5) ? Band{144.0, 146.0, 12.5} : Band{430.0, 440.0, 12.5});
            const std::string_view ctcss = random.Chance(0.5) ? Pick(random, kCtcss) : std::string_view{};
            const int dcs = random.Chance(0.25) ? Pick(random, kDcs) : -1;
            term.info = AnalogInfo(1, ctcss, dcs);
        }
        break;
    }
    case kModeP25:
        start.freqHz = FrequencyIn(random, random.Chance(0.5) ? Band{851.0, 869.0, 12.5} : Band{150.0, 174.0, 12.5});
        term.info = P25Info(Pick(random, kNac));
        break;
    case kModeDStar:
        start.freqHz = FrequencyIn(random, random.Chance(0.8) ? Band{430.0, 440.0, 12.5} : Band{1290.0, 1299.9, 25.0});
        term.info = DStarInfo(DStarText(random));
        break;
    case kModeEj47:
        start.freqHz = FrequencyIn(random, {351.2, 351.38, 6.25});
        break;
    case kModeNxdn:
        start.freqHz = FrequencyIn(random, {467.0, 467.4, 6.25});
        term.info = NxdnInfo(random.Chance(0.3) ? 228 : static_cast<uint16_t>(random.Range(1, 511)),
                             static_cast<uint16_t>(random.Range(0, 63)),
                             random.Chance(0.5) ? 0 : static_cast<uint16_t>(random.Range(1, 65535)),
                             random.Chance(0.5) ? 0 : static_cast<uint16_t>(random.Range(1, 999)));
        break;
    case kModeDpmr:
        start.freqHz = FrequencyIn(random, {446.1, 446.2, 6.25});
        break;
    case kModeYaesu:
        start.freqHz = FrequencyIn(random, random.Chance(0.5) ? Band{144.0, 146.0, 12.5} : Band{430.0, 440.0, 12.5});
        term.info = YaesuInfo(random.Chance(0.5));
        break;
    default:
        start.freqHz = FrequencyIn(random, random.Chance(0.5) ? Band{430.0, 440.0, 12.5} : Band{450.0, 470.0, 12.5});
        term.info = DmrInfo(static_cast<uint16_t>(random.Range(0, 15)));
        break;
    }
}

// The modes of the transmissions: every run of eight holds each mode once, in a shuffled order.
std::vector<uint8_t> ModeOrder(CRandom& random, int count)
{
    std::vector<uint8_t> modes;
    modes.reserve(static_cast<std::size_t>(count));
    while (static_cast<int>(modes.size()) < count) {
        std::array<uint8_t, 8> block = {1, 2, 3, 4, 5, 6, 7, 8};
        for (int i = 7; i > 0; --i)
            std::swap(block[static_cast<std::size_t>(i)], block[static_cast<std::size_t>(random.Range(0, i))]);
        for (uint8_t m : block)
            if (static_cast<int>(modes.size()) < count)
                modes.push_back(m);
    }
    return modes;
}

// The start record holds the year less 2000 in a byte; a start within these years keeps every transmission of the
// longest recording within them.
const int64_t kEarliestStart = DaysFromCivil(2000, 1, 1) * 86400;
const int64_t kLatestStart = DaysFromCivil(2200, 1, 1) * 86400;

// A channel of a plan: what MakeRecords draws but the level.
struct PlanChannel {
    uint8_t mode = 0;
    uint32_t freqHz = 0;
    std::array<uint8_t, kTermInfoSize> info{};
};

// The plan of count channels, drawn from one fixed stream whatever the recording's seed, so that recordings of
// different seeds share it, and a plan's first channels are those of every larger plan.
std::vector<PlanChannel> ChannelPlan(int count)
{
    constexpr uint64_t kPlanSeed = 0x6368616E6E656C73ull;
    CRandom random(kPlanSeed);
    std::vector<PlanChannel> plan(static_cast<std::size_t>(count));
    for (std::size_t k = 0; k < plan.size(); ++k) {
        StartRecord start;
        TermRecord term;
        MakeRecords(random, static_cast<uint8_t>(k % 8 + 1), start, term);
        plan[k] = {start.mode, start.freqHz, term.info};
    }
    return plan;
}

// A transmission of mode on a channel of the plan: one of the plan's channels of that mode, or with fewer than 8
// channels (some modes have none) any of them.
void FromPlan(CRandom& random, const std::vector<PlanChannel>& plan, uint8_t mode, StartRecord& start, TermRecord& term)
{
    const int64_t size = static_cast<int64_t>(plan.size());
    int64_t k = 0;
    if (size >= 8) {
        const int64_t first = mode - 1;
        k = first + 8 * random.Range(0, (size - 1 - first) / 8);
    } else {
        k = random.Range(0, size - 1);
    }
    const PlanChannel& channel = plan[static_cast<std::size_t>(k)];
    start.mode = channel.mode;
    start.freqHz = channel.freqHz;
    term.info = channel.info;
    term.level = static_cast<uint8_t>(random.Range(20, 120));
}

} // namespace

int DemoMaxTransmissions(double minutes, int rate)
{
    if (!FitsLength(minutes, rate))
        return 0;
    const int64_t most = (TotalSamples(minutes, rate) - CRecordingWriter::kSignatureSamples) / kDemoKeptSlot;
    return static_cast<int>(std::min<int64_t>(most, INT_MAX));
}

bool DemoFits(const DemoOptions& options)
{
    return FitsLength(options.minutes, options.rate) && options.transmissions >= 0 &&
           options.transmissions <= DemoMaxTransmissions(options.minutes, options.rate) && options.channels >= 0 &&
           options.channels <= kDemoMaxChannels &&
           (options.start == -1 || (options.start >= kEarliestStart && options.start < kLatestStart));
}

bool MakeDemo(const std::string& path, const DemoOptions& options, std::vector<DemoTransmission>* placed)
{
    if (!DemoFits(options))
        return false;
    CRandom random(options.seed);
    CRecordingWriter writer(path, options.rate, options.seed);
    writer.Signature();

    const int64_t rate = options.rate;
    const int64_t total = TotalSamples(options.minutes, options.rate);
    const int64_t room = total - CRecordingWriter::kSignatureSamples;
    const int64_t kept = options.transmissions;
    // The short ones come along only where every slot still holds a kept transmission.
    int64_t count = kept + ShortOnesFor(kept);
    if (count == 0 || room / count < kDemoKeptSlot)
        count = kept;
    const bool withShortOnes = count > kept;
    const int64_t slot = count > 0 ? room / count : 0;
    const std::vector<uint8_t> modes = ModeOrder(random, static_cast<int>(count));
    const std::vector<PlanChannel> plan = ChannelPlan(options.channels);

    StartRecord when;
    when.year = static_cast<int>(random.Range(2024, 2025));
    when.month = static_cast<int>(random.Range(1, 12));
    when.day = static_cast<int>(random.Range(1, 28));
    const int64_t drawn = DaysFromCivil(when.year, when.month, when.day) * 86400 + random.Range(0, 86399);
    const int64_t base = options.start >= 0 ? options.start : drawn;

    if (placed != nullptr)
        placed->clear();
    for (int64_t i = 0; i < count && writer.IsOk(); ++i) {
        const int64_t slotStart = CRecordingWriter::kSignatureSamples + i * slot;
        // Slot 4 of every nine holds the short one.
        const bool shortOne = withShortOnes && i % 9 == 4;
        // A long one lasts from 1.5 s to 20 s, and leaves at least a quarter of its slot silent where it can; in a
        // tight slot it keeps the decoder's second at the least.
        const int64_t frames = kSlotFrames;
        const int64_t longShortest = std::max(rate, kDecoderSecond) * 3 / 2;
        const int64_t longLongest = std::min(rate * 20, slot * 3 / 4 - frames);
        const int64_t want =
            shortOne ? random.Range(std::min(rate, kDecoderSecond) / 4, std::min(rate, kDecoderSecond) * 9 / 10)
                     : random.Range(longShortest, std::max(longShortest, longLongest));
        // Silence before the transmission, shortened where the slot is tight so that a transmission meant to last
        // over a second still does.
        const int64_t shortestLead = std::min(slot / 20, slot - frames - kDecoderSecond);
        const int64_t longestLead = std::clamp(slot - frames - want, std::max(kLeastLead, shortestLead),
                                               std::max(kLeastLead, std::max(shortestLead, slot / 4)));
        const int64_t lead = random.Range(std::max(kLeastLead, shortestLead), longestLead);
        const int64_t space = slot - lead - frames;
        const int64_t least = shortOne ? static_cast<int64_t>(kTermFrameSize) : std::min(kDecoderSecond, space);
        const int64_t length = std::clamp(want, least, std::max(least, space));

        DemoTransmission t;
        if (plan.empty())
            MakeRecords(random, modes[static_cast<std::size_t>(i)], t.start, t.term);
        else
            FromPlan(random, plan, modes[static_cast<std::size_t>(i)], t.start, t.term);
        const int64_t startIndex = slotStart + lead;
        SetDateTime(t.start, base + startIndex / rate);
        t.audio = random.Chance(0.7) ? AudioKind::Speech(static_cast<int>(random.Range(6000, 12000)))
                                     : AudioKind::Tone(static_cast<double>(random.Range(40, 120) * 10),
                                                       static_cast<int>(random.Range(3000, 8000)));
        t.shortOne = shortOne;

        writer.AudioTo(startIndex - (CRecordingWriter::kSignatureSamples - 1));
        writer.Transmission(t.start, t.term, length, t.audio);
        t.termPosition = writer.LastDataPosition();
        t.startPosition = t.termPosition - length;
        if (placed != nullptr)
            placed->push_back(t);
    }
    writer.AudioTo(total - (CRecordingWriter::kSignatureSamples - 1));
    return writer.Finish();
}
