/*
 * Checks the slide editor's rules as plain functions of their inputs, with no window: captions,
 * limits, alignment, which commands are enabled, cursors, the top bar and messages. Most tests
 * walk a table of cases that sit on both sides of a limit and name the failing case in the
 * message. The last two use a settings file of their own, which the fixture puts in place before
 * each test and takes away after it.
 */
#include "slideeditor/SlideEditorRules.h"

#include "layers/LayerSnow.h"
#include "layers/ZelOpenGLLayers.h"
#include "platform/settings/SettingsKey.h"
#include "core/ZelFormUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

TEST(SlideEditorRules, CaptionsByKindAndUserName) {
    TZelLayerRectangle rectangle;
    TZelLayerStar star;
    TZelLayer3DText text;
    // The line break inside the text must come out as a space, since a caption takes one row.
    text.fText = "two\rlines";
    TZelLayerImage photo;
    photo.EffectsAndCropData.FileName = "/pictures/sea view.jpg";
    TZelLayerClipart clip;
    TZelLayerVideo video;
    TZelLayerSlide finalSlide;
    // This flag alone turns the nested slide into the final one, which has its own caption and the
    // icon after the usual one.
    finalSlide.mCurrentSlide = false;
    TLayerSnow snow;
    struct Case {
        const TLayer *layer;
        std::string source, caption;
        int icon;
    };
    // The photo's name comes from the layer itself, while the clipart and the video take theirs
    // from the path passed in. For the clipart only "red" is left of "red bird.png".
    const Case cases[] = {
        {&rectangle, "", "Прямоугольник", rectangle.UserIcon},
        {&star, "", "Звезда", star.UserIcon},
        {&text, "", "two lines", text.UserIcon},
        {&photo, "", "sea view.jpg", photo.UserIcon},
        {&clip, "/clipart/red bird.png", "Клипарт - red", clip.UserIcon},
        {&video, "/clips/walk.mp4", "walk.mp4", video.UserIcon},
        {&finalSlide, "", "Финальный слайд", finalSlide.UserIcon + 1},
        {&snow, "", "Эффекты слайда", snow.UserIcon},
    };
    for (const Case &c : cases) {
        const TLayerCaption caption = GetLayerCaption(*c.layer, c.source);
        EXPECT_EQ(caption.Caption, c.caption);
        EXPECT_EQ(caption.Icon, c.icon) << c.caption;
    }
    // A name given by the user wins over the caption of the kind.
    rectangle.UserName = "Sky";
    EXPECT_EQ(GetLayerCaption(rectangle, "").Caption, "Sky");
}

TEST(SlideEditorRules, ListLeavesOutFramesBackgroundsCameraAndSnow) {
    TLayerRamka frame;
    TZelLayerBackground background;
    TLayerCamera camera;
    TLayerSnow snow;
    TZelLayerImage photo;
    TZelLayerEllipse ellipse;
    // The list's type is spelled out because the four pointers have different types, from which
    // the compiler could not deduce a common one.
    for (const TLayer *hidden :
         std::initializer_list<const TLayer *>{&frame, &background, &camera, &snow})
        EXPECT_FALSE(IsListedLayer(*hidden)) << hidden->name;
    EXPECT_TRUE(IsListedLayer(photo));
    EXPECT_TRUE(IsListedLayer(ellipse));
}

TEST(SlideEditorRules, VideoLimitAllowsFifteen) {
    struct Case {
        int videos, gifs;
        bool addVideo, addGif;
        std::string message;
    };
    const std::string both = "Невозможно добавить на слайд более 15 слоев видео и GIF-анимации.";
    // Videos and GIFs share one limit: 14 leave room for one more, 15 do not, and 8 + 7 are full
    // as well. The message names a single kind only when the slide holds nothing else and the same
    // kind is being added; 15 videos and a new GIF give the text for both.
    const Case cases[] = {
        {14, 0, true, false, ""},
        {7, 7, false, true, ""},
        {15, 0, true, false, "Невозможно добавить на слайд более 15 слоев видео."},
        {0, 15, false, true, "Невозможно добавить на слайд более 15 слоев GIF-анимации."},
        {15, 0, false, true, both},
        {8, 7, true, false, both},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VideoLimitMessage(c.videos, c.gifs, c.addVideo, c.addGif), c.message)
            << c.videos << " " << c.gifs;
}

