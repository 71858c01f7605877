/*
 * Drives the template dialogs through their own widgets and methods and checks what they leave
 * behind: button states, captions, results, recorded messages and changed layers. The fixture
 * supplies the show, the recording dialogs object and the paste host that the tests share. Where a
 * form runs modally, the code that answers it is queued before the blocking call. The after-paste
 * dialogs follow one path: slots or text lines come from a slide's groups or from given counts,
 * the test fills them, and applying writes the result to the layers of the slide.
 */
#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"
#include "tests/editor/templates/TemplatesFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>

#include "core/ZelUtils.h"
#include "editor/templates/AfterPasteDialogs.h"
#include "editor/templates/TemplateDialogs.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

class TemplateDialogsTest : public TemplatesFixture {};

TEST_F(TemplateDialogsTest, SlideTemplateNameIsTrimmedAndNeverBlank) {
    TFormSaveTemplateSlide form;
    EXPECT_EQ(form.windowTitle(), "Добавить в шаблоны");
    EXPECT_EQ(form.Edit->text(), "Новый шаблон");
    EXPECT_FALSE(form.GroupBoxVersion->isVisibleTo(&form));
    // Spaces alone count as blank and disable OK, while spaces around a word do not.
    form.Edit->setText("   ");
    EXPECT_FALSE(form.ButtonOk->isEnabled());
    form.Edit->setText("  Закат  ");
    EXPECT_TRUE(form.ButtonOk->isEnabled());

    std::vector<std::string> offered;
    int result = -1;
    // This has to be queued before exec, which does not return until the dialog closes; the clicks
    // then run inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.isVisible(); }));
        form.ButtonOk->click(); // refused by the event: stays open
        form.ButtonOk->click(); // accepted
    });
    // The callback decides whether the dialog may close. The first click makes the list one long,
    // so it returns false and the form stays open; the second makes it two long, so it returns
    // true and exec ends with Accepted.
    form.Prepare(
        [&](QObject *, const std::string &name) {
            offered.push_back(name);
            return offered.size() > 1;
        },
        "", "", "");
    result = form.exec();
    EXPECT_EQ(result, QDialog::Accepted);
    // Both offers carry the trimmed name although the field still held spaces on either side, so
    // trimming happens before the callback sees the name.
    EXPECT_EQ(offered, (std::vector<std::string>{"Закат", "Закат"}));
}

TEST_F(TemplateDialogsTest, MinimumVersionRows) {
    TFormSaveTemplateSlide form;
    ASSERT_EQ(form.ComboBoxVersion->count(), 4);
    EXPECT_EQ(form.ComboBoxVersion->itemText(2), "Версия 7.15 (видео в шаблонах)");
    // A new form asks for no minimum version, which is reported as an empty string and not as a
    // caption.
    EXPECT_EQ(form.GetSelectedVersion(), "");
    form.ComboBoxVersion->setCurrentIndex(3);
    EXPECT_EQ(form.GetSelectedVersion(), "8.0");
    EXPECT_EQ(form.GetSelectedVersionDate(), "08.08.2015");
}

TEST_F(TemplateDialogsTest, UpdateNoticeOpensTheDownloadPageAndStaysOpen) {
    {
        // The key has a block of its own, so it is destroyed before the form is created and the
        // form has to find the address in the stored settings.
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("WebLinks_Download", "https://example.org/download");
    }
    TFormPasteNewTemplate form(dialogs);
    form.show();
    form.ButtonUpdate->click();
    // The click hands the address to the dialogs object, which records it, so no browser is needed
    // here.
    EXPECT_EQ(dialogs.Addresses, (std::vector<std::string>{"https://example.org/download"}));
    EXPECT_TRUE(form.isVisible());
}

// A show of slides whose replaceable photos the table gives, for the save dialog.
struct SaveShowCase {
    const char *what;
    // One entry per slide; its size is also the slide count given to the form.
    std::vector<bool> replaceable;
    // States of the title and final boxes. A ticked box takes that end slide out of the search for
    // replaceable photos.
    bool first, last;
    const char *name;
    const char *message; // empty when the dialog closes with OK
};

