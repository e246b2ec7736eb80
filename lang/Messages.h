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

    // The archive's schema versions.
    ArchiveOfVersion1, // {1} the archive's path
    ArchiveUpgrading,  // {1} the archive's path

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
