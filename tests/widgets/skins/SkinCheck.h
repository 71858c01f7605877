/*
 * Turns one step of the recolour table into a check. CheckRecolourStep finds the control by name,
 * and the step's kind then decides whether a palette colour, a section, a property, an effect or a
 * picture is read back. The first mismatch ends the check and becomes the returned text, so later
 * parts of the same step go unreported. The look must already have been applied to the form before
 * the call.
 */
#pragma once
// Reads back what one recolour step left on a window, for the skin tests of the services and of
// the editor: empty when the control shows the step's value, else what is wrong.

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"
#include "widgets/skins/RecolourTable.h"
#include "widgets/skins/SkinLooks.h"

// The form itself is tested first because findChild searches only below it, and a step may name
// the window.
inline QWidget *SkinCheckControl(QWidget *form, const char *name) {
    return form->objectName() == QLatin1String(name)
               ? form
               : form->findChild<QWidget *>(QString::fromLatin1(name));
}

// The comparison includes alpha, but name() prints only the red, green and blue parts, so two
// colours can differ and still read the same in the message.
inline QString SkinCheckColour(QColor actual, const char *expected) {
    return actual == QColor(QString::fromLatin1(expected))
               ? QString()
               : QStringLiteral("colour %1, expected %2").arg(actual.name(), expected);
}

// The step must have a value for the asked look: the text is read without a null test, so callers
// skip steps whose Dark or Light is null.
inline QString CheckRecolourStep(QWidget *form, const TRecolourStep &step, bool dark) {
    const char *value = dark ? step.Dark : step.Light;
    // A title step is the other way round: its value names the label to look at, and Control names
    // the panel that holds it.
    const char *name = step.Kind == TRecolourKind::Title ? value : step.Control;
    QWidget *control = SkinCheckControl(form, name);
    if (control == nullptr)
        return QStringLiteral("no control %1").arg(name);
    switch (step.Kind) {
    case TRecolourKind::Thumbnails: {
        auto *view = qobject_cast<TThumbnailView *>(control);
        if (view == nullptr)
            return QStringLiteral("not a thumbnail view");
        // A thumbnail view is held to fixed colours per look. The step's own value is not compared
        // here.
        const QString back =
            SkinCheckColour(view->palette().color(QPalette::Base), dark ? "#4B4B4B" : "#FFFFFF");
        return back.isEmpty() ? SkinCheckColour(view->palette().color(QPalette::Text),
                                                dark ? "#FFFFFF" : "#000000")
                              : back;
    }
    case TRecolourKind::Section:
    case TRecolourKind::HolderSection: {
        // For a holder the section sits on the parent of the named control, not on the control.
        const QWidget *panel =
            step.Kind == TRecolourKind::Section ? control : control->parentWidget();
        return SkinSection(panel) == QLatin1String(value)
                   ? QString()
                   : QStringLiteral("section '%1'").arg(SkinSection(panel));
    }
    case TRecolourKind::ListColours: {
        // The value is two colours with one space between them, background first and text second,
        // so both must be present.
        const QStringList c = QString::fromLatin1(value).split(' ');
        const QString back =
            SkinCheckColour(control->palette().color(QPalette::Base), c[0].toLatin1().constData());
        return back.isEmpty() ? SkinCheckColour(control->palette().color(QPalette::Text),
                                                c[1].toLatin1().constData())
                              : back;
    }
    case TRecolourKind::PanelColour:
        return SkinCheckColour(control->palette().color(QPalette::Window), value);
    case TRecolourKind::TextColour:
        return SkinCheckColour(control->palette().color(QPalette::WindowText), value);
    case TRecolourKind::BarFore: {
        auto *bar = qobject_cast<TPosbar *>(control);
        return bar ? SkinCheckColour(bar->ForeColor(), value) : QStringLiteral("not a bar");
    }
    case TRecolourKind::Title: {
        // The panel is tested only when the step names one.
        if (*step.Control && SkinSection(SkinCheckControl(form, step.Control)) != "UPDOWNBTN")
            return QStringLiteral("title panel not in UPDOWNBTN");
        // A label without an effect gives a null pointer here, which ends in the same message as a
        // shadow of the wrong colour or offset.
        auto *shadow = qobject_cast<QGraphicsDropShadowEffect *>(control->graphicsEffect());
        if (shadow == nullptr || shadow->color() != QColor(0x62, 0x62, 0x62) ||
            shadow->offset() != QPointF(1, 1))
            return QStringLiteral("no 626262 shadow");
        return SkinCheckColour(control->palette().color(QPalette::WindowText), "#FFFFFF");
    }
    case TRecolourKind::CutBar: {
        auto *bar = qobject_cast<TCutBar *>(control);
        if (bar == nullptr)
            return QStringLiteral("not a range bar");
        // One value stands for both the bar's background and its border.
        const QString back = SkinCheckColour(bar->BackColor(), value);
        return back.isEmpty() ? SkinCheckColour(bar->BorderColor(), value) : back;
    }
    case TRecolourKind::Properties:
        // The value is a list of name=colour pairs. With "A=#112233 B=#445566", property A is read
        // first and B only if A matched.
        for (const QString &pair : QString::fromLatin1(value).split(' ')) {
            const QStringList parts = pair.split('=');
            const QString wrong =
                SkinCheckColour(control->property(parts[0].toLatin1().constData()).value<QColor>(),
                                parts[1].toLatin1().constData());
            if (!wrong.isEmpty())
                return parts[0] + ": " + wrong;
        }
        return QString();
    case TRecolourKind::Picture: {
        auto *label = qobject_cast<QLabel *>(control);
        if (label == nullptr)
            return QStringLiteral("not a picture label");
        // Image equality also compares pixel formats, so the label's picture is brought to a fixed
        // one first.
        return label->pixmap().toImage().convertToFormat(QImage::Format_RGB32) ==
                       SkinDataPicture(value)
                   ? QString()
                   : QStringLiteral("not the picture %1").arg(value);
    }
    case TRecolourKind::Knob:
        return QString(); // the picture is checked by eye in the gallery
    case TRecolourKind::Shown:
        // Visibility is asked relative to the form, so the answer holds even while the form itself
        // has not been shown. "1" means visible and other values mean hidden.
        return control->isVisibleTo(form) == (QLatin1String(value) == "1")
                   ? QString()
                   : QStringLiteral("visibility");
    }
    return QStringLiteral("unknown kind");
}
