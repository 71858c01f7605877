// Photos put into templates keep their shape: a square drawn in the middle of a portrait and of
// a landscape photo is still square in the player after every effect template and in every
// slide of the slideshow wizard's show.

#include "tests/editor/PlayerFrames.h"
#include "tests/editor/StripWindowFixture.h"

#include <QAbstractButton>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "editor/storyboard/ActionsEffects.h"
#include "project/ShowTemplates.h"
#include "widgets/ThumbnailView.h"

namespace {

const QColor Ground(30, 200, 40), Square(200, 30, 200);

bool isSquareColour(TColor32 c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return std::abs(r - Square.red()) < 50 && std::abs(g - Square.green()) < 50 &&
           std::abs(b - Square.blue()) < 50;
}

// Width : height of every patch of the square's colour in Frame (small specks left out).
std::vector<double> squareShapes(const TBitmap32 &Frame) {
    const int w = Frame.Width(), h = Frame.Height();
    std::vector<char> seen(size_t(w) * size_t(h), 0);
    std::vector<double> shapes;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[size_t(y0) * w + x0] || !isSquareColour(Frame.Pixel(x0, y0)))
                continue;
            int left = x0, right = x0, top = y0, bottom = y0, count = 0;
            std::vector<std::pair<int, int>> todo{{x0, y0}};
            seen[size_t(y0) * w + x0] = 1;
            while (!todo.empty()) {
                const auto [x, y] = todo.back();
                todo.pop_back();
                ++count;
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[size_t(ny) * w + nx] ||
                        !isSquareColour(Frame.Pixel(nx, ny)))
                        continue;
                    seen[size_t(ny) * w + nx] = 1;
                    todo.emplace_back(nx, ny);
                }
            }
            if (count >= 40)
                shapes.push_back(double(right - left + 1) / (bottom - top + 1));
        }
    return shapes;
}

class TemplatePhotoShapesTest : public StripWindowTest {
protected:
    // A photo of Width x Height with a square in its middle, a third of its shorter side.
    std::string squarePhoto(const std::string &Name, int Width, int Height) {
        const std::string file = (root / Name).string();
        QImage image(Width, Height, QImage::Format_RGB32);
        image.fill(Ground);
        const int side = std::min(Width, Height) / 3;
        QPainter(&image).fillRect((Width - side) / 2, (Height - side) / 2, side, side, Square);
        EXPECT_TRUE(image.save(QString::fromStdString(file), nullptr, 95));
        return file;
    }
    void SetUp() override {
        StripWindowTest::SetUp();
        portrait = squarePhoto("portrait.jpg", 600, 800);
        landscape = squarePhoto("landscape.jpg", 800, 600);
    }
    // The squares the player shows at the middle of slide Index, once one is there.
    std::vector<double> squaresOfSlide(TMainForm &Window, int Index) {
        TSlide *slide = SlideContainer->GetItems(Index);
        const TBitmap32 frame =
            PlayerFrameAt(Window, slide->mBeginTime + slide->mTimeLength / 2,
                          [](const TBitmap32 &f) { return !squareShapes(f).empty(); });
        return squareShapes(frame);
    }
    static void expectSquares(const std::vector<double> &Shapes) {
        ASSERT_FALSE(Shapes.empty()) << "the photo's square is seen";
        for (double shape : Shapes)
            EXPECT_NEAR(shape, 1.0, 0.15) << "width : height of the photo's square";
    }
    std::string portrait, landscape;
};

TEST_F(TemplatePhotoShapesTest, EffectTemplatesKeepPortraitAndLandscapePhotosInShape) {
    TMainForm &window = started();
    window.PageControl->setCurrentIndex(1);
    TActionsEffects &effects = *window.ActionsEffects;
    effects.ShowEffects(0);
    QCoreApplication::processEvents();
    TThumbnailView *view = effects.BrowserEffects;
    ASSERT_GE(view->Count(), 4);
    for (int t = 0; t < view->Count(); ++t)
        for (const std::string &photo : {portrait, landscape}) {
            SCOPED_TRACE(view->Caption(t).toStdString() + " with " + photo);
            window.ActionsStoryBoard->AddImages({photo});
            const int cell = SlideContainer->Count() - 1;
            window.TimeLine->DeselectAll(-1);
            window.TimeLine->SelectFrame(cell, true, true);
            view->SetSelectedIndex(t);
            view->EnsureVisible(t);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {},
                               view->ThumbnailRect(t).center() - QPoint(0, view->ViewTop()));
            ASSERT_TRUE(SlideContainer->GetItems(cell)->mIsEffectApply);
            expectSquares(squaresOfSlide(window, cell));
        }
}

// Every show template of the wizard holds slides of one to four photo frames; between the title
// and the final slide (whose texts cross their photos) every photo keeps its square square.
TEST_F(TemplatePhotoShapesTest, WizardShowsKeepPortraitAndLandscapePhotosInShape) {
    TMainForm &window = started();
    photos = {portrait, landscape, portrait, landscape, portrait, landscape, portrait};
    const std::pair<QString, QString> templates[] = {{"Универсальные", "Классика"},
                                                     {"Универсальные", "Мозаика"},
                                                     {"Праздники", "День рождения"}};
    for (const auto &[category, name] : templates) {
        window.ActionsProject->SetModified(false); // the new show asks nothing
        makeWizardShow(category, name);
        ASSERT_GT(SlideContainer->Count(), 2) << name.toStdString();
        for (int i = 1; i + 1 < SlideContainer->Count(); ++i) {
            TSlide *slide = SlideContainer->GetItems(i);
            const size_t shown = size_t(CountPlaceholderGroups(slide));
            SCOPED_TRACE(name.toStdString() + ", slide " + std::to_string(i) + " of " +
                         std::to_string(shown) + " photos");
            const TBitmap32 frame =
                PlayerFrameAt(window, slide->mBeginTime + slide->mTimeLength / 2,
                              [&](const TBitmap32 &f) { return squareShapes(f).size() >= shown; });
            const std::vector<double> shapes = squareShapes(frame);
            EXPECT_EQ(shapes.size(), shown) << "every photo's square is seen";
            expectSquares(shapes);
        }
    }
}

} // namespace