TEST_F(TemplateDialogsTest, SaveShowTemplateChecks) {
    // An existing folder is what makes the name "Taken" occupied in the last row.
    std::filesystem::create_directories(appDir + "Templates/Shows/User/Taken");
    // Kept in a named string because the rows store its c_str pointer, so it has to outlive them.
    const std::string noSlides = "Невозможно сохранить как шаблон слайд-шоу, не хватает слайдов со "
                                 "слоями, на которых можно заменить фото JPG или JPEG.";
    // In the first row both slides have photos, but the title and final boxes claim them and none
    // is left. In the second the title claims slide 0, and slides 1 and 2 have no photo. The later
    // rows leave at least one usable slide, so that the slide check passes and the name check
    // decides: {true, true, true} with both boxes ticked still leaves slide 1.
    const SaveShowCase cases[] = {
        {"title and final with nothing between", {true, true}, true, true, "Ok", noSlides.c_str()},
        {"only the title slide has a photo",
         {true, false, false},
         true,
         false,
         "Ok",
         noSlides.c_str()},
        {"a colon", {true, true, true}, true, true, "a:b", "Имя шаблона не должно"},
        {"a hyphen", {true, true, true}, true, true, "a-b", ""},
        {"a taken name", {false, true}, false, false, "Taken", "Шаблон с таким именем уже"},
    };
    for (const SaveShowCase &c : cases) {
        TFormSaveShowTemplate form(
            dialogs,
            {.Count = int(c.replaceable.size()),
             .Preview = {},
             .HasReplaceablePhoto = [&](int i) { return bool(c.replaceable[i]); }},
            appDir + "Templates/Shows/User/");
        // Finish is meant to be reached from the page with the name, so the information page is
        // passed first.
        form.SkipInfo();
        form.CheckBoxFirst->setChecked(c.first);
        form.CheckBoxLast->setChecked(c.last);
        form.EditName->setText(c.name);
        // The dialogs object is shared by all rows, so messages of the row before would spoil the
        // count.
        dialogs.Messages.clear();
        form.Finish();
        const std::string message = dialogs.Messages.empty() ? "" : dialogs.Messages.back();
        EXPECT_EQ(dialogs.Messages.size(), *c.message ? 1u : 0u) << c.what;
        // The form is not run with exec, and a QDialog that has not been closed reports 0; a
        // refused Finish must leave that value alone.
        EXPECT_EQ(form.result(), *c.message ? 0 : int(QDialog::Accepted)) << c.what;
        // For the row that succeeds both strings are empty, and finding an empty string in an
        // empty string gives position 0, so the same check fits every row.
        EXPECT_EQ(message.find(c.message) != std::string::npos, true) << c.what << ": " << message;
    }
}

TEST_F(TemplateDialogsTest, SaveShowTemplatePreviewButtons) {
    std::vector<int> drawn;
    TFormSaveShowTemplate form(dialogs,
                               {.Count = 5,
                                .Preview =
                                    [&](int i) {
                                        // Records each request for a picture, so that the test can
                                        // tell drawing from mere redisplay of a slide.
                                        drawn.push_back(i);
                                        return TBitmap32(16, 9, 0xFF000000 | uint32_t(i * 40));
                                    },
                                .HasReplaceablePhoto = {}},
                               appDir);
    EXPECT_FALSE(form.ButtonPrevSlide1->isEnabled());
    // Four clicks lead from index 0 to 4, the last of five slides, where the next buttons must go
    // grey.
    for (int i = 0; i < 4; ++i)
        form.ButtonNextSlide1->click();
    EXPECT_EQ(form.IndexPreviewSlide, 4);
    form.SkipInfo();
    form.UpdateComponents();
    // Both pages have their own pair of arrows, and the pairs must agree on the one shared preview
    // index.
    for (QPushButton *b : {form.ButtonNextSlide1, form.ButtonNextSlide2})
        EXPECT_FALSE(b->isEnabled());
    for (QPushButton *b : {form.ButtonPrevSlide1, form.ButtonPrevSlide2})
        EXPECT_TRUE(b->isEnabled());
    EXPECT_EQ(form.ButtonNext->text(), "Сохранить");
    form.EditName->clear();
    EXPECT_FALSE(form.ButtonNext->isEnabled());
    // Each slide was asked for once and in order, so changing the page and updating the components
    // did not request a picture again.
    EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4}));
    // The cover keeps the 16 pixel width of the picture that Preview returned.
    EXPECT_EQ(form.Cover().Width(), 16);
}

