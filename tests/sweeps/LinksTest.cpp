// Every place of both programs that links to a web page, opened through its program's real
// window: with no address set for its link the place shows no link, and with one it shows the
// link and a click opens that address.

#include "tests/sweeps/SweepPrograms.h"

#include "editor/templates/TemplateDialogs.h"
#include "slideeditor/FormEditor.h"
#include "videomaker/dvd/FrameDvdDisc.h"
#include "videomaker/pages/FormInfoCodecs.h"
#include "widgets/CommonDialogs.h"

#include "tests/support/ScriptedUserDialogs.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char *kAddress = "https://example.org/help";

// One place that links to a page: the window that shows it, opened as the user opens it, and
// the link in that window (nullptr: not this window).
struct TLinkRow {
    TProgram Program;
    const char *Place;
    const char *Link; // the web link's name in the settings
    std::function<void(TSweepPrograms &)> Open;
    std::function<QWidget *(QWidget &Window)> Find;
};

template <class TWindow> std::function<QWidget *(QWidget &)> ChildOf(const char *Name) {
    return [Name](QWidget &w) -> QWidget * {
        auto *window = dynamic_cast<TWindow *>(&w);
        return window ? window->template findChild<QWidget *>(Name) : nullptr;
    };
}

// The About box's n-th link.
std::function<QWidget *(QWidget &)> AboutLink(std::string_view Caption) {
    return [Caption](QWidget &w) -> QWidget * {
        if (!dynamic_cast<TFormAbout *>(&w))
            return nullptr;
        for (QLabel *label : w.findChildren<QLabel *>())
            if (label->text().contains(QString::fromUtf8(Caption.data(), Caption.size())))
                return label;
        return nullptr;
    };
}

void EditFirstSlide(TSweepPrograms &Programs, TScriptedUserDialogs &Dialogs) {
    if (Programs.Editor().ActionsStoryBoard->FirstSlideEmpty) {
        Dialogs.OpenAnswers.push_back({Programs.Photo()});
        Programs.Trigger("ItemAddPhotos1");
    }
    Programs.Trigger("ItemEditSlide1");
}

// The DVD route's page of disc kinds.
void OpenDiscPage(TQlvForm &Form) {
    Form.DvdCommand();
    Form.DvdMakerHost().ShowDvdPage(TDvdPage::SelectDVD);
}

TScriptedUserDialogs gDialogs; // the programs' dialogs for the rows below

const TLinkRow kLinks[] = {
    {TProgram::Editor, "slide editor: lesson", "Lessons",
     [](TSweepPrograms &p) { EditFirstSlide(p, gDialogs); }, ChildOf<TFormEditor>("ButtonVideo")},
    {TProgram::Editor, "slide editor: camera lesson", "Lessons",
     [](TSweepPrograms &p) { EditFirstSlide(p, gDialogs); },
     ChildOf<TFormEditor>("ButtonVideoCamera")},
    {TProgram::Editor, "slide editor's effects panel: lesson", "Lessons",
     [](TSweepPrograms &p) { EditFirstSlide(p, gDialogs); }, ChildOf<TFormEditor>("ButtonLesson")},
    {TProgram::Editor, "show template: instructions", "ShowTemplatesHelp",
     [](TSweepPrograms &p) { p.Trigger("ItemSaveAsShowTemplate"); },
     ChildOf<TFormSaveShowTemplate>("ButtonOpenURL")},
    {TProgram::Editor, "template of a newer program: download", "Download",
     [](TSweepPrograms &p) { ShowTemplateNeedsUpdate(p.Editor().Dialogs, &p.Editor()); },
     [](QWidget &w) -> QWidget * {
         auto *notice = dynamic_cast<TFormPasteNewTemplate *>(&w);
         return notice ? notice->ButtonUpdate : nullptr;
     }},
    {TProgram::Editor, "about: site", "Site", [](TSweepPrograms &p) { p.Trigger("ItemAbout"); },
     AboutLink("Сайт программы")},
    {TProgram::Editor, "about: support", "Support",
     [](TSweepPrograms &p) { p.Trigger("ItemAbout"); }, AboutLink("Техническая поддержка")},
    {TProgram::VideoMaker, "codec help: download", "Codecs",
     [](TSweepPrograms &p) { p.Qlv().ShowInfoCodecs(false); },
     [](QWidget &w) -> QWidget * {
         auto *info = dynamic_cast<TFormInfoCodecs *>(&w);
         return info ? info->LinkDownload : nullptr;
     }},
    {TProgram::VideoMaker, "DVD page: folders", "Help",
     [](TSweepPrograms &p) { OpenDiscPage(p.Qlv()); },
     [](QWidget &w) -> QWidget * {
         auto *disc = w.findChild<TFrameDvdDisc *>();
         return disc ? disc->LabelHelpFolders : nullptr;
     }},
    {TProgram::VideoMaker, "DVD page: ISO image", "Help",
     [](TSweepPrograms &p) { OpenDiscPage(p.Qlv()); },
     [](QWidget &w) -> QWidget * {
         auto *disc = w.findChild<TFrameDvdDisc *>();
         return disc ? disc->LabelHelpIso : nullptr;
     }},
};

