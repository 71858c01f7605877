// The commands that make processed copies of many photos ("Случайные эффекты", the wizard's
// "Готово", a collage) keep the main window answering: the photos are processed on another
// thread while a timer of the window's thread fires, long work shows the progress window, and
// the copies hold the same pixels as a copy made from the photo decoded at full size.

#include "tests/editor/StripWindowFixture.h"

#include <QAction>
#include <QImage>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/templates/ActionsTitles.h"
#include "layers/EffectsAndCropData.h"
#include "layers/LayerImage.h"
#include "layers/LayerResources.h"
#include "layers/PictureRoutines.h"
#include "layers/ZelOpenGLLayers.h"
#include "widgets/ZelMessageDialog.h"

namespace {

// While installed, every processed copy waits until a timer of the window's thread has fired
// since the copy began: a copy made on the window's thread itself would wait in vain (the wait
// gives up after a while, and the copy counts as made while the window was frozen).
class TWindowAnswersDuringCopies {
public:
    TWindowAnswersDuringCopies() : mSaved(LayerEngineHooks().ProcessedPictureLimit) {
        mTimer.setInterval(0);
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            std::lock_guard lock(mMutex);
            ++mTicks;
            mTicked.notify_all();
        });
        mTimer.start();
        LayerEngineHooks().ProcessedPictureLimit = [this] {
            std::unique_lock lock(mMutex);
            const int seen = mTicks;
            ++Copies;
            if (mTicked.wait_for(lock, std::chrono::seconds(10), [&] { return mTicks > seen; }))
                ++CopiesWhileAnswering;
            return mSaved();
        };
    }
    ~TWindowAnswersDuringCopies() { LayerEngineHooks().ProcessedPictureLimit = mSaved; }

    int Copies = 0, CopiesWhileAnswering = 0; // read once the command returned

private:
    std::function<int()> mSaved;
    QTimer mTimer;
    std::mutex mMutex;
    std::condition_variable mTicked;
    int mTicks = 0;
};

class PhotoCommandsWindowTest : public StripWindowTest {
protected:
    void SetUp() override {
        StripWindowTest::SetUp();
        // Gradients larger than the copies' limit, so that each is reduced: a reduced decode
        // that missed a part of the crop or shifted it shows in every row and column. Blue is a
        // wave of 256 pixels, steep enough that a shift of one pixel of the copy shows, smooth
        // enough that two ways of reducing it agree (steps and kinks they blur differently).
        for (int i = 0; i < 4; ++i) {
            QImage image(2400, 1800, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const double wave = std::sin((x + y + 60 * i) * 2 * M_PI / 256);
                    image.setPixel(x, y,
                                   qRgb(x * 255 / 2399, y * 255 / 1799, int(128 + 127 * wave)));
                }
            large.push_back((root / ("large" + std::to_string(i) + ".jpg")).string());
            ASSERT_TRUE(image.save(QString::fromStdString(large.back()), nullptr, 95));
        }
    }

    // Every processed copy of the show's photos against the same crop of the photo decoded at
    // full size and then reduced to the limit; the number of copies compared.
    int expectCopiesAsFromTheFullPhoto() {
        int compared = 0;
        for (int s = 0; s < SlideContainer->Count(); ++s)
            for (int l = 0; l < SlideContainer->GetItems(s)->Count(); ++l) {
                auto *image =
                    dynamic_cast<TZelLayerImage *>(SlideContainer->GetItems(s)->GetItems(l));
                if (!image || image->EffectsAndCropData.CropFileName.empty())
                    continue;
                const TEffectsAndCropData &data = image->EffectsAndCropData;
                SCOPED_TRACE(data.FileName + " slide " + std::to_string(s));
                TBitmap32 full, copy;
                EXPECT_EQ(LoadPictureToBitmap32(&full, data.FileName, 0, 0), "");
                CropBitmap32(&full, data.ImageCrop);
                const int limit = LayerEngineHooks().ProcessedPictureLimit();
                if (full.Width() > limit || full.Height() > limit)
                    ResizeBitmap32(&full, limit, limit, true);
                EXPECT_EQ(LoadPictureToBitmap32(&copy, data.CropFileName, 0, 0), "");
                if (full.Empty() || copy.Empty())
                    continue;
                EXPECT_NEAR(copy.Width(), full.Width(), 1);
                EXPECT_NEAR(copy.Height(), full.Height(), 1);
                expectSamePicture(copy, full);
                ++compared;
            }
        return compared;
    }