// "Далее" with an arrow right of the caption; the last step's caption in bold with its own
// glyph left of it.
TEST_F(TemplateDialogsTest, SaveShowTemplateNextButtonCarriesItsGlyphOnEachPage) {
    TFormSaveShowTemplate form(dialogs, {.Count = 2, .Preview = {}, .HasReplaceablePhoto = {}},
                               appDir);
    form.resize(640, 480);
    form.show();
    QPushButton *next = form.ButtonNext;
    // The cache key identifies the icon's contents, so a different key later shows that the glyph
    // was really exchanged.
    const qint64 arrow = next->icon().cacheKey();
    EXPECT_EQ(next->text(), "Далее");
    EXPECT_FALSE(next->font().bold());
    EXPECT_EQ(next->layoutDirection(), Qt::RightToLeft); // the glyph right of the text
    EXPECT_TRUE(DrawsAGlyph(next));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(next->text(), "Сохранить");
    EXPECT_TRUE(next->font().bold());
    EXPECT_EQ(next->layoutDirection(), Qt::LeftToRight); // the glyph left of the text
    EXPECT_TRUE(DrawsAGlyph(next));
    EXPECT_NE(next->icon().cacheKey(), arrow);
}

TEST_F(TemplateDialogsTest, SaveAsShowTemplatePresetsTheBoxesBySlideCount) {
    // One slide ticks neither box, two tick the title alone, and three are enough for a title, a
    // final and something between.
    const struct {
        int slides;
        bool first, last;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (const auto &c : cases) {
        show->Clear();
        for (int i = 0; i < c.slides; ++i) {
            show->AddSlide(std::make_unique<TSlide>());
            AddImageLayer(0, show->GetItems(i), picture, fpmFit, nullptr, 1);
        }
        TFakeShowTemplatesHost host;
        TActionsShowTemplates actions(host, dialogs);
        // Both start as the opposite of what is expected, so the row fails if the dialog did not
        // open and the handler did not run.
        bool first = !c.first, last = !c.last;
        // Registered ahead of SaveAsTemplate, which opens the form modally. Rejecting it ends the
        // call once the boxes have been read.
        whenModal<TFormSaveShowTemplate>([&](TFormSaveShowTemplate *form) {
            first = form->CheckBoxFirst->isChecked();
            last = form->CheckBoxLast->isChecked();
            form->reject();
        });
        actions.SaveAsTemplate(true);
        EXPECT_EQ(first, c.first) << c.slides;
        EXPECT_EQ(last, c.last) << c.slides;
    }
}

// A show template whose cover could not be drawn is not saved, and the user is told: the
// wizard lists templates by their covers, so it would never be seen.
TEST_F(TemplateDialogsTest, ShowTemplateWithoutACoverIsReportedAndNotSaved) {
    AddImageLayer(0, show->GetItems(0), picture, fpmFit, nullptr, 1);
    TFakeShowTemplatesHost host; // draws no slide
    TActionsShowTemplates actions(host, dialogs);
    whenModal<TFormSaveShowTemplate>([](TFormSaveShowTemplate *form) {
        form->EditName->setText("Bare");
        form->accept();
    });
    actions.SaveAsTemplate(true);
    // An assertion that stops the test, because back() on an empty list is undefined.
    ASSERT_FALSE(dialogs.Messages.empty());
    // Searching backwards from position 0 can match at the very start or not at all, so this tests
    // the beginning of the message and allows further detail after it.
    EXPECT_EQ(dialogs.Messages.back().rfind("Не удалось сохранить шаблон слайд-шоу.", 0), 0u)
        << dialogs.Messages.back();
    EXPECT_FALSE(std::filesystem::exists(appDir + "Templates/Shows/User/Bare"));
}

class AfterCollageTest : public TemplatesFixture {
protected:
    TZelLayerImage *addPhoto(int group) {
        // The cast is unchecked and relies on AddImageLayer creating a TZelLayerImage for this
        // picture.
        auto *layer = static_cast<TZelLayerImage *>(
            AddImageLayer(0, show->GetItems(0), picture, fpmFit, nullptr, 1));
        layer->GroupID = group;
        return layer;
    }
};

// The layers are added as groups 7, 3, 3, 99 and 0. Slots come in ascending group order, so slot 0
// holds both layers of group 3 and slot 1 the layer of group 7; groups 99 and 0 get no slot.
TEST_F(AfterCollageTest, SlotsFollowTheGroupsInOrder) {
    TZelLayerImage *seven = addPhoto(7);
    TZelLayerImage *three = addPhoto(3);
    TZelLayerImage *alsoThree = addPhoto(3);
    addPhoto(99);
    addPhoto(0);
    // The form keeps a pointer to this flag, so it is declared first and outlives the form.
    bool flag = true;
    TFormAfterCollage form(pasteHost, dialogs, &flag);
    form.ReadFromSlide(show->GetItems(0));
    ASSERT_EQ(form.SlideGroupLayers.size(), 2u);
    EXPECT_EQ(form.SlideGroupLayers[0], (std::vector<TZelLayerImage *>{three, alsoThree}));
    EXPECT_EQ(form.SlideGroupLayers[1], (std::vector<TZelLayerImage *>{seven}));
    EXPECT_EQ(form.BrowserImages->Count(), 2);
    EXPECT_EQ(form.LabelTitle->text(), "Выберите фотографии для коллажа:");
    EXPECT_EQ(form.ButtonRemove->text(), "Убрать фото");
    EXPECT_FALSE(form.ButtonAddVideo->isVisibleTo(&form));

    const auto photos = makePhotos(4);
    form.AddFiles(photos, TFormAfterCollage::skPhoto); // two slots: the rest is dropped
    EXPECT_EQ(form.Slots[0].FileName, photos[0]);
    EXPECT_EQ(form.Slots[1].FileName, photos[1]);
    // A slot's photo goes to every layer of its group: photo 0 reaches both layers of group 3 and
    // photo 1 the single layer of group 7.
    form.ApplyToSlide(show->GetItems(0));
    EXPECT_EQ(three->EffectsAndCropData.FileName, photos[0]);
    EXPECT_EQ(alsoThree->EffectsAndCropData.FileName, photos[0]);
    EXPECT_EQ(seven->EffectsAndCropData.FileName, photos[1]);

    form.BrowserImages->SetSelectedIndex(1);
    form.RemoveSelected();
    // Removing a photo empties its slot but does not take the slot away.
    EXPECT_TRUE(form.IsPlaceholder(1));
    form.CheckBoxDontShow->setChecked(true);
}

TEST_F(AfterCollageTest, CheckBoxWritesTheFlagBackAndPhotosSkipVideoSlots) {
    bool flag = true;
    {
        // The block ends the form before the flag is read, so the check holds whether the value is
        // written on the tick or when the form goes.
        TFormAfterCollage form(pasteHost, dialogs, &flag);
        // Two photo slots come first, at 0 and 1, followed by one video slot at 2.
        form.SetCountLayers(2, 1);
        form.BrowserImages->SetSelectedIndex(2); // the video slot
        const auto photos = makePhotos(1);
        form.AddFiles(photos, TFormAfterCollage::skPhoto);
        // The selected slot takes videos, so the photo goes to the first free photo slot instead
        // of the selection.
        EXPECT_EQ(form.Slots[0].FileName, photos[0]);
        EXPECT_TRUE(form.IsPlaceholder(2));
        form.CheckBoxDontShow->setChecked(true);
    }
    EXPECT_FALSE(flag);
}

TEST_F(AfterCollageTest, StandardPreviewPhotosFillFreeSlots) {
    const std::string previews = GetResourcesPath() + "Previews/";
    std::filesystem::create_directories(previews);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString(previews + "901.jpg")));
    TFormAfterCollage form(pasteHost, dialogs, nullptr);
    form.SetCountLayers(2, 0);
    // The empty name and "999", which has no file here, use up no slot, so "901" lands in slot 0
    // and slot 1 stays a placeholder.
    form.AddPhotosFromStandardPreview({"", "999", "901"});
    EXPECT_EQ(form.Slots[0].FileName, previews + "901.jpg");
    EXPECT_TRUE(form.IsPlaceholder(1));
    // Takes back the one file written into the resources folder, which is outside the form's care.
    std::filesystem::remove(previews + "901.jpg");
}

