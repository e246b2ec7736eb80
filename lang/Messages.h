#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "lang/Language.h"

// Every message of the core and the command-line programs that a user reads, in English and in Japanese side by side
// (Messages.cpp). The window's own texts are Qt translations; what the core tells the window comes from here.
// Placeholders are {1} to {9}, each replaced by the argument of that number; a language may put them in any order.
//
// Texts that are data rather than messages (the CSV export, the console trace, the designed English captions and
// messages such as "can not open wav file") are not here: they read the same in every language.
enum class Msg {
    // The system's words for a failed file operation (FileErrorText).
    FileSuccess,
    FileNotFound,
    FileDenied,
    FileLocked,
    FileNotRegular,
    FileExists,
    FileNoSpace,
    FileIo,
    FileInvalid,
    FileUnknown,

    // Opening and writing files.
    CanNotOpen,  // {1} the path, {2} the reason
    InUse,       // {1} the path
    CanNotWrite, // {1} the path, {2} the reason

    // Loading a recording.
    NoWavHeader,     // why a file that opened can not be read as a recording
    ReadError,       // {1} the path
    ReadErrorMarked, // {1} the path as shown above the list

    // Clips and clip lists.
    CanNotCut,             // {1} the clip
    ClipIsTheRecording,    // why a clip can not be written: it is the recording it is cut from
    CanNotMakeFolder,      // {1} the folder
    IsRecordingNotWritten, // {1} the path
    IsArchiveNotWritten,   // {1} the path
    ClipListLineDamaged,   // {1} the list, {2} the line number
    CanNotReadLeftAlone,   // {1} the path
    AndMore,               // {1} how many names are not listed

    // Opening and checking an archive.
    ArchiveOtherVersion,      // {1} the archive, {2} its version, {3} the version this program reads
    ArchiveCanNotReadBecause, // {1} the archive, {2} the reason
    ArchiveCanNotRead,        // {1} the archive
    ArchiveNoSuch,            // {1} the path
    ArchiveNotPlainFile,      // {1} the path
    ArchiveNotYet,            // {1} the path
    ArchiveEmptyFile,         // {1} the path
    ArchiveNotSqlite,         // {1} the path
    ArchiveShorterThanHeader, // {1} the path
    ArchiveForeign,           // {1} the path
    ArchiveCanNotOpen,        // {1} the path, {2} the reason
    ArchiveDamaged,           // {1} the path
    OutOfMemory,
    ArchiveTooManyItems, // {1} the recording
    ArchiveNumberOutOfRange,
    ClipSourceMissing, // why a recording's clips can not be cut
    ClipSourceChanged, // why a recording's clips can not be cut
    ArchiveTimeWanted, // {1} the option, {2} the value given

    // Indexing recordings into an archive.
    FolderCanNotRead,      // {1} the folder, {2} the reason
    NoSuchFileOrFolder,    // {1} the path
    NotRecordingOrFolder,  // {1} the path
    NotIndexedThisTime,    // {1} the recording, {2} the reason
    NothingOfArchiveThere, // {1} the path

    // kolvane-cli.
    CliIndexProgress,   // {1} recordings done, {2} of so many
    CliExistsLeftAlone, // {1} the path
    CliForgot,          // {1} the path, {2} how many recordings
    CliIndexSummary,    // {1} the archive, {2} found, {3} added, {4} changed, {5} unchanged, {6} moved,
                        // {7} newly missing, {8} failed
    CliPurged,          // {1} the archive, {2} how many recordings
    CliClipsSkipped,    // {1} the recording, {2} why
    CliExportOf,        // {1} the recording
    CliClipOfClip,
    CliListOfClips,
    CliOneFile,           // {1} a path, {2} what it is, {3} another path, {4} what that is
    CliNoData,            // {1} the recording
    CliNoRowToClip,       // {1} the recording, {2} the row asked for, {3} the rows shown
    CliStdoutCanNotWrite, // {1} the reason
    CliUnknownMode,       // {1} the mode given, {2} the modes there are
    CliLevelWanted,       // {1} the value given
    CliLevelAboveH,
    CliClipRowWanted,
    CliFormatWanted,
    CliClipsWanted,
    CliFileWanted, // {1} the option
    CliForgetWanted,
    CliArchiveTakesNoRecordings,
    CliIndexWanted,
    CliRecordingRequired,
    CliClipOneRecording,
    CliUsageError, // {1} what is wrong
    CliNoArchive,

