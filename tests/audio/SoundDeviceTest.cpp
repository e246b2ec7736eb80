#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <random>
#include <thread>

#include "audio/DebugTrace.h"
#include "audio/Sound.h"
#include "tests/audio/SoundTestAccess.h"
#include "tests/support/TempDir.h"
#include "tests/audio/WavBytes.h"
#include "tests/audio/FakeSoundBackend.h"
#include "tests/support/CaseName.h"

namespace {

// Collects the debug traces while it lives.
class TraceCollector {
public:
    TraceCollector()
    {
        DebugTrace::SetBuffer(&m_text);
        DebugTrace::SetEnabled(true);
    }
    ~TraceCollector()
    {
        DebugTrace::SetEnabled(false);
        DebugTrace::SetBuffer(nullptr);
    }
    // Read only once no device thread can trace any more.
    const std::string& Text() const { return m_text; }
    int Count(const std::string& what) const
    {
        int n = 0;
        for (size_t at = m_text.find(what); at != std::string::npos; at = m_text.find(what, at + 1))
            ++n;
        return n;
    }

private:
    std::string m_text;
};

// ---------------------------------------------------------------------------------------------------------------
// Buffer sizes worked out when a device opens.

struct SizeCase {
    const char* name;
    int ch, bit, rate;
    bool opens;
    int captureLength, ringSize, playLength;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
};

const SizeCase kSizeCases[] = {
    {"Mono16At19200", 1, 16, 19200, true, 19200, 57600, 7680, 38400, 2},
    {"Stereo16At44100", 2, 16, 44100, true, 88200, 264600, 35280, 176400, 4},
    {"Mono8At8000", 1, 8, 8000, true, 4000, 12000, 1600, 8000, 1},
    // Half a second of 11025 Hz is 11025 bytes, half a sample short of whole samples: rounded down.
    {"Mono16At11025_WholeSamples", 1, 16, 11025, true, 11024, 33072, 4410, 22050, 2},
    {"Stereo16At1Hz_BufferUnderOneFrame_Refused", 2, 16, 1, false, 0, 0, 0, 0, 0},
    {"ZeroChannels_Refused", 0, 16, 19200, false, 0, 0, 0, 0, 0},
    {"Bits4_Refused", 1, 4, 19200, false, 0, 0, 0, 0, 0},
    {"ZeroRate_Refused", 1, 16, 0, false, 0, 0, 0, 0, 0},
    {"NegativeRate_Refused", 1, 16, -19200, false, 0, 0, 0, 0, 0},
    {"RateBeyond32BitBytes_Refused", 2, 16, 2000000000, false, 0, 0, 0, 0, 0},
};

class DeviceSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(DeviceSizeTest, CaptureAndPlayBuffers)
{
    const SizeCase& c = GetParam();
    FakeSoundBackend backend({"Mic"}, {"Speakers"});
    CSound sound;
    ASSERT_EQ(sound.OpenCapture("Mic", c.ch, c.bit, c.rate), c.opens);
    if (c.opens) {
        EXPECT_EQ(sound.GetMode(), CSound::ModeCapture);
        EXPECT_EQ(SoundTestAccess::BufferLength(sound, 0), c.captureLength);
        EXPECT_EQ(SoundTestAccess::BufferLength(sound, 1), c.captureLength);
        EXPECT_EQ(SoundTestAccess::RingSize(sound), c.ringSize);
        const WaveFormat& f = backend.LastFormat();
        EXPECT_EQ(f.formatTag, 1);
        EXPECT_EQ(f.channels, c.ch);
        EXPECT_EQ(f.samplesPerSec, static_cast<uint32_t>(c.rate));
        EXPECT_EQ(f.avgBytesPerSec, c.bytesPerSecond);
        EXPECT_EQ(f.blockAlign, c.blockAlign);
        EXPECT_EQ(f.bitsPerSample, c.bit);
        EXPECT_EQ(f.extraSize, 0);
        // The header the reads look at is the one a written file would get.
        EXPECT_EQ(sound.GetHeader().channels, c.ch);
        EXPECT_EQ(sound.GetHeader().blockAlign, c.blockAlign);
    } else {
        EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
        EXPECT_EQ(backend.LiveDevices(), 0);
    }
    ASSERT_EQ(sound.OpenPlay(0, c.ch, c.bit, c.rate), c.opens);
    if (c.opens) {
        EXPECT_EQ(sound.GetMode(), CSound::ModePlay);
        EXPECT_EQ(SoundTestAccess::BufferLength(sound, 0), c.playLength);
        EXPECT_EQ(SoundTestAccess::BufferLength(sound, 1), c.playLength);
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, DeviceSizeTest, testing::ValuesIn(kSizeCases), CaseName());

// ---------------------------------------------------------------------------------------------------------------
// Ring arithmetic. The bytes written form one stream, byte i holding StreamByte(i); a read says where in the
// stream its bytes must start.

uint8_t StreamByte(int i)
{
    return static_cast<uint8_t>((i * 7 + 3) % 251);
}

struct RingStep {
    char op; // 'W' writes count bytes, 'R' reads up to count bytes
    int count;
    int result;      // what the call returns
    int streamStart; // reads: the stream index of the first byte read
};

struct RingCase {
    const char* name;
    int size;
    uint16_t blockAlign;
    std::vector<RingStep> steps;
    int write, read, waiting;
};

const RingCase kRingCases[] = {
    {"ThreeWritesOf100_FirstByteLost", 300, 1, {{'W', 100, 100, 0}, {'W', 100, 100, 0}, {'W', 100, 100, 0}}, 0, 1, 299},
    {"ThreeWritesOf100_ThenReadAll",
     300,
     1,
     {{'W', 100, 100, 0}, {'W', 100, 100, 0}, {'W', 100, 100, 0}, {'R', 400, 299, 1}},
     0,
     0,
     0},
    // With 16-bit samples a whole sample goes, so every later read still starts on a sample.
    {"ThreeWritesOf100_SampleRing_DropsWholeSample",
     300,
     2,
     {{'W', 100, 100, 0}, {'W', 100, 100, 0}, {'W', 100, 100, 0}, {'R', 10, 10, 2}},
     0,
     12,
     288},
    {"EmptyRing_ReadGivesZero", 300, 1, {{'R', 10, 0, 0}}, 0, 0, 0},
    {"PartlyFilled_ReadGivesWhatWaits", 300, 1, {{'W', 120, 120, 0}, {'R', 150, 120, 0}}, 120, 120, 0},
    {"ReadAcrossTheEnd",
     300,
     1,
     {{'W', 250, 250, 0}, {'R', 200, 200, 0}, {'W', 100, 100, 0}, {'R', 150, 150, 200}},
     50,
     50,
     0},
    {"ReadUpToTheEnd_WrapsReadIndex",
     300,
     1,
     {{'W', 250, 250, 0}, {'R', 200, 200, 0}, {'W', 100, 100, 0}, {'R', 100, 100, 200}},
     50,
     0,
     50},
    {"WriteFillingExactly_KeepsSizeLessOne", 300, 1, {{'W', 299, 299, 0}, {'W', 1, 1, 0}, {'R', 300, 299, 1}}, 0, 0, 0},
    {"WriteLongerThanRing_KeepsNewest", 300, 1, {{'W', 1000, 1000, 0}, {'R', 1000, 299, 701}}, 0, 0, 0},
    {"NothingForZeroOrNegativeCounts",
     300,
     1,
     {{'W', 0, 0, 0}, {'W', -5, 0, 0}, {'R', 0, 0, 0}, {'R', -1, 0, 0}},
     0,
     0,
     0},
    {"NoRing_NothingStored", 0, 1, {{'W', 10, 0, 0}, {'R', 10, 0, 0}}, 0, 0, 0},
};

class RingTest : public testing::TestWithParam<RingCase> {};

TEST_P(RingTest, IndicesAndBytes)
{
    const RingCase& c = GetParam();
    CSound sound;
    SoundTestAccess::MakeRing(sound, c.size, c.blockAlign);
    int written = 0;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const RingStep& step = c.steps[i];
        std::vector<uint8_t> bytes(static_cast<size_t>(std::max(step.count, 1)));
        if (step.op == 'W') {
            for (int k = 0; k < step.count; ++k)
                bytes[static_cast<size_t>(k)] = StreamByte(written + k);
            EXPECT_EQ(sound.RingWrite(bytes.data(), step.count), step.result) << "step " << i;
            written += std::max(step.count, 0);
        } else {
            const int got = sound.RingRead(bytes.data(), step.count);
            ASSERT_EQ(got, step.result) << "step " << i;
            for (int k = 0; k < got; ++k)
                ASSERT_EQ(bytes[static_cast<size_t>(k)], StreamByte(step.streamStart + k))
                    << "step " << i << " byte " << k;
        }
    }
    EXPECT_EQ(SoundTestAccess::RingWriteIndex(sound), c.write);
    EXPECT_EQ(SoundTestAccess::RingReadIndex(sound), c.read);
    EXPECT_EQ(sound.RingCount(), c.waiting);
}

INSTANTIATE_TEST_SUITE_P(Sound, RingTest, testing::ValuesIn(kRingCases), CaseName());

// ---------------------------------------------------------------------------------------------------------------
// Playback queue, driven one device turn at a time.

std::vector<uint8_t> Bytes(size_t count, int first)
{
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(1 + (first + static_cast<int>(i)) % 255);
    return out;
}

struct QueueCase {
    const char* name;
    size_t queued;   // bytes put in the queue before the first turn
    bool earlyFirst; // the device plays the first buffer and hands it back before the second is given
    int turns;
    size_t left;             // bytes still queued after the turns
    std::vector<int> played; // every buffer the device played, in order: index of its block in the queue, -1 silent
};

constexpr size_t kP = 7680; // 0.2 s of 16-bit mono at 19200 Hz

const QueueCase kQueueCases[] = {
    // Both buffers go to the device silent at open; then each turn hands one back refilled.
    {"ExactlyP_PlaysSilenceAndKeepsBytes", kP, false, 4, kP, {-1, -1, -1, -1}},
    {"PPlusOne_FillsBufferAndKeepsOne", kP + 1, false, 4, 1, {-1, -1, 0, -1}},
    {"ThreeBlocksAndTwo_PlayedInOrder", 3 * kP + 2, false, 5, 2, {-1, -1, 0, 1, 2}},
    {"Empty_PlaysSilence", 0, false, 3, 0, {-1, -1, -1}},
    // The first buffer is refilled before the second reaches the device: the second still plays its silence
    // next, and no block is played twice.
    {"FirstBackBeforeSecondGiven_EveryBlockOnceInOrder", 3 * kP + 2, true, 5, 2, {-1, 0, -1, 1, 2, -1}},
};

// Which block of P bytes of queued a played buffer holds: -1 for silence, -2 for anything else.
int BlockOf(const std::vector<uint8_t>& buffer, const std::vector<uint8_t>& queued)
{
    if (std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }))
        return -1;
    for (size_t k = 0; buffer.size() == kP && (k + 1) * kP <= queued.size(); ++k) {
        if (std::equal(buffer.begin(), buffer.end(), queued.begin() + static_cast<std::ptrdiff_t>(k * kP)))
            return static_cast<int>(k);
    }
    return -2;
}

