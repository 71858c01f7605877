// DVDs of a 16:9 show made through the video maker's window in both norms: the title keeps the
// show's proportions on the 4:3 frame (black bars of the norm's pixel shape), the disc reads as
// a DVD, and a long menu title stays inside the menu in the editor and on the disc.

#include "QlvFormFixture.h"
#include "core/ZelFormUtils.h"
#include "platform/dvd/ToolProcess.h"
#include "videomaker/dvd/FrameDvdDisc.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "widgets/ThumbnailView.h"

#include "tests/videomaker/app/SmallShow.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The rows of a frame's centre column that hold picture, not the black bars around it.
struct TRows {
    int First = -1, Last = -1;
    int Count() const { return First < 0 ? 0 : Last - First + 1; }
};

TRows PictureRows(const QImage &Frame) {
    TRows rows;
    for (int y = 0; y < Frame.height(); ++y) {
        const QColor c = Frame.pixelColor(Frame.width() / 2, y);
        if (std::max({c.red(), c.green(), c.blue()}) > 60) {
            if (rows.First < 0)
                rows.First = y;
            rows.Last = y;
        }
    }
    return rows;
}

// The columns of a frame's centre row that hold picture (the label's dark grey ground and
// brighter), not black bars beside it.
TRows PictureColumns(const QImage &Frame) {
    TRows columns;
    for (int x = 0; x < Frame.width(); ++x) {
        const QColor c = Frame.pixelColor(x, Frame.height() / 2);
        if (std::max({c.red(), c.green(), c.blue()}) > 25) {
            if (columns.First < 0)
                columns.First = x;
            columns.Last = x;
        }
    }
    return columns;
}

// Mean difference of the colour channels of two pictures' equal areas.
double MeanDifference(const QImage &A, const QRect &InA, const QImage &B) {
    double sum = 0;
    int n = 0;
    for (int y = 0; y < InA.height(); ++y)
        for (int x = 0; x < InA.width(); ++x) {
            const QColor a = A.pixelColor(InA.x() + x, InA.y() + y), b = B.pixelColor(x, y);
            sum += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
            n += 3;
        }
    return n ? sum / n : 255;
}

// Width over height of the white label on dark grey (40) in the middle of a frame, as shown with
// pixels of PixelAspect: the runs through the centre row and column, each pixel counted by how
// far it is from the ground to white, so that soft edges measure to a fraction of a pixel.
double LabelProportion(const QImage &Frame, double PixelAspect) {
    const auto white = [&](int x, int y) {
        return std::clamp((Frame.pixelColor(x, y).lightness() - 40) / 215.0, 0.0, 1.0);
    };
    const int cx = Frame.width() / 2, cy = Frame.height() / 2;
    double w = 0, h = 0;
    for (int x = 0; x < Frame.width(); ++x)
        w += white(x, cy);
    for (int y = 0; y < Frame.height(); ++y)
        h += white(cx, y);
    return h > 0 ? w * PixelAspect / h : 0;
}

// The sample aspect ratio of the file's video as a number; 1 when it gives none.
double PixelAspectOf(const std::string &File) {
    double pixel = 1;
    DecodeStream(File, AVMEDIA_TYPE_VIDEO, [&](const AVCodecContext &dec, const AVFrame &) {
        if (dec.sample_aspect_ratio.num > 0)
            pixel = av_q2d(dec.sample_aspect_ratio);
        return false;
    });
    return pixel;
}

// Where the menu editor's View lies in a DVD frame of FrameRows rows: as large as the frame shown
// with the norm's pixel shape takes it, centred, in the frame's own pixels.
QRect MenuPictureRect(const TBitmap32 &View, int FrameRows) {
    const double pixel = (4.0 / 3.0) / (720.0 / FrameRows);
    const double scale = std::min(720.0 * pixel / View.Width(), double(FrameRows) / View.Height());
    const int picW = std::min(720, int(std::lround(View.Width() * scale / pixel)));
    const int picH = int(std::lround(View.Height() * scale));
    return {(720 - picW) / 2, (FrameRows - picH) / 2, picW, picH};
}