    // kolvane-mkdemo.
    MkDemoUsageError,    // {1} what is wrong
    MkDemoOneOutput,     // {1} the first path, {2} the second
    MkDemoUnknownOption, // {1} the option
    MkDemoNeedsValue,    // {1} the option
    MkDemoBadMinutes,    // {1} the value, {2} the option
    MkDemoBadWhole,      // {1} the value, {2} the option
    MkDemoBadRate,       // {1} the value, {2} the option
    MkDemoNoOutput,
    MkDemoTooShort,
    MkDemoTooMany, // {1} the transmissions asked for, {2} the most that fit
    MkDemoBadLength,
    MkDemoCanNotWrite, // {1} the path
    MkDemoWrote,       // {1} the path, {2} transmissions, {3} minutes, {4} rate, {5} seed
    // The archive's schema versions.
    ArchiveOfVersion1, // {1} the archive's path
    ArchiveUpgrading,  // {1} the archive's path
    // kolvane-mkdemo's channel plan.
    MkDemoBadChannels, // {1} the value, {2} the option, {3} the most channels

    // The channel list.
    ChannelLine,          // {1} the list's path, {2} the line, {3} what is wrong
    ChannelOpenQuote,     // a quote never closed
    ChannelNoHeader,      // no header naming a Frequency column
    ChannelNoNameColumn,  // no column to take names from
    ChannelNoFrequency,   // a line without a frequency
    ChannelBadFrequency,  // {1} the text
    ChannelBadMode,       // {1} the text
    ChannelNoName,        // a line with neither a name nor a group
    ChannelNotText,       // a line that is no UTF-8 text
    ChannelTooLarge,      // {1} the most megabytes
    ChannelCanNotRead,    // {1} the reason
    ChannelNotWritten,    // {1} the list's path, {2} why
    ChannelDamagedNoEdit, // {1} the first problem
    // kolvane-web's answers.
    WebNotFound,       // {1} the path asked for
    WebBadNumber,      // {1} the parameter, {2} the least, {3} the most, {4} the value given
    WebBadChoice,      // {1} the parameter, {2} the values it takes, {3} the value given
    WebBadCursor,      // a search's continuation that cannot be read or whose recording is gone
    WebBadDate,        // {1} the value given
    WebBadId,          // {1} the value given
    WebNoSuchItem,     // {1} the id
    WebClipSource,     // {1} the recording's file name, {2} why its clip cannot be cut
    WebClipTooLong,    // {1} the clip's length in seconds
    WebClipFailed,     // {1} the id
    WebArchiveFailed,  // {1} the archive's file name, {2} why
    WebNeedsParameter, // {1} the parameter
    WebBusy,

    // kolvane-web: the program.
    WebOpen,         // {1} the address to open in a browser
    WebKeyMade,      // {1} the file the new access key is kept in
    WebKeyNotKept,   // {1} the key file, {2} the reason
    WebKeyDamaged,   // {1} the key file
    WebKeyKept,      // {1} the key file
    WebNoRandom,     // the system gave no random bytes
    WebBadListen,    // {1} the value given
    WebCanNotListen, // {1} the address, {2} the reason
    WebTlsRefused,   // {1} the certificate, {2} the key, {3} the reason
    WebNoTls,        // this build has no TLS
    WebUsageError,   // {1} what is wrong
    WebChannelsRead, // {1} the channel list
    WebIndexed, // {1} archive, {2} found, {3} added, {4} changed, {5} unchanged, {6} moved, {7} missing, {8} failed
    WebStopped, // the server stopped on a signal
    // kolvane-web: answers to a browser.
    WebMethod,       // a method other than GET and HEAD
    WebKeyWanted,    // the access key is missing or wrong
    WebWrongHost,    // a Host header that is not the loopback address
    WebBadPath,      // a path that cannot be decoded
    WebBadRequest,   // a request that cannot be read
    WebLineTooLong,  // a request line over the limit
    WebHeadTooLarge, // a request head over the limit
    WebHeadTooSlow,  // a request head that did not arrive in time
    WebServerBusy,   // every thread busy and the queue full
    WebBadRange,     // {1} the answer's length in bytes
    WebCanNotSend,   // an answer that could not be read to be sent
    WebFailed,       // the request failed inside the server

    Count // not a message: the number of messages
};

struct MessageText {
    Msg id;
    const char* english;
    const char* japanese;
    // The Japanese text is the receiver program's own and is kept exactly as it has always read, even where it names
    // fewer of the placeholders than the English one does.
    bool designedJapanese = false;
};

// The whole catalog, one row per message, in the order of Msg.
std::span<const MessageText> MessageCatalog();

// The message in the process's language (CurrentLanguage) or in the one named, its placeholders filled in. A
// placeholder without an argument is left as it is written.
std::string Text(Msg id, std::initializer_list<std::string_view> args = {});
std::string TextIn(Language language, Msg id, std::initializer_list<std::string_view> args = {});

// The unfilled text of a message, with static storage: for callers that hand out const char*.
const char* RawText(Language language, Msg id);

// The placeholder numbers a text names, in ascending order without repeats ("{2} x {1} {2}" gives 1, 2).
std::string PlaceholdersOf(std::string_view text);
