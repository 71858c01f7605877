// One user action is one undo step: each command of the main window that changes the show is
// applied on a show of photos and music, then one Ctrl+Z gives back the saved show as it was
// before the command and one redo the show as the command left it.

#include "tests/editor/PlayerFrames.h"
#include "tests/editor/StripWindowFixture.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

#include <functional>

#include "core/ProjectFile.h"
#include "editor/ActionsStoryBoard.h"
#include "editor/storyboard/ActionsEffects.h"
#include "editor/storyboard/ActionsTransitions.h"
#include "editor/templates/ActionsTitles.h"
#include "editor/templates/TemplateDialogs.h"
#include "project/ProjectDocument.h"
#include "widgets/ThumbnailView.h"
#include "widgets/ZelMessageDialog.h"

namespace {

class UndoStepsTest : public StripWindowTest {
protected:
    // The show as a save writes it (its slides, settings and tracks, without the cell pictures).
    QByteArray savedShow() {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TProjectFile file;
        file.AttachStream(&buffer, false);
        TShowWriteOptions options;
        options.MusicTracks = &form->TimeLine->TrackList();
        options.VoiceTracks = &form->TimeLine->RecordsTrackList();
        options.Settings = &form->ActionsStoryBoard->ProjectSettings();
        options.WithPreviews = false;
        options.EmbedFiles = false;
        SaveSlideShowToXML(&file, options);
        file.FlushXML();
        file.CloseFile();
        return data;
    }
    // A show as the user has it once it was played: its cell pictures drawn, every slide with
    // its frame layer, and each photo placed by its first drawing.
    void settle() {
        // An emptied show's placeholder slide has no cell and so no cell picture.
        const bool cells = !form->ActionsStoryBoard->FirstSlideEmpty;
        ASSERT_TRUE(QTest::qWaitFor([this, cells] {
            for (int i = 0; i < SlideContainer->Count() && cells; ++i)
                if (SlideContainer->GetItems(i)->PreviewBitmap32.Empty())
                    return false;
            return form->ActionsOpenGL->mUpdateSlides.load() == 0;
        }));
        // The placeholder slide is not played: the player's length stays 0 until a slide comes.
        for (int i = 0; i < SlideContainer->Count() && cells; ++i) {
            const TSlide *slide = SlideContainer->GetItems(i);
            PlayerFrameAt(*form, slide->mBeginTime + slide->mTimeLength / 2,
                          [](const TBitmap32 &) { return true; });
        }
    }
    // The show once the player has drawn it: a slide's background is marked made ("WasCreate")
    // by its first drawing.
    QByteArray settledShow() {
        settle();
        return savedShow();
    }
    void selectOnly(int Cell) {
        form->TimeLine->DeselectAll(-1);
        form->TimeLine->SelectFrame(Cell, true, true);
    }
};

// The text around the first place where two saved shows differ; empty when they are equal.
std::string firstDifference(const QByteArray &A, const QByteArray &B) {
    if (A == B)
        return {};
    // The container's header holds the document's length: the text starts at its first "<".
    qsizetype at = A.indexOf('<');
    while (at < A.size() && at < B.size() && A[at] == B[at])
        ++at;
    at = std::max<qsizetype>(0, at - 120) & ~qsizetype(1);
    const auto text = [at](const QByteArray &Data) {
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(Data.constData() + at),
                                  std::min<qsizetype>(160, (Data.size() - at) / 2))
            .toStdString();
    };
    return text(A) + "\n  instead of\n" + text(B);
}

struct Command {
    const char *name;
    int cell; // the cell selected before, -1 for none
    std::function<void()> act;
    std::function<void()> prepare = {}; // gives the show what the command takes away
    bool random = false; // may leave the show as it was (a shuffle into the same order)
};

