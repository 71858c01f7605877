#pragma once
// The one table of recolour routines: for each window class, the controls that carry colours or
// pictures of their own and what each look gives them. Controls are found by object name, so a
// row names them as the window does; a control the window does not have is passed over.
// User-interface thread only.

#include <vector>

class QWidget;

enum class TRecolourKind {
    Thumbnails,    // thumbnail view styling; the values are not read
    Section,       // skin section
    HolderSection, // skin section of the panel that holds Control
    ListColours,   // "#back #text" of a list box
    PanelColour,   // background colour
    TextColour,    // text colour
    BarFore,       // fore colour of a position bar
    Title,         // title styling of Control (a panel, or "" for none) and the label in Dark
    Shown,         // "1" shows the control, "0" hides it
    Knob,          // a knob's colour, with the dark knob picture in the dark look
    CutBar,        // background and border of a range bar
    Properties,    // "Name=#colour ..." written to the control's colour properties
    Picture,       // the named picture of the look (SkinDataPicture) shown by a picture label
};

struct TRecolourStep {
    TRecolourKind Kind;
    const char *Control;
    const char *Dark;
    const char *Light; // nullptr: the light look keeps the control as designed
};

struct TRecolourRow {
    const char *ClassName; // as the class's meta-object names it
    std::vector<TRecolourStep> Steps;
};

const std::vector<TRecolourRow> &RecolourTable();
// The row of the window's class, or nullptr.
const TRecolourRow *FindRecolourRow(const QWidget *form);
// Runs the row's steps for one look; a control that is missing or of another kind is skipped.
void ApplyRecolourRow(QWidget *form, const TRecolourRow &row, bool dark);