TEST(SlideEditorRules, AlignmentKeepsTheSize) {
    const TFloatRect half{0.1f, 0.2f, 0.6f, 0.4f}; // 0.5 wide, 0.2 high
    struct Case {
        int tag;
        float left, top;
    };
    // The margin is 0.02. Right gives 1 - 0.02 - 0.5 = 0.48 and bottom 1 - 0.02 - 0.2 = 0.78.
    // Centring gives (1 - 0.5) / 2 = 0.25 across and (1 - 0.2) / 2 = 0.4 down. Tags 0 to 5 change
    // one direction each, and 6 centres both.
    const Case cases[] = {{0, 0.02f, 0.2f}, {1, 0.48f, 0.2f}, {2, 0.1f, 0.02f}, {3, 0.1f, 0.78f},
                          {4, 0.25f, 0.2f}, {5, 0.1f, 0.4f},  {6, 0.25f, 0.4f}};
    for (const Case &c : cases) {
        const TFloatRect r = AlignedRect(half, c.tag);
        EXPECT_NEAR(r.Left, c.left, 1e-6) << c.tag;
        EXPECT_NEAR(r.Top, c.top, 1e-6) << c.tag;
        EXPECT_NEAR(r.Right - r.Left, 0.5, 1e-6) << c.tag;
        EXPECT_NEAR(r.Bottom - r.Top, 0.2, 1e-6) << c.tag;
    }
}

TEST(SlideEditorRules, OrderButtonsStopAtFramesAndCamera) {
    struct Case {
        int index, count;
        bool frame, camera, cameraMode, up, down;
    };
    // Index 0 belongs to the background, so layer 1 cannot go down. A frame takes the top place,
    // which makes 2 of 4 the highest a layer can reach; a camera takes a low place, which makes 2
    // the lowest.
    const Case cases[] = {
        {1, 3, false, false, false, true, false},   // background 0, layer 1 at the bottom
        {2, 3, false, false, false, false, true},   // top layer
        {2, 4, true, false, false, false, true},    // under the frame
        {2, 4, false, true, false, true, false},    // just above the camera
        {2, 4, false, false, true, false, false},   // camera mode
        {-1, 4, false, false, false, false, false}, // nothing selected
    };
    for (const Case &c : cases) {
        const TOrderStates s = OrderButtonStates(c.index, c.count, c.frame, c.camera, c.cameraMode);
        EXPECT_EQ(s.Up, c.up) << c.index << "/" << c.count;
        EXPECT_EQ(s.Down, c.down) << c.index << "/" << c.count;
    }
}

TEST(SlideEditorRules, CommandStatesFollowModesAndSelection) {
    TCommandInputs in;
    in.RowSelected = true;
    in.LayerHasSelectedKeyFrame = true;
    in.ClipboardHoldsLayer = true;
    in.ListHasRows = true;
    TCommandStates s = CommandStates(in);
    EXPECT_TRUE(s.AddLayer && s.Copy && s.Cut && s.Paste && s.Delete && s.Align && s.ListView);

    // The selection is left as it was, so the commands refused now are refused because of the mode
    // alone.
    in.CameraMode = true;
    s = CommandStates(in);
    EXPECT_FALSE(s.AddLayer || s.SnowMode || s.Paste || s.Align);
    // The button must stay enabled, as it is also the way out of the mode.
    EXPECT_TRUE(s.CameraMode);

    in = {};
    in.SnowMode = true; // delete removes the slide effect without a row
    s = CommandStates(in);
    EXPECT_TRUE(s.Delete);
    EXPECT_FALSE(s.CameraMode || s.Copy || s.Cut);

    in = {};
    in.RowSelected = true;
    // The row is selected, yet a nested slide may be neither deleted nor copied nor cut.
    in.LayerIsNestedSlide = true;
    s = CommandStates(in);
    EXPECT_FALSE(s.Delete || s.Copy || s.Cut);
}

TEST(SlideEditorRules, ResizeCursorsBySector) {
    using C = TResizeCursor;
    struct Case {
        int handle;
        double angle;
        C cursor;
    };
    // The cursor follows the turned shape in steps of about 45 degrees: handle 2 is a diagonal at
    // 0 and vertical at 45, handle 6 is vertical at 0 and horizontal at 90, and half a turn brings
    // handle 7 back to vertical. The last five rows ask for values that are not resize handles;
    // there the angle plays no part.
    const Case cases[] = {
        {6, 90, C::Horizontal},     {6, 0, C::Vertical},   {2, 0, C::DiagonalNWSE},
        {2, 45, C::Vertical},       {3, -45, C::Vertical}, {8, 120, C::DiagonalNESW},
        {9, -130, C::DiagonalNWSE}, {7, 180, C::Vertical}, {4, 67, C::DiagonalNESW},
        {5, -113, C::DiagonalNWSE}, {0, 45, C::Arrow},     {10, 0, C::Arrow},
        {1, 30, C::Move},           {11, 0, C::Hand},      {12, 0, C::Keep},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CursorForHandle(c.handle, c.angle), c.cursor) << c.handle << " at " << c.angle;
}

