/*
 * Turns layer fields and plain numbers into what the editor window shows: captions, messages,
 * button states, cursors and sizes. The functions return their results and keep no state between
 * calls; applying them is up to the caller. The exceptions to plain calculation are
 * LoadEditorSettings and SaveEditorSettings, which share one set of value names in the program's
 * settings key and have to be changed together.
 */
#include "slideeditor/SlideEditorRules.h"

#include "engine/show/Layer.h"
#include "layers/LayerSnow.h"
#include "layers/ZelOpenGLLayers.h"
#include "core/ZelFormUtils.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

std::string fileNameOf(const std::string &path) {
    return std::filesystem::path(path).filename().string();
}

std::string singleLine(std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

template <class Kind> bool is(const TLayer &layer) {
    return dynamic_cast<const Kind *>(&layer) != nullptr;
}

// The first matching test decides, and dynamic_cast also accepts derived classes, so a kind
// derived from another has to be tested before its base. An unrecognised kind gives an empty
// caption.
std::string kindCaption(const TLayer &layer, const std::string &source) {
    if (is<TZelLayerClipart>(layer)) {
        const std::string name = fileNameOf(source);
        // Cut at the first space: "rose 2.png" gives "rose". Without a space find returns npos and
        // the whole name stays, extension included.
        return "Клипарт - " + name.substr(0, name.find(' '));
    }
    struct Named {
        bool (*test)(const TLayer &);
        const char *caption;
    };
    static const Named fixed[] = {
        {is<TZelLayerRectangle>, "Прямоугольник"},
        {is<TZelLayerTriangle>, "Треугольник"},
        {is<TZelLayerEllipse>, "Овал"},
        {is<TZelLayerStar>, "Звезда"},
    };
    for (const Named &row : fixed)
        if (row.test(layer))
            return row.caption;
    if (is<TZelLayerText>(layer) || is<TZelLayer3DText>(layer) || is<TZelLayerAnimText>(layer))
        return singleLine(GetLayerText(&layer));
    static const Named more[] = {
        {is<TZelLayerShape>, "Фигура"},
        {is<TLayerSnow>, "Эффекты слайда"},
    };
    for (const Named &row : more)
        if (row.test(layer))
            return row.caption;
    if (auto *photo = dynamic_cast<const TZelLayerImage *>(&layer))
        return fileNameOf(photo->EffectsAndCropData.FileName);
    if (is<TZelLayerParticles>(layer))
        return "Эффект свечения";
    if (is<TZelLayerVideo>(layer) || is<TZelLayerGIF>(layer))
        return fileNameOf(source);
    if (is<TZelLayerSunlight>(layer))
        return "Засветки и текстуры";
    if (auto *nested = dynamic_cast<const TZelLayerSlide *>(&layer))
        return nested->mCurrentSlide ? "Начальный слайд" : "Финальный слайд";
    return {};
}

} // namespace

TLayerCaption GetLayerCaption(const TLayer &Layer, const std::string &SourceFile) {
    TLayerCaption result;
    result.Icon = Layer.UserIcon;
    // A nested slide with mCurrentSlide unset takes the next icon number, even when a user name
    // replaces its caption.
    if (auto *nested = dynamic_cast<const TZelLayerSlide *>(&Layer);
        nested && !nested->mCurrentSlide)
        ++result.Icon;
    result.Caption = Layer.UserName.empty() ? kindCaption(Layer, SourceFile) : Layer.UserName;
    return result;
}

bool IsListedLayer(const TLayer &Layer) {
    static const char *const hidden[] = {"ramka", "background", "videobackground", "camera",
                                         "snow"};
    return std::none_of(std::begin(hidden), std::end(hidden),
                        [&](const char *kind) { return Layer.name == kind; });
}

std::string VideoLimitMessage(int Videos, int Gifs, bool AddVideo, bool AddGif) {
    // Fourteen clips of both kinds together still leave room for a fifteenth; at 15 the addition
    // is refused. The two flags affect only the wording: 15 videos with AddGif give the message
    // naming both kinds.
    if (Videos + Gifs <= 14)
        return {};
    const bool video = Videos > 0 || AddVideo;
    const bool gif = Gifs > 0 || AddGif;
    if (video && gif)
        return "Невозможно добавить на слайд более 15 слоев видео и GIF-анимации.";
    if (Videos > 0)
        return "Невозможно добавить на слайд более 15 слоев видео.";
    if (Gifs > 0)
        return "Невозможно добавить на слайд более 15 слоев GIF-анимации.";
    return "Невозможно добавить на слайд более 15 слоев видео и GIF-анимации.";
}