class AfterTitlesTest : public TemplatesFixture {
protected:
    // Group 0 is the default and means that the text itself decides which layers share a line.
    TLayer *addText(const std::string &text, int group = 0) {
        TLayer *layer = AddTextLayer(0, show->GetItems(0), text, nullptr);
        static_cast<TLayerImage *>(layer)->GroupID = group;
        return layer;
    }
};

// Both layers are in group 0 and their texts are equal once case is ignored, so they form one
// entry and a single edit. Applying it writes the new text to both.
TEST_F(AfterTitlesTest, TextsDifferingInCaseShareOneLine) {
    TLayer *a = addText("Happy Birthday");
    TLayer *b = addText("HAPPY birthday");
    TFormAfterTitles form(pasteHost, nullptr);
    ASSERT_TRUE(form.ReadFromSlide(show->GetItems(0)));
    ASSERT_EQ(form.Layers.size(), 1u);
    EXPECT_TRUE(form.EditText[0]->isVisibleTo(&form));
    EXPECT_FALSE(form.EditText[1]->isVisibleTo(&form));
    form.EditText[0]->setText("С днём рождения");
    EXPECT_TRUE(form.ApplyToSlide(show->GetItems(0)));
    EXPECT_EQ(GetLayerText(a), "С днём рождения");
    EXPECT_EQ(GetLayerText(b), "С днём рождения");
}

