// Every box of both programs a user types a number into, reached through the program's window as
// the user reaches it and typed key by key: a whole value over a selection, a digit after a pause
// past the box's timer, the value with its unit, digits typed after the unit, a value beyond the
// range, each finished by Enter or Tab; then Escape. What the program stores is the typed value
// within the box's range; Enter in a dialog takes it as OK does, and Escape cancels the window the
// box is in. The table at the end lists the places.

#include "tests/editor/slideeditorhost/SlideEditorFixture.h"
#include "tests/sweeps/SweepPrograms.h"

#include "editor/settings/FormSettings.h"
#include "sounddialogs/DlgFaders.h"
#include "timeline/TimeLine.h"
#include "videomaker/dvd/FormDVDOptions.h"
#include "videomaker/dvd/FormSelectDvdPreview.h"
#include "videomaker/dvd/FrameDvdMenuEdit.h"
#include "videomaker/dvd/FrameDvdTemplates.h"
#include "videomaker/pages/FramePagePresets.h"
#include "videomaker/pages/FrameQuality.h"
#include "widgets/WzSpinEdit.h"
#include "widgets/ZelColorDialog.h"

#include "layers/AnimTextPreset.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/SlideXML.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/animtext/AnimTextRules.h"
#include "slideeditor/animtext/FormAnimText.h"
#include "slideeditor/glow/FormParticles.h"
#include "slideeditor/glow/GlowDialogs.h"
#include "slideeditor/glow/GlowRules.h"
#include "slideeditor/pages/PageRules.h"
#include "slideeditor/snow/FormSnowParams.h"
#include "slideeditor/snow/FrameSnow.h"
#include "slideeditor/snow/SnowParams.h"
#include "slideeditor/textpages/TextPageRules.h"
#include "slideeditor/textpages/TextPages.h"
#include "widgets/ThumbnailView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <cmath>

namespace {

// One way of typing into a box: keys ('^' selects all, '|' pauses past the box's timers, '>'
// moves to the end, '#' stands for the box's unit, the rest typed as they are), then the key
// that finishes, and the value the place stores: Typed, the box's top, or what it had before.
enum class TExpect { Typed, Top, Before };
struct TCase {
    const char *Name;
    std::string Keys;
    Qt::Key Finish;
    TExpect Expect;
};

// A box: the value typed in the cases (two digits, "AB"), its unit, the top of its range and
// how many characters its number takes (0: no limit; -1: a spin box that refuses characters after
// its unit and keeps its value).
struct TBox {
    int Typed;
    const char *Unit;
    double Top;
    int Chars;
    int Places = -1; // the decimals the box keeps of a number (-1: all)
};

struct TOutcome {
    double Before = NAN, Stored = NAN;
    QString Shown;       // the box's text before typing
    bool Closed = false; // the window holding the box closed
};

class TypedInputTest;

// A box and how the user reaches it: Visit runs the cases on it and gives what each stored.
// Dialog: the box is in a dialog, where Enter takes the value as OK does and closes it; in the
// slide editor and the video maker's pages Enter only takes the value. Escape is typed only in
// windows that cancel.
struct TPlace {
    const char *Name; // the test's name
    TProgram Program;
    TBox Box;
    std::function<std::vector<TOutcome>(TypedInputTest &, const std::vector<TCase> &, const TBox &)>
        Visit;
    bool Dialog = false;
    bool Cancels = true;
};

// A dialog the user opens to reach a box: the class of the dialog that holds it, the box in it,
// its OK as the user clicks it, and what to do in the windows met on the way there and back
// (called once for each window and whether the box was typed in yet).
struct TDialogRoute {
    const char *Dialog;
    std::function<QWidget *(QWidget &)> Box;
    std::function<void(QWidget &)> Accept;
    std::function<void(QWidget &, bool)> Onward = {};
    std::vector<const char *> Passing = {}; // the classes of those windows
};

// The line edit a box types into (a spin box's own).
QLineEdit *lineOf(QWidget *box) {
    if (auto *line = qobject_cast<QLineEdit *>(box))
        return line;
    return box ? box->findChild<QLineEdit *>() : nullptr;
}

// A button clicked once the window's turn of the event loop is over: a dialog it opens runs
// its own loop outside the caller.
void clickLater(QAbstractButton *button) {
    QTimer::singleShot(0, button, [button] { button->click(); });
}

class TypedInputTest : public SlideEditorFixture, public testing::WithParamInterface<TPlace> {
public:
    using SlideEditorFixture::dialogs;
    using SlideEditorFixture::editWith;
    using SlideEditorFixture::form;
    using SlideEditorFixture::picture;
    using SlideEditorFixture::settled;

    void SetUp() override {
        if (GetParam().Program == TProgram::Editor) {
            SlideEditorFixture::SetUp();
            return;
        }
        ScratchFolderTest::SetUp();
        programs = std::make_unique<TSweepPrograms>();
        if (!programs->Start(TProgram::VideoMaker))
            GTEST_SKIP() << programs->Failure();
    }
    void TearDown() override {
        programs.reset();
        SlideEditorFixture::TearDown();
    }