class QueueTest : public testing::TestWithParam<QueueCase> {};

TEST_P(QueueTest, RefillsFromQueueOrSilence)
{
    const QueueCase& c = GetParam();
    FakeSoundBackend backend({}, {"Speakers"});
    backend.SetEarlyFirst(c.earlyFirst);
    CSound sound;
    const std::vector<uint8_t> queued = Bytes(c.queued, 0);
    // Queued before the open, so the early refill already finds the bytes; the open leaves the queue alone.
    SoundTestAccess::AppendToQueue(sound, queued);
    ASSERT_TRUE(sound.OpenPlay(0, 1, 16, 19200));
    ASSERT_EQ(static_cast<size_t>(SoundTestAccess::BufferLength(sound, 0)), kP);

    FakeSoundDevice* device = backend.Device(0);
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Turn(c.turns));
    EXPECT_EQ(SoundTestAccess::QueueBytes(sound), c.left);
    EXPECT_EQ(device->DoubleHandOvers(), 0);

    std::vector<int> played;
    for (const std::vector<uint8_t>& buffer : device->PlayLog())
        played.push_back(BlockOf(buffer, queued));
    EXPECT_EQ(played, c.played);
}

INSTANTIATE_TEST_SUITE_P(Sound, QueueTest, testing::ValuesIn(kQueueCases), CaseName());

