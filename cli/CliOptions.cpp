#include "cli/CliOptions.h"

#include <cstddef>
#include <string_view>

#include "decode/TextNumber.h"

namespace {

// The mode check box captions of the window, by mode flag index.
constexpr std::string_view kModeCaptions[] = {"ANALOG", "P25",   "D-STAR", "EJ-47", "DCR/NXDN",
                                              "dPMR",   "YAESU", "DMR",    "TETRA"};

bool SameCaption(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool ParseModes(std::string_view list, CLogFilter& filter, std::string& error)
{
    for (int& flag : filter.m_modeFlag)
        flag = 0;
    if (list.empty())
        return true;
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = list.find(',', begin);
        const std::string_view name = list.substr(begin, comma == std::string_view::npos ? comma : comma - begin);
        bool found = false;
        for (std::size_t k = 0; k < std::size(kModeCaptions); ++k) {
            if (SameCaption(name, kModeCaptions[k])) {
                filter.m_modeFlag[k] = 1;
                found = true;
            }
        }
        if (!found) {
            error = "unknown mode '" + std::string(name) +
                    "' for --modes (use ANALOG,P25,D-STAR,EJ-47,DCR/NXDN,dPMR,YAESU,DMR,TETRA)";
            return false;
        }
        if (comma == std::string_view::npos)
            return true;
        begin = comma + 1;
    }
}

bool ParseLevel(std::string_view range, CLogFilter& filter, std::string& error)
{
    const std::size_t colon = range.find(':');
    if (colon == std::string_view::npos || range.find(':', colon + 1) != std::string_view::npos) {
        error = "--level wants L:H, for example -80:-60";
        return false;
    }
    const double low = ReadNumber(range.substr(0, colon));
    const double high = ReadNumber(range.substr(colon + 1));
    if (low > high) {
        error = "--level: L is above H";
        return false;
    }
    filter.m_levelL = low;
    filter.m_levelH = high;
    filter.m_levelAll = false;
    return true;
}

bool ParseRow(std::string_view text, long& row)
{
    if (text.empty() || text.size() > 9)
        return false;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    row = value;
    return value >= 1;
}

} // namespace

CCliOptions::CCliOptions()
{
    m_filter.SetDefault();
}

CCliOptions::ParseResult CCliOptions::Parse(const std::vector<std::string>& args, std::string& error)
{
    // --help wins wherever it stands before "--", whatever else is wrong with the line.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "--help" || arg == "-h")
            return ParseResult::Help;
    }
    bool optionsEnd = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || arg.size() < 2 || arg[0] != '-') {
            m_recordings.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }

        // --name=value and --name value are both taken for the options with a value.
        std::string name = arg;
        std::string value;
        bool hasValue = false;
        const std::size_t equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        const auto takeValue = [&]() {
            if (hasValue)
                return true;
            if (i + 1 >= args.size()) {
                error = name + " wants a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        const auto noValue = [&]() {
            if (hasValue)
                error = name + " takes no value";
            return !hasValue;
        };

        if (name == "--write-csv") {
            if (!noValue())
                return ParseResult::UsageError;
            m_writeCsv = true;
        } else if (name == "--summary") {
            if (!noValue())
                return ParseResult::UsageError;
            m_summary = true;
        } else if (name == "--force") {
            if (!noValue())
                return ParseResult::UsageError;
            m_force = true;
        } else if (name == "--trace") {
            if (!noValue())
                return ParseResult::UsageError;
            m_trace = true;
        } else if (name == "--format") {
            if (!takeValue())
                return ParseResult::UsageError;
            m_formatGiven = true;
            if (value == "table") {
                m_format = Format::Table;
            } else if (value == "csv") {
                m_format = Format::Csv;
            } else {
                error = "--format wants table or csv";
                return ParseResult::UsageError;
            }
        } else if (name == "--clips") {
            if (!takeValue())
                return ParseResult::UsageError;
            if (value.empty()) {
                error = "--clips wants a folder";
                return ParseResult::UsageError;
            }
            m_clipsDir = value;
        } else if (name == "--modes") {
            if (!takeValue() || !ParseModes(value, m_filter, error))
                return ParseResult::UsageError;
        } else if (name == "--level") {
            if (!takeValue() || !ParseLevel(value, m_filter, error))
                return ParseResult::UsageError;
        } else if (name == "--freq") {
            if (!takeValue())
                return ParseResult::UsageError;
            m_filter.m_freqFilter = value;
        } else if (name == "--info") {
            if (!takeValue())
                return ParseResult::UsageError;
            m_filter.m_infoFilter = value;
        } else if (name == "--clip") {
            if (hasValue) {
                error = "--clip wants ROW OUT.wav as two arguments";
                return ParseResult::UsageError;
            }
            if (i + 2 >= args.size()) {
                error = "--clip wants ROW OUT.wav";
                return ParseResult::UsageError;
            }
            if (!ParseRow(args[i + 1], m_clipRow)) {
                error = "--clip: ROW must be a row number from 1";
                return ParseResult::UsageError;
            }
            m_clipPath = args[i + 2];
            i += 2;
        } else {
            error = "unknown option '" + arg + "'";
            return ParseResult::UsageError;
        }
    }
    if (m_recordings.empty()) {
        error = "no recording given";
        return ParseResult::UsageError;
    }
    if (m_summary && (m_formatGiven || m_writeCsv || m_clipRow != 0 || !m_clipsDir.empty())) {
        error = "--summary cannot be used with --format, --write-csv, --clip or --clips";
        return ParseResult::UsageError;
    }
    if (m_clipRow != 0 && m_recordings.size() != 1) {
        error = "--clip works on one recording only";
        return ParseResult::UsageError;
    }
    return ParseResult::Run;
}