class QlvFormDvdPictureTest : public QlvFormFixture {
protected:
    // One slide of a photo of the show's shape: a white label of 7:8 on dark grey, on a ground of
    // the
    // same grey.
    void ShowLabel(int Aspect) {
        SlideContainer->SetAspect(Aspect);
        QImage photo(640, Aspect == 0 ? 480 : 360, QImage::Format_RGB32);
        photo.fill(QColor(40, 40, 40));
        const int h = photo.height() * 2 / 3, w = h * 7 / 8;
        QPainter(&photo).fillRect((photo.width() - w) / 2, (photo.height() - h) / 2, w, h,
                                  Qt::white);
        ASSERT_TRUE(photo.save(QString::fromStdString(path("label.png"))));
        AddPhotoSlide(path("label.png"));
        // The slide's ground is the photo's grey from edge to edge: black at a frame's sides is
        // then the DVD's own bars.
        const float grey = 40 / 255.0f;
        static_cast<TLayerBackground &>(*SlideContainer->GetItems(0)->GetItems(0))
            .setColor({grey, grey, grey});
        TConvertJob show;
        show.SoundShow.TotalTime = SlideContainer->mAllTime;
        form->SetShow("Show", show, Aspect);
        form->resize(800, 600);
        form->show();
    }
    // PAL and NTSC discs, with and without a menu, of a show of Aspect (0 4:3, 2 16:9).
    void ExpectLabelShapeOnEveryDisc(int Aspect);
    void WaitForDvd() {
        (void)QTest::qWaitFor([&] { return form->Page() != TQlvPage::PageConvert; }, 180000);
        ASSERT_EQ(form->Page(), TQlvPage::PageFinish);
        ASSERT_EQ(dialogs.Messages.back(), "Создание DVD завершено.");
    }
};

