#pragma once

#include "app/IFileChooser.h"

class QWidget;

// The open-file dialog for recordings: type "VORKEN WAV FILE", matching .wav in either case; existing files only.
class CQtFileChooser : public IFileChooser {
public:
    explicit CQtFileChooser(QWidget* owner) : m_owner(owner) {}

    std::optional<std::string> GetOpenPath(const std::string& folder) override;
    std::optional<std::string> GetSavePath(const std::string& folder, const std::string& name,
                                           const std::string& filter) override;

    // The type filter the dialog offers.
    static const char* const kFilter;

private:
    QWidget* m_owner;
};
