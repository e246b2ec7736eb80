#pragma once

#include <optional>
#include <string>

// Asks the user for the recording to open, a file to save or a folder to write into. The program shows a file
// dialog; tests hand over a path of their own.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // The chosen file's full path, in the file system's encoding; nullopt when the user cancelled. Only an existing
    // file can be chosen. The chooser starts in folder (file-system encoding).
    virtual std::optional<std::string> GetOpenPath(const std::string& folder) = 0;
    // The path to save a file of the given type filter ("CSV file(*.csv)") to, starting in folder with name
    // proposed; nullopt when the user cancelled. Replacing an existing file is asked about by the caller, not here.
    virtual std::optional<std::string> GetSavePath(const std::string& folder, const std::string& name,
                                                   const std::string& filter) = 0;
    // The folder to write files into, chosen in a folder dialog captioned title that starts in folder; nullopt when
    // the user cancelled. Files already in the chosen folder are the caller's business.
    virtual std::optional<std::string> GetFolderPath(const std::string& folder, const std::string& title) = 0;
    // An archive database to search or index into, starting in folder: an existing one, or the name of a new one
    // (nothing is made here); nullopt when the user cancelled.
    virtual std::optional<std::string> GetArchivePath(const std::string& folder) = 0;
    // A channel list to read names from, starting in folder with name proposed: an existing file, or the name of a
    // new one (nothing is made here); nullopt when the user cancelled. A chooser that cannot ask (a benchmark's)
    // answers as a cancel.
    virtual std::optional<std::string> GetChannelListPath(const std::string& /*folder*/, const std::string& /*name*/)
    {
        return std::nullopt;
    }
};