TEST_F(QlvFormDvdPictureTest, WideShowOnPalAndNtscDiscsWithALongMenuTitle) {
    if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/spumux") ||
        !fs::exists("/usr/bin/lsdvd"))
        GTEST_SKIP() << "the DVD tools are not installed";
    struct Norm {
        int Preset;
        const char *Name, *Height, *Fps;
        int PictureRows, FrameRows;
    } norms[] = {{0, "PAL", "Height: 576", "FPS: 25.00", 432, 576},
                 {1, "NTSC", "Height: 480", "FPS: 29.97", 360, 480}};
    const std::string longTitle = "Летний отпуск на море 2025: лучшие дни нашего путешествия";
    for (const Norm &n : norms) {
        SCOPED_TRACE(n.Name);
        if (n.Preset > 0) {
            ASSERT_EQ(MakeForm(), "");
        }
        // Light grey slides from edge to edge: the black around them is the DVD's.
        for (int i = 0; i < 2; ++i) {
            auto slide = std::make_unique<TSlide>();
            slide->mTimeLength = 1;
            slide->mAnimationLength = 0;
            auto background = std::make_unique<TLayerBackground>();
            background->setColor({0.8f, 0.8f, 0.8f});
            background->createGeometry(true);
            slide->Add(std::move(background));
            slide->AddRef(0);
            SlideContainer->AddSlide(std::move(slide));
        }
        TConvertJob show;
        show.SoundShow.TotalTime = SlideContainer->mAllTime;
        form->SetShow("Show", show, 2);
        form->resize(800, 600);
        form->show();
        form->ApplyMode(TQlvMode::Dvd);
        form->FrameDvdTemplates->Browser->SetSelectedIndex(1); // the first menu template
        Click(form->NextButton);
        ASSERT_EQ(form->Page(), TQlvPage::PageEditMenu);
        TActionsDVD &dvd = *form->ActionsDVD;
        ASSERT_NE(dvd.DvdOptions, nullptr);
        ASSERT_NE(dvd.TitleLayer, nullptr);
        dvd.DvdOptions->FDurationMenu = 1; // a short menu keeps this quick

        // The long title shrinks into the menu while it is typed.
        form->FrameDvdMenuEdit->EditMenuTitle->setText(QString::fromStdString(longTitle));
        (void)QTest::qWaitFor(
            [&] {
                return dvd.TitleLayer->OriginalText == longTitle &&
                       dvd.TitleLayer->Location.Right <= dvd.MenuView.Bitmap.Width();
            },
            10000);
        ASSERT_EQ(dvd.TitleLayer->OriginalText, longTitle);
        const int menuW = dvd.MenuView.Bitmap.Width();
        const TFloatRect title = dvd.TitleLayer->Location;
        EXPECT_GE(title.Left, 0);
        EXPECT_LE(title.Right, menuW);
        EXPECT_GT(title.Right - title.Left, menuW / 3); // shrunk, not vanished
        if (n.Preset == 0) {
            QDir().mkpath("gallery");
            EXPECT_TRUE(form->grab().save("gallery/videomaker-gallery-dvd-menu-long-title.png"));
        }
        const TBitmap32 view = dvd.RenderMenuView();

        Click(form->NextButton);
        Click(form->FrameDvdDisc->ButtonFolders);
        ASSERT_EQ(form->Page(), TQlvPage::PageParams);
        form->PresetBox->setCurrentIndex(n.Preset);
        EXPECT_EQ(form->FrameHeightEdit->text().toInt(), n.PictureRows);
        const fs::path disc = folder / (std::string("disc") + n.Name);
        fs::create_directories(disc);
        dialogs.FolderAnswers.push_back(disc.string());
        Click(form->NextButton);
        (void)QTest::qWaitFor([&] { return form->Page() != TQlvPage::PageConvert; }, 180000);
        ASSERT_EQ(form->Page(), TQlvPage::PageFinish);
        ASSERT_EQ(dialogs.Messages.back(), "Создание DVD завершено.");

        const fs::path videoTs = disc / "DVD" / "VIDEO_TS";
        platform::dvd::ToolRun lsdvd;
        lsdvd.Program = "lsdvd";
        lsdvd.Arguments = {"-v", (disc / "DVD").string()};
        std::string info;
        for (const std::string &line : platform::dvd::runTool(lsdvd).Lines)
            info += line + "\n";
        EXPECT_NE(info.find("Title: 01"), std::string::npos) << info;
        EXPECT_NE(info.find(n.Height), std::string::npos) << info;
        EXPECT_NE(info.find(n.Fps), std::string::npos) << info;

        // The title: the 16:9 picture between black bars, as high as the norm's pixels ask.
        const QImage frame = FrameOfVideo((videoTs / "VTS_01_1.VOB").string(), 12);
        ASSERT_EQ(frame.height(), n.FrameRows);
        const TRows rows = PictureRows(frame);
        EXPECT_NEAR(rows.Count(), n.PictureRows, 4);
        EXPECT_NEAR(rows.First, (n.FrameRows - n.PictureRows) / 2, 3);

        // The menu on the disc is the editor's picture, the shrunk title included.
        const QImage menu = FrameOfVideo((videoTs / "VTS_01_0.VOB").string(), 5);
        ASSERT_FALSE(menu.isNull());
        const QRect picture = MenuPictureRect(view, n.FrameRows);
        const int picW = picture.width(), picH = picture.height();
        const QImage expected =
            view.ToQImage().scaled(picW, picH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanDifference(menu, picture, expected), 20);
        // The title's right end, where the cut used to be, matches as well.
        const int x0 = picture.x() + int(title.Left * picW / view.Width());
        const int x1 = picture.x() + int(title.Right * picW / view.Width());
        const int y0 = picture.y() + int(title.Top * picH / view.Height());
        const int y1 = picture.y() + int(title.Bottom * picH / view.Height());
        const QRect end(std::max(x0, x1 - 40), y0, std::min(40, x1 - x0), std::max(1, y1 - y0));
        EXPECT_LT(MeanDifference(menu, end, expected.copy(end.translated(-picture.topLeft()))), 30);
    }
}

