#pragma once

#include <cstddef>
#include <string>

#include "load/ILoadView.h"
#include "decode/Console.h"
#include "decode/FrameReader.h"
#include "decode/LogItem.h"
#include "decode/RecordDecoder.h"
#include "fileio/IFileSystem.h"
#include "loglist/ShownLogs.h"

// The state a load writes: members of the main dialog, and of a load in the command-line tool.
struct LoadTarget {
    std::string& m_wavPath;
    std::string& m_csvPath;
    LogList& m_allLogs;
    // The indices into m_allLogs of the items the last filter pass kept.
    LogIndexList& m_shownLogs;
    // Set when given: true after a load whose reading failed before the end of the file (the lists then hold the
    // items read before the error), false after any other load that got past the signature.
    bool* m_incomplete = nullptr;
    // Set when given, together with the paths: the recording's length in seconds, its samples (as many as the
    // header states and the file holds, the signature's included) at its header's rate; 0 when the rate is not
    // positive.
    double* m_seconds = nullptr;
    // Set when given: the failure of the file itself that stopped the load or cut it short (the recording was
    // locked, might not be read, vanished, or a read failed: NotFound, Denied, Locked, Io, ...); None when what the
    // file holds decided the outcome ("No data", "Not VORKEN file", a load that ran to its end). NotRegular when the
    // path is no plain file. A failure of the file may pass; a verdict on the content stays until the file changes.
    FileError* m_fileError = nullptr;
};

// Reads a recording end to end: probe, signature, block loop through the frame reader and the decoder, console dump,
// pruning, filter reset.
class CLogLoader {
public:
    enum class Probe {
        CreateMissing, // the window program: a missing path is created as an empty file, as its probe always did
        MustExist,     // the command-line tool: a missing path is "can not open wav file", nothing is created
    };

    // How the block loop gets its samples. Both give the same items, trace, progress steps and messages.
    enum class ReadAhead {
        Off, // each block is read when the loop has decoded the one before
        On,  // a reader thread reads the next blocks (a ring of CBlockReader::kRingBlocks) while the loop decodes
    };

    // reader and decoder are started afresh for the load; console receives the trace; the recording is opened
    // through files.
    CLogLoader(FrameReader& reader, RecordDecoder& decoder, Console& console, Probe probe,
               IFileSystem& files = IFileSystem::Native(), ReadAhead readAhead = ReadAhead::Off);

    // On when this machine has a hardware thread to spare for each of loadsAtOnce loads running side by side (twice
    // as many hardware threads as loads), else Off.
    static ReadAhead ReadAheadFor(std::size_t loadsAtOnce);

    // Loads path. All outcomes reach the user through view (messages) or stay in target. Returns true when the
    // load got past the signature check and ran to its END line, also after a read error, which it reports as
    // "%s: read error" once the list is shown (and in target.m_incomplete); false after any of the messages
    // "can not open wav file", "%s: can not open", "%s: in use by another program", "No data" and "Not VORKEN file",
    // and after a cancel (view.CancelRequested() between two blocks), which leaves both lists empty. target's paths
    // change only once the recording is open and its 64 samples spell the signature: a path or file refused before
    // that ("Not VORKEN file" included) leaves the current recording's lists and paths as they were, and the view
    // untouched but for the message.
    bool LoadLogFile(const std::string& path, ILoadView& view, LoadTarget target);

    // The text shown for path above the list: longer than 80 bytes becomes the first 45, "..." and the last 13.
    static std::string DisplayText(const std::string& path);
    // The export path: path less its last three characters, then "csv".
    static std::string CsvPathFor(const std::string& path);

private:
    FrameReader& m_reader;
    RecordDecoder& m_decoder;
    Console& m_console;
    Probe m_probe;
    IFileSystem& m_files;
    ReadAhead m_readAhead;
};