    // Types Case into Box; Settle waits for what a pause waits on besides the window's timers.
    static QString type(QWidget *box, const TCase &c, const TBox &b,
                        const std::function<void()> &settle) {
        QLineEdit *line = lineOf(box);
        const QString shown = line->text();
        // As the user's click puts it: the box's window active, the focus in the box.
        box->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(box->window(), 2000);
        box->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return box->hasFocus() || line->hasFocus(); }, 5000))
            << "the box took the focus";
        line->deselect();
        QWidget *target = box;
        QString keys = QString::fromStdString(c.Keys);
        // "AB" is the whole number; a lone "A" its digits but the last, a lone "B" the last.
        const QString number = QString::number(b.Typed);
        keys.replace("AB", number)
            .replace('A', number.chopped(1))
            .replace('B', number.right(1))
            .replace('#', QString::fromUtf8(b.Unit));
        for (const QChar key : keys) {
            if (key == '^')
                QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            else if (key == '>')
                QTest::keyClick(target, Qt::Key_End);
            else if (key == '|')
                pause(box, settle);
            else if (key.unicode() < 128)
                QTest::keyClicks(target, QString(key));
            else // Qt Test's own typing knows no Cyrillic keys
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, QString(key));
                    QApplication::sendEvent(target, &event);
                }
        }
        QTest::keyClick(target, c.Finish);
        return shown;
    }
    // Whether a single-shot timer that waits on typing runs under Root (the ones of a tenth of a
    // second and more; the windows' own ticks re-arm every millisecond).
    static bool typingTimerRuns(const QObject *root) {
        for (const QTimer *timer : root->findChildren<QTimer *>())
            if (timer->isSingleShot() && timer->isActive() && timer->interval() >= 100)
                return true;
        return false;
    }
    // Waits until the box's window took what was typed, as a user pausing would see it taken.
    static void pause(QWidget *box, const std::function<void()> &settle) {
        QPointer<QWidget> window = box->window();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window || !typingTimerRuns(window); }));
        if (settle)
            settle();
    }
    static double expected(const TCase &c, const TBox &b, const TOutcome &got) {
        switch (c.Expect) {
        case TExpect::Typed:
            if (c.Keys.find('>') != std::string::npos && b.Chars < 0)
                return got.Before;
            if (c.Keys.find('>') != std::string::npos) { // the digits join the number shown
                QString number = got.Shown;
                if (number.endsWith(QString::fromUtf8(b.Unit)))
                    number.chop(int(QString::fromUtf8(b.Unit).size()));
                number += QString::number(b.Typed);
                if (b.Chars > 0)
                    number = number.left(b.Chars);
                const double joined = std::min(number.toDouble(), b.Top);
                return b.Places < 0
                           ? joined
                           : std::round(joined * std::pow(10, b.Places)) / std::pow(10, b.Places);
            }
            return b.Typed;
        case TExpect::Top:
            return b.Top;
        case TExpect::Before:
            return got.Before;
        }
        return NAN;
    }

    // The slide editor opened on a new layer from the add menu, the box found on its page; Read
    // gives the value the layer stores as the box shows it. The cases run one after the other
    // in the one editor, Escape last.
    struct TEditorPlace {
        std::function<void(TypedInputTest &, TFormEditor &)> Add;
        std::function<QWidget *(TFormEditor &)> Box;
        std::function<double(TFormEditor &)> Read;
    };
    // Settles what the slide editor's pages keep on timers of their own.
    void settleEditor(TFormEditor &editor) {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            if (editor.EditsPending())
                return false;
            for (const auto &page : editor.PropertyPages)
                if (auto *object = dynamic_cast<QObject *>(page.get());
                    object && typingTimerRuns(object))
                    return false;
            return true;
        }));
        (void)settled(editor);
    }
    std::vector<TOutcome> inEditor(const TEditorPlace &place, const std::vector<TCase> &cases,
                                   const TBox &b) {
        std::vector<TOutcome> outcomes;
        int layersBefore = 0;
        double lengthBefore = 0;
        editWith([&](TFormEditor &editor) {
            layersBefore = slide()->Count();
            lengthBefore = slide()->mTimeLength;
            place.Add(*this, editor);
            ASSERT_TRUE(settled(editor));
            QWidget *box = place.Box(editor);
            ASSERT_NE(box, nullptr);
            if (!QTest::qWaitFor([&] { return box->isVisible() && box->isEnabled(); }, 2000)) {
                ADD_FAILURE() << "selected " << (selected() ? LayerClassName(*selected()) : "none")
                              << " page "
                              << editor.PageControl->currentWidget()->objectName().toStdString()
                              << " layers " << slide()->Count() << " before " << layersBefore;
                for (QWidget *w = box; w; w = w->parentWidget())
                    ADD_FAILURE() << w->metaObject()->className() << " "
                                  << w->objectName().toStdString() << " hidden " << w->isHidden()
                                  << " enabled " << w->isEnabled();
                return;
            }
            editor.activateWindow();
            const auto settle = [&] { settleEditor(editor); };
            for (const TCase &c : cases) {
                TOutcome &outcome = outcomes.emplace_back();
                outcome.Before = place.Read(editor);
                outcome.Shown = type(box, c, b, settle);
                outcome.Closed = !FormEditor || !FormEditor->isVisible();
                if (outcome.Closed)
                    return;
                pause(box, settle);
                // What the page hands on in the window's next turns (the animated text restarts).
                (void)ticked(editor, 3);
                outcome.Stored = place.Read(editor);
            }
        });
        if (!outcomes.empty() && outcomes.back().Closed) // nothing of the cancelled editor is left
            outcomes.back().Stored =
                slide()->Count() == layersBefore && slide()->mTimeLength == lengthBefore
                    ? outcomes.back().Before
                    : NAN;
        return outcomes;
    }

    // Each case in a dialog of its own opened by Open (which returns once every window it
    // opened is closed): typed, finished, then OK clicked when the finishing key left the dialog
    // open (Escape: cancelled); Read gives what the program stores after.
    std::vector<TOutcome> throughDialog(const TDialogRoute &route, const std::vector<TCase> &cases,
                                        const TBox &b, const std::function<void()> &open,
                                        const std::function<double()> &read) {
        // The fixture's guard against unexpected windows leaves these alone.
        for (const char *name : route.Passing)
            dialogAnswers[name] = [](QDialog *) {};
        dialogAnswers[route.Dialog] = [](QDialog *) {};
        std::vector<TOutcome> outcomes;
        for (const TCase &c : cases) {
            TOutcome &outcome = outcomes.emplace_back();
            outcome.Before = read();
            bool typed = false, busy = false;
            QPointer<QWidget> lastOnward;
            bool lastTyped = false;
            QTimer driver;
            driver.setInterval(20);
            QObject::connect(&driver, &QTimer::timeout, [&] {
                QWidget *modal = QApplication::activeModalWidget();
                if (busy || !modal || !modal->isVisible())
                    return;
                busy = true;
                if (!typed && modal->inherits(route.Dialog)) {
                    typed = true;
                    QPointer<QWidget> window = modal;
                    QWidget *box = route.Box(*modal);
                    if (!box || !QTest::qWaitFor([&] { return box->isVisible(); }, 2000)) {
                        ADD_FAILURE() << "no box shown in " << route.Dialog;
                        static_cast<QDialog *>(modal)->reject();
                    } else {
                        outcome.Shown = type(box, c, b, {});
                        QCoreApplication::processEvents();
                        outcome.Closed = !window || !window->isVisible();
                        if (window && window->isVisible()) {
                            if (c.Finish == Qt::Key_Escape) {
                                static_cast<QDialog *>(window.data())->reject();
                            } else {
                                pause(box, {});
                                route.Accept(*window);
                            }
                        }
                    }
                } else if (route.Onward && (lastOnward != modal || lastTyped != typed)) {
                    lastOnward = modal;
                    lastTyped = typed;
                    route.Onward(*modal, typed);
                }
                busy = false;
            });
            driver.start();
            open();
            driver.stop();
            EXPECT_TRUE(typed) << "the window holding the box opened";
            outcome.Stored = read();
        }
        return outcomes;
    }

    // A box on a page of the video maker's window, reached once by Reach.
    std::vector<TOutcome> onPage(const std::function<QWidget *(TQlvForm &)> &reach,
                                 const std::function<double(TQlvForm &)> &read,
                                 const std::vector<TCase> &cases, const TBox &b) {
        std::vector<TOutcome> outcomes;
        TQlvForm &form = programs->Qlv();
        QWidget *box = reach(form);
        if (!box || !QTest::qWaitFor([&] { return box->isVisible() && box->isEnabled(); }, 2000)) {
            ADD_FAILURE() << "the box is not shown";
            return outcomes;
        }
        form.activateWindow();
        for (const TCase &c : cases) {
            TOutcome &outcome = outcomes.emplace_back();
            outcome.Before = read(form);
            outcome.Shown = type(box, c, b, {});
            outcome.Closed = !form.isVisible();
            pause(box, {});
            outcome.Stored = read(form);
        }
        return outcomes;
    }

    std::unique_ptr<TSweepPrograms> programs;
};

