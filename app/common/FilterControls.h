#pragma once

#include <array>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

// The filter controls that both list windows show: the nine mode boxes with ALL ON and ALL OFF, the Frequency and
// Information edits with their ALL boxes, and the level bounds with Level ALL. Each window makes its own controls
// and attaches them here; the binding wires them and reads them into the window's filter. It owns no control.
class CFilterControls {
public:
    static constexpr int kModeBoxCount = 9;

    struct Controls {
        std::array<QCheckBox*, kModeBoxCount> modes{};
        QPushButton* allOn = nullptr;
        QPushButton* allOff = nullptr;
        QLineEdit* freq = nullptr;
        QCheckBox* freqAll = nullptr;
        QLineEdit* info = nullptr;
        QCheckBox* infoAll = nullptr;
        QLineEdit* levelL = nullptr;
        QLineEdit* levelH = nullptr;
        QCheckBox* levelAll = nullptr;
    };

    // Every control must be non-null and outlive the binding (the window owns both).
    void Attach(const Controls& controls) { m_ctrls = controls; }

    // Runs changed, within context, when a filter is changed by hand: an ALL box or one of the first
    // clickedModes mode boxes clicked, ALL ON or ALL OFF clicked (after they set the mode boxes), the Frequency or
    // Information text edited. The level edits take effect through the window's Update and Enter.
    void Connect(QObject* context, const std::function<void()>& changed, int clickedModes = kModeBoxCount) const;

    // Ticks or unticks every mode box.
    void SetAllModes(bool checked) const;
    // Ticks every ALL box and every mode box; runs no handler.
    void SetDefault() const;
    // Switches all filter controls on or off.
    void SetEnabled(bool enable) const;

    // Reads the controls; each also greys the edits whose ALL box is ticked. ReadModes: 1 for a ticked mode box, 0
    // otherwise, into the first nine flags. ReadLevels: returns whether Level ALL is ticked; when it is not, reads
    // both bounds into low and high (a text that is no number reads as 0) and shows them again as FormatLevel
    // writes them; when it is, low and high are left as they were. ReadTexts: the Frequency and Information texts,
    // empty where their ALL box is ticked.
    void ReadModes(int* flags) const;
    bool ReadLevels(double& low, double& high) const;
    void ReadTexts(std::string& freq, std::string& info) const;
    // Shows the bounds in the level edits as FormatLevel writes them.
    void ShowLevels(double low, double high) const;
    // Whether widget is one of the level edits, where Enter applies the bounds rather than playing a row.
    bool IsLevelEdit(const QWidget* widget) const;

private:
    Controls m_ctrls;
};
