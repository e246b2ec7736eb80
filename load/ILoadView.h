#pragma once

#include <string>

// What the load driver needs of the window it runs in. The main dialog implements it with real controls; the
// command-line tool with plain output; tests record the calls.
class ILoadView {
public:
    virtual ~ILoadView() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // The progress window: shown at the start of the read, moved once per block, hidden at the end.
    virtual void ShowWait(bool show) = 0;
    virtual void SetWaitPos(int percent) = 0;
    // Switches the input controls off for the read and on again afterwards.
    virtual void EnableCtrls(bool enable) = 0;
    // The recording's path as shown above the list (already shortened by the driver).
    virtual void SetFileText(const std::string& text) = 0;
    // Resets the filters to show everything and runs a filter pass over the loaded items.
    virtual void SetFilterDefault() = 0;
    // Handles pending window events without waiting. The driver calls it after every block and at least every
    // 10 ms of decoding.
    virtual void PumpMessages(int n) = 0;
    // Empties the list view when the lists were emptied and no filter pass will redraw it.
    virtual void ClearListView() = 0;
    // Whether the user asked to stop the load. The driver asks after every block; a view that cannot cancel keeps
    // this default.
    virtual bool CancelRequested() { return false; }
};