// The box shows Text, the layer's on-screen size as the page computes it.
double flatTextSize(TFormEditor &editor) {
    auto *layer = dynamic_cast<TZelLayerText *>(SlideContainer->getCurrentSlide()->GetItems(
        SlideContainer->getCurrentSlide()->getSelected()));
    for (const auto &page : editor.PropertyPages)
        if (auto *text = dynamic_cast<TTextPage *>(page.get()); text && layer)
            return std::round(text->ScreenSize(*layer).value_or(NAN));
    return NAN;
}

TLayer *current() {
    TSlide *s = SlideContainer->getCurrentSlide();
    return s->GetItems(s->getSelected());
}

// The cases, Escape last: it closes the window.
const std::vector<TCase> &typingCases() {
    static const std::vector<TCase> cases = {
        {"a whole value over a selection, Enter", "^AB", Qt::Key_Return, TExpect::Typed},
        {"a digit after a pause, Tab", "^A|B", Qt::Key_Tab, TExpect::Typed},
        {"the value with its unit, Enter", "^AB#", Qt::Key_Return, TExpect::Typed},
        {"digits typed after the shown value and its unit, Tab", ">AB", Qt::Key_Tab,
         TExpect::Typed},
        {"beyond the range, Tab", "^9999999", Qt::Key_Tab, TExpect::Top},
        {"beyond the range, Enter", "^9999999", Qt::Key_Return, TExpect::Top},
        {"Escape cancels", "^AB", Qt::Key_Escape, TExpect::Before},
    };
    return cases;
}

// The add-animation kind typed into: opacity, a bound from 0 to 100 %.
constexpr int kOpacityKind = 14;

