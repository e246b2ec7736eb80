/*
 * Reads, edits and locates the channel list file through an IFileSystem. LoadChannelList reads the
 * whole file, within kChannelListMaxBytes, and parses it; a missing file gives an empty list
 * unless it must exist, and any other failure gives an unreadable list carrying the message.
 * EditChannelList loads the current list the same way, refuses a damaged one, makes missing
 * folders, and writes the edited text through a CWholeFile that is kept only after a full write.
 */
#include "loglist/ChannelFile.h"

#include <string>
#include <vector>

#include "fileio/WholeFile.h"
#include "lang/Messages.h"

namespace {

// Reads the whole file at path into text. false with message (the reason, in the user's words) when it cannot;
// missing set when nothing is there.
bool ReadWhole(IFileSystem& files, const std::string& path, std::string& text, bool& missing, std::string& message)
{
    missing = false;
    FileError error = FileError::None;
    const std::unique_ptr<IFile> file = files.OpenRead(path, FileLock::Shared, error);
    if (file == nullptr) {
        // Only NotFound counts as missing; a denied or locked file stays a read failure even when
        // the list is optional.
        missing = error == FileError::NotFound;
        message = Text(Msg::ChannelCanNotRead, {FileErrorText(error)});
        return false;
    }
    const int64_t size = file->Size();
    // Size refuses a large file before any read; the loop checks again, as the bytes read may
    // exceed the size reported at open.
    if (size > kChannelListMaxBytes) {
        // The limit is shown in whole megabytes, the division truncating.
        message = Text(Msg::ChannelTooLarge, {std::to_string(kChannelListMaxBytes / (1024 * 1024))});
        return false;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        const int64_t got = file->Read(buffer, sizeof buffer);
        // A negative count is a failed read, reported with the file's own error; 0 ends the file.
        if (got < 0) {
            message = Text(Msg::ChannelCanNotRead, {FileErrorText(file->Error())});
            return false;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (static_cast<int64_t>(text.size()) > kChannelListMaxBytes) {
            message = Text(Msg::ChannelTooLarge, {std::to_string(kChannelListMaxBytes / (1024 * 1024))});
            return false;
        }
    }
    return true;
}

// Makes folder and the folders above it that are missing.
bool MakeFolders(IFileSystem& files, const std::string& folder)
{
    // Nothing to make for an empty folder or an existing directory; the recursion also stops where
    // FolderOf returns its argument unchanged.
    if (folder.empty() || files.Stat(folder, true).kind == PathKind::Directory)
        return true;
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(files, parent))
        return false;
    // Parents exist by now, so only this level is made.
    return files.MakeDir(folder, false);
}

} // namespace

CChannelList LoadChannelList(IFileSystem& files, const std::string& path, bool mustExist)
{
    std::string text;
    bool missing = false;
    std::string message;
    if (!ReadWhole(files, path, text, missing, message)) {
        // An optional list that is not there reads as an empty one.
        if (missing && !mustExist)
            return {};
        return CChannelList::Unreadable(message);
    }
    return CChannelList::Parse(text);
}

std::string ChannelProblemText(const std::string& path, const ChannelProblem& problem)
{
    // A problem with no line number (0 or less) is reported against the whole file.
    if (problem.m_line <= 0)
        return path + ": " + problem.m_text;
    return Text(Msg::ChannelLine, {path, std::to_string(problem.m_line), problem.m_text});
}

bool EditChannelList(IFileSystem& files, const std::string& path, const ChannelKey* remove, const ChannelRule* set,
                     std::string& message)
{
    // Loaded as optional, so editing a list not yet there starts from an empty one and creates the
    // file.
    const CChannelList list = LoadChannelList(files, path, false);
    if (list.Damaged()) {
        // A damaged list is left untouched; the message cites only its first problem.
        const ChannelProblem& problem = list.Problems().front();
        message =
            Text(Msg::ChannelNotWritten, {path, Text(Msg::ChannelDamagedNoEdit, {ChannelProblemText(path, problem)})});
        return false;
    }
    const std::string text = list.Edited(remove, set);
    FileError error = FileError::None;
    if (!MakeFolders(files, FolderOf(path))) {
        // Any failure to make the folders is reported as NotFound.
        message = Text(Msg::ChannelNotWritten, {path, FileErrorText(FileError::NotFound)});
        return false;
    }
    CWholeFile whole(files);
    IFile* file = whole.Open(path, FileLock::Exclusive, error);
    if (file == nullptr || !file->WriteAll(text.data(), text.size())) {
        // A failed Open leaves error as Open set it; a failed write takes the file's own error.
        if (file != nullptr)
            error = file->Error();
        whole.Drop();
        message = Text(Msg::ChannelNotWritten, {path, FileErrorText(error)});
        return false;
    }
    // Keep can fail too, reported the same way.
    if (!whole.Keep(error)) {
        message = Text(Msg::ChannelNotWritten, {path, FileErrorText(error)});
        return false;
    }
    return true;
}

std::string DefaultChannelListPath(const std::function<std::string(const char*)>& environment)
{
#ifdef _WIN32
    const std::string appData = environment("APPDATA");
    // An empty variable gives an empty path rather than a relative one.
    return appData.empty() ? std::string() : appData + "\\Kolvane\\channels.csv";
#else
    const std::string config = environment("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME is used only when absolute; otherwise HOME "/home/u" gives
    // "/home/u/.config/Kolvane/channels.csv".
    if (!config.empty() && config[0] == '/')
        return config + "/Kolvane/channels.csv";
    const std::string home = environment("HOME");
    return home.empty() ? std::string() : home + "/.config/Kolvane/channels.csv";
#endif
}
