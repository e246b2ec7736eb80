/*
 * Builds kolvane-cli's command line as one CLI11 app whose options write straight into the fields
 * of a CCliOptions, then reads the arguments with it. Define() lays out every group, the
 * exclusions, the footer and the help formatter; Parse, HelpText and LongOptions each build a
 * fresh app through it. Parse first scans for --help and --version, then rewrites the arguments
 * with ForParser, lets CLI11 fill the fields and their callbacks, and only after a clean parse
 * checks the combinations CLI11 cannot express. Any CLI::ParseError, including the
 * ValidationErrors thrown by the callbacks here, becomes a usage error.
 */
#include "cli/CliOptions.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>

#include <CLI/CLI.hpp>

#ifdef KOLVANE_ARCHIVE
#include "archive/ArchiveFilter.h"
#endif
#include "cli/CliOptionsHelpFormatter.h"
#include "cli/LogTable.h"
#include "decode/TextNumber.h"
#include "loglist/FilterText.h"
#include "lang/Messages.h"
#include "lang/Version.h"

// kolvane-cli's options, defined once with CLI11: the parser, --help and LongOptions() all read these definitions.
//
// Each group of --help is one Add...Options function below, which defines its options (name, the value's name in
// --help, the description) and binds each to the CCliOptions field it sets; an option whose value needs reading
// does so in its own callback and reports a bad value with CLI::ValidationError. Options that cannot be used
// together are listed in kExclusions (--help names them, and the parser rejects them); rules CLI11 cannot state
// are in CombinationError(). To add a group: a function like these, a call in Define(), its rows in kExclusions,
// and its entries in the manual page (res/kolvane-cli.1), which a test holds to these definitions.

namespace {

// The core reads the values; a bad one stops the parse with the core's words.
void ParseModes(std::string_view list, CLogFilter& filter)
{
    // ReadModes fills filter and returns an empty string on success, else a reason in the current
    // language; throwing it makes CLI11 stop the parse, and Parse turns it into a usage error.
    const std::string error = ReadModes(list, filter, CurrentLanguage());
    if (!error.empty())
        throw CLI::ValidationError(error);
}

void ParseLevel(std::string_view range, CLogFilter& filter)
{
    // Same contract as ReadModes: an empty result means the range was read into filter.
    const std::string error = ReadLevel(range, filter, CurrentLanguage());
    if (!error.empty())
        throw CLI::ValidationError(error);
}

// Accepts only 1 to 9 plain decimal digits, so a sign, blanks, a zero row and any overflow are
// refused; "0012" gives 12, while "0", "+3" and "1234567890" (ten digits) all throw.
long ParseRow(std::string_view text)
{
    long value = 0;
    // With at most nine digits the value stays below 10^9, which fits even a 32-bit long (up to
    // 2147483647), so the loop below cannot overflow.
    bool ok = !text.empty() && text.size() <= 9;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        value = value * 10 + (c - '0');
    }
    // Rejects "0" and "000", so a successful result is never 0 and m_clipRow can use 0 to mean
    // --clip was not given.
    if (!ok || value < 1)
        throw CLI::ValidationError(Text(Msg::CliClipRowWanted));
    return value;
}

void AddOutputOptions(CLI::App& app, CCliOptions& o)
{
    const std::string group = "Output (standard output)";
    app.add_option_function<std::string>(
           "--format",
           [&o](const std::string& value) {
               // Set before the value is checked, so it records that --format appeared at all,
               // apart from m_format's default.
               o.m_formatGiven = true;
               // Only the exact lowercase words are taken; "CSV", "Table" and an empty value all
               // end the parse with a usage error.
               if (value == "table")
                   o.m_format = CCliOptions::Format::Table;
               else if (value == "csv")
                   o.m_format = CCliOptions::Format::Csv;
               else
                   throw CLI::ValidationError(Text(Msg::CliFormatWanted));
           },
           "table, the default: for each recording a line with its path, then a table of the shown entries "
           "(No. is the row number from 1; columns Start, End, Frequency(MHz), Level, Mode, Audio Start, "
           "Audio Length, Infomation, Name: the channel's name from the channel list, empty when the list "
           "names no channel of the entry), then a line \"SHOWN/ALL log(s)\". Recordings are separated by an empty "
           "line. Control characters (bytes below 0x20, and 0x7F) in a path or a text are shown as \\xNN, so a "
           "recording cannot clear the screen or ring the bell.\n"
           "csv: for each recording exactly the bytes of its CSV export file: the header line, one line per "
           "shown entry, CR LF line ends (the header alone when nothing is shown). Texts are written byte for "
           "byte, as they are in the file.")
        ->option_text("table|csv")
        ->group(group);
    app.add_flag("--summary", o.m_summary,
                 "instead of the lists, one activity summary over the shown entries of all the recordings, as CSV "
                 "(RFC 4180 quoting, CR LF): one line per distinct Frequency, Mode and Information (blanks around "
                 "them dropped) with Count, Airtime(s) (the sum of the Audio Lengths), First (earliest Start), Last "
                 "(latest End), Level min and Level max; most frequent first, then longest airtime. With --channels, "
                 "each line ends with the Name and the Group of its channel.")
        ->group(group);
}

