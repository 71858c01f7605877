/*
 * Gives widgets their look-dependent colours, sections and pictures from a table of steps keyed by
 * class name. FindRecolourRow picks the row for a form, and ApplyRecolourRow passes its steps one
 * by one to runStep, which chooses the dark or light value, finds the control by object name and
 * acts by the step's kind. What a value means depends on that kind: a colour, a pair of colours, a
 * section, a picture, a label's name or a list of properties. A null value skips the step, which
 * is how a row leaves the design alone in one look.
 */
#include "widgets/skins/RecolourTable.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QWidget>

#include <cstring>

#include "widgets/PositionControls.h"
#include "widgets/ThumbnailView.h"
#include "widgets/skins/SkinLooks.h"

namespace {

using K = TRecolourKind;

// Rows of the main window's controls: one step per control with both looks.
std::vector<TRecolourStep> mainWindowSteps() {
    // Both values are filled in because SelectSkin can reapply this row while the window is open;
    // a null light value would leave the dark colours standing after a switch back.
    std::vector<TRecolourStep> steps;
    // The steps keep bare pointers to these names, which works because string literals outlive the
    // loops. For Thumbnails the text of the value is not read, but a null would skip the view in
    // that look.
    for (const char *view : {"ImageBrowser", "BrowserCollages", "BrowserTitles", "BrowserSlides",
                             "BrowserEffects", "BrowserTransitions1", "BrowserTransitions2",
                             "BrowserTransitions3", "BrowserTransitions4", "BrowserTransitions5"})
        steps.push_back({K::Thumbnails, view, "", ""});
    steps.push_back({K::Section, "ShellTreeView", "PANEL_LOW", "EDIT"});
    // The panels around the views and lists; the five transition sheets share one.
    for (const char *held :
         {"ImageBrowser", "BrowserCollages", "BrowserTitles", "BrowserSlides", "BrowserEffects",
          "BrowserTransitions1", "ListBoxMusic", "ListBoxRecords"})
        steps.push_back({K::HolderSection, held, "PANEL_LOW", "EDIT"});
    // Background first, then text, with one space between; runStep splits there and ignores a
    // value that does not give two parts.
    for (const char *list : {"ListBoxMusic", "ListBoxRecords"})
        steps.push_back({K::ListColours, list, "#4B4B4B #FFFFFF", "#FFFFFF #000000"});
    steps.push_back({K::Section, "PanelPlayerTop", "BARPANEL", "WEBBUTTON"});
    steps.push_back({K::Section, "PanelPlayerBottom", "BARPANEL", "GAUGE"});
    steps.push_back({K::PanelColour, "PanelRight", "#808080", "#C0C0C0"});
    for (const char *label :
         {"LabelMusicTime", "LabelSlideShowTime1", "LabelRecordsTime", "LabelSlideShowTime2"})
        steps.push_back({K::TextColour, label, "#BBBBBB", "#626262"});
    steps.push_back({K::BarFore, "TrackBar", "#FFB51C", "#1CB5FF"});
    for (const char *bar : {"ImageSelectPage", "ImageSelectPageAudio"})
        steps.push_back({K::Picture, bar, "ImageSelectPage2", "ImageSelectPage1"});
    return steps;
}

QColor colourOf(const char *text) { return QColor(QString::fromLatin1(text)); }

// The knob's face for the dark look: a dark disc with a lighter rim.
QImage darkKnobBackground(QSize size) {
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the area outside the disc has to be cleared first.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x8A, 0x8A, 0x8A), 2));
    painter.setBrush(QColor(0x3A, 0x3A, 0x3A));
    // The inset leaves room for the rim: a 60 by 40 knob gets a 54 by 34 ellipse, and the pen of
    // width 2 reaches 1 pixel beyond it, so 2 pixels stay clear at each side.
    painter.drawEllipse(QRectF(3, 3, size.width() - 6, size.height() - 6));
    return picture;
}

// The thumbnail views, panels and lists a dark dialog recolours; the light look keeps the design.
std::vector<TRecolourStep> darkBrowsers(std::initializer_list<const char *> views,
                                        std::initializer_list<const char *> panels) {
    std::vector<TRecolourStep> steps;
    for (const char *view : views)
        steps.push_back({K::Thumbnails, view, "", nullptr});
    for (const char *panel : panels)
        steps.push_back({K::Section, panel, "PANEL_LOW", nullptr});
    return steps;
}