std::string CCliOptions::HelpText()
{
    return R"HELP(Usage: kolvane-cli [options] RECORDING.wav...

Reads the log of every transmission that a VORKEN receiver hid in each recording, drops the entries
shorter than one second, filters them and prints them. Recordings are decoded in parallel; the output
is the same as if they were read one after the other, in the order given.

Output (standard output):
  --format table   the default: for each recording a line with its path, then a table of the shown
                   entries (No. is the row number from 1; columns Start, End, Frequency(MHz), Level,
                   Mode, Audio Start, Audio Length, Infomation), then a line "SHOWN/ALL log(s)".
                   Recordings are separated by an empty line. Control characters (bytes below
                   0x20, and 0x7F) in a path or a text are shown as \xNN, so a recording cannot
                   clear the screen or ring the bell.
  --format csv     for each recording exactly the bytes of its CSV export file: the header line, one
                   line per shown entry, CR LF line ends (the header alone when nothing is shown).
                   Texts are written byte for byte, as they are in the file.
  --summary        instead of the lists, one activity summary over the shown entries of all the
                   recordings, as CSV (RFC 4180 quoting, CR LF): one line per distinct Frequency,
                   Mode and Information (blanks around them dropped) with Count, Airtime(s) (the
                   sum of the Audio Lengths), First (earliest Start), Last (latest End), Level min
                   and Level max; most frequent first, then longest airtime. Not with --format,
                   --write-csv or --clip.

Filters (none given shows everything, as after loading a recording in the window):
  --modes LIST     show only these modes, a comma-separated list of ANALOG, P25, D-STAR, EJ-47,
                   DCR/NXDN, dPMR, YAESU, DMR, TETRA (any letter case); the others are hidden.
                   An empty LIST hides every mode.
  --level L:H      show only levels from L to H, both included (e.g. -80:-60). L above H is an error.
  --freq TEXT      show only entries whose Frequency text contains TEXT (case and blanks count).
  --info TEXT      show only entries whose Information text contains TEXT (case and blanks count).

Files:
  --write-csv      write each recording's shown entries to its CSV file beside it: the recording's
                   path with its last three characters replaced by "csv". An existing file is left
                   alone, with a message, unless --force is given; nothing is written, with the
                   message "no data", when nothing is shown (neither counts as an error). A file
                   named as a recording of this run is never overwritten.
  --clips DIR      write the clip of every shown row of every recording into the folder DIR (made
                   when missing), each the same as --clip of that row, named
                   STEM_NNNN_YYYYMMDD-hhmmss_FREQ_MODE.wav (the recording's name without its
                   extension, the row number, the Start time, the frequency without blanks, the mode
                   with "/" as "-"), and list them in DIR/clips.csv (the clip's name, then the row's
                   fields as in the export; RFC 4180 CSV, CR LF). An existing file in DIR is left
                   alone, with a message, unless --force is given; clips.csv lists the clips this run
                   wrote.
  --force          let --write-csv and --clips replace existing files.
  --clip ROW OUT.wav
                   cut the audio of shown row ROW (from 1) into the WAV file OUT.wav. Needs exactly
                   one recording.

Other:
  --trace          write the decoding trace (frame and record errors, the entry dump, the dropped
                   entries, the END line) to standard error.
  --help, -h       show this text.
  --               the arguments that follow are recordings, even when they start with '-'.
  Options with a value also take the form --name=value.

Messages go to standard error, a recording's prefixed by its path ("PATH: message"). A recording that
cannot be loaded ("can not open wav file", "PATH: can not open", "No data", "Not VORKEN file") is
reported and the others are still read. The tool never creates a file named as a recording.

Exit status: 0 when every recording was loaded and every file asked for was written (or left alone as
described above), 1 when a recording could not be loaded, a file could not be written or cut, or
standard output could not be written ("standard output: can not write: REASON"), 2 for a usage error.
)HELP";
}