    static void expectSamePicture(const TBitmap32 &Copy, const TBitmap32 &Reference) {
        int worst = 0;
        for (int fy = 1; fy < 16; ++fy)
            for (int fx = 1; fx < 16; ++fx) {
                const TColor32 a = Copy.Pixel(fx * Copy.Width() / 16, fy * Copy.Height() / 16);
                const TColor32 b =
                    Reference.Pixel(fx * Reference.Width() / 16, fy * Reference.Height() / 16);
                for (int shift : {0, 8, 16})
                    worst = std::max(worst,
                                     std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)));
            }
        EXPECT_LE(worst, 10) << "the copy's pixels differ from the full photo's crop";
    }

    std::vector<std::string> large;
};

TEST_F(PhotoCommandsWindowTest, RandomEffectsRunInTheProgressWindowWhileTheWindowAnswers) {
    TMainForm &window = started();
    window.PageControl->setCurrentIndex(1);
    window.ActionsEffects->ShowEffects(0);
    window.ActionsStoryBoard->AddImages(large);
    dialogs.DefaultButton = idYes;
    std::vector<std::string> progressTitles;
    execDialog = [&](QDialog &dialog) {
        if (dynamic_cast<TFormProgress *>(&dialog))
            progressTitles.push_back(dialog.windowTitle().toStdString());
        return -1;
    };
    int copies = 0, answering = 0;
    {
        TWindowAnswersDuringCopies watch;
        window.Action("ItemRandomEffects0")->trigger();
        copies = watch.Copies;
        answering = watch.CopiesWhileAnswering;
    }
    ASSERT_GE(SlideContainer->Count(), 4);
    for (int i = 0; i < SlideContainer->Count(); ++i)
        EXPECT_TRUE(SlideContainer->GetItems(i)->mIsEffectApply) << i;
    ASSERT_GT(copies, 0) << "the templates crop the photos";
    EXPECT_EQ(answering, copies) << "copies made while the window was frozen";
    ASSERT_FALSE(progressTitles.empty());
    EXPECT_EQ(progressTitles.front(), "Загрузка...") << "the slides are rebuilt in its window";
    EXPECT_GT(expectCopiesAsFromTheFullPhoto(), 0);
}

TEST_F(PhotoCommandsWindowTest, CollageAndWizardMakeTheirCopiesWhileTheWindowAnswers) {
    struct Case {
        const char *command;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"collage",
         [this] {
             const TTemplateViews &views = form->ActionsTitles->Views();
             form->ActionsTitles->ShowCollages(views.ButtonAllCollages);
             for (int i = 0; i < views.BrowserCollages->Count(); ++i)
                 if (views.BrowserCollages->Caption(i) == "Путешествие_1")
                     views.BrowserCollages->SetSelectedIndex(i);
             execDialog = [this](QDialog &dialog) {
                 auto *after = dynamic_cast<TFormAfterCollage *>(&dialog);
                 if (!after)
                     return -1;
                 after->AddFiles(large, TFormAfterCollage::skPhoto);
                 return int(QDialog::Accepted);
             };
             views.ButtonCollageAdd->click();
             execDialog = nullptr;
         }},
        {"wizard",
         [this] {
             photos = large;
             makeWizardShow();
         }},
    };
    started();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        form->ActionsProject->NewProject();
        int copies = 0, answering = 0;
        {
            TWindowAnswersDuringCopies watch;
            c.act();
            copies = watch.Copies;
            answering = watch.CopiesWhileAnswering;
        }
        ASSERT_GT(copies, 0) << "the template crops the photos";
        EXPECT_EQ(answering, copies) << "copies made while the window was frozen";
        EXPECT_GT(expectCopiesAsFromTheFullPhoto(), 0);
    }
}

} // namespace