// What the place showed and what a click on it opened.
struct TSeen {
    bool Found = false, Shown = false;
    std::string Opened; // the address a click opened, or the link's own target
};

// Clicks a shown link the way the user does and gives what opened.
void Follow(QWidget &Link, TSeen &Seen, TSweepPrograms &Programs) {
    const size_t asked = gDialogs.Addresses.size();
    const size_t given = Programs.Opened().size();
    if (auto *button = qobject_cast<QAbstractButton *>(&Link)) {
        button->click();
    } else if (auto *label = qobject_cast<QLabel *>(&Link);
               label && label->text().contains("href")) {
        // A text link goes to the desktop's browser itself: its target is what it would open.
        const QString text = label->text();
        const qsizetype from = text.indexOf("href=\"") + 6;
        Seen.Opened = text.mid(from, text.indexOf('"', from) - from).toStdString();
        return;
    } else {
        QTest::mouseClick(&Link, Qt::LeftButton);
    }
    if (gDialogs.Addresses.size() > asked)
        Seen.Opened = gDialogs.Addresses.back();
    else if (Programs.Opened().size() > given)
        Seen.Opened = Programs.Opened().back();
}

// Links are read as a window is built: each pass starts the programs afresh.
TEST(LinksSweep, ALinkShowsOnlyWithItsAddressAndOpensIt) {
    gDialogs.DefaultButton = 7; // No: nothing is saved on the way
    for (const bool set : {false, true}) {
        TSweepPrograms programs(&gDialogs);
        for (const TLinkRow &row : kLinks)
            TSweepPrograms::SetWebLink(row.Link, set ? kAddress : "");
        for (const TLinkRow &row : kLinks) {
            SCOPED_TRACE(std::string(row.Place) + (set ? " with an address" : " without one"));
            if (!programs.Start(row.Program))
                GTEST_SKIP() << programs.Failure();
            TSeen seen;
            const auto look = [&](QWidget &window) {
                QWidget *link = row.Find(window);
                if (!link)
                    return;
                seen.Found = true;
                seen.Shown = !link->isHidden();
                if (seen.Shown)
                    Follow(*link, seen, programs);
            };
            gDialogs.OnExec = [&](QDialog &dialog) {
                dialog.show();
                QCoreApplication::processEvents();
                look(dialog);
                dialog.hide();
                return 0;
            };
            row.Open(programs);
            if (!seen.Found) // a page of the program's own window
                look(programs.Window());
            gDialogs.OnExec = {};
            EXPECT_TRUE(seen.Found);
            EXPECT_EQ(seen.Shown, set);
            if (set) {
                EXPECT_EQ(seen.Opened.substr(0, std::string(kAddress).size()), kAddress);
            }
        }
    }
}

} // namespace