TEST(Sound, WriteMonoWhilePlaying_QueuesLittleEndianBytes)
{
    FakeSoundBackend backend({}, {"Speakers"});
    CSound sound;
    ASSERT_TRUE(sound.OpenPlay(0, 1, 16, 19200));
    const std::vector<int16_t> samples = {0x1234, -2};
    sound.WriteMono(samples.data(), 2);
    sound.WriteMono(std::vector<int16_t>(3839, 0x0101));
    sound.WriteMono(samples.data(), 0);
    EXPECT_EQ(SoundTestAccess::QueueBytes(sound), kP + 2);
    ASSERT_TRUE(backend.Device(0)->Turn(1));
    const std::vector<uint8_t> handed = backend.Device(0)->HandedOver().back();
    ASSERT_EQ(handed.size(), kP);
    EXPECT_EQ(std::vector<uint8_t>(handed.begin(), handed.begin() + 6),
              (std::vector<uint8_t>{0x34, 0x12, 0xFE, 0xFF, 0x01, 0x01}));

    // A stereo player takes no mono samples.
    ASSERT_TRUE(sound.OpenPlay(0, 2, 16, 19200));
    sound.WriteMono(samples.data(), 2);
    EXPECT_EQ(SoundTestAccess::QueueBytes(sound), 0u);
}