void AddFilterOptions(CLI::App& app, CCliOptions& o)
{
    const std::string group = "Filters (none given shows everything, as after loading a recording in the window)";
    // The value goes to ParseModes rather than straight into a field, because it has to be read
    // into the filter's mode selection.
    app.add_option_function<std::string>(
           "--modes", [&o](const std::string& value) { ParseModes(value, o.m_filter); },
           "show only these modes, a comma-separated list of " + ModeCaptionList(", ") +
               " (any letter case); the others are hidden. An empty LIST hides every mode.")
        ->option_text("LIST")
        ->group(group);
    app.add_option_function<std::string>(
           "--level", [&o](const std::string& value) { ParseLevel(value, o.m_filter); },
           "show only levels from L to H, both included (e.g. -80:-60). L and H are numbers (a sign, digits, "
           "a \".\" and a fraction, an exponent as in -6.5e1) with nothing else around them; L above H is an "
           "error.")
        ->option_text("L:H")
        ->group(group);
    // Bound directly: whatever text is given, empty included, lands in the filter field unchanged.
    app.add_option("--freq", o.m_filter.m_freqFilter,
                   "show only entries whose Frequency text contains TEXT (case and blanks count).")
        ->option_text("TEXT")
        ->group(group);
    app.add_option("--info", o.m_filter.m_infoFilter,
                   "show only entries whose Information text contains TEXT (case and blanks count).")
        ->option_text("TEXT")
        ->group(group);
    app.add_option("--name", o.m_filter.m_nameFilter,
                   "show only entries whose channel name (from the channel list, see --channels) contains TEXT "
                   "(case and blanks count). An entry the list does not name has an empty name.")
        ->option_text("TEXT")
        ->group(group);
    // Stores the value as given, even empty; ForParser turns "--group=" into an empty argument so
    // that this case reaches the callback.
    app.add_option_function<std::string>(
           "--group", [&o](const std::string& value) { o.m_filter.m_group = value; },
           "show only entries whose channel's group (from the channel list) is TEXT exactly; an empty TEXT "
           "(--group \"\") shows the entries of no group, named or not.")
        ->option_text("TEXT")
        ->group(group);
}

