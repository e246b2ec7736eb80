#pragma once

#include <cstdio>
#include <string_view>

// kolvane-cli's standard output with every write, flush and the final close checked, so output that cannot be
// written (a full disk, /dev/full, a closed standard output) ends as a failure instead of passing for success. The
// first failure is told once on the message stream, "standard output: can not write: REASON" with the system's
// reason; from then on nothing more is written to the output.
class CCheckedOutput {
public:
    // out and err must outlive the object.
    CCheckedOutput(std::FILE* out, std::FILE* err);

    // Writes text. Returns false when this write failed or an earlier write, flush or close had.
    bool Write(std::string_view text);
    // Hands what the stream buffers to the system. Returns false on the same failures as Write.
    bool Flush();
    // Flushes and closes the stream; it is closed whatever happens. Returns false on the same failures as Write,
    // or when the close fails. Call it once, at the end; nothing may be written afterwards.
    bool Close();
    bool Failed() const { return m_failed; }

    // Opens /dev/null on any of the descriptors 0, 1 and 2 that is closed, with the opposite access (so using it
    // fails as using the closed descriptor would): a file the program opens later can then never take the place of
    // a standard stream and receive text meant for it. Call it first thing in main. On Windows it opens NUL.
    static void KeepStandardDescriptorsTaken();

private:
    bool Fail(int error);

    std::FILE* m_out;
    std::FILE* m_err;
    bool m_failed = false;
    bool m_closed = false;
};