// ---------------------------------------------------------------------------------------------------------------
// Capture driven one device turn at a time.

TEST(Sound, Capture_BuffersFeedRingInTurn_ReadsGiveSamples)
{
    FakeSoundBackend backend({"Line", "Mic"}, {});
    CSound sound;
    ASSERT_TRUE(sound.OpenCapture("Mic", 1, 16, 200)); // buffers of 100 samples, a ring of 300
    EXPECT_EQ(backend.LastDeviceNumber(), 1);
    EXPECT_EQ(SoundTestAccess::DeviceNumber(sound), 1);
    FakeSoundDevice* device = backend.Device(0);
    int16_t samples[400];
    EXPECT_EQ(sound.ReadMono(samples, 400), 0);

    ASSERT_TRUE(device->Turn(2));
    EXPECT_EQ(sound.RingCount(), 400);
    EXPECT_EQ(sound.GetRemain(), 200);
    ASSERT_EQ(sound.ReadMono(samples, 150), 150);
    for (int i = 0; i < 150; ++i)
        ASSERT_EQ(samples[i], i);
    // Three more buffers overrun the ring: the oldest samples go, whole, and the newest 299 stay.
    ASSERT_TRUE(device->Turn(3));
    EXPECT_EQ(sound.RingCount(), 598);
    ASSERT_EQ(sound.ReadMono(samples, 400), 299);
    for (int i = 0; i < 299; ++i)
        ASSERT_EQ(samples[i], 201 + i);
    EXPECT_EQ(sound.ReadMono(samples, 400), 0);
}