void AddFileOptions(CLI::App& app, CCliOptions& o)
{
    const std::string group = "Files";
    app.add_flag("--write-csv", o.m_writeCsv,
                 "write each recording's shown entries to its CSV file beside it: the recording's path with its "
                 "last three characters replaced by \"csv\". An existing file is left alone, with a message, "
                 "unless --force is given; nothing is written, with the message \"no data\", when nothing is "
                 "shown (neither counts as an error). A file named as a recording of this run is never "
                 "overwritten.")
        ->group(group);
    app.add_option_function<std::string>(
           "--clips",
           [&o](const std::string& value) {
               // An empty value, as from "--clips=" once ForParser has passed it as an empty
               // argument, is refused here instead of leaving m_clipsDir empty.
               if (value.empty())
                   throw CLI::ValidationError(Text(Msg::CliClipsWanted));
               o.m_clipsDir = value;
           },
           "write the clip of every shown row of every recording into the folder DIR (made when missing), "
           "each the same as --clip of that row, named STEM_NNNN_YYYYMMDD-hhmmss_FREQ_MODE.wav (the "
           "recording's name without its extension, the row number, the Start time, the frequency without "
           "blanks, the mode with \"/\" as \"-\"), and list them in DIR/clips.csv (the clip's name, then the "
           "row's fields as in the export; RFC 4180 CSV, CR LF). Within a run every clip has a name of its "
           "own: a name the run has already given gets \"-2\", \"-3\", ... before \".wav\". An existing clip "
           "in DIR is left alone, with a message, unless --force is given. Never replaced, even with --force "
           "(a message, exit status 1): a recording of the run or of the archive, the archive and its -wal "
           "and -shm files, and any file that begins with the VORKEN signature. clips.csv lists the clips "
           "this run wrote and the rows of the earlier clips.csv whose clips are still there; it is replaced "
           "in one step, without --force too, unless it is not a clip list (then it is left alone unless "
           "--force is given).")
        ->option_text("DIR")
        ->group(group);
    app.add_flag("--force", o.m_force, "let --write-csv and --clips replace existing files.")->group(group);
    app.add_option_function<std::string>(
           "--channels",
           [&o](const std::string& value) {
               // Refused for the same reason as an empty --clips: an empty m_channelsPath is read
               // elsewhere as no --channels at all.
               if (value.empty())
                   throw CLI::ValidationError(Text(Msg::CliFileWanted, {"--channels"}));
               o.m_channelsPath = value;
           },
           "the channel list that names the channels: a CSV file of Frequency (MHz), Mode and Match (both "
           "optional), Name and Group (optional), or a list exported from a frequency database or another "
           "scanner program. Without it the list at the default place is used when there is one: "
           "channels.csv in Kolvane's folder of the user's configuration ($XDG_CONFIG_HOME/Kolvane, else "
           "~/.config/Kolvane; %APPDATA%\\Kolvane on Windows). A list that cannot be read is named on "
           "standard error with its problems and the run goes on without names; lines that cannot be used are "
           "named and the rest of the list is used (the exit status is not changed either way). With it, "
           "--summary and --archive --format csv end each line with Name and Group; --format csv and "
           "--write-csv never change.")
        ->option_text("FILE")
        ->group(group);
    // Takes two arguments as a pair: the row is read strictly by ParseRow, while the path is
    // stored as typed. "--clip 3 out.wav" sets m_clipRow to 3 and m_clipPath to "out.wav".
    app.add_option_function<std::pair<std::string, std::string>>(
           "--clip",
           [&o](const std::pair<std::string, std::string>& values) {
               o.m_clipRow = ParseRow(values.first);
               o.m_clipPath = values.second;
           },
           "cut the audio of shown row ROW (from 1) into the WAV file OUT.wav. Needs exactly one recording.")
        ->type_name("ROW OUT.wav")
        ->option_text("ROW OUT.wav")
        ->group(group);
}

// The value of --from or --to: a time or the start of one. A build without the archive takes anything here, since
// it refuses the archive options altogether.
std::string TimeValue(const std::string& name, const std::string& value)
{
#ifdef KOLVANE_ARCHIVE
    // TimeError returns an empty string for a time it accepts, else the reason, which ends the
    // parse.
    const std::string error = CArchiveFilter::TimeError(name, value);
    if (!error.empty())
        throw CLI::ValidationError(error);
#else
    (void)name;
#endif
    // The text is kept as typed, so m_from and m_to hold the value's own characters and not a
    // converted time.
    return value;
}