// The animated text's appearing phase as the layer keeps it: the bound of its opacity entry
// (-1 without one) or the phase's length.
const TZelLayerAnimText *animText() { return dynamic_cast<const TZelLayerAnimText *>(current()); }
double opacityBound() {
    auto lock = LockShow(SlideContainer.get());
    const TZelLayerAnimText *layer = animText();
    if (!layer)
        return NAN;
    for (const TAnimTextMinMax &entry : layer->Preset.AnimTextKeyFrameBegin.Values)
        if (entry.Idx == kOpacityKind)
            return entry.Min;
    return -1;
}

// The video maker's quality page of an MPEG device with its further settings shown.
TFrameQuality &qualityPage(TQlvForm &form) {
    if (form.Page() != TQlvPage::PageQuality) {
        form.Commands.Require("ActionOtherFormats").trigger();
        TFramePagePresets &page = *form.FramePresets;
        for (int g = 1; g < page.GroupsList->count() && form.Page() != TQlvPage::PageQuality; ++g) {
            page.SelectGroup(g);
            const TGroupDevices *group = page.Database().GetGroup(page.Category, g);
            for (int i = 0; group && i < group->CountDevices(); ++i) {
                const TDevicePresets *device = group->GetDevice(i);
                if (device->CountPresets() > 0 &&
                    device->GetPreset(0)->OO.VideoCodec.starts_with("mpeg2")) {
                    page.SelectDevice(i);
                    QTest::mouseClick(form.NextButton, Qt::LeftButton);
                    break;
                }
            }
        }
    }
    TFrameQuality &quality = *form.FrameQuality;
    if (!quality.ButtonSettings->isChecked())
        quality.ButtonSettings->click();
    return quality;
}
const TOutputOptions &qualityOptions(TQlvForm &form) {
    return form.FrameQuality->CurrentPreset()->OO;
}

// The video maker's page of a video for the user's own site, its fields shown.
TQlvForm &paramsPage(TQlvForm &form) {
    if (form.Page() != TQlvPage::PageParams) {
        form.Commands.Require("ActionWebPage").trigger();
        if (!form.MoreButton->isChecked())
            form.MoreButton->click();
    }
    return form;
}
double number(const QLineEdit *box) { return box->text().toDouble(); }

