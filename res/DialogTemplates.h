#pragma once

#include <span>

// The three windows of the program as constant tables in dialog units, the way a resource script describes them.
// The window code builds its controls from these tables, so positions, sizes, captions and the tab order live in one
// place.

// Marks a text of these tables (and of the string table) that a user reads in a language of the user's: it stays the
// English text here, lupdate finds it through scripts/lupdate.sh (which names this macro to it) and the window
// translates it where it reads it, in the context given. Captions without the mark are the receiver program's own
// and read the same in every language.
#define KOLVANE_TRANSLATE_NOOP(context, text) text

// Resource numbers.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_KOLVANE_DIALOG = 102;
inline constexpr int IDR_MAINFRAME = 128;
inline constexpr int IDD_WAIT_DIALOG = 130;
inline constexpr int IDS_ABOUTBOX = 101;
// The system-menu command of the About item.
inline constexpr int IDM_ABOUTBOX = 0x0010;

// Control ids.
inline constexpr int IDC_STATIC = -1;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDC_BTN_OPEN = 1000;
inline constexpr int IDC_BTN_PLAY = 1001;
inline constexpr int IDC_PROGRESS = 1001; // the bar of the progress window
inline constexpr int IDC_EDIT_FILE = 1002;
inline constexpr int IDC_EDIT_COUNT = 1003;
inline constexpr int IDC_LIST_LOG = 1004;
inline constexpr int IDC_CHK_ANALOG = 1005;
inline constexpr int IDC_CHK_P25 = 1006;
inline constexpr int IDC_CHK_DSTAR = 1007;
inline constexpr int IDC_CHK_EJ47 = 1008;
inline constexpr int IDC_CHK_NXDN = 1009;
inline constexpr int IDC_CHK_DPMR = 1010;
inline constexpr int IDC_CHK_YAESU = 1011;
inline constexpr int IDC_CHK_TETRA = 1012;
inline constexpr int IDC_BTN_ALLON = 1013;
inline constexpr int IDC_EDIT_FREQ = 1014;
inline constexpr int IDC_BTN_ALLOFF = 1015;
inline constexpr int IDC_EDIT_INFO = 1016;
inline constexpr int IDC_EDIT_LEVELL = 1017;
inline constexpr int IDC_EDIT_LEVELH = 1018;
inline constexpr int IDC_CHK_FREQALL = 1019;
inline constexpr int IDC_CHK_INFOALL = 1020;
inline constexpr int IDC_CHK_LEVELALL = 1021;
inline constexpr int IDC_BTN_UPDATE = 1022;
inline constexpr int IDC_CHK_DMR = 1023;
inline constexpr int IDC_BTN_WRITECSV = 1024;
inline constexpr int IDC_TIMELINE = 1025;
inline constexpr int IDC_CHK_CONTINUOUS = 1026;
inline constexpr int IDC_EDIT_NAME = 1027;
inline constexpr int IDC_COMBO_GROUP = 1028;
inline constexpr int IDC_BTN_CHANNELS = 1029;

enum class ControlKind {
    PushButton,
    CheckBox, // two-state, checks itself when clicked
    Edit,
    ListView,
    GroupBox,
    Label,
    Icon,
    ProgressBar,
    Timeline, // the main window's strip that shows the whole recording
    ComboBox, // a drop-down list to choose one entry from
};

// Style flags of a control.
enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleTabStop = 1u << 0,
    StyleBorder = 1u << 1,
    StyleReadOnly = 1u << 2,
    StyleMultiLine = 1u << 3,
    StyleAutoHScroll = 1u << 4,
    StyleDefaultButton = 1u << 5,
    StyleReport = 1u << 6,        // list view with columns and a header
    StyleShowSelAlways = 1u << 7, // the selection stays visible without the focus
};

// How a control follows a window made larger than its template (only the main window can be resized). Without
// these bits a control keeps its place and size, measured from the window's top left corner. They share m_style
// with the style flags.
enum ControlAnchor : unsigned {
    AnchorRight = 1u << 16,   // keeps its distance to the right edge: moves right with the extra width
    AnchorBottom = 1u << 17,  // keeps its distance to the bottom edge: moves down with the extra height
    StretchWidth = 1u << 18,  // keeps its distances to both side edges: takes the extra width
    StretchHeight = 1u << 19, // keeps its distances to the top and bottom edges: takes the extra height
};

struct DialogControl {
    int m_id;
    ControlKind m_kind;
    const char* m_text; // "%1" in it stands for the program's version
    int m_x;
    int m_y;
    int m_w;
    int m_h;
    unsigned m_style;
};

struct DialogTemplate {
    int m_id;
    const char* m_caption; // "%1" in it stands for the program's version
    int m_w;               // client area, dialog units
    int m_h;
    int m_pointSize;
    const char* m_fontFace;
    std::span<const DialogControl> m_controls; // template order, which is also the tab order
};

extern const DialogTemplate kMainDialogTemplate;  // 102
extern const DialogTemplate kAboutDialogTemplate; // 100
extern const DialogTemplate kWaitDialogTemplate;  // 130

// The template with resource number id; nullptr when there is none.
const DialogTemplate* FindDialogTemplate(int id);