std::vector<TRecolourStep> slideEditorSteps() {
    std::vector<TRecolourStep> steps = {
        {K::PanelColour, "PanelPlayer", "#808080", nullptr},
        {K::PanelColour, "PanelEditorClient", "#808080", nullptr},
        {K::Section, "PanelPlayerBottom", "BARPANEL", nullptr},
        {K::Section, "PanelPlayerTop", "BARPANEL", nullptr},
        {K::Properties, "KeyFrameBrowser",
         "ColorLines=#EEEEEE BgColor=#6B6B6B BgBorderColor=#888888 BgColorGradient=#222222",
         nullptr},
        {K::BarFore, "TrackBar", "#FFB51C", nullptr},
    };
    // The headings of the editor and of its layer pages.
    for (const char *title :
         {"LabelKeyFrames", "LabelTitlePhoto", "LabelTitlePhotoEffect", "LabelTitleClipart",
          "LabelTitleVideo", "PanelTitleBackground", "LabelTitleShape", "PanelTitleShapeParams",
          "LabelTime1", "LabelTime2"})
        steps.push_back({K::Title, "", title, nullptr});
    for (const char *image : {"Image32Photo", "Image32Clipart", "Image32Video", "Image32MaskPhoto",
                              "Image32MaskText", "Image32MaskClipart", "Image32MaskVideo"})
        steps.push_back({K::PanelColour, image, "#808080", nullptr});
    return steps;
}

// The form itself is tested first because findChild searches descendants alone. A missing name
// gives null, and so does a control that is not a T; when the form has the name but the wrong
// type, its children are not searched.
template <class T> T *child(QWidget *form, const char *name) {
    if (form->objectName() == QLatin1String(name))
        return qobject_cast<T *>(form);
    return form->findChild<T *>(QString::fromLatin1(name));
}

void runStep(QWidget *form, const TRecolourStep &step, bool dark) {
    const char *value = dark ? step.Dark : step.Light;
    if (value == nullptr)
        return;
    switch (step.Kind) {
    case K::Thumbnails:
        // The lookup result is passed on unchecked here and in Section, PanelColour, TextColour
        // and Title, so these helpers are handed null when the control is missing.
        StyleThumbnails(child<TThumbnailView>(form, step.Control), dark);
        break;
    case K::Section:
        SetSkinSection(child<QWidget>(form, step.Control), value);
        break;
    case K::HolderSection:
        // The section goes to the direct parent of the named control, so moving that control into
        // another container moves the colouring with it.
        if (QWidget *held = child<QWidget>(form, step.Control))
            SetSkinSection(held->parentWidget(), value);
        break;
    case K::ListColours: {
        const QStringList colours = QString::fromLatin1(value).split(' ');
        if (QWidget *list = child<QWidget>(form, step.Control); list && colours.size() == 2) {
            SetControlColour(list, QColor(colours[0]));
            SetTextColour(list, QColor(colours[1]));
        }
        break;
    }
    case K::PanelColour:
        SetControlColour(child<QWidget>(form, step.Control), colourOf(value));
        break;
    case K::TextColour:
        SetTextColour(child<QWidget>(form, step.Control), colourOf(value));
        break;
    case K::BarFore:
        // Passing the bar's present back and border colours again leaves them unchanged; the value
        // replaces the middle one.
        if (auto *bar = child<TPosbar>(form, step.Control))
            bar->SetColors(bar->BackColor(), colourOf(value), bar->BorderColor());
        break;
    case K::Title: {
        // Here the value is the object name of a QLabel, not a colour, and an empty control name
        // means that StyleTitle gets no panel.
        QWidget *panel = *step.Control ? child<QWidget>(form, step.Control) : nullptr;
        StyleTitle(panel, child<QLabel>(form, value));
        break;
    }
    case K::Shown:
        // A value other than 1 hides the control. TFormAfterAddMusic uses this to swap two: the
        // dark look shows ImageInfoBlack and hides ImageInfo, the light look does the reverse.
        if (QWidget *control = child<QWidget>(form, step.Control))
            control->setVisible(std::strcmp(value, "1") == 0);
        break;
    case K::CutBar:
        if (auto *bar = child<TCutBar>(form, step.Control))
            bar->SetColors(colourOf(value), colourOf(value));
        break;
    case K::Properties:
        if (QWidget *control = child<QWidget>(form, step.Control)) {
            // BgColor=#6B6B6B sets the property BgColor to that colour. The list is split at
            // single spaces, and a piece without exactly one equals sign is passed over.
            for (const QString &pair : QString::fromLatin1(value).split(' ')) {
                const QStringList parts = pair.split('=');
                if (parts.size() == 2)
                    control->setProperty(parts[0].toLatin1().constData(), QColor(parts[1]));
            }
            // Setting a property need not repaint a widget, so a repaint is asked for once, after
            // the last pair.
            control->update();
        }
        break;
    case K::Picture:
        if (auto *label = child<QLabel>(form, step.Control)) {
            label->setScaledContents(true);
            label->setPixmap(QPixmap::fromImage(SkinDataPicture(value)));
        }
        break;
    case K::Knob:
        if (auto *knob = child<TZelKnob>(form, step.Control)) {
            knob->Color = colourOf(value);
            // The disc is drawn for the knob's size at this moment and is dark in either look,
            // which is why the Knob rows below have a null light value.
            knob->BitmapBackground = darkKnobBackground(knob->size());
            knob->update();
        }
        break;
    }
}

} // namespace

