#pragma once
// The light and the dark look: a palette and a style sheet per look, the "skin section" a control
// takes as a dynamic property (the sheet selects on it), and the shared styling steps the
// recolour routines use.
// User-interface thread only.

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QString>

class QLabel;
class QWidget;
class TThumbnailView;

enum class TSkinLook { Light, Dark };

// The dynamic property that holds a control's skin section ("PANEL_LOW", "EDIT", ...).
inline constexpr char SkinSectionProperty[] = "skinSection";
// The look a window was last skinned with ("light" or "dark").
inline constexpr char SkinLookProperty[] = "skinLook";

QPalette SkinPalette(TSkinLook look);
QString SkinStyleSheet(TSkinLook look);

// The section's property, with the style sheet applied again so that it takes effect at once.
void SetSkinSection(QWidget *control, const char *section);
QString SkinSection(const QWidget *control);

// A colour role of one control's own palette; Background also fills the control.
void SetControlColour(QWidget *control, QColor colour);
void SetTextColour(QWidget *control, QColor colour);

// Thumbnail views: background B and caption T; dark 4B4B4B on white, light white on black.
void StyleThumbnails(TThumbnailView *view, bool dark);

// The dark title: the panel (when given) in "UPDOWNBTN", the label's text white with a 626262
// shadow one pixel away, blurred by 2, and margins 2 above and 1 below.
void StyleTitle(QWidget *panel, QLabel *label);

// The pictures the looks give controls that show a picture of their own: "ImageSelectPage1" and
// "ImageSelectPage2", the page selector's bar in the light and the dark look. Null for any other
// name.
QImage SkinDataPicture(const char *name);
