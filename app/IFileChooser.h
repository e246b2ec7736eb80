#pragma once

#include <optional>
#include <string>

// Asks the user for the recording to open. The program shows a file dialog; tests hand over a path of their own.
class IFileChooser {
public:
    virtual ~IFileChooser() = default;
    // The chosen file's full path, in the file system's encoding; nullopt when the user cancelled. Only an existing
    // file can be chosen. The chooser starts in folder (file-system encoding).
    virtual std::optional<std::string> GetOpenPath(const std::string& folder) = 0;
};
