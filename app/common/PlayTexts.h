#pragma once

#include <string>

#include <QString>

class ISoundFailure;

// The messages the list windows (the main window and the archive window) share about playing a row, in the window's
// language.

// Play with no row selected: "Select a row first" ("選択されていません").
std::string NothingSelectedText();

// A clip that could not be played: "Playback failed: REASON". The Japanese text is the receiver program's own and
// names no reason ("再生に失敗しました。").
std::string PlaybackFailedText(const QString& reason);

// The reason when the clip could not be cut from its recording (the cutter has said why before).
QString ClipNotMadeReason();

// The reason the sound player gives for refusing the last clip; when it gives none (failure is null or says
// nothing), that the sound output refused the clip.
QString PlayerRefusedReason(const ISoundFailure* failure);
