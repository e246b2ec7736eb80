#include "decode/FrameReader.h"

#include <cstring>

namespace {

constexpr char kSignature[] = "VORKEN";
// The receiver never writes a payload longer than this; a longer or zero length byte is read up to here and dropped.
constexpr int kMaxPayload = 44;
constexpr uint16_t kStartHeader = 0x2D2D; // "--"
constexpr uint16_t kTermHeader = 0x4444;  // "DD"

} // namespace

int GetSignatureText(const int16_t* samples, int count, uint8_t* text)
{
    const int n = count < 0 ? 0 : (count > kSignatureSamples ? kSignatureSamples : count);
    for (int i = 0; i < n; ++i)
        text[i] = DataByte(samples[i]);
    return n;
}

bool CheckSignature(const int16_t* samples, int count)
{
    uint8_t text[kSignatureSamples + 1];
    text[GetSignatureText(samples, count, text)] = '\0';
    return std::strstr(reinterpret_cast<const char*>(text), kSignature) != nullptr;
}

bool FrameReader::GetLogFrame(int mode, uint8_t* buf, uint8_t byte, unsigned bufSize)
{
    if (mode == 1) {
        if (m_state != State::Hunt)
            m_console->Write("state nokori!\n");
        return false;
    }
    if (bufSize < 44) {
        m_console->Write("buff size error\n");
        return false;
    }
    // A frame fills up to 50 bytes while only sizes below 44 are refused above; a frame that would run past a
    // smaller buffer is given up like an overlong one instead of being written beyond it.
    if (m_state != State::Hunt && static_cast<unsigned>(m_writeIndex) >= bufSize) {
        m_state = State::Hunt;
        m_console->Write("size error\n");
        return false;
    }

    switch (m_state) {
    case State::Hunt:
        m_writeIndex = 0;
        m_counter = 0;
        // The register keeps its bytes across frames, so a frame's header byte can complete the next header.
        m_sync = static_cast<uint16_t>((m_sync << 8) | byte);
        if (m_sync == kStartHeader || m_sync == kTermHeader) {
            buf[0] = buf[1] = static_cast<uint8_t>(m_sync & 0xFF);
            m_writeIndex = 2;
            m_state = State::Length;
        }
        return false;

    case State::Length:
        buf[m_writeIndex++] = byte;
        m_length = byte;
        m_state = State::Payload;
        return false;

    case State::Payload:
        buf[m_writeIndex++] = byte;
        ++m_counter;
        // Compared before the limit, so a payload of 45 still completes.
        if (m_counter == m_length) {
            m_state = State::Checksum;
            m_checksum = 0;
            m_counter = 0;
        }
        if (m_counter > kMaxPayload) {
            m_state = State::Hunt;
            m_console->Write("size error\n");
        }
        return false;

    case State::Checksum: {
        buf[m_writeIndex++] = byte;
        m_checksum = static_cast<uint16_t>((m_checksum << 8) | byte);
        ++m_counter;
        if (m_counter != 2)
            return false;
        uint16_t total = 0;
        for (int i = 0; i <= m_length + 2; ++i)
            total = static_cast<uint16_t>(total + buf[i]);
        m_state = State::Hunt;
        if (total == m_checksum)
            return true;
        m_console->Write("format error!\n");
        return false;
    }
    }
    return false;
}

void FrameReader::Reset()
{
    m_state = State::Hunt;
    m_sync = 0;
    m_length = 0;
    m_counter = 0;
    m_checksum = 0;
    m_writeIndex = 0;
}

FrameReader& ProcessFrameReader()
{
    static FrameReader reader(Console::Process());
    return reader;
}

bool GetLogFrame(int mode, uint8_t* buf, uint8_t byte, unsigned bufSize)
{
    return ProcessFrameReader().GetLogFrame(mode, buf, byte, bufSize);
}
