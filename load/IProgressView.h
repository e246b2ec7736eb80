#pragma once

#include <string>

// What a long job (a load, a clip export) needs of the window it runs in: its messages, the progress window, the
// controls it switches off meanwhile, the event pump and the user's request to stop. The windows implement it with
// real controls; the command-line tool with plain output; tests record the calls.
class IProgressView {
public:
    virtual ~IProgressView() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // The progress window: shown at the start of the job, moved once per step, hidden at the end.
    virtual void ShowWait(bool show) = 0;
    virtual void SetWaitPos(int percent) = 0;
    // Switches the input controls off for the job and on again afterwards.
    virtual void EnableCtrls(bool enable) = 0;
    // Handles pending window events without waiting. The load calls it after every block and at least every
    // 10 ms of decoding; the clip export once per clip.
    virtual void PumpMessages(int n) = 0;
    // Whether the user asked to stop the job. A load asks after every block; a view that cannot cancel keeps this
    // default.
    virtual bool CancelRequested() { return false; }
};
