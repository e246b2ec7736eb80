/*
 * Tests the Qt sound backend in two parts. The first part has no device: it checks how device
 * descriptions are cut to short names and which wave formats map to a QAudioFormat. The second
 * part uses the real null source and sink through SpyBackend. SpyBackend installs itself for one
 * test's scope and wraps each device CSound opens around the Qt one. That lets the tests see the
 * bytes handed to the device and count the callbacks that come back. The real-device tests check
 * capture ring bounds, playback pace and content, refusal of bad devices or formats, and teardown
 * mid-stream.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMediaDevices>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "audio/DebugTrace.h"
#include "qtsound/QtSoundBackend.h"
#include "audio/Sound.h"
#include "tests/audio/SoundTestAccess.h"
#include "tests/support/CaseName.h"
#include "tests/support/ExitSkippingTeardown.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---------------------------------------------------------------------------------------------------------------
// Device names and formats, without a device.

struct NameCase {
    const char* name;
    QString description;
    std::string expected;
};

// Each expected value is the description cut to at most 31 bytes. For example, "Built-in Audio
// Analog Stereo Output" is 35 bytes, and its first 31 end at "Ou".
const NameCase kNameCases[] = {
    {"Short_Unchanged", QStringLiteral("Null Output"), "Null Output"},
    {"Exactly31Bytes_Unchanged", QString(31, QLatin1Char('a')), std::string(31, 'a')},
    {"Longer_CutTo31Bytes", QStringLiteral("Built-in Audio Analog Stereo Output"), "Built-in Audio Analog Stereo Ou"},
    // Eleven three-byte characters are 33 bytes: the cut falls before the eleventh, not inside it.
    {"MultiByte_CutBetweenCharacters", QString::fromUtf8("スピーカースピーカーア"), "スピーカースピーカー"},
    {"Empty", QString(), ""},
};

class DeviceNameTest : public testing::TestWithParam<NameCase> {};

// Checks both the exact cut and the 31-byte bound, so a cut that lands short of the limit still
// fails on the string.
TEST_P(DeviceNameTest, CutTo31BytesOnCharacterBoundary)
{
    const std::string got = QtSoundBackend::DeviceName(GetParam().description);
    EXPECT_EQ(got, GetParam().expected);
    EXPECT_LE(got.size(), 31u);
}

INSTANTIATE_TEST_SUITE_P(QtSound, DeviceNameTest, testing::ValuesIn(kNameCases), CaseName());

TEST(QtSound, ToQtFormat_TakesPcmOf8And16And32Bits)
{
    struct Row {
        uint16_t tag, channels;
        uint32_t rate;
        uint16_t bits;
        bool ok;
        QAudioFormat::SampleFormat sample;
    };
    // Only format tag 1 with 8, 16 or 32 bits, nonzero channels and a nonzero rate is accepted. A
    // rate of 0x80000000 does not fit the int that QAudioFormat takes as its sample rate. 8-bit
    // maps to UInt8 because 8-bit PCM samples are unsigned.
    const Row kRows[] = {
        {1, 1, 19200, 16, true, QAudioFormat::Int16},
        {1, 2, 44100, 8, true, QAudioFormat::UInt8},
        {1, 1, 8000, 32, true, QAudioFormat::Int32},
        {1, 1, 8000, 24, false, {}},
        {1, 0, 8000, 16, false, {}},
        {1, 1, 0, 16, false, {}},
        {3, 1, 8000, 16, false, {}},
        {1, 1, 0x80000000u, 16, false, {}},
    };
    for (const Row& row : kRows) {
        WaveFormat wave;
        wave.formatTag = row.tag;
        wave.channels = row.channels;
        wave.samplesPerSec = row.rate;
        wave.bitsPerSample = row.bits;
        QAudioFormat format;
        // ASSERT stops at the first row that disagrees; the bits and rate in the message name that
        // row.
        ASSERT_EQ(QtSoundBackend::ToQtFormat(wave, format), row.ok) << row.bits << " bits, " << row.rate << " Hz";
        if (row.ok) {
            EXPECT_EQ(format.sampleRate(), static_cast<int>(row.rate));
            EXPECT_EQ(format.channelCount(), row.channels);
            EXPECT_EQ(format.sampleFormat(), row.sample);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// A backend between CSound and the Qt one that notes what each buffer held when it went to the device and when
// buffers came back.

class SpyDevice final : public ISoundDevice {
public:
    // m_proc and m_instance are the caller's callback and context. The inner device is given the
    // spy instead, so every callback passes through Proc first.
    SpyDevice(DeviceProc proc, void* instance) : m_proc(proc), m_instance(instance) {}
    ~SpyDevice() override { Close(); }

    // Counts every message as a returned buffer, then forwards it with the spy as the device, so
    // the caller sees the device it was given. The lock is released before forwarding, so the
    // caller's callback never runs under it.
    static void Proc(ISoundDevice*, unsigned message, void* spy, uintptr_t param1, uintptr_t param2)
    {
        auto* self = static_cast<SpyDevice*>(spy);
        {
            std::lock_guard<std::mutex> hold(self->m_lock);
            ++self->m_returned;
        }
        self->m_proc(self, message, self->m_instance, param1, param2);
    }

    void SetInner(std::unique_ptr<ISoundDevice> inner) { m_inner = std::move(inner); }
    // Copies the bytes at the moment of handing over, so later refills of the same buffer do not
    // change what was recorded.
    bool AddBuffer(DeviceBuffer* buffer) override
    {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_handed.emplace_back(buffer->data, buffer->data + buffer->length);
        }
        return m_inner->AddBuffer(buffer);
    }
    bool Start() override { return m_inner->Start(); }
    void Reset() override { m_inner->Reset(); }
    // m_inner is null when Wrap's open failed, and the spy's destructor still calls Close.
    void Close() override
    {
        if (m_inner)
            m_inner->Close();
    }

    // Returns a copy under the lock, because the device's callbacks may append while the test
    // reads.
    std::vector<std::vector<uint8_t>> Handed()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_handed;
    }
    int Returned()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_returned;
    }

private:
    const DeviceProc m_proc;
    void* const m_instance;
    std::unique_ptr<ISoundDevice> m_inner;
    std::mutex m_lock;
    std::vector<std::vector<uint8_t>> m_handed;
    int m_returned = 0;
};

class SpyBackend final : public ISoundBackend {
public:
    // Install returns the backend it replaces, and the destructor puts it back, so the override
    // lasts only as long as this object.
    SpyBackend() : m_previous(ISoundBackend::Install(this)) {}
    ~SpyBackend() override { ISoundBackend::Install(m_previous); }

    std::vector<SoundDeviceEntry> InDevices() override { return Qt().InDevices(); }
    std::vector<SoundDeviceEntry> OutDevices() override { return Qt().OutDevices(); }
    std::unique_ptr<ISoundDevice> OpenIn(const SoundDeviceEntry& device, const WaveFormat& format, DeviceProc proc,
                                         void* instance) override
    {
        return Wrap(proc, instance,
                    [&](DeviceProc spyProc, void* spy) { return Qt().OpenIn(device, format, spyProc, spy); });
    }
    std::unique_ptr<ISoundDevice> OpenOut(const SoundDeviceEntry& device, const WaveFormat& format, DeviceProc proc,
                                          void* instance) override
    {
        return Wrap(proc, instance,
                    [&](DeviceProc spyProc, void* spy) { return Qt().OpenOut(device, format, spyProc, spy); });
    }

    SpyDevice* Last() { return m_last; }

private:
    // All real work goes to the QtSoundBackend singleton; the spy only adds recording around it.
    static QtSoundBackend& Qt() { return QtSoundBackend::Instance(); }
    // The spy is made first so its address can be the inner device's instance. If the open fails,
    // the spy is discarded and m_last keeps its old value. m_last does not own the device and is
    // valid only while the caller keeps it open.
    template <class Open>
    std::unique_ptr<ISoundDevice> Wrap(DeviceProc proc, void* instance, Open open)
    {
        auto spy = std::make_unique<SpyDevice>(proc, instance);
        std::unique_ptr<ISoundDevice> inner = open(&SpyDevice::Proc, spy.get());
        if (!inner)
            return nullptr;
        spy->SetInner(std::move(inner));
        m_last = spy.get();
        return spy;
    }

    ISoundBackend* m_previous;
    SpyDevice* m_last = nullptr;
};

// The name CSound knows the system's default device by, and its number.
int DefaultIndex(const std::vector<std::string>& names, const QAudioDevice& device)
{
    // Falls back to index 0 when the default's name is not listed, and gives -1 only for an empty
    // list.
    const auto found = std::find(names.begin(), names.end(), QtSoundBackend::DeviceName(device.description()));
    return found == names.end() ? (names.empty() ? -1 : 0) : static_cast<int>(found - names.begin());
}

// ---------------------------------------------------------------------------------------------------------------
// Real devices: the test run's sound server gives a silent null source and a null sink.

TEST(QtSound, ListsDevicesWithShortNames)
{
    SpyBackend backend;
    CSound sound;
    const std::vector<std::string> inputs = sound.GetInDevNames();
    const std::vector<std::string> outputs = sound.GetOutDevNames();
    ASSERT_FALSE(inputs.empty());
    ASSERT_FALSE(outputs.empty());
    for (const std::string& name : inputs)
        EXPECT_LE(name.size(), 31u) << name;
    for (const std::string& name : outputs)
        EXPECT_LE(name.size(), 31u) << name;
}

TEST(QtSound, CaptureAboutASecond_RingFillsWithinItsBounds)
{
    SpyBackend backend;
    CSound sound;
    const std::vector<std::string> inputs = sound.GetInDevNames();
    const int index = DefaultIndex(inputs, QMediaDevices::defaultAudioInput());
    ASSERT_GE(index, 0);
    std::string trace;
    DebugTrace::SetBuffer(&trace);
    DebugTrace::SetEnabled(true);

    // 57600 bytes is 1.5 s of 16-bit mono at 19200 Hz (28800 samples × 2 bytes).
    ASSERT_TRUE(sound.OpenCapture(inputs[static_cast<size_t>(index)], 1, 16, 19200));
    ASSERT_EQ(SoundTestAccess::RingSize(sound), 57600);
    const auto start = Clock::now();
    int most = 0;
    int64_t samples = 0;
    std::vector<int16_t> buffer(40000);
    while (SecondsSince(start) < 1.2) {
        const int waiting = sound.RingCount();
        EXPECT_GE(waiting, 0);
        // The count stays even (whole samples) and at most 57598, two bytes under the ring's size.
        EXPECT_LE(waiting, 57598);
        EXPECT_EQ(waiting % 2, 0);
        most = std::max(most, waiting);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Whole half-second buffers arrive; the null source records silence.
    EXPECT_GE(most, 19200);
    for (int got; (got = sound.ReadMono(buffer.data(), 40000)) > 0;) {
        samples += got;
        EXPECT_TRUE(std::all_of(buffer.begin(), buffer.begin() + got, [](int16_t s) { return s == 0; }));
    }
    // 9600 samples is half a second, the least that the earlier fill of 19200 bytes holds.
    EXPECT_GE(samples, 9600);
    EXPECT_EQ(sound.RingCount(), 0);
    EXPECT_GE(backend.Last()->Returned(), 1);

    // Left alone the ring runs over and keeps its newest samples, never more than it holds.
    while (SecondsSince(start) < 3.2) {
        EXPECT_LE(sound.RingCount(), 57598);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Once overrun, all but at most one half-second buffer (57600 − 19200 = 38400 bytes) stays
    // filled.
    EXPECT_GE(sound.RingCount(), 57600 - 19200);
    sound.Close();
    EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
    // Tracing is turned off before the buffer is cleared, so nothing writes into the string after
    // it leaves scope.
    DebugTrace::SetEnabled(false);
    DebugTrace::SetBuffer(nullptr);
    EXPECT_NE(trace.find("wave end\n"), std::string::npos) << trace;
}

TEST(QtSound, PlayTone_QueueDrainsAtDevicePaceThenSilence)
{
    SpyBackend backend;
    CSound sound;
    const std::vector<std::string> outputs = sound.GetOutDevNames();
    const int index = DefaultIndex(outputs, QMediaDevices::defaultAudioOutput());
    ASSERT_GE(index, 0);
    ASSERT_TRUE(sound.OpenPlay(index, 1, 16, 19200));
    // 7680 bytes is 3840 samples, 0.2 s at 19200 Hz.
    constexpr size_t kP = 7680;
    ASSERT_EQ(static_cast<size_t>(SoundTestAccess::BufferLength(sound, 0)), kP);

    // One second of a 600 Hz tone and one sample more, so that all five of its buffers are played.
    std::vector<int16_t> tone(19201);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 600 * static_cast<double>(i) / 19200) + 1);
    const auto start = Clock::now();
    sound.WriteMono(tone);
    // Waits until no more than one buffer's worth is queued, with a 15 s limit so a stalled device
    // fails instead of hanging.
    while (SoundTestAccess::QueueBytes(sound) > kP && SecondsSince(start) < 15)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const double drained = SecondsSince(start);
    // Only the extra sample's 2 bytes remain, which shows the five buffers went to the device
    // whole.
    ASSERT_EQ(SoundTestAccess::QueueBytes(sound), 2u) << "after " << drained << " s";
    // The device takes sound as it plays it: a second of tone cannot be gone at once.
    EXPECT_GT(drained, 0.4);

    // With the queue empty the device goes on, with silence.
    const size_t handedAtDrain = backend.Last()->Handed().size();
    const auto waitFrom = Clock::now();
    while (backend.Last()->Handed().size() < handedAtDrain + 2 && SecondsSince(waitFrom) < 8)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<std::vector<uint8_t>> handed = backend.Last()->Handed();
    ASSERT_GE(handed.size(), handedAtDrain + 2);
    for (size_t i = handedAtDrain; i < handed.size(); ++i)
        EXPECT_TRUE(std::all_of(handed[i].begin(), handed[i].end(), [](uint8_t b) { return b == 0; })) << i;

    // What went to the device is the tone, in order, between silences.
    std::vector<uint8_t> sounding;
    for (const std::vector<uint8_t>& buffer : handed) {
        if (!std::all_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b == 0; }))
            sounding.insert(sounding.end(), buffer.begin(), buffer.end());
    }
    std::vector<uint8_t> expected;
    for (size_t i = 0; i + 1 < tone.size(); ++i) {
        expected.push_back(static_cast<uint8_t>(tone[i]));
        expected.push_back(static_cast<uint8_t>(static_cast<uint16_t>(tone[i]) >> 8));
    }
    EXPECT_EQ(sounding, expected);
}

TEST(QtSound, UnknownDevice_GivesFalse)
{
    SpyBackend backend;
    CSound sound;
    EXPECT_FALSE(sound.OpenCapture("No Such Device Anywhere", 1, 16, 19200));
    const int outputs = static_cast<int>(sound.GetOutDevNames().size());
    // Index outputs is one past the last device, and -1 is before the first; both are refused.
    EXPECT_FALSE(sound.OpenPlay(outputs, 1, 16, 19200));
    EXPECT_FALSE(sound.OpenPlay(-1, 1, 16, 19200));
    // A format the devices are never given: 24-bit.
    const std::vector<std::string> inputs = sound.GetInDevNames();
    ASSERT_FALSE(inputs.empty());
    EXPECT_FALSE(sound.OpenCapture(inputs[0], 1, 24, 19200));
    // Failed opens leave the object idle, not half-open.
    EXPECT_EQ(sound.GetMode(), CSound::ModeIdle);
}

TEST(QtSound, DestroyedMidStream_Cleanly)
{
    SpyBackend backend;
    const std::vector<int16_t> tone(4000, 3000);
    // Each round opens a stereo 48 kHz capture and a playback, then destroys both at scope end
    // after 0, 150 and 300 ms. Teardown therefore meets the streams at different points; the test
    // passes if nothing crashes or hangs.
    for (int round = 0; round < 3; ++round) {
        CSound capture, play;
        const std::vector<std::string> inputs = capture.GetInDevNames();
        ASSERT_FALSE(inputs.empty());
        ASSERT_TRUE(capture.OpenCapture(inputs[0], 2, 16, 48000));
        ASSERT_TRUE(play.OpenPlay(0, 1, 16, 48000));
        play.WriteMono(tone.data(), 4000);
        std::this_thread::sleep_for(std::chrono::milliseconds(150 * round));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // QCoreApplication is created before any test touches QMediaDevices or the backend.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    ExitSkippingTeardown(RUN_ALL_TESTS());
}