TEST(SlideEditorRules, TopBarDropsCaptionsByWidth) {
    struct Case {
        int width;
        bool camera, snow, add;
    };
    // The widths come in pairs around each limit: below 870 the camera button loses its caption,
    // below 744 the snow button, and below 620 the button that adds a layer.
    const Case cases[] = {
        {870, true, true, true},   {869, false, true, true},  {744, false, true, true},
        {743, false, false, true}, {620, false, false, true}, {619, false, false, false},
    };
    for (const Case &c : cases) {
        const TTopBarLayout l = TopBarLayout(c.width);
        EXPECT_EQ(l.CameraMode.Caption, c.camera) << c.width;
        EXPECT_EQ(l.SnowMode.Caption, c.snow) << c.width;
        EXPECT_EQ(l.AddLayer.Caption, c.add) << c.width;
        // A button without its caption shrinks to 40, which leaves room for the picture.
        EXPECT_EQ(l.CameraMode.Width, c.camera ? 168 : 40);
        EXPECT_EQ(l.AddLayer.Width, c.add ? 160 : 40);
    }
}

TEST(SlideEditorRules, CloseQuestionsAndTemplateNames) {
    EXPECT_EQ(CloseQuestion(false, false), "Слайд был изменен. Сохранить изменения?");
    EXPECT_EQ(CloseQuestion(true, true), "Переход был изменен. Сохранить изменения?");
    EXPECT_EQ(CloseQuestion(true, false), "Заставка была изменена. Сохранить изменения?");
    // The second argument tells whether the name is taken already.
    EXPECT_EQ(TemplateNameError("Summer", false), "");
    EXPECT_EQ(TemplateNameError("Summer", true), "Шаблон с таким именем уже существует.");
    const std::string refused = TemplateNameError("a:b", false);
    EXPECT_EQ(refused, "Имя шаблона не должно содержать следующих знаков:\n\\ / : * ? \" > < | '");
    // Any one of the forbidden characters brings the same full message, whichever it was and
    // wherever it stands.
    for (const char *name : {"a/b", "x'y", "q?", "p|"})
        EXPECT_EQ(TemplateNameError(name, false), refused) << name;
}

namespace {

// Points the settings at a file of this test and restores the standard one after.
class EditorSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // The process number in the name keeps test programs that run at the same time from
        // sharing a file.
        file = (std::filesystem::temp_directory_path() /
                ("kalvaris-editor-settings-" + std::to_string(::getpid()) + ".ini"))
                   .string();
        // Clears a file left by an earlier run, so that the tests of defaults really start without
        // saved values.
        std::filesystem::remove(file);
        previous = platform::settings::SetSettingsFileName(file);
    }
    void TearDown() override {
        // The former name is put back first; otherwise later tests in the same program would go on
        // using this file.
        platform::settings::SetSettingsFileName(previous);
        std::filesystem::remove(file);
    }
    std::string file, previous;
};

} // namespace

TEST_F(EditorSettingsTest, DefaultSizeAndKeyFramePanelByScreenHeight) {
    int w = 0, h = 0;
    DefaultEditorSize(1366, 768, w, h);
    EXPECT_EQ(w, 1292);
    EXPECT_EQ(h, 684);
    // Nothing is saved yet, so the default decides, and it depends on the screen: the panel is
    // closed up to a height of 768 and open from 769.
    EXPECT_FALSE(LoadEditorSettings(768).KeyFramePanel);
    EXPECT_TRUE(LoadEditorSettings(769).KeyFramePanel);
    EXPECT_EQ(LoadEditorSettings(769).LayersView, 0);
}

TEST_F(EditorSettingsTest, SavedValuesComeBack) {
    TEditorSettings s;
    s.Width = 1000;
    s.Height = 800;
    // The default for a height of 1080 would be true, so reading false back proves that the value
    // was stored.
    s.KeyFramePanel = false;
    s.VideoHintHidden = true;
    s.CameraHintTag = 1;
    s.LayersView = 1;
    SaveEditorSettings(s);
    const TEditorSettings back = LoadEditorSettings(1080);
    EXPECT_EQ(back.Width, 1000);
    EXPECT_EQ(back.Height, 800);
    EXPECT_FALSE(back.KeyFramePanel);
    EXPECT_TRUE(back.VideoHintHidden);
    EXPECT_EQ(back.CameraHintTag, 1);
    EXPECT_EQ(back.LayersView, 1);

    // A maximised window keeps the last normal size; the video hint counts by presence.
    s.WindowState = 2;
    // A width that must not come back: with the maximised state loaded, the settings carry no
    // width at all, neither this 10 nor the 1000 saved before.
    s.Width = 10;
    s.VideoHintHidden = false;
    SaveEditorSettings(s);
    const TEditorSettings max = LoadEditorSettings(1080);
    EXPECT_EQ(max.WindowState, 2);
    EXPECT_FALSE(max.Width.has_value());
    // Saving false does not remove the mark written by the first save, so a hint once hidden stays
    // hidden.
    EXPECT_TRUE(max.VideoHintHidden);
}