TEST_F(UndoStepsTest, EveryCommandIsOneUndoStep) {
    started();
    form->ActionsStoryBoard->AddImages({photos[0], photos[1], photos[2], photos[3]});
    ASSERT_TRUE(form->ActionsStoryBoard->AddTracks({music}, true));
    ASSERT_EQ(SlideContainer->Count(), 4);
    settle();
    dialogs.DefaultButton = idYes;
    auto menuItem = [this](const char *Submenu, int Item) {
        return [=, this] {
            QMenu *menu = this->form->Action(Submenu)->menu();
            ASSERT_NE(menu, nullptr) << Submenu;
            emit menu->aboutToShow();
            menu->actions().at(Item)->trigger();
        };
    };
    auto item = [this](const char *Name) { return [=, this] { this->trigger(Name); }; };
    const Command commands[] = {
        {"a transition by double click", 1,
         [this] { doubleClickThumbnail(this->shownTransitions(), 5); }},
        {"Применить ко всем", 1,
         [this] {
             TThumbnailView &view = this->shownTransitions();
             QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, thumbnailCentre(view, 7));
             this->form->ActionsTransitions->ButtonApplyTransitions->click();
         }},
        {"random transitions", -1, item("ItemRandomTransitionsAll"), {}, true},
        {"Убрать эффект", 2, item("ItemClearTransition")},
        {"Эффект растворения", 2, item("ItemDissolveTransition")},
        {"an effect by double click", 1,
         [this] {
             this->form->PageControl->setCurrentIndex(1);
             this->form->ActionsEffects->ShowEffects(0);
             QCoreApplication::processEvents();
             doubleClickThumbnail(*this->form->ActionsEffects->BrowserEffects, 1);
         }},
        {"random effects", -1, item("ItemRandomEffects0"), {}, true},
        {"Сбросить анимацию", 1, item("ItemClearAnimation"), item("ItemRandomEffects0")},
        {"Удалить", 1, item("ItemDelete1")},
        {"Вырезать", 2, item("ItemCutSlide")},
        {"Вставить", 2,
         [this] {
             this->trigger("ItemCopySlide");
             this->selectOnly(0);
             this->trigger("ItemPasteSlide");
         }},
        {"Дублировать", 1, item("ItemDuplicateSlide")},
        {"Вставить пустой слайд", 1, item("ItemInsertEmpty1")},
        {"Переместить в начало", 2, item("ItemMoveSlides1")},
        {"Перемешать слайды", -1, item("ItemRandomMove1"), {}, true},
        {"Растянуть все фото", -1, item("ItemStretchAll")},
        {"Уместить все фото по центру", 1, item("ItemFitAll"), item("ItemStretchAll")},
        {"Длительность показа", 1, menuItem("ItemTimeLength1", 4)},
        {"Длительность эффекта", 1, menuItem("ItemTransitionLength1", 4)},
        {"Тип анимации", 1, menuItem("ItemAnimationMode", 2)},
        {"Громкость музыки", 1, item("ItemMusicVolumeMin1")},
        {"Удалить музыку", -1,
         [this] {
             this->form->TimeLine->TrackList().SetLastSelectIndex(0);
             this->trigger("ItemDeleteAudio");
         }},
        {"Очистить список слайдов", -1, item("ItemClearSlides")},
        {"a collage", 1,
         [this] {
             const TTemplateViews &views = this->form->ActionsTitles->Views();
             this->form->ActionsTitles->ShowCollages(views.ButtonAllCollages);
             views.BrowserCollages->SetSelectedIndex(0);
             this->answerCollageWithFourPhotos();
             views.ButtonCollageAdd->click();
             this->execDialog = nullptr;
         }},
    };
    for (const Command &c : commands) {
        SCOPED_TRACE(c.name);
        form->ActionsProject->HistoryManager->Clear();
        if (c.prepare) {
            c.prepare();
            QCoreApplication::processEvents();
        }
        if (c.cell >= 0)
            selectOnly(c.cell);
        else
            form->TimeLine->DeselectAll(-1);
        const QByteArray before = settledShow();
        c.act();
        QCoreApplication::processEvents();
        QByteArray after = settledShow();
        // Four slides shuffle back into their own order now and then: that step is taken back
        // and the command given again.
        for (int tries = 0; c.random && after == before && tries < 20; ++tries) {
            trigger("ItemUndo");
            ASSERT_TRUE(settledShow() == before);
            c.act();
            QCoreApplication::processEvents();
            after = settledShow();
        }
        ASSERT_NE(after, before) << "the command changed the show";
        trigger("ItemUndo");
        EXPECT_EQ(firstDifference(settledShow(), before), "") << "one undo gives the show before";
        trigger("ItemRedo");
        EXPECT_EQ(firstDifference(settledShow(), after), "") << "one redo gives the show after";
        // The next command starts from the same show.
        trigger("ItemUndo");
        EXPECT_TRUE(settledShow() == before);
        if (c.prepare)
            trigger("ItemUndo");
    }
}

} // namespace