// The full extent is 1, with a margin of 0.02 at the edges. A box from 0.1 to 0.5 is 0.4 wide: tag
// 0 moves it to 0.02..0.42, tag 1 to 0.58..0.98 and tag 4 to 0.3..0.7. A tag outside 0..6 returns
// the box unmoved.
TFloatRect AlignedRect(const TFloatRect &Rect, int Tag) {
    const double width = Rect.Right - Rect.Left;
    const double height = Rect.Bottom - Rect.Top;
    double left = Rect.Left, top = Rect.Top;
    switch (Tag) {
    case 0:
        left = 0.02;
        break;
    case 1:
        left = 0.98 - width;
        break;
    case 2:
        top = 0.02;
        break;
    case 3:
        top = 0.98 - height;
        break;
    case 4:
        left = (1 - width) / 2;
        break;
    case 5:
        top = (1 - height) / 2;
        break;
    case 6:
        left = (1 - width) / 2;
        top = (1 - height) / 2;
        break;
    default:
        break;
    }
    return TFloatRect{float(left), float(top), float(left + width), float(top + height)};
}

TOrderStates OrderButtonStates(int Index, int Count, bool TopIsFrame, bool HasCamera,
                               bool CameraMode) {
    if (Index < 0 || CameraMode)
        return {};
    const int below = TopIsFrame ? 2 : 1;
    const int floor = HasCamera ? 2 : 1;
    // With five layers and neither frame nor camera, Up works for indexes 0 to 3 and Down for 2 to
    // 4. A frame on top lowers the Up limit to 2, and a camera raises the Down limit to 3.
    return {Index<Count - below, Index> floor};
}

TCommandStates CommandStates(const TCommandInputs &In) {
    TCommandStates s{};
    const bool neither = !In.CameraMode && !In.SnowMode;
    s.AddLayer = neither;
    // Each mode's switch is disabled only by the other mode, so the current mode can still be
    // turned off.
    s.CameraMode = !In.SnowMode;
    s.SnowMode = !In.CameraMode;
    s.Undo = In.UndoActive;
    s.Redo = In.RedoActive;
    // Needs a selected row or snow mode, and is off for a nested slide. In snow mode without a row
    // Delete is on while Copy, and with it Cut, is off.
    s.Delete = !((!In.RowSelected && !In.SnowMode) || In.LayerIsNestedSlide);
    s.Paste = In.ClipboardHoldsLayer && neither;
    s.Copy = In.RowSelected && !In.LayerIsNestedSlide;
    s.Cut = s.Copy && s.Delete;
    s.Align = neither && In.LayerHasSelectedKeyFrame;
    s.ListView = In.ListHasRows;
    return s;
}

TResizeCursor CursorForHandle(int Handle, double Angle) {
    using C = TResizeCursor;
    switch (Handle) {
    case 0:
    case 10:
        return C::Arrow;
    case 1:
        return C::Move;
    case 11:
        return C::Hand;
    default:
        break;
    }
    if (Handle < 2 || Handle > 9)
        return C::Keep;
    // Sectors of the angle; exact borders fall into the first one.
    const double a = Angle;
    // The ranges expect an angle within -180..180. Sector 0 takes what is left: angles near 0 and
    // those beyond 157 or -157.
    int sector = 0;
    if (a > 22 && a < 67)
        sector = 1;
    else if (a > -67 && a < -22)
        sector = 2;
    else if ((a > 67 && a < 113) || (a > -113 && a < -67))
        sector = 3;
    else if (a > 113 && a < 157)
        sector = 4;
    else if (a > -157 && a < -113)
        sector = 5;
    // One column per sector. Handle 8 uses the last row: Horizontal at angle 0, Vertical at 90,
    // which is sector 3.
    static const C rows[4][6] = {
        {C::DiagonalNWSE, C::Vertical, C::Horizontal, C::DiagonalNESW, C::Horizontal, C::Vertical},
        {C::DiagonalNESW, C::Horizontal, C::Vertical, C::DiagonalNWSE, C::Vertical, C::Horizontal},
        {C::Vertical, C::DiagonalNESW, C::DiagonalNWSE, C::Horizontal, C::DiagonalNWSE,
         C::DiagonalNESW},
        {C::Horizontal, C::DiagonalNWSE, C::DiagonalNESW, C::Vertical, C::DiagonalNESW,
         C::DiagonalNWSE},
    };
    // Handles 2, 5 | 3, 4 | 6, 7 | 8, 9.
    static const int rowOfHandle[10] = {0, 0, 0, 1, 1, 0, 2, 2, 3, 3};
    return rows[rowOfHandle[Handle]][sector];
}