// The label of a show keeps its shape on every DVD: PAL and NTSC, 4:3 and 16:9 shows, with and
// without a menu. Its proportions in the title, shown with the disc's pixel shape, are those of
// the same show made as HD video.
void QlvFormDvdPictureTest::ExpectLabelShapeOnEveryDisc(int Aspect) {
    struct Row {
        int Aspect; // of the show: 0 4:3, 2 16:9
        int Norm;   // the format box: 0 PAL, 1 NTSC
        bool Menu;
    };
    std::vector<Row> rows;
    for (const int norm : {0, 1})
        for (const bool menu : {false, true})
            rows.push_back({Aspect, norm, menu});
    double hd[3] = {};
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.Aspect == 0 ? "4:3" : "16:9") + (r.Norm ? " NTSC" : " PAL") +
                     (r.Menu ? " with menu" : ""));
        ASSERT_EQ(MakeForm(), "");
        ShowLabel(r.Aspect);
        if (hd[r.Aspect] == 0) {
            form->ApplyMode(TQlvMode::Choice);
            Click(form->HdButton);
            dialogs.SaveAnswers.push_back(path("hd.mp4"));
            Click(form->NextButton);
            WaitForConversion();
            hd[r.Aspect] = LabelProportion(FrameOfVideo(path("hd.mp4"), 5), 1);
            EXPECT_NEAR(hd[r.Aspect], 7.0 / 8, 0.01);
            ASSERT_EQ(MakeForm(), "");
            ShowLabel(r.Aspect);
        }
        form->ApplyMode(TQlvMode::Dvd);
        form->FrameDvdTemplates->Browser->SetSelectedIndex(r.Menu ? 1 : 0);
        Click(form->NextButton);
        TBitmap32 view;
        if (r.Menu) {
            ASSERT_EQ(form->Page(), TQlvPage::PageEditMenu);
            form->ActionsDVD->DvdOptions->FDurationMenu = 1;
            view = form->ActionsDVD->RenderMenuView();
            Click(form->NextButton);
        }
        Click(form->FrameDvdDisc->ButtonFolders);
        ASSERT_EQ(form->Page(), TQlvPage::PageParams);
        form->PresetBox->setCurrentIndex(r.Norm);
        const fs::path disc = folder / ("disc" + std::to_string(&r - rows.data()));
        fs::create_directories(disc);
        dialogs.FolderAnswers.push_back(disc.string());
        Click(form->NextButton);
        WaitForDvd();
        const std::string title = (disc / "DVD" / "VIDEO_TS" / "VTS_01_1.VOB").string();
        const double pixel = PixelAspectOf(title);
        EXPECT_NEAR(pixel, r.Norm ? 8.0 / 9 : 16.0 / 15, 0.001);
        const QImage frame = FrameOfVideo(title, 5);
        ASSERT_FALSE(frame.isNull());
        EXPECT_NEAR(LabelProportion(frame, pixel) / hd[r.Aspect], 1, 0.01);
        // A 4:3 disc shows a 4:3 show from edge to edge and a 16:9 one across its whole width:
        // no black bars at the sides beyond a pixel or two, nor above a 4:3 show.
        const TRows columns = PictureColumns(frame);
        EXPECT_LE(columns.First, 2);
        EXPECT_GE(columns.Last, frame.width() - 3);
        if (r.Aspect == 0) {
            const QImage column = frame.copy(frame.width() / 4, 0, 1, frame.height());
            const TRows rows = PictureColumns(column.transformed(QTransform().rotate(90)));
            EXPECT_LE(rows.First, 2);
            EXPECT_GE(rows.Last, frame.height() - 3);
        }
        if (!r.Menu)
            continue;
        // The menu, shown with the same pixel shape, is the editor's picture.
        const QImage menu = FrameOfVideo((disc / "DVD" / "VIDEO_TS" / "VTS_01_0.VOB").string(), 5);
        ASSERT_FALSE(menu.isNull());
        const QRect picture = MenuPictureRect(view, frame.height());
        const QImage expected =
            view.ToQImage().scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanDifference(menu, picture, expected), 20);
    }
}

