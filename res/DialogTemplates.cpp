#include "res/DialogTemplates.h"

namespace {

constexpr unsigned kButton = StyleTabStop;
constexpr unsigned kCheck = StyleTabStop;
constexpr unsigned kStatusEdit = StyleTabStop | StyleReadOnly | StyleMultiLine | StyleAutoHScroll;
constexpr unsigned kFilterEdit = StyleTabStop | StyleBorder | StyleAutoHScroll;
// In the resizable main window the list takes all extra room, the lines above it the extra width, the control groups
// below it keep their distance to the bottom edge and the buttons theirs to the right edge.
constexpr unsigned kBottom = AnchorBottom;
constexpr unsigned kBottomRight = AnchorBottom | AnchorRight;

// The left column of mode boxes is 52 units wide where the design has 46: set in DejaVu Sans, "DCR/NXDN" needs it.
// Between the list and the control groups lies the timeline strip, kStrip units high (72 pixels in the 9-point
// font): everything below it sits that much lower than the design has it, and the window is that much taller. The two
// status lines end 8 units short of the design's width to leave room for "Continuous" beside the Play button.
constexpr int kStrip = 41;
// Under the control groups a band of kNames units holds the channel names' filters (Name, Group) and the choice of
// the channel list: the designed controls keep their places, the window is that much taller.
constexpr int kNames = 36;
constexpr int kNamesTop = 359 + kStrip;
constexpr DialogControl kMainControls[] = {
    {IDC_BTN_OPEN, ControlKind::PushButton, "Open File", 506, 273 + kStrip, 51, 24, kButton | kBottomRight},
    {IDC_EDIT_FILE, ControlKind::Edit, "", 28, 8, 420, 13, kStatusEdit | StretchWidth},
    {IDC_EDIT_COUNT, ControlKind::Edit, "", 28, 22, 420, 13, kStatusEdit | StretchWidth},
    {IDC_LIST_LOG, ControlKind::ListView, "", 7, 37, 557, 214,
     StyleTabStop | StyleBorder | StyleReport | StyleShowSelAlways | StretchWidth | StretchHeight},
    {IDC_TIMELINE, ControlKind::Timeline, "", 7, 254, 557, kStrip, kButton | StretchWidth | kBottom},
    {IDC_CHK_ANALOG, ControlKind::CheckBox, "ANALOG", 31, 275 + kStrip, 52, 11, kCheck | kBottom},
    {IDC_CHK_P25, ControlKind::CheckBox, "P25", 31, 289 + kStrip, 52, 11, kCheck | kBottom},
    {IDC_CHK_DSTAR, ControlKind::CheckBox, "D-STAR", 31, 303 + kStrip, 52, 11, kCheck | kBottom},
    {IDC_CHK_EJ47, ControlKind::CheckBox, "EJ-47", 31, 317 + kStrip, 52, 11, kCheck | kBottom},
    {IDC_CHK_NXDN, ControlKind::CheckBox, "DCR/NXDN", 31, 331 + kStrip, 52, 11, kCheck | kBottom},
    {IDC_CHK_DPMR, ControlKind::CheckBox, "dPMR", 93, 275 + kStrip, 49, 11, kCheck | kBottom},
    {IDC_CHK_YAESU, ControlKind::CheckBox, "YAESU", 93, 289 + kStrip, 49, 11, kCheck | kBottom},
    {IDC_CHK_TETRA, ControlKind::CheckBox, "TETRA", 93, 317 + kStrip, 49, 11, kCheck | kBottom},
    {IDC_STATIC, ControlKind::GroupBox, "Mode", 7, 263 + kStrip, 145, 92, kBottom},
    {IDC_BTN_ALLON, ControlKind::PushButton, "ALL ON", 92, 328 + kStrip, 46, 11, kButton | kBottom},
    {IDC_BTN_ALLOFF, ControlKind::PushButton, "ALL OFF", 92, 341 + kStrip, 46, 11, kButton | kBottom},
    {IDC_EDIT_FREQ, ControlKind::Edit, "", 172, 280 + kStrip, 99, 13, kFilterEdit | kBottom},
    {IDC_EDIT_INFO, ControlKind::Edit, "", 172, 329 + kStrip, 99, 13, kFilterEdit | kBottom},
    {IDC_EDIT_LEVELL, ControlKind::Edit, "", 338, 299 + kStrip, 34, 13, kFilterEdit | kBottom},
    {IDC_EDIT_LEVELH, ControlKind::Edit, "", 388, 299 + kStrip, 34, 13, kFilterEdit | kBottom},
    {IDC_STATIC, ControlKind::GroupBox, "Infomation", 166, 313 + kStrip, 145, 42, kBottom},
    {IDC_STATIC, ControlKind::GroupBox, "Frequency", 166, 264 + kStrip, 145, 42, kBottom},
    {IDC_CHK_FREQALL, ControlKind::CheckBox, "ALL", 273, 281 + kStrip, 26, 11, kCheck | kBottom},
    {IDC_CHK_INFOALL, ControlKind::CheckBox, "ALL", 273, 331 + kStrip, 26, 11, kCheck | kBottom},
    {IDC_CHK_LEVELALL, ControlKind::CheckBox, "ALL", 429, 300 + kStrip, 26, 11, kCheck | kBottom},
    {IDC_BTN_UPDATE, ControlKind::PushButton, "Update", 425, 322 + kStrip, 36, 16, kButton | kBottom},
    {IDC_STATIC, ControlKind::GroupBox, "Level", 327, 263 + kStrip, 145, 92, kBottom},
    {IDOK, ControlKind::PushButton, "QUIT", 506, 325 + kStrip, 51, 24, kButton | kBottomRight},
    {IDC_BTN_PLAY, ControlKind::PushButton, "Play", 512, 10, 40, 24, kButton | AnchorRight},
    {IDC_CHK_CONTINUOUS, ControlKind::CheckBox, KOLVANE_TRANSLATE_NOOP("DialogTemplate", "Continuous"), 454, 16, 54, 11,
     kCheck | AnchorRight},
    {IDC_CHK_DMR, ControlKind::CheckBox, "DMR", 93, 303 + kStrip, 49, 11, kCheck | kBottom},
    {IDC_BTN_WRITECSV, ControlKind::PushButton, "Write to CSV", 506, 299 + kStrip, 51, 24, kButton | kBottomRight},
    {IDC_STATIC, ControlKind::GroupBox, KOLVANE_TRANSLATE_NOOP("DialogTemplate", "Channels"), 7, kNamesTop, 465, 32,
     kBottom},
    {IDC_STATIC, ControlKind::Label, KOLVANE_TRANSLATE_NOOP("DialogTemplate", "Name"), 14, kNamesTop + 16, 30, 8,
     kBottom},
    {IDC_EDIT_NAME, ControlKind::Edit, "", 46, kNamesTop + 14, 120, 13, kFilterEdit | kBottom},
    {IDC_STATIC, ControlKind::Label, KOLVANE_TRANSLATE_NOOP("DialogTemplate", "Group"), 178, kNamesTop + 16, 30, 8,
     kBottom},
    {IDC_COMBO_GROUP, ControlKind::ComboBox, "", 210, kNamesTop + 13, 120, 14, kButton | kBottom},
    {IDC_BTN_CHANNELS, ControlKind::PushButton, KOLVANE_TRANSLATE_NOOP("DialogTemplate", "Channel list..."), 386,
     kNamesTop + 13, 78, 14, kButton | kBottom},
};

// The receiver program's box said "バージョン 1.0" beside a title of version 0.1; it now names the build's version.
constexpr DialogControl kAboutControls[] = {
    {IDC_STATIC, ControlKind::Icon, "", 14, 14, 21, 20, StyleNone},
    {IDC_STATIC, ControlKind::Label, KOLVANE_TRANSLATE_NOOP("DialogTemplate", "Kolvane, version %1"), 42, 14, 114, 8,
     StyleNone},
    {IDOK, ControlKind::PushButton, "OK", 113, 41, 50, 14, StyleTabStop | StyleDefaultButton},
};

// The Cancel button is not a tab stop: a stray Space or Enter during a load must not stop it; a click or Escape does.
constexpr DialogControl kWaitControls[] = {
    {IDC_PROGRESS, ControlKind::ProgressBar, "", 7, 18, 151, 18, StyleBorder},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 108, 41, 50, 14, StyleNone},
};

} // namespace

const DialogTemplate kMainDialogTemplate = {
    IDD_KOLVANE_DIALOG, "Kolvane VORKEN Ver.%1", 571, 362 + kStrip + kNames, 9, "MS UI Gothic", kMainControls,
};

const DialogTemplate kAboutDialogTemplate = {
    IDD_ABOUTBOX, KOLVANE_TRANSLATE_NOOP("DialogTemplate", "About Kolvane"), 170, 62, 9, "MS UI Gothic", kAboutControls,
};

const DialogTemplate kWaitDialogTemplate = {
    IDD_WAIT_DIALOG, "Now processing.", 165, 62, 8, "MS Shell Dlg", kWaitControls,
};

const DialogTemplate* FindDialogTemplate(int id)
{
    for (const DialogTemplate* t : {&kMainDialogTemplate, &kAboutDialogTemplate, &kWaitDialogTemplate}) {
        if (t->m_id == id)
            return t;
    }
    return nullptr;
}