void DefaultEditorSize(int ScreenWidth, int ScreenHeight, int &Width, int &Height) {
    // Dividing first drops the remainder before multiplying: a 1366 x 768 screen gives 68 * 19 =
    // 1292 by 76 * 9 = 684.
    Width = ScreenWidth / 20 * 19;
    Height = ScreenHeight / 10 * 9;
}

TEditorSettings LoadEditorSettings(int ScreenHeight) {
    TEditorSettings s;
    s.KeyFramePanel = ScreenHeight > 768;
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key)) {
        // Without the settings key the view starts as 1, whereas an opened key lacking the value
        // gives 0 below.
        s.LayersView = 1;
        return s;
    }
    s.WindowState = int(key.ReadInteger("FormEditorWS").value_or(0));
    if (s.WindowState == 0) {
        if (auto w = key.ReadInteger("FormEditorW"))
            s.Width = int(*w);
        if (auto h = key.ReadInteger("FormEditorH"))
            s.Height = int(*h);
    }
    s.KeyFramePanel = key.ReadBool("FormEditorKFP").value_or(s.KeyFramePanel);
    // The value's presence alone means hidden and its content is ignored, which is why
    // SaveEditorSettings writes false for a hidden hint.
    s.VideoHintHidden = key.ValueExists("FormEditorPV");
    s.CameraHintTag = int(key.ReadInteger("FormEditorVHC").value_or(0));
    s.LayersView = int(key.ReadInteger("FormEditorLayersT").value_or(0));
    return s;
}

void SaveEditorSettings(const TEditorSettings &Settings) {
    platform::settings::TSettingsKey key;
    if (!OpenProgramSettingsKey(&key))
        return;
    key.WriteInteger("FormEditorWS", Settings.WindowState);
    // Width and height are written only as a pair and only for state 0; otherwise the size stored
    // earlier stays.
    if (Settings.WindowState == 0 && Settings.Width && Settings.Height) {
        key.WriteInteger("FormEditorW", *Settings.Width);
        key.WriteInteger("FormEditorH", *Settings.Height);
    }
    key.WriteBool("FormEditorKFP", Settings.KeyFramePanel);
    if (Settings.VideoHintHidden)
        key.WriteBool("FormEditorPV", false);
    key.WriteInteger("FormEditorVHC", Settings.CameraHintTag);
    key.WriteInteger("FormEditorLayersT", Settings.LayersView);
}

TTopBarLayout TopBarLayout(int BarWidth) {
    auto button = [&](int below, int wide) {
        return BarWidth < below ? TTopBarButton{false, 40} : TTopBarButton{true, wide};
    };
    // Captions vanish one after another as the bar narrows. At 800 the camera button shrinks to 40
    // without a caption while the other two keep 160; at exactly 870 all three captions show.
    return {button(870, 168), button(744, 160), button(620, 160)};
}

std::string CloseQuestion(bool TemplateMode, bool TransitionTemplate) {
    if (!TemplateMode)
        return "Слайд был изменен. Сохранить изменения?";
    if (TransitionTemplate)
        return "Переход был изменен. Сохранить изменения?";
    return "Заставка была изменена. Сохранить изменения?";
}

std::string TemplateNameError(const std::string &Name, bool Exists) {
    if (Exists)
        return "Шаблон с таким именем уже существует.";
    static const char forbidden[] = {'\\', '/', ':', '*', '?', '"', '>', '<', '|', '\''};
    // The array has no terminating zero, so the search set is built from its begin and end.
    if (Name.find_first_of(std::string(std::begin(forbidden), std::end(forbidden))) ==
        std::string::npos)
        return {};
    std::string message = "Имя шаблона не должно содержать следующих знаков:\n";
    for (size_t i = 0; i < std::size(forbidden); ++i) {
        if (i > 0)
            message += ' ';
        message += forbidden[i];
    }
    return message;
}