const std::vector<TRecolourRow> &RecolourTable() {
    // Built on the first call and kept until the program ends, so the row pointers handed out by
    // FindRecolourRow stay valid. Within a step the dark value comes before the light one.
    static const std::vector<TRecolourRow> table = {
        {"TMainForm", mainWindowSteps()},
        {"TFormAudioRecord",
         {{K::Section, "PanelRecord", "PANEL_LOW", "EDIT"},
          {K::Section, "PanelCodecInfo", "PANEL_LOW", "EDIT"},
          {K::TextColour, "LabelCodecInfo", "#EEEEEE", "#0080FF"}}},
        {"TFormGallery",
         {{K::Thumbnails, "BrowserGallery", "", nullptr},
          {K::Section, "PanelBrowser", "PANEL_LOW", nullptr}}},
        {"TFormGalleryCategory",
         {{K::Thumbnails, "BrowserGallery", "", nullptr},
          {K::Section, "PanelClient", "PANEL_LOW", nullptr},
          {K::Section, "ListBoxCategory", "PANEL_LOW", nullptr}}},
        {"TFormAudioCollection", {{K::Section, "ListBoxAudio", "PANEL_LOW", nullptr}}},
        {"TFormCutVideo",
         {{K::BarFore, "ProgressBar", "#FFB51C", nullptr},
          {K::Section, "PanelPlayer", "BARPANEL", nullptr},
          {K::Title, "PanelTitle", "DurationLabel1", nullptr},
          {K::Title, "", "DurationLabel2", nullptr},
          {K::Title, "", "LabelDash", nullptr}}},
        {"TFormAfterAddMusic",
         {{K::Shown, "ImageInfoBlack", "1", "0"}, {K::Shown, "ImageInfo", "0", "1"}}},
        {"TFormAfterCollage",
         {{K::Thumbnails, "BrowserImages", "", ""},
          {K::Section, "PanelPhotos", "PANEL_LOW", "EDIT"}}},
        {"TFormEditor", slideEditorSteps()},
        {"TFormParticles",
         {{K::Knob, "KnobAngle", "#535353", nullptr},
          {K::PanelColour, "ImageMask", "#535353", nullptr},
          {K::Title, "", "LabelTitleLayerType", nullptr},
          {K::Title, "", "LabelTitleMotion", nullptr}}},
        {"TFrameSnow", {{K::Knob, "Knob", "#535353", nullptr}}},
        {"TFormEffects",
         {{K::PanelColour, "Image32", "#808080", nullptr},
          {K::Title, "", "LabelTitleEffects", nullptr},
          {K::Title, "", "LabelTitleParams", nullptr}}},
        {"TFormFireColors",
         {{K::CutBar, "CutBarRed", "#535353", nullptr},
          {K::CutBar, "CutBarBlue", "#535353", nullptr},
          {K::CutBar, "CutBarGreen", "#535353", nullptr},
          {K::Title, "", "LabelTitleColors", nullptr}}},
        {"TFormFireParams",
         {{K::PanelColour, "ImageTexture1", "#535353", nullptr},
          {K::PanelColour, "ImageTexture2", "#535353", nullptr},
          {K::PanelColour, "ImageTexture3", "#535353", nullptr},
          {K::Title, "", "LabelTitleMotion", nullptr}}},
        {"TFormGalleryFire", darkBrowsers({"Thumbnails"}, {"ListFolders"})},
        {"TFormGallerySnow", darkBrowsers({"View"}, {})},
        {"TFormParticlesText", {{K::PanelColour, "ImagePreview", "#4B4B4B", nullptr}}},
        {"TFormSnowParams",
         {{K::PanelColour, "ImageChance1", "#4B4B4B", nullptr},
          {K::PanelColour, "ImageChance2", "#4B4B4B", nullptr},
          {K::PanelColour, "ImageChance3", "#4B4B4B", nullptr}}},
        {"TFormWizard",
         [] {
             // The lambda runs at once, while the table is built: this row needs steps of other
             // kinds after those from darkBrowsers, which returns a finished vector.
             std::vector<TRecolourStep> steps =
                 darkBrowsers({"BrowserTemplates", "BrowserPhotos"},
                              {"PageTemplates", "ListBoxFolders", "PageImages", "PageMusic"});
             steps.push_back({K::TextColour, "LabelRecommended", "#AAAAAA", nullptr});
             steps.push_back({K::TextColour, "LabelMusicTime1", "#BBBBBB", nullptr});
             steps.push_back({K::TextColour, "LabelMusicTime2", "#BBBBBB", nullptr});
             steps.push_back({K::ListColours, "ListBoxMusic", "#4B4B4B #FFFFFF", nullptr});
             return steps;
         }()},
        {"TFormAnimText", {{K::TextColour, "LabelEditPreset", "#FFFFFF", nullptr}}},
        {"TFormAnimTextWizard",
         darkBrowsers({"ThumbAnimations", "ThumbStyles"}, {"PageAnimations", "PageStyles"})},
        {"TFormPresetAnimText", darkBrowsers({}, {"ListBoxAnimBegin", "ListBoxAnimEnd"})},
        {"TFormLayerSlide", {{K::Title, "", "LabelTitleLayerSlide", nullptr}}},
        {"TFormLayerSunlight",
         {{K::Title, "", "LabelTitleSunlight", nullptr},
          {K::PanelColour, "Image32Texture", "#808080", nullptr},
          {K::PanelColour, "Image32MaskSunlight", "#808080", nullptr}}},
        // The video maker's pages, skinned when they are made.
        {"TFrameDvdTemplates", {{K::Thumbnails, "BrowserDvdTemplates", "", nullptr}}},
        {"TFrameQuality",
         {{K::PanelColour, "PanelMain", "#27272F", nullptr},
          {K::PanelColour, "PanelOtherParams", "#27272F", nullptr},
          {K::PanelColour, "ImageDevice", "#535353", "#E8E8E8"}}},
        {"TFramePagePresets",
         {{K::ListColours, "DevicesList", "#4B4B4B #FFFFFF", nullptr},
          {K::Section, "GroupsList", "PANEL_LOW", nullptr}}},
    };
    return table;
}

const TRecolourRow *FindRecolourRow(const QWidget *form) {
    if (form == nullptr)
        return nullptr;
    // This is the object's own class, not a base: a subclass with its own Q_OBJECT needs its own
    // row. The comparison is exact, case included, so renaming a class without its row drops the
    // recolouring.
    const char *name = form->metaObject()->className();
    for (const TRecolourRow &row : RecolourTable())
        if (std::strcmp(row.ClassName, name) == 0)
            return &row;
    return nullptr;
}

void ApplyRecolourRow(QWidget *form, const TRecolourRow &row, bool dark) {
    // Steps run in row order. An exception ends the loop, and the callers in TActionsSkins catch
    // it, so the steps already done keep their effect.
    for (const TRecolourStep &step : row.Steps)
        runStep(form, step, dark);
}
