#pragma once

#include <functional>
#include <string>

#include "fileio/IFileSystem.h"

// Copies the span [start, start + length) seconds of the recording at source into a new 16-bit mono WAV file at
// clip, at the recording's own rate. The samples before the span are skipped by positioning the file; the clip is
// byte for byte the one that reading forward would give, also when the span runs past or starts past the end of the
// recording (the clip then holds what exists, possibly nothing). The clip is written as CWholeFile writes: to a new
// file that takes the name clip only when whole, so a failure or a kill leaves whatever was at clip before (a
// symbolic link there is replaced itself, never written through). Returns true when the whole clip file was
// written. Returns false after one message through showMessage: "%s:ファイルが開けません" when the recording cannot
// be opened (or clip names the recording itself), "%s: in use by another program" when another program's lock is
// what refused the recording or the clip, "%s: read error" (the recording's path) when reading the recording failed,
// and "%s: can not write: REASON" (the clip's path, REASON the system's words, FileErrorText) when the clip could
// not be made or written whole. No cut clip is left behind.
bool CutWav(const std::string& source, const std::string& clip, double start, double length,
            const std::function<void(const std::string&)>& showMessage, IFileSystem& files = IFileSystem::Native());