void AddArchiveOptions(CLI::App& app, CCliOptions& o)
{
    const std::string group = "Archive (many recordings indexed in one SQLite database, searched across days)";
    // Makes a callback that refuses an empty value and otherwise copies it into field. name is
    // captured by value because the parameter is bound to a temporary string; field is a member of
    // o, captured by reference.
    const auto nonEmpty = [](const std::string& name, std::string& field) {
        return [name, &field](const std::string& value) {
            if (value.empty())
                throw CLI::ValidationError(Text(Msg::CliFileWanted, {name}));
            field = value;
        };
    };
    app.add_option_function<std::string>(
           "--index", nonEmpty("--index", o.m_indexArchive),
           "bring the archive ARCHIVE.kolvane (any file name; .kolvane is the usual ending) up to date with the "
           "recordings and folders given instead of "
           "RECORDING.wav (folders are searched through all their subfolders for *.wav in any letter case; the "
           "archive is made when missing): new and changed recordings are loaded as kolvane-cli loads them and "
           "their entries stored, unchanged ones skipped, ones gone from under the given paths marked missing "
           "(their entries stay searchable), moved or renamed ones (same size and content) kept under their new "
           "path. Progress goes to standard error.")
        ->option_text("ARCHIVE.kolvane")
        ->group(group);
    // TakeAll overrides the app's default TakeLast, so each --forget adds one path.
    // allow_extra_args(false) makes each --forget take exactly one argument, so the arguments
    // after it stay recordings. An empty value is caught later by CombinationError.
    app.add_option("--forget", o.m_forget,
                   "with --index: first remove the recording PATH, or every recording under the folder PATH, from "
                   "the archive. May be given more than once.")
        ->option_text("PATH")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->group(group);
    app.add_flag("--purge-missing", o.m_purgeMissing,
                 "with --index: at the end remove the recordings marked missing, with their entries.")
        ->group(group);
    app.add_option_function<std::string>(
           "--archive", nonEmpty("--archive", o.m_searchArchive),
           "search the archive ARCHIVE.kolvane instead of reading recordings: its entries that pass the filters and "
           "--from and --to, in Start order, then by recording path and row; the table has the recording's path "
           "and the entry's row in that recording's list first, --format csv starts each line with the "
           "recording's path (header \"Recording,\" and the export's header), --summary summarises them, --clips "
           "cuts each from its own recording. The archive is opened read-only and never made.")
        ->option_text("ARCHIVE.kolvane")
        ->group(group);
    app.add_option_function<std::string>(
           "--from", [&o](const std::string& value) { o.m_from = TimeValue("--from", value); },
           "with --archive: only entries whose Start is TIME or later. TIME is YYYY/MM/DD hh:mm:ss or the start "
           "of it that ends after a whole field (2024, 2024/06, 2024/06/30 12), and stands for every time that "
           "begins with it. Every field has all its digits and a value a time can have (month 01 to 12, a day of "
           "that month, hour 00 to 23, minute and second 00 to 59): 2024/6, 2024/0 and 2024/13 are errors.")
        ->option_text("TIME")
        ->group(group);
    app.add_option_function<std::string>(
           "--to", [&o](const std::string& value) { o.m_to = TimeValue("--to", value); },
           "with --archive: only entries whose Start is TIME or earlier, TIME as for --from (--from 2024/06 --to "
           "2024/06 is all of June).")
        ->option_text("TIME")
        ->group(group);
    // With needs, CLI11 reports a usage error when one of these is given without --index; the next
    // loop ties --from and --to to --archive the same way.
    for (const char* name : {"--forget", "--purge-missing"})
        app.get_option(name)->needs(app.get_option("--index"));
    for (const char* name : {"--from", "--to"})
        app.get_option(name)->needs(app.get_option("--archive"));
}

void AddOtherOptions(CLI::App& app, CCliOptions& o)
{
    const std::string group = "Other";
    // Bound to m_trace, a bool that is true when the flag is present.
    app.add_flag("--trace", o.m_trace,
                 "write the decoding trace (frame and record errors, the entry dump, the dropped entries, the END "
                 "line) to standard error.")
        ->group(group);
    // Answered before the parse, as --help is; defined so that it is listed and known.
    const std::string version =
        "show the program's name and version (\"kolvane-cli " + std::string(KolvaneVersion()) + "\") and exit.";
    // Not bound to any field: Parse returns Version before CLI11 runs, so the flag only has to be
    // known and listed.
    app.add_flag("--version", version)->group(group);
    // Defined again here so that it is listed last, in this group.
    app.set_help_flag("-h,--help", "show this text.")->group(group);
}

// Options that cannot be given together: the first of each row with any of the others in it.
const std::vector<std::vector<std::string>> kExclusions = {
    {"--summary", "--format", "--write-csv", "--clip", "--clips"},
    {"--index", "--format", "--summary", "--modes", "--level", "--freq", "--info", "--name", "--group", "--channels",
     "--write-csv", "--clips", "--force", "--clip", "--archive", "--trace"},
    {"--archive", "--write-csv", "--clip", "--trace"},
};

