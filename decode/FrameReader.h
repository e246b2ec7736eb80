#pragma once

#include <cstdint>

#include "decode/Console.h"

// The first samples of a recording that carry its signature text.
inline constexpr int kSignatureSamples = 64;

// The byte a sample of the data channel carries, in its bits 1 to 8.
inline uint8_t DataByte(int16_t sample)
{
    return static_cast<uint8_t>((sample >> 1) & 0xFF);
}

// Writes the signature text that the first count samples carry (at most kSignatureSamples of them) to text, one
// byte per sample. Returns the number of bytes written: 0 for a count under 1.
int GetSignatureText(const int16_t* samples, int count, uint8_t* text);

// The signature test: true when the text carried by bits 1 to 8 of the first samples of a recording holds "VORKEN"
// before its first zero character. count is the number of samples delivered (normally 64, at most 64 are used);
// the text ends after them.
bool CheckSignature(const int16_t* samples, int count = kSignatureSamples);

// Finds the checksummed "--" and "DD" frames in the data channel's byte stream, one byte at a time.
class FrameReader {
public:
    enum class State : int { Hunt = 0, Length = 10, Payload = 11, Checksum = 12 };

    // Messages go to console, which must outlive the reader.
    explicit FrameReader(Console& console) : m_console(&console) {}

    // mode 1 asks whether a frame is half read ("state nokori!\n") and returns false. Any other mode takes one byte:
    // returns true exactly when byte completed a frame whose checksum matched; the frame then stands at offset 0 of
    // buf. Returns false for every other outcome, with the console messages "buff size error\n" (bufSize below 44,
    // the byte is dropped), "size error\n" (payload over 45 bytes, or a frame that would run past bufSize) and
    // "format error!\n". bufSize must be the true size of buf; 50 bytes hold any frame.
    bool GetLogFrame(int mode, uint8_t* buf, uint8_t byte, unsigned bufSize);

    // Back to the state of a new reader.
    void Reset();

    State GetState() const { return m_state; }

private:
    Console* m_console;
    State m_state = State::Hunt;
    uint16_t m_sync = 0;
    int m_length = 0;
    int m_counter = 0;
    uint16_t m_checksum = 0;
    int m_writeIndex = 0;
};

// The process-wide reader the window program uses, writing to Console::Process().
FrameReader& ProcessFrameReader();
bool GetLogFrame(int mode, uint8_t* buf, uint8_t byte, unsigned bufSize);