TEST(Sound, CaptureStoppedByDevice_ReadsDrainRingThenZero)
{
    TraceCollector trace;
    FakeSoundBackend backend({"Mic"}, {});
    {
        CSound sound;
        ASSERT_TRUE(sound.OpenCapture("Mic", 1, 16, 200));
        FakeSoundDevice* device = backend.Device(0);
        ASSERT_TRUE(device->Turn(2));
        device->EndCapture();
        // The buffer that came back half full is not stored and not handed out again.
        EXPECT_EQ(sound.GetMode(), CSound::ModeCapture);
        int16_t samples[500];
        EXPECT_EQ(sound.ReadMono(samples, 500), 200);
        EXPECT_EQ(samples[199], 199);
        EXPECT_EQ(sound.ReadMono(samples, 500), 0);
    }
    EXPECT_EQ(trace.Count("wave end\n"), 1) << trace.Text();
    EXPECT_NE(trace.Text().find("SoundDevice.cpp:"), std::string::npos);
}

TEST(Sound, CaptureClose_StopsDeviceTracesEndAndFreesRing)
{
    TraceCollector trace;
    FakeSoundBackend backend({"Mic"}, {});
    CSound sound;
    ASSERT_TRUE(sound.OpenCapture("Mic", 2, 16, 200));
    ASSERT_TRUE(backend.Device(0)->Turn(1));
    sound.Close();
    EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
    EXPECT_EQ(backend.LiveDevices(), 0);
    EXPECT_EQ(trace.Count("wave end\n"), 1) << trace.Text();
    int16_t left[10], right[10];
    EXPECT_EQ(sound.ReadStereo(left, right, 10), 0);
    EXPECT_EQ(sound.RingCount(), 0);
    EXPECT_EQ(sound.GetRemain(), 0);
}