// A reason when options that each parsed well do not go together in a way CLI11 cannot state; empty when they do.
std::string CombinationError(const CCliOptions& o)
{
    // The vector binding keeps an empty "--forget=" value as an empty string, so it is looked for
    // here.
    if (std::find(o.m_forget.begin(), o.m_forget.end(), std::string()) != o.m_forget.end())
        return Text(Msg::CliForgetWanted);
    // The checks run in this order and the first that fails gives the reason; "--archive a.kolvane
    // x.wav" therefore reports ArchiveTakesNoRecordings before any check of --clip.
    if (!o.m_searchArchive.empty() && !o.m_recordings.empty())
        return Text(Msg::CliArchiveTakesNoRecordings);
    // --index with nothing to do is refused: no paths to index, nothing to forget and no purge.
    if (!o.m_indexArchive.empty() && o.m_recordings.empty() && o.m_forget.empty() && !o.m_purgeMissing)
        return Text(Msg::CliIndexWanted);
    // Every run needs a source: recordings, an archive to index or an archive to search.
    if (o.m_indexArchive.empty() && o.m_searchArchive.empty() && o.m_recordings.empty())
        return Text(Msg::CliRecordingRequired);
    // m_clipRow is non-zero only after ParseRow accepted --clip, so this rule is skipped when
    // --clip was not given.
    if (o.m_clipRow != 0 && o.m_recordings.size() != 1)
        return Text(Msg::CliClipOneRecording);
    return {};
}

// The nonpositional filter leaves out RECORDING.wav. get_lnames gives the long names without their
// dashes, so "-h,--help" adds only "--help".
std::vector<std::string> LongNames(const CLI::App& app)
{
    std::vector<std::string> names;
    for (const CLI::Option* opt : app.get_options([](const CLI::Option* o) { return o->nonpositional(); }))
        for (const std::string& name : opt->get_lnames())
            names.push_back("--" + name);
    return names;
}

// Defines every option of kolvane-cli on app, bound to the fields of o.
void Define(CLI::App& app, CCliOptions& o)
{
    // Every option is added after option_defaults below, because CLI11 applies those defaults only
    // to options created later; moving the Add calls above it would drop TakeLast and the flag
    // rule.
    app.name("kolvane-cli");
    app.description("Reads the log of every transmission that a VORKEN receiver hid in each recording, drops the "
                    "entries shorter than one second, filters them and prints them. Recordings are decoded in "
                    "parallel; the output is the same as if they were read one after the other, in the order "
                    "given.");
    // As the tool always read them: a repeated option counts once, with its last value; a flag takes no value.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)->disable_flag_override();

    AddOutputOptions(app, o);
    AddFilterOptions(app, o);
    AddFileOptions(app, o);
    AddArchiveOptions(app, o);
    AddOtherOptions(app, o);

    // Required unless an archive option stands in for it: CombinationError says so.
    app.add_option("RECORDING.wav", o.m_recordings, "the recordings to read, in this order")->group("Recordings");

    // Each row pairs its first option with each of the others, not the others with one another;
    // --format and --write-csv appear together in the first row and may still be used together.
    for (const std::vector<std::string>& row : kExclusions)
        for (std::size_t i = 1; i < row.size(); ++i)
            app.get_option(row[0])->excludes(app.get_option(row[i]));

    app.footer("Arguments after -- are recordings, even when they start with '-'. Options with a value also take "
               "the form --OPTION=VALUE.\n"
               "\n"
               "Messages go to standard error, a recording's prefixed by its path (\"PATH: message\"), control "
               "characters in them shown as \\xNN as in the table. A recording "
               "that cannot be loaded (\"can not open wav file\", \"PATH: can not open\", \"No data\", \"Not "
               "VORKEN file\") is reported and the others are still read. The tool never creates a file named as "
               "a recording, and two outputs of one run (the exports, --clip's OUT.wav, --clips' DIR/clips.csv) "
               "at one file are a usage error, told before anything is written.\n"
               "\n"
               "Messages are in Japanese when KOLVANE_LANG=ja, or without KOLVANE_LANG when the first of LANGUAGE, "
               "LC_ALL, LC_MESSAGES and LANG that is set starts with \"ja\"; in English otherwise (KOLVANE_LANG=en). "
               "This text, the table's titles, the CSV and the trace are the same in every language.\n"
               "\n"
               "Exit status: 0 when every recording was loaded and every file asked for was written (or left "
               "alone as described above), 1 when a recording could not be loaded, a file could not be written "
               "or cut, an archive was refused or could not be written, or standard output could not be written "
               "(\"standard output: can not write: REASON\"), 2 for a usage error (and for --index and --archive in "
               "a build without the archive).");
    // Built after every option and the footer are defined, so LongNames sees the complete set.
    auto formatter = std::make_shared<CCliOptionsHelpFormatter>(LongNames(app));
    formatter->SetUsage("Usage: kolvane-cli [options] RECORDING.wav...\n"
                        "       kolvane-cli --index ARCHIVE.kolvane [--forget PATH]... [--purge-missing] [PATH...]\n"
                        "       kolvane-cli --archive ARCHIVE.kolvane [--from TIME] [--to TIME] [filters] [output]\n");
    app.formatter(formatter);
}