TEST_F(QlvFormDvdPictureTest, LabelOfA4To3ShowKeepsItsShapeOnEveryDisc) {
    if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/spumux"))
        GTEST_SKIP() << "the DVD tools are not installed";
    ExpectLabelShapeOnEveryDisc(0);
}

TEST_F(QlvFormDvdPictureTest, LabelOfA16To9ShowKeepsItsShapeOnEveryDisc) {
    if (!fs::exists("/usr/bin/dvdauthor") || !fs::exists("/usr/bin/spumux"))
        GTEST_SKIP() << "the DVD tools are not installed";
    ExpectLabelShapeOnEveryDisc(2);
}

TEST_F(QlvFormDvdPictureTest, TemplateListUsesTheWidthOfItsPanel) {
    TConvertJob show;
    form->SetShow("Show", show, 2);
    form->show();
    for (const int width : {800, 1100}) {
        SCOPED_TRACE(width);
        form->resize(width, 600);
        form->ApplyMode(TQlvMode::Dvd);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QApplication::processEvents();
        TThumbnailView *browser = form->FrameDvdTemplates->Browser;
        const int scrollBar = browser->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const TThumbnailGrid fit =
            FitThumbnailGrid(browser->width(), scrollBar, browser->ThumbnailWidth(), 4);
        EXPECT_GT(browser->width(), width - 100);
        EXPECT_EQ(browser->HorizontalBorder(), fit.HorizontalBorder);
        EXPECT_GE(browser->ColumnCount(), width / 250);
    }
}

} // namespace

// A DVD whose authoring tool fails is told in Russian through the window: the tool is named, its
// own English words are left to the log.
TEST_F(QlvFormDvdPictureTest, AuthoringFailureIsToldInRussian) {
    const fs::path tools = folder / "tools";
    fs::create_directories(tools);
    for (const auto &[name, body] :
         {std::pair{"dvdauthor", "echo 'ERR: cannot write to the disc'; exit 1"},
          std::pair{"spumux", "exit 0"}}) {
        std::ofstream(tools / name) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(tools / name, fs::perms::owner_all);
    }
    ShowLabel(0);
    form->DvdTools.Folder = tools.string();
    form->ApplyMode(TQlvMode::Dvd);
    form->FrameDvdTemplates->Browser->SetSelectedIndex(0); // no menu
    Click(form->NextButton);
    Click(form->FrameDvdDisc->ButtonFolders);
    ASSERT_EQ(form->Page(), TQlvPage::PageParams);
    fs::create_directories(folder / "disc");
    dialogs.FolderAnswers.push_back((folder / "disc").string());
    Click(form->NextButton);
    WaitWhile([&] { return form->Page() == TQlvPage::PageConvert; });
    ASSERT_FALSE(dialogs.Messages.empty());
    EXPECT_EQ(dialogs.Messages.back(),
              "Ошибка при создании DVD.\nПрограмма dvdauthor завершилась с ошибкой (код 1).");
    for (const std::string &message : dialogs.Messages)
        EXPECT_EQ(message.find("ERR"), std::string::npos) << message;
    EXPECT_EQ(form->FinishTitle->text().toStdString().find("ERR"), std::string::npos);
    QApplication::processEvents();
    QDir().mkpath("gallery");
    EXPECT_TRUE(form->grab().save("gallery/videomaker-gallery-dvd-authoring-failure.png"));
}
