/*
 * Turns constant colour tables into the palette and style sheet of the light or dark look, and
 * restyles single controls to match. The sheet takes its button and bar colours from the same
 * palette that SkinPalette returns, so the two agree as long as both are built for the same look.
 * A control joins a sheet rule through a dynamic property, while the colour setters bypass the
 * sheet and write to the control's own palette. No look is stored here: callers pass it in where
 * it matters and reapply the styling after a change.
 */
#include "widgets/skins/SkinLooks.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QWidget>

#include "widgets/ThumbnailView.h"

#include <cstring>

namespace {

// One row per section and look: the colours the sheet gives a control of that section.
struct TSectionColours {
    const char *Section;
    // Each value is pasted unchanged between the braces of a rule, so it must be complete
    // declarations, each closed by a semicolon.
    const char *Light; // background, then text, as the sheet writes them
    const char *Dark;
};

// FORM names no text colour in either look, so its rule changes the background and leaves the text
// to other rules or the palette.
constexpr TSectionColours SectionColours[] = {
    {"PANEL_LOW", "background-color: #F4F4F4; color: black;",
     "background-color: #3C3C3C; color: white;"},
    {"EDIT", "background-color: white; color: black;", "background-color: #4B4B4B; color: white;"},
    {"BARPANEL",
     "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #F2F2F2, "
     "stop:1 #D9D9D9); color: black;",
     "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5A5A5A, stop:1 #2E2E2E); "
     "color: white;"},
    {"WEBBUTTON",
     "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, "
     "stop:1 #E4EAF2); color: black;",
     "background-color: #444444; color: white;"},
    {"GAUGE",
     "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E4EAF2, "
     "stop:1 #FFFFFF); color: black;",
     "background-color: #333333; color: white;"},
    {"UPDOWNBTN",
     "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FAFAFA, "
     "stop:1 #E2E2E2); color: black;",
     "background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #6A6A6A, stop:1 #474747); "
     "color: white;"},
    {"FORM", "background-color: #F0F0F0;", "background-color: #535353;"},
};

// The palette of each look, role by role.
struct TPaletteColours {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
    // Written as RRGGBB without an alpha byte; QColor::fromRgb ignores alpha, so the colours still
    // come out opaque.
    QRgb Light, Dark;
};

// Order matters: QPalette::All writes the disabled group too, so the Disabled rows must follow the
// All rows or their dimmed text would be overwritten.
constexpr TPaletteColours PaletteColours[] = {
    {QPalette::All, QPalette::Window, 0xF0F0F0, 0x535353},
    {QPalette::All, QPalette::WindowText, 0x000000, 0xFFFFFF},
    {QPalette::All, QPalette::Base, 0xFFFFFF, 0x4B4B4B},
    {QPalette::All, QPalette::AlternateBase, 0xF5F5F5, 0x5A5A5A},
    {QPalette::All, QPalette::Text, 0x000000, 0xFFFFFF},
    {QPalette::All, QPalette::Button, 0xE8ECF2, 0x626262},
    {QPalette::All, QPalette::ButtonText, 0x000000, 0xFFFFFF},
    {QPalette::All, QPalette::Highlight, 0x1CB5FF, 0xFFB51C},
    {QPalette::All, QPalette::HighlightedText, 0xFFFFFF, 0x000000},
    {QPalette::All, QPalette::PlaceholderText, 0x808080, 0xAAAAAA},
    {QPalette::All, QPalette::ToolTipBase, 0xFFFFDC, 0x3C3C3C},
    {QPalette::All, QPalette::ToolTipText, 0x000000, 0xFFFFFF},
    {QPalette::Disabled, QPalette::WindowText, 0x9A9A9A, 0x8A8A8A},
    {QPalette::Disabled, QPalette::Text, 0x9A9A9A, 0x8A8A8A},
    {QPalette::Disabled, QPalette::ButtonText, 0x9A9A9A, 0x8A8A8A},
};

// The page selector's bar: the look's highlight, lighter at the top.
struct TSelectBarPicture {
    const char *Name;
    QRgb Top, Bottom;
};

constexpr TSelectBarPicture SelectBarPictures[] = {
    {"ImageSelectPage1", 0x6FD0FF, 0x1CA0E6},
    {"ImageSelectPage2", 0xFFD36B, 0xE8960C},
};

// A sheet rule that selects on a dynamic property is not evaluated again when the property
// changes; unpolishing and polishing forces that. The control must not be null.
void repolish(QWidget *control) {
    control->style()->unpolish(control);
    control->style()->polish(control);
    control->update();
}

} // namespace

QPalette SkinPalette(TSkinLook look) {
    // Roles without a row keep the values of a default-constructed palette.
    QPalette p;
    for (const TPaletteColours &row : PaletteColours)
        p.setColor(row.Group, row.Role,
                   QColor::fromRgb(look == TSkinLook::Dark ? row.Dark : row.Light));
    return p;
}