std::vector<TPlace> places() {
    const auto item = [](const char *name) {
        return [name](TypedInputTest &, TFormEditor &editor) {
            editor.Commands.Require(name).trigger();
        };
    };
    const auto keyFrameBox = [](const char *name) {
        return [name](TFormEditor &editor) {
            editor.PageControl->setCurrentWidget(editor.PageAnimation);
            return editor.KeyFrameBoxes[name];
        };
    };
    const auto keyFrameValue = [](TKeyFrameValues value, double scale) {
        return [value, scale](TFormEditor &) {
            auto lock = LockShow(SlideContainer.get());
            return current()->mKeyFrames.GetCurrent()->KeyFrameValue[value] * scale;
        };
    };
    const auto editorPlace = [](TypedInputTest::TEditorPlace place) {
        return [place](TypedInputTest &test, const std::vector<TCase> &c, const TBox &b) {
            return test.inEditor(place, c, b);
        };
    };
    // A dialog of the slide editor opened by Open on a layer Add made.
    const auto editorDialog = [](std::function<void(TFormEditor &)> add, TDialogRoute route,
                                 std::function<void()> open, std::function<double()> read) {
        return [=](TypedInputTest &test, const std::vector<TCase> &c, const TBox &b) {
            std::vector<TOutcome> outcomes;
            test.editWith([&](TFormEditor &editor) {
                add(editor);
                ASSERT_TRUE(TypedInputTest::settled(editor));
                outcomes = test.throughDialog(route, c, b, open, read);
            });
            return outcomes;
        };
    };
    // A dialog of the editor's main window opened by its command.
    const auto mainDialog = [](const char *command, TDialogRoute route,
                               std::function<double(TMainForm &)> read) {
        return [=](TypedInputTest &test, const std::vector<TCase> &c, const TBox &b) {
            TMainForm &form = *test.form;
            return test.throughDialog(
                route, c, b, [&] { form.Action(command)->trigger(); }, [&] { return read(form); });
        };
    };
    const auto pagePlace = [](std::function<QWidget *(TQlvForm &)> reach,
                              std::function<double(TQlvForm &)> read) {
        return [=](TypedInputTest &test, const std::vector<TCase> &c, const TBox &b) {
            return test.onPage(reach, read, c, b);
        };
    };
    const auto addAnimText = [](TFormEditor &editor) {
        editor.Commands.Require("ItemAnimText").trigger();
    };
    const auto openAnimParams = [] { FormAnimText->ButtonParams->click(); };
    // The preset window on the way to the add-animation dialog: the opacity entry added, or
    // changed by a double click on its row once it is there; then applied.
    const auto towardsBound = [](QWidget &window, bool typed) {
        auto *preset = qobject_cast<TFormPresetAnimText *>(&window);
        if (!preset)
            return;
        if (typed) {
            clickLater(preset->ButtonApply);
            return;
        }
        const auto &values = preset->Phase(0).Values;
        for (size_t row = 0; row < values.size(); ++row)
            if (values[row].Idx == kOpacityKind) {
                QListWidget *list = preset->ListBoxAnim[0];
                const QPoint at = list->visualItemRect(list->item(int(row))).center();
                QTimer::singleShot(0, list, [list, at] {
                    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                });
                return;
            }
        clickLater(preset->ButtonsAdd[0]);
    };
    const TDialogRoute bound{
        "TFormAnimTextAddAnim",
        [](QWidget &window) -> QWidget * {
            auto &dialog = static_cast<TFormAnimTextAddAnim &>(window);
            const int kind = dialog.ComboBoxKind->findText(
                QString::fromUtf8(animtext::FindKind(kOpacityKind)->Name));
            if (kind >= 0 && dialog.ComboBoxKind->currentIndex() != kind)
                dialog.ComboBoxKind->setCurrentIndex(kind);
            return dialog.EditMin;
        },
        [](QWidget &window) { static_cast<TFormAnimTextAddAnim &>(window).ButtonAdd->click(); },
        towardsBound,
        {"TFormPresetAnimText"}};
    const TDialogRoute phaseLength{
        "TFormPresetAnimText",
        [](QWidget &window) -> QWidget * {
            return static_cast<TFormPresetAnimText &>(window).EditDurations[0];
        },
        [](QWidget &window) { static_cast<TFormPresetAnimText &>(window).ButtonApply->click(); }};
    // A dialog opened by a button of the video maker's DVD menu page.
    const auto dvdDialog = [](TDialogRoute route, QPushButton *TFrameDvdMenuEdit::*button,
                              std::function<double(TQlvForm &)> read) {
        return [=](TypedInputTest &test, const std::vector<TCase> &c, const TBox &b) {
            TQlvForm &form = test.programs->Qlv();
            form.DvdCommand();
            form.FrameDvdTemplates->Browser->SetSelectedIndex(1);
            QTest::mouseClick(form.NextButton, Qt::LeftButton);
            return test.throughDialog(
                route, c, b,
                [&] { QTest::mouseClick(form.FrameDvdMenuEdit->*button, Qt::LeftButton); },
                [&] { return read(form); });
        };
    };
    // A fade box of the music and voice dialog.
    const auto faderRoute = [](TsWzDecimalSpinEdit *TFormFaders::*box) {
        return TDialogRoute{
            "TFormFaders",
            [box](QWidget &window) -> QWidget * { return static_cast<TFormFaders &>(window).*box; },
            [](QWidget &window) { static_cast<TFormFaders &>(window).ButtonSave->click(); }};
    };
    // A box of the snow panel and the layer's setting it stands for.
    const auto snowPlace = [](TsWzSpinEdit *TFrameSnow::*box,
                              std::function<int(const TSnowLayerParams &)> field) {
        return TypedInputTest::TEditorPlace{
            [](TypedInputTest &, TFormEditor &editor) {
                editor.Commands.Require("ItemAddSnow").trigger();
            },
            [box](TFormEditor &) -> QWidget * { return FrameSnow ? FrameSnow->*box : nullptr; },
            [field](TFormEditor &) {
                auto lock = LockShow(SlideContainer.get());
                TSnowLayerParams params;
                params.LoadFromLayer(FrameSnow ? FrameSnow->SnowLayer() : nullptr);
                return double(field(params));
            }};
    };
    // A box of the glow panel of a glowing text and the panel's setting it stands for.
    const auto glowPlace = [](TsWzSpinEdit *TFormParticles::*box,
                              std::function<int(const TFireLayerParams &)> field) {
        return TypedInputTest::TEditorPlace{
            [](TypedInputTest &, TFormEditor &editor) {
                editor.Commands.Require("ItemAddParticlesText").trigger();
            },
            [box](TFormEditor &) -> QWidget * {
                return FormParticles ? FormParticles->*box : nullptr;
            },
            [field](TFormEditor &) {
                return FormParticles ? double(field(FormParticles->ActiveParams)) : NAN;
            }};
    };
    // The animated text's colour, picked in the colour dialog.
    const TDialogRoute colourRoute{
        "TFormZelColorDialog",
        [](QWidget &window) -> QWidget * {
            return static_cast<TFormZelColorDialog &>(window).sREdit;
        },
        [](QWidget &window) { static_cast<TFormZelColorDialog &>(window).sBitBtn1->click(); }};
    const auto settingsRoute = [](std::function<QWidget *(TFormSettings &)> box) {
        return TDialogRoute{
            "TFormSettings",
            [box](QWidget &window) { return box(static_cast<TFormSettings &>(window)); },
            [](QWidget &window) { static_cast<TFormSettings &>(window).ButtonSave->click(); }};
    };
    return {
        {"TextPageSize",
         TProgram::Editor,
         {36, "", 999, 3},
         editorPlace({item("ItemAddText"),
                      [](TFormEditor &editor) {
                          return editor.findChild<QComboBox *>("ComboBoxTextSize")->lineEdit();
                      },
                      flatTextSize})},
        {"Text3DPageSize",
         TProgram::Editor,
         {36, "", 999, 3},
         editorPlace({item("ItemAdd3DText"),
                      [](TFormEditor &editor) {
                          return editor.findChild<QComboBox *>("ComboBox3dTextSize")->lineEdit();
                      },
                      [](TFormEditor &) {
                          auto *l = dynamic_cast<TZelLayer3DText *>(current());
                          auto lock = LockShow(SlideContainer.get());
                          return double(Round(Text3DScreenSize(
                              l->fHigh,
                              l->mKeyFrames.GetCurrent()->KeyFrameValue[KeyFrameValueScaleY])));
                      }})},
        {"AnimatedTextSize",
         TProgram::Editor,
         {36, "", 999, 3},
         editorPlace({item("ItemAnimText"),
                      [](TFormEditor &) { return FormAnimText->ComboBoxSize->lineEdit(); },
                      [](TFormEditor &) {
                          auto *l = dynamic_cast<TZelLayerAnimText *>(current());
                          auto lock = LockShow(SlideContainer.get());
                          return double(animtext::ShownTextSize(
                              l->mFontSize,
                              l->mKeyFrames.GetCurrent()->KeyFrameValue[KeyFrameValueScaleY]));
                      }})},
        {"KeyFrameOpacity",
         TProgram::Editor,
         {36, "%", 100, 0},
         editorPlace({item("ItemAddText"), keyFrameBox("EditAlpha"),
                      keyFrameValue(KeyFrameValueAlpha, 100)})},
        {"KeyFrameScaleX",
         TProgram::Editor,
         {36, "%", 9999, 0},
         editorPlace({item("ItemAddText"), keyFrameBox("EditScaleX"),
                      keyFrameValue(KeyFrameValueScaleX, 100)})},
        {"AnimatedTextStart",
         TProgram::Editor,
         {36, " сек.", 999, -1},
         editorPlace(
             {[](TypedInputTest &, TFormEditor &editor) {
                  editor.Commands.Require("ItemAnimText").trigger();
                  FormAnimText->ComboBoxStart->setCurrentIndex(2);
              },
              [](TFormEditor &) { return FormAnimText->EditStart->findChild<QLineEdit *>(); },
              [](TFormEditor &) {
                  auto lock = LockShow(SlideContainer.get());
                  return double(dynamic_cast<TZelLayerAnimText *>(current())->mStartTime);
              }})},
        {"SlideLength",
         TProgram::Editor,
         {36, "", 99999, 0},
         editorPlace({[](TypedInputTest &, TFormEditor &) {},
                      [](TFormEditor &editor) {
                          return static_cast<QLineEdit *>(editor.EditDurationSlide);
                      },
                      [](TFormEditor &) {
                          return double(SlideContainer->getCurrentSlide()->mTimeLength);
                      }})},
        // The slide editor's dialogs.
        {"AddAnimationBound",
         TProgram::Editor,
         {36, "%", 100, 0},
         editorDialog(addAnimText, bound, openAnimParams, opacityBound),
         true},
        {"AnimationPhaseLength",
         TProgram::Editor,
         {36, "%", 99, 0},
         editorDialog(
             addAnimText, phaseLength, openAnimParams,
             [] {
                 auto lock = LockShow(SlideContainer.get());
                 return animText()
                            ? double(animtext::PresetToControls(animText()->Preset).BeginDuration)
                            : NAN;
             }),
         true},
        {"ReflectionSize",
         TProgram::Editor,
         {36, "%", 100, 0},
         editorPlace({[](TypedInputTest &test, TFormEditor &editor) {
                          test.dialogs.GalleryAnswers = {test.picture("art.png", 200)};
                          editor.Commands.Require("ItemAddClipart").trigger();
                          ASSERT_TRUE(TypedInputTest::settled(editor));
                          for (QCheckBox *check : editor.findChildren<QCheckBox *>())
                              if (check->objectName().startsWith("CheckBoxReflection") &&
                                  check->isVisible() && !check->isChecked())
                                  check->click();
                      },
                      [](TFormEditor &editor) -> QWidget * {
                          for (QLineEdit *edit : editor.findChildren<QLineEdit *>())
                              if (edit->objectName().startsWith("EditReflection") &&
                                  edit->objectName().endsWith("Value1") && edit->isVisible())
                                  return edit;
                          return nullptr;
                      },
                      [](TFormEditor &) {
                          auto lock = LockShow(SlideContainer.get());
                          return double(ReflectionSizeToBox(current()->mReflectionGradient));
                      }})},
        {"AnimatedTextLength",
         TProgram::Editor,
         {36, " сек.", 999, -1},
         editorPlace(
             {[](TypedInputTest &, TFormEditor &editor) {
                  editor.Commands.Require("ItemAnimText").trigger();
                  FormAnimText->ComboBoxDuration->setCurrentIndex(2);
              },
              [](TFormEditor &) { return FormAnimText->EditDuration->findChild<QLineEdit *>(); },
              [](TFormEditor &) {
                  auto lock = LockShow(SlideContainer.get());
                  return double(dynamic_cast<TZelLayerAnimText *>(current())->mDurationTime);
              }})},
        {"SnowCount",
         TProgram::Editor,
         {36, "", 700, 0},
         editorPlace(
             snowPlace(&TFrameSnow::EditCount, [](const TSnowLayerParams &p) { return p.Count; }))},
        {"SnowSize",
         TProgram::Editor,
         {36, "%", 100, 0},
         editorPlace(
             snowPlace(&TFrameSnow::EditSize, [](const TSnowLayerParams &p) { return p.Size; }))},
        {"SnowDirection",
         TProgram::Editor,
         {36, "°", 360, 0},
         editorPlace(snowPlace(&TFrameSnow::EditDirection,
                               [](const TSnowLayerParams &p) { return p.WindAngle + 180; }))},
        {"SnowMeltingHeight",
         TProgram::Editor,
         {36, "%", 80, 0},
         editorPlace(snowPlace(&TFrameSnow::EditAlphaHeight,
                               [](const TSnowLayerParams &p) { return p.AlphaHeight; }))},
        {"SnowSpinUpper",
         TProgram::Editor,
         {36, "", 100, 0},
         editorDialog(
             [](TFormEditor &editor) { editor.Commands.Require("ItemAddSnow").trigger(); },
             {"TFormSnowParams",
              [](QWidget &window) -> QWidget * {
                  return static_cast<TFormSnowParams &>(window).EditAngleSpeedMax;
              },
              [](QWidget &window) { static_cast<TFormSnowParams &>(window).ButtonApply->click(); }},
             [] { FrameSnow->ButtonParams->click(); },
             [] {
                 auto lock = LockShow(SlideContainer.get());
                 TSnowLayerParams params;
                 params.LoadFromLayer(FrameSnow ? FrameSnow->SnowLayer() : nullptr);
                 return double(params.AngleSpeedMax);
             }),
         true},
        {"GlowParticleSize",
         TProgram::Editor,
         {36, "%", 100, 0},
         editorPlace(glowPlace(&TFormParticles::EditSize,
                               [](const TFireLayerParams &p) {
                                   return glow::SizeFromLayer(p.Properties[lpMaxSizeX]);
                               }))},
        {"GlowSpeed",
         TProgram::Editor,
         {36, "%", 100, 0},
         editorPlace(glowPlace(&TFormParticles::EditSpeed,
                               [](const TFireLayerParams &p) {
                                   return glow::SpeedFromLayer(p.Properties[lpVelocityMax]);
                               }))},
        {"GlowParticleCount",
         TProgram::Editor,
         {36, "%", 100, 0},
         editorPlace(glowPlace(
             &TFormParticles::EditNumber,
             [](const TFireLayerParams &p) { return glow::NumberFromLayer(p.ParticlesNum); }))},
        {"GlowSizeSpread",
         TProgram::Editor,
         {36, "%", 100, 0},
         editorDialog(
             [](TFormEditor &editor) { editor.Commands.Require("ItemAddParticlesText").trigger(); },
             {"TFormFireParams",
              [](QWidget &window) -> QWidget * {
                  return static_cast<TFormFireParams &>(window).EditSizeDispersion;
              },
              [](QWidget &window) { static_cast<TFormFireParams &>(window).ButtonApply->click(); }},
             [] { FormParticles->ButtonFurther->click(); },
             [] {
                 return FormParticles ? double(glow::FurtherFromParams(FormParticles->ActiveParams)
                                                   .SizeDispersion)
                                      : NAN;
             }),
         true},
        {"ColourRed",
         TProgram::Editor,
         {36, "", 255, 3},
         // The slide editor asks its window's dialogs for the colour: here the program's own.
         [=](TypedInputTest &test, const std::vector<TCase> &c, const TBox &b) {
             TQtUserDialogs colourWindow;
             test.dialogs.ColourPicker = &colourWindow;
             const auto outcomes = editorDialog(
                 addAnimText, colourRoute, [] { FormAnimText->ShapeColor->click(); },
                 [] {
                     auto lock = LockShow(SlideContainer.get());
                     return animText()
                                ? double(RedOf(TColor(animText()->BackgroundData.SingleColor)))
                                : NAN;
                 })(test, c, b);
             test.dialogs.ColourPicker = nullptr;
             return outcomes;
         },
         true},
        // The editor's main window.
        {"ProjectSlideLength",
         TProgram::Editor,
         {36, "", 99999, 0},
         mainDialog("ItemSettings2",
                    settingsRoute([](TFormSettings &f) { return f.EditTimeLength; }),
                    [](TMainForm &form) {
                        return double(form.ActionsProject->Settings.DefaultTimeLength);
                    }),
         true},
        {"ProjectTransitionLength",
         TProgram::Editor,
         {36, "", 999, 0},
         mainDialog("ItemSettings2",
                    settingsRoute([](TFormSettings &f) { return f.EditAnimationLength; }),
                    [](TMainForm &form) {
                        return double(form.ActionsProject->Settings.DefaultAnimationLength);
                    }),
         true},
        {"ProjectSecondKeyFrame",
         TProgram::Editor,
         {36, "", 100, 0},
         mainDialog("ItemSettings2",
                    settingsRoute([](TFormSettings &f) { return f.EditTimeKeyFrame; }),
                    [](TMainForm &form) {
                        return double(form.ActionsProject->Settings.DefaultSecondKeyFrame);
                    }),
         true},
        {"MusicFadeIn",
         TProgram::Editor,
         {36, "", 100, 0, 1},
         mainDialog(
             "ActionMusicFaders", faderRoute(&TFormFaders::EditFaderIn1),
             [](TMainForm &form) { return form.TimeLine->TrackList().FadersStart / 1000.0; }),
         true},
        {"MusicFadeOut",
         TProgram::Editor,
         {36, "", 100, 0, 1},
         mainDialog("ActionMusicFaders", faderRoute(&TFormFaders::EditFaderOut1),
                    [](TMainForm &form) { return form.TimeLine->TrackList().FadersEnd / 1000.0; }),
         true},
        // The video maker.
        {"QualityFrameRate",
         TProgram::VideoMaker,
         {29, "", 30, 0},
         pagePlace(
             [](TQlvForm &form) -> QWidget * { return qualityPage(form).ComboBoxFPS; },
             [](TQlvForm &form) { return ParseFloatText(qualityOptions(form).FrameRate, NAN); }),
         false,
         false},
        {"QualitySampleRate",
         TProgram::VideoMaker,
         {44100, "", 48000, 0},
         pagePlace([](TQlvForm &form) -> QWidget * { return qualityPage(form).ComboBoxSamples; },
                   [](TQlvForm &form) { return double(qualityOptions(form).AudioSampleRate); }),
         false,
         false},
        {"QualityAudioBitrate",
         TProgram::VideoMaker,
         {100, "", 320, 0},
         pagePlace([](TQlvForm &form) -> QWidget * { return qualityPage(form).ComboBoxBitrates; },
                   [](TQlvForm &form) { return qualityOptions(form).AudioBitrate / 1000.0; }),
         false,
         false},
        {"OwnVideoBitrate",
         TProgram::VideoMaker,
         {36, "", 999999, 0},
         pagePlace([](TQlvForm &form) -> QWidget * { return paramsPage(form).VideoBitrateEdit; },
                   [](TQlvForm &form) { return number(form.VideoBitrateEdit); }),
         false,
         false},
        {"OwnFrameWidth",
         TProgram::VideoMaker,
         {36, "", 999999, 0},
         pagePlace([](TQlvForm &form) -> QWidget * { return paramsPage(form).FrameWidthEdit; },
                   [](TQlvForm &form) { return number(form.FrameWidthEdit); }),
         false,
         false},
        {"OwnFrameHeight",
         TProgram::VideoMaker,
         {36, "", 999999, 0},
         pagePlace([](TQlvForm &form) -> QWidget * { return paramsPage(form).FrameHeightEdit; },
                   [](TQlvForm &form) { return number(form.FrameHeightEdit); }),
         false,
         false},
        {"OwnAudioBitrate",
         TProgram::VideoMaker,
         {36, "", 999999, 0},
         pagePlace([](TQlvForm &form) -> QWidget * { return paramsPage(form).AudioBitrateEdit; },
                   [](TQlvForm &form) { return number(form.AudioBitrateEdit); }),
         false,
         false},
        {"WebPlayerWidth",
         TProgram::VideoMaker,
         {360, "", 9999, 4},
         pagePlace([](TQlvForm &form) -> QWidget * { return paramsPage(form).PlayerWidthEdit; },
                   [](TQlvForm &form) { return number(form.PlayerWidthEdit); }),
         false,
         false},
        {"WebPlayerHeight",
         TProgram::VideoMaker,
         {360, "", 9999, 4},
         pagePlace([](TQlvForm &form) -> QWidget * { return paramsPage(form).PlayerHeightEdit; },
                   [](TQlvForm &form) { return number(form.PlayerHeightEdit); }),
         false,
         false},
        {"QualityVideoBitrate",
         TProgram::VideoMaker,
         {3600, " Кбит", 50000, 0},
         pagePlace([](TQlvForm &form) -> QWidget * { return qualityPage(form).EditBitrate; },
                   [](TQlvForm &form) { return qualityOptions(form).VideoBitrate / 1000.0; }),
         false,
         false},
        {"DvdPreviewSlide",
         TProgram::VideoMaker,
         {1, "", 2, 4},
         dvdDialog({"TFormSelectDvdPreview",
                    [](QWidget &window) -> QWidget * {
                        return static_cast<TFormSelectDvdPreview &>(window).EditSlideNumber;
                    },
                    [](QWidget &window) {
                        static_cast<TFormSelectDvdPreview &>(window).ButtonOK->click();
                    }},
                   &TFrameDvdMenuEdit::ButtonPreview,
                   [](TQlvForm &form) { return double(form.ActionsDVD->PreviewChoice.Slide + 1); }),
         false},
        {"DvdMenuLength",
         TProgram::VideoMaker,
         {36, "", 600, 0},
         dvdDialog(
             {"TFormDVDOptions",
              [](QWidget &window) -> QWidget * {
                  return static_cast<TFormDVDOptions &>(window).EditDuration;
              },
              [](QWidget &window) { static_cast<TFormDVDOptions &>(window).ButtonOK->click(); }},
             &TFrameDvdMenuEdit::ButtonOptions,
             [](TQlvForm &form) { return double(form.ActionsDVD->DvdOptions->FDurationMenu); }),
         true},
    };
}

