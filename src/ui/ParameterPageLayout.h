#pragma once
// The parameter page's layout as data: every control with its object name, the group box it sits
// in, its rectangle, what kind of control it is and its text. The page is built from the table in
// its order, which is also the order in which the controls stack and Tab visits them.

#include <QRect>

#include <vector>

namespace bldcfg {

enum class ControlKind {
    Group,          // a group box; its children are placed relative to its top-left corner
    Caption,        // a plain-text label that sizes itself to its text from its top-left corner
    ValueLabel,     // a plain-text label of fixed size on a coloured background, filled by the display
    Edit,           // a line edit, holding its text at first
    Button,
    TextList,       // a drop-down list that shows its text with no item selected
    PolarityList,   // a drop-down list with its first item selected
    PortList,       // the port list, which scans the ports when it is opened
    Lamp,
    ProgressGauge,  // 0 to 100 %
    TextLog,        // a plain text edit, holding its text at first
};

// The fonts and colours that set a control apart from its group's.
enum class ControlFont { Inherited, SongTi, SansSerif13, SansSerif16 };
// A caption's text, a button's text or a value label's background; Highlight is the palette's
// light colour.
enum class ControlColour { Inherited, Cream, White, Highlight, Navy, Red };

// A text the page shows: a source of the main window's translations (ParameterPageContext), or a
// fixed text such as a unit or a baud rate, which has no translation and shows as it is.
struct ControlText {
    const char* source = nullptr;  // none
    int count = -1;                // from 0: a numerus text for that number ("%n对极")
};

struct PlacedControl {
    ControlKind kind;
    const char* name;
    const char* group;  // the group box's name; nullptr for the page itself
    QRect geometry;     // in the group; a caption's size is 0 x 0, it takes its text's
    ControlText text{};                 // title, caption, a list's or an edit's first text
    std::vector<ControlText> items{};   // a list's
    ControlFont font = ControlFont::Inherited;
    ControlColour colour = ControlColour::Inherited;
};

// The page's texts keep the translation context they had when the window built them itself.
inline constexpr const char* ParameterPageContext = "bldcfg::MainWindow";

// The first 757 pixels of the page's width show; the transmit log and the test button lie beyond.
inline constexpr int VisiblePageWidth = 757;

const std::vector<PlacedControl>& ParameterPageLayout();

}  // namespace bldcfg