QString SkinStyleSheet(TSkinLook look) {
    // Serves both as the dimmed text of disabled controls and as the border colour of buttons and
    // tabs.
    const QString mid =
        look == TSkinLook::Dark ? QStringLiteral("#8A8A8A") : QStringLiteral("#A0A0A0");
    // For PANEL_LOW in the dark look the loop below writes *[skinSection="PANEL_LOW"] {
    // background-color: #3C3C3C; color: white; } and then a :disabled rule with color: #8A8A8A.
    QString sheet;
    // A section's text colour reaches every control inside it, disabled ones too, which then look
    // enabled: the section's disabled state takes the dimmed colour.
    for (const TSectionColours &row : SectionColours)
        sheet += QStringLiteral("*[%1=\"%2\"] { %3 }\n*[%1=\"%2\"]:disabled { color: %4; }\n")
                     .arg(SkinSectionProperty, row.Section,
                          look == TSkinLook::Dark ? row.Dark : row.Light, mid);
    // A section's gradient becomes its buttons' own brush, which paints them black: they keep
    // plain colours of the look instead.
    // The look's own colours, not palette(): a sheet reads the palette when a button is polished,
    // so after a change of look the buttons kept the colours of the last one.
    const QPalette p = SkinPalette(look);
    // The selector tests that the property is present, whatever its value, so one rule covers the
    // tool buttons inside every section. The disabled rule sets just the text, so a checked button
    // that is disabled keeps its highlight background.
    sheet += QStringLiteral("*[%1] QToolButton { background-color: %2; color: %3; border: 1px "
                            "solid %4; border-radius: 3px; padding: 3px 6px; }\n"
                            "*[%1] QToolButton:checked, *[%1] QToolButton:pressed { "
                            "background-color: %5; }\n"
                            "*[%1] QToolButton:disabled { color: %4; }\n")
                 .arg(SkinSectionProperty, p.color(QPalette::Base).name(),
                      p.color(QPalette::Text).name(), mid, p.color(QPalette::Highlight).name());
    // The window's own bars draw with the style's light shades whatever the palette says: the
    // dark look names their colours.
    if (look == TSkinLook::Dark)
        sheet +=
            QStringLiteral(
                "QMenuBar, QStatusBar { background-color: %1; color: %2; }\n"
                "QMenuBar::item { background: transparent; padding: 3px 8px; }\n"
                "QMenuBar::item:selected, QMenuBar::item:pressed { background-color: %3; "
                "color: %4; }\n"
                "QTabBar::tab { background-color: %5; color: %2; border: 1px solid %6; "
                "padding: 4px 10px; }\n"
                "QTabBar::tab:selected { background-color: %7; }\n"
                "QTabWidget::pane { border: 1px solid %6; }\n")
                .arg(p.color(QPalette::Window).name(), p.color(QPalette::WindowText).name(),
                     p.color(QPalette::Highlight).name(), p.color(QPalette::HighlightedText).name(),
                     p.color(QPalette::Button).name(), mid, p.color(QPalette::Base).name());
    return sheet;
}

void SetSkinSection(QWidget *control, const char *section) {
    if (control == nullptr)
        return;
    // A plain QWidget does not paint a style sheet background without this attribute.
    control->setAttribute(Qt::WA_StyledBackground, true);
    // The property has to be set before the repolish, which is what reads it.
    control->setProperty(SkinSectionProperty, QString::fromLatin1(section));
    repolish(control);
}

QString SkinSection(const QWidget *control) {
    // A control that was never given a section yields an empty string, the same as a null control.
    return control ? control->property(SkinSectionProperty).toString() : QString();
}

void SetControlColour(QWidget *control, QColor colour) {
    if (control == nullptr)
        return;
    QPalette p = control->palette();
    // Both roles are set because plain widgets fill with Window, while edits and lists fill with
    // Base.
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    control->setPalette(p);
    control->setAutoFillBackground(true);
    control->update();
}

void SetTextColour(QWidget *control, QColor colour) {
    if (control == nullptr)
        return;
    QPalette p = control->palette();
    // Labels draw with WindowText and item or edit controls with Text, so setting both suits
    // either kind.
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    control->setPalette(p);
    control->update();
}

void StyleThumbnails(TThumbnailView *view, bool dark) {
    if (view == nullptr)
        return;
    const QColor back = dark ? QColor(0x4B, 0x4B, 0x4B) : QColor(Qt::white);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    QPalette p = view->palette();
    for (auto role : {QPalette::Base, QPalette::Window})
        p.setColor(role, back);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::WindowText, text);
    view->setPalette(p);
    // The viewport is the child widget that shows the items and covers the view's inside, so it
    // gets the palette and the background fill as well.
    view->viewport()->setPalette(p);
    view->viewport()->setAutoFillBackground(true);
    view->viewport()->update();
}

void StyleTitle(QWidget *panel, QLabel *label) {
    if (panel != nullptr)
        SetSkinSection(panel, "UPDOWNBTN");
    if (label == nullptr)
        return;
    SetTextColour(label, Qt::white);
    // The label takes ownership of the effect and deletes the one it had, so styling the same
    // title twice leaves a single shadow.
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(QColor(0x62, 0x62, 0x62));
    shadow->setOffset(1, 1);
    shadow->setBlurRadius(2);
    label->setGraphicsEffect(shadow);
    const QMargins m = label->contentsMargins();
    // Top and bottom are fixed values rather than additions, so repeated calls do not make the
    // label grow; left and right keep what the label had.
    label->setContentsMargins(m.left(), 2, m.right(), 1);
}

QImage SkinDataPicture(const char *name) {
    for (const TSelectBarPicture &row : SelectBarPictures) {
        // The match is exact and case-sensitive, and name must not be null.
        if (std::strcmp(row.Name, name) != 0)
            continue;
        // The new image's pixels are uninitialised; the fill below covers the whole rectangle. The
        // gradient runs down the 4 pixel height, so for ImageSelectPage1 it goes from 6FD0FF at
        // the top towards 1CA0E6 at the bottom, and each row is one colour across the 64 pixels.
        QImage picture(64, 4, QImage::Format_RGB32);
        QPainter painter(&picture);
        QLinearGradient fill(0, 0, 0, picture.height());
        fill.setColorAt(0, QColor::fromRgb(row.Top));
        fill.setColorAt(1, QColor::fromRgb(row.Bottom));
        painter.fillRect(picture.rect(), fill);
        return picture;
    }
    return {};
}
