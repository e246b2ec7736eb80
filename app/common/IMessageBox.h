#pragma once

#include <string>

// The message boxes of a window. The program shows Qt message boxes captioned with the window's title; tests
// replace them so that no test waits for a click.
class IMessageBox {
public:
    virtual ~IMessageBox() = default;
    // A box with the text and an OK button; returns when the user has closed it.
    virtual void ShowMessage(const std::string& text) = 0;
    // A box with the text and Yes/No buttons. Returns true for Yes; false for No and for a box closed otherwise.
    virtual bool AskYesNo(const std::string& text) = 0;
};