TEST_F(AfterTitlesTest, UnchangedTextsReportNoChange) {
    addText("One");
    addText("Two");
    TFormAfterTitles form(pasteHost, nullptr);
    ASSERT_TRUE(form.ReadFromSlide(show->GetItems(0)));
    // False tells the caller that no layer text was altered, although two lines were read and
    // applied.
    EXPECT_FALSE(form.ApplyToSlide(show->GetItems(0)));
}

TEST_F(AfterTitlesTest, NineGroupsGiveEightLinesAndTheNinthKeepsItsText) {
    std::vector<TLayer *> layers;
    // Each text gets a group of its own, 1 to 9, so none can be merged with another.
    for (int i = 1; i <= 9; ++i)
        layers.push_back(addText("Text " + std::to_string(i), i));
    TFormAfterTitles form(pasteHost, nullptr);
    ASSERT_TRUE(form.ReadFromSlide(show->GetItems(0)));
    // All nine groups are read, but there are edits for eight. Applying must stop at the edits:
    // index 7 gets its "!", index 8 has no edit and keeps "Text 9".
    EXPECT_EQ(form.Layers.size(), 9u);
    for (QLineEdit *edit : form.EditText) {
        EXPECT_TRUE(edit->isVisibleTo(&form));
        edit->setText(edit->text() + "!");
    }
    EXPECT_TRUE(form.ApplyToSlide(show->GetItems(0)));
    EXPECT_EQ(GetLayerText(layers[7]), "Text 8!");
    EXPECT_EQ(GetLayerText(layers[8]), "Text 9");
}

TEST_F(AfterTitlesTest, OneMultiLineTextGoesToTheMemo) {
    TLayer *text = addText("First line\nSecond line");
    TFormAfterTitles form(pasteHost, nullptr);
    ASSERT_TRUE(form.ReadFromSlide(show->GetItems(0)));
    // The line edits cannot hold a line break, so a single text with one is shown in the memo and
    // all of them are hidden.
    EXPECT_TRUE(form.MemoEdit->isVisibleTo(&form));
    for (QLineEdit *edit : form.EditText)
        EXPECT_FALSE(edit->isVisibleTo(&form));
    form.MemoEdit->setPlainText("New\nlines");
    EXPECT_TRUE(form.ApplyToSlide(show->GetItems(0)));
    EXPECT_EQ(GetLayerText(text), "New\nlines");
}

} // namespace