// The arguments in the order CLI11 reads them (last first). CLI11 takes "--name=" with nothing after the "=" as
// "--name" alone and would then take the next argument as the value; an empty value is meant, so it is passed as
// one. After "--" every argument is a recording and stays as it is.
std::vector<std::string> ForParser(const CLI::App& app, const std::vector<std::string>& args)
{
    // The arguments are copied in order, one change at most per argument, and reversed at the end.
    std::vector<std::string> out;
    bool optionsEnd = false;
    for (const std::string& arg : args) {
        // Once "--" is seen, it and everything after it are kept exactly as they are, so a
        // recording named "--x=" is never split.
        optionsEnd = optionsEnd || arg == "--";
        // Matches only "--NAME=" with the first "=" as the last character: "--freq=" matches,
        // while "--=" (three characters) and "--freq=a=" do not.
        if (!optionsEnd && arg.size() > 3 && arg.rfind("--", 0) == 0 && arg.find('=') == arg.size() - 1) {
            const std::string name = arg.substr(0, arg.size() - 1);
            const CLI::Option* opt = app.get_option_no_throw(name);
            // Only options that take a value are split; a flag such as "--force=" or an unknown
            // name is left whole, for CLI11 to refuse.
            if (opt != nullptr && opt->get_type_size() > 0) {
                out.push_back(name);
                out.emplace_back();
                continue;
            }
        }
        out.push_back(arg);
    }
    // CLI11's vector form of parse takes the arguments last first and consumes them from the back.
    std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

CCliOptions::CCliOptions()
{
    // The filter starts from its default, so every filter field no option sets keeps the default's
    // value.
    m_filter.SetDefault();
}

CCliOptions::ParseResult CCliOptions::Parse(const std::vector<std::string>& args, std::string& error)
{
    CLI::App app;
    Define(app, *this);
    // --help wins wherever it stands before "--", whatever else is wrong with the line; --version next.
    bool version = false;
    // Scans only up to "--", so a recording named "--help" after it is read as a recording.
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        // check_name matches both -h and --help, and Help is returned at once, even when --version
        // or bad options appear earlier.
        if (app.get_help_ptr()->check_name(arg))
            return ParseResult::Help;
        // Only the exact word counts: "--version=1" is not taken here and reaches CLI11, which
        // refuses it.
        version = version || arg == "--version";
    }
    if (version)
        return ParseResult::Version;
    try {
        std::vector<std::string> reversed = ForParser(app, args);
        // The reversed copy is consumed by CLI11 while the callbacks and bindings write into this
        // object.
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // Fields set before the failing argument keep their values; the caller gets only the
        // reason.
        error = e.what();
        // The reason is one line.
        std::replace(error.begin(), error.end(), '\n', ' ');
        return ParseResult::UsageError;
    }
    // Reached only after a clean parse, so these rules see the final values of every field.
    error = CombinationError(*this);
    return error.empty() ? ParseResult::Run : ParseResult::UsageError;
}

std::string CCliOptions::UsageErrorLine(const std::string& reason)
{
    // The reason can quote the user's argument, so PrintableText shows its control bytes as \xNN
    // before it reaches the terminal.
    return Text(Msg::CliUsageError, {PrintableText(reason)}) + "\n";
}

std::string CCliOptions::VersionText()
{
    return std::string("kolvane-cli ") + KolvaneVersion() + "\n";
}

std::string CCliOptions::HelpText()
{
    // The bindings need a target, so a throwaway CCliOptions takes them; the text depends only on
    // the definitions.
    CCliOptions options;
    CLI::App app;
    Define(app, options);
    return app.help();
}

std::vector<std::string> CCliOptions::LongOptions()
{
    // Reads the names from a fresh app, so the list matches exactly what Parse and --help define.
    CCliOptions options;
    CLI::App app;
    Define(app, options);
    return LongNames(app);
}