TEST(Sound, CaptureStereo_SplitsFramesInBothForms)
{
    FakeSoundBackend backend({"Mic"}, {});
    CSound sound;
    ASSERT_TRUE(sound.OpenCapture("Mic", 2, 16, 25000)); // buffers of 50000 bytes
    ASSERT_TRUE(backend.Device(0)->Turn(2));
    EXPECT_EQ(sound.GetRemain(), 25000);
    int16_t left[3], right[3];
    ASSERT_EQ(sound.ReadStereo(left, right, 3), 3);
    EXPECT_EQ(left[2], 2);
    EXPECT_EQ(right[2], 0);
    std::vector<double> dl(30000), dr(30000);
    ASSERT_EQ(sound.ReadStereo(dl.data(), dr.data(), 30000), 24997);
    // Frame k holds k in 32 bits: the left value is its low half, the right its high half.
    EXPECT_EQ(dl[0], 3.0);
    EXPECT_EQ(dl[24996], static_cast<double>(static_cast<int16_t>(24999 & 0xFFFF)));
    EXPECT_EQ(dr[24996], 0.0);
    int16_t mono[4];
    EXPECT_EQ(sound.ReadMono(mono, 4), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// Opening devices: names, numbers, refusals, and what was open before.

TEST(Sound, OpenDevice_UnknownNameOrNumberOrRefusal_LeavesIdle)
{
    FakeSoundBackend backend({"Mic", "Line In"}, {"Speakers"});
    CSound sound;
    EXPECT_EQ(sound.GetInDevNames(), (std::vector<std::string>{"Mic", "Line In"}));
    for (const char* name : {"mic", "Line", "Line In ", "", "Speakers"})
        EXPECT_FALSE(sound.OpenCapture(name, 1, 16, 19200)) << name;
    for (int number : {-1, 1, INT_MAX, INT_MIN})
        EXPECT_FALSE(sound.OpenPlay(number, 1, 16, 19200)) << number;
    EXPECT_EQ(backend.OpenedCount(), 0u);

    backend.SetRefusing(true);
    EXPECT_FALSE(sound.OpenCapture("Mic", 1, 16, 19200));
    EXPECT_FALSE(sound.OpenPlay(0, 1, 16, 19200));
    EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
}

struct DeviceChoiceCase {
    const char* name;
    bool capture;                    // OpenCapture by name, else OpenPlay by number
    std::vector<std::string> before; // the list the open reads
    std::vector<std::string> after;  // the list from just after that reading on
    const char* wanted;              // capture: the name asked for
    int number;                      // play: the number asked for
    const char* opened;              // the device that must open; null when the open must fail
};

const DeviceChoiceCase kDeviceChoiceCases[] = {
    {"Capture_ListUnchanged", true, {"Line", "Mic"}, {"Line", "Mic"}, "Mic", 0, "Mic"},
    {"Capture_DevicePluggedInFront_OpensTheNamedOne",
     true,
     {"Line", "Mic"},
     {"USB Headset", "Line", "Mic"},
     "Mic",
     0,
     "Mic"},
    {"Capture_DeviceUnplugged_Fails", true, {"Line", "Mic"}, {"Line"}, "Mic", 0, nullptr},
    {"Play_ListUnchanged", false, {"Speakers", "Headphones"}, {"Speakers", "Headphones"}, "", 1, "Headphones"},
    {"Play_DevicePluggedInFront_OpensTheListedOne",
     false,
     {"Speakers", "Headphones"},
     {"HDMI", "Speakers", "Headphones"},
     "",
     1,
     "Headphones"},
    {"Play_DeviceBeforeItUnplugged_OpensTheListedOne", false, {"HDMI", "Speakers"}, {"Speakers"}, "", 1, "Speakers"},
    {"Play_DeviceUnplugged_Fails", false, {"Speakers", "Headphones"}, {"Speakers"}, "", 1, nullptr},
};

class DeviceChoiceTest : public testing::TestWithParam<DeviceChoiceCase> {};

TEST_P(DeviceChoiceTest, OpenDevice_ListChangesBeforeTheOpen_OpensTheDeviceFoundOrNone)
{
    const DeviceChoiceCase& c = GetParam();
    FakeSoundBackend backend(c.capture ? c.before : std::vector<std::string>{},
                             c.capture ? std::vector<std::string>{} : c.before);
    backend.ChangeListsAfterNextListing(c.capture ? c.after : std::vector<std::string>{},
                                        c.capture ? std::vector<std::string>{} : c.after);
    CSound sound;
    const bool opened = c.capture ? sound.OpenCapture(c.wanted, 1, 16, 8000) : sound.OpenPlay(c.number, 1, 16, 8000);
    ASSERT_EQ(opened, c.opened != nullptr);
    if (opened) {
        EXPECT_EQ(backend.LastDeviceName(), c.opened);
    } else {
        EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
        EXPECT_EQ(backend.LiveDevices(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Sound, DeviceChoiceTest, testing::ValuesIn(kDeviceChoiceCases), CaseName());

TEST(Sound, OpenCapture_DeviceCannotStart_FailsWithoutEndTrace)
{
    // The buffer the device gives back as it is closed belongs to an open that never ran: it ends no capture.
    TraceCollector trace;
    FakeSoundBackend backend({"Mic"}, {});
    backend.SetStartFailing(true);
    {
        CSound sound;
        EXPECT_FALSE(sound.OpenCapture("Mic", 1, 16, 8000));
        EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
        EXPECT_EQ(backend.LiveDevices(), 0);
        EXPECT_EQ(sound.RingCount(), 0);
    }
    EXPECT_EQ(trace.Count("wave end\n"), 0) << trace.Text();
}

TEST(Sound, OpenWhilePlaying_StopsThePlayerFirst)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    FakeSoundBackend backend({"Mic"}, {"Speakers"});
    backend.SetFreeRunning(true);
    CSound sound;
    ASSERT_TRUE(sound.OpenPlay(0, 1, 16, 19200));
    // Close leaves playback alone.
    sound.Close();
    EXPECT_EQ(sound.GetMode(), CSound::ModePlay);
    EXPECT_EQ(backend.LiveDevices(), 1);

    ASSERT_TRUE(sound.OpenPlay(0, 1, 16, 8000));
    EXPECT_EQ(backend.LiveDevices(), 1);
    ASSERT_TRUE(sound.OpenCapture("Mic", 1, 16, 8000));
    EXPECT_EQ(backend.LiveDevices(), 1);
    ASSERT_TRUE(sound.OpenPlay(0, 1, 16, 8000));
    const std::string path = dir.File("out.wav");
    ASSERT_TRUE(sound.OpenWrite(path, 1, 16, 8000));
    EXPECT_EQ(backend.LiveDevices(), 0);
    EXPECT_EQ(sound.GetMode(), CSound::ModeWriteFile);
}

// ---------------------------------------------------------------------------------------------------------------
// Callbacks on the device thread against the user on this one.

TEST(Sound, FreeRunningCapture_ReaderSeesAnUnbrokenCount)
{
    FakeSoundBackend backend({"Mic"}, {});
    backend.SetFreeRunning(true);
    CSound sound;
    ASSERT_TRUE(sound.OpenCapture("Mic", 2, 16, 8000)); // buffers of 16000 bytes, a ring of 48000
    const int ringSize = SoundTestAccess::RingSize(sound);
    std::mt19937 random(7);
    std::vector<int16_t> left(20000), right(20000);
    int64_t last = -1, frames = 0;
    int round = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    while (std::chrono::steady_clock::now() < until) {
        const int waiting = sound.RingCount();
        ASSERT_GE(waiting, 0);
        ASSERT_LT(waiting, ringSize);
        // Mostly small reads, so the ring stays full and every buffer overruns it while the reader copies.
        const int want = round++ % 8 == 0 ? 20000 : 1 + static_cast<int>(random() % 1000);
        const int got = sound.ReadStereo(left.data(), right.data(), want);
        for (int i = 0; i < got; ++i) {
            const int64_t frame = static_cast<uint16_t>(left[static_cast<size_t>(i)]) |
                                  (static_cast<int64_t>(static_cast<uint16_t>(right[static_cast<size_t>(i)])) << 16);
            // Frames may be dropped when the ring runs over, never repeated, reordered or torn.
            ASSERT_GT(frame, last) << "after " << frames << " frames";
            last = frame;
        }
        frames += got;
    }
    EXPECT_GT(frames, 10000);
}

TEST(Sound, FreeRunningPlayback_PlaysWhatWasWrittenInOrder)
{
    FakeSoundBackend backend({}, {"Speakers"});
    backend.SetFreeRunning(true);
    CSound sound;
    ASSERT_TRUE(sound.OpenPlay(0, 1, 16, 2000)); // buffers of 800 bytes
    FakeSoundDevice* device = backend.Device(0);
    std::mt19937 random(11);
    std::vector<uint8_t> written;
    int next = 0;
    for (int round = 0; round < 1000; ++round) {
        std::vector<int16_t> chunk(1 + random() % 300);
        for (int16_t& s : chunk) {
            s = static_cast<int16_t>(0x0101 * (1 + next % 127));
            ++next;
        }
        for (int16_t s : chunk) {
            written.push_back(static_cast<uint8_t>(s));
            written.push_back(static_cast<uint8_t>(s >> 8));
        }
        sound.WriteMono(chunk.data(), static_cast<int>(chunk.size()));
    }
    // Refills take 800 bytes while the queue holds more, so the device plays exactly this many blocks with sound
    // and the rest, 1 to 800 bytes, stays queued. The test waits for those blocks to be played, not for a time.
    const size_t blocks = (written.size() - 1) / 800;
    ASSERT_TRUE(device->WaitForPlayed(blocks, 0));
    EXPECT_EQ(SoundTestAccess::QueueBytes(sound), written.size() - 800 * blocks);
    // A queue too short for a buffer does not stall the device: it goes on with silence.
    ASSERT_TRUE(device->WaitForPlayed(blocks, device->SilentTurns() + 1));

    std::vector<uint8_t> played;
    for (const std::vector<uint8_t>& buffer : device->Played())
        played.insert(played.end(), buffer.begin(), buffer.end());
    ASSERT_EQ(played.size(), 800 * blocks);
    EXPECT_TRUE(std::equal(played.begin(), played.end(), written.begin()));
}

TEST(Sound, DestroyedMidStream_NoCallbackOutlivesTheObject)
{
    FakeSoundBackend backend({"Mic"}, {"Speakers"});
    backend.SetFreeRunning(true);
    std::mt19937 random(3);
    const std::vector<int16_t> tone(500, 1000);
    for (int round = 0; round < 40; ++round) {
        {
            auto sound = std::make_unique<CSound>();
            if (round % 2 == 0) {
                ASSERT_TRUE(sound->OpenCapture("Mic", 1, 16, 1000));
            } else {
                ASSERT_TRUE(sound->OpenPlay(0, 1, 16, 1000));
                sound->WriteMono(tone.data(), 500);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        }
        EXPECT_EQ(backend.LiveDevices(), 0);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Sample positions on a file being read.

TEST(Sound, Positions_DataSize2000BlockAlign2)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    const std::string path = dir.File("in.wav");
    HeaderFields f;
    f.dataSize = 2000;
    WriteBytes(path, HeaderBytes(f) + SampleBytes(Ramp(1000)) + SampleBytes(Ramp(10, 5000)));
    CSound sound;
    int ch, bit, smpl;
    int64_t size;
    ASSERT_TRUE(sound.OpenRead(path, ch, bit, smpl, size));
    EXPECT_EQ(sound.GetPos(true), 1000);
    EXPECT_EQ(sound.GetPos(false), 0);
    EXPECT_EQ(sound.GetRemain(), 1000);
    EXPECT_EQ(sound.Seek(500), 500);
    EXPECT_EQ(sound.GetRemain(), 500);
    EXPECT_EQ(sound.Seek(1001), 500);
    EXPECT_EQ(sound.Seek(INT64_MAX), 500);
    EXPECT_EQ(sound.Seek(INT64_MIN), 500);
    int16_t sample;
    ASSERT_EQ(sound.ReadMono(&sample, 1), 1);
    EXPECT_EQ(sample, 500);
    EXPECT_EQ(sound.GetPos(false), 501);
    // The end of the data chunk is a valid place to stand; the samples after it are still read.
    EXPECT_EQ(sound.Seek(1000), 1000);
    EXPECT_EQ(sound.GetRemain(), 0);
    ASSERT_EQ(sound.ReadMono(&sample, 1), 1);
    EXPECT_EQ(sample, 5000);
    EXPECT_EQ(sound.GetRemain(), -1);
}

TEST(Sound, Positions_OutsideReading)
{
    TempDir dir;
    ASSERT_TRUE(dir.Ok());
    CSound sound;
    EXPECT_EQ(sound.GetPos(false), 0);
    EXPECT_EQ(sound.GetRemain(), 0);
    EXPECT_EQ(sound.Seek(5), 0);

    // A negative data size puts the end before the start: no target lies before it.
    const std::string path = dir.File("neg.wav");
    HeaderFields f;
    f.dataSize = 0xFFFFFFF0u;
    WriteBytes(path, HeaderBytes(f) + SampleBytes(Ramp(10)));
    int ch, bit, smpl;
    int64_t size;
    ASSERT_TRUE(sound.OpenRead(path, ch, bit, smpl, size));
    EXPECT_EQ(sound.GetPos(true), -8);
    EXPECT_EQ(sound.Seek(0), 0);
    EXPECT_EQ(sound.Seek(3), 0);

    // Writing: Seek does not move the write position, so the samples stay where the header says.
    const std::string out = dir.File("out.wav");
    ASSERT_TRUE(sound.OpenWrite(out, 1, 16, 8000));
    const std::vector<int16_t> samples = Ramp(10);
    sound.WriteMono(samples.data(), 10);
    sound.Seek(0);
    sound.WriteMono(samples.data(), 10);
    sound.Close();
    EXPECT_EQ(ReadBytes(out).size(), 84u);
}

} // namespace