TEST_P(TypedInputTest, StoresTheValueTypedWithinItsRange) {
    const TPlace &place = GetParam();
    dialogAnswers["TFormAnimTextWizard"] = answerAnimTextWizard;
    std::vector<TCase> cases = typingCases();
    if (!place.Cancels)
        cases.pop_back(); // Escape last: the window holding the box has nothing to cancel
    const std::vector<TOutcome> got = place.Visit(*this, cases, place.Box);
    EXPECT_EQ(got.size(), cases.size()) << "every case reached the box";
    for (size_t i = 0; i < got.size() && i < cases.size(); ++i) {
        const TCase &c = cases[i];
        SCOPED_TRACE(c.Name);
        const bool closes =
            c.Finish == Qt::Key_Escape || (place.Dialog && c.Finish == Qt::Key_Return);
        EXPECT_EQ(got[i].Closed, closes)
            << (place.Dialog ? "Enter and Escape close the dialog, Tab does not"
                             : "Escape, and only Escape, closes");
        const double want = expected(c, place.Box, got[i]);
        if (!std::isnan(want)) {
            EXPECT_NEAR(got[i].Stored, want, 0.01)
                << "shown before: " << got[i].Shown.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryBox, TypedInputTest, testing::ValuesIn(places()),
                         [](const testing::TestParamInfo<TPlace> &info) {
                             return std::string(info.param.Name);
                         });

} // namespace
