// Every box of the slide editor a user types a number into, reached from the main window as the
// user reaches it and typed key by key: a whole value over a selection, a digit after a pause past
// the box's timer, the value with its unit, digits typed after the unit, a value beyond the range,
// each finished by Enter or Tab; then Escape. What the layer or the slide stores is the typed
// value within the box's range, and Escape cancels the window the box is in.

#include "SlideEditorFixture.h"

#include "layers/AnimTextPreset.h"
#include "layers/ZelOpenGLLayers.h"
#include "project/SlideXML.h"
#include "slideeditor/animtext/AnimTextDialogs.h"
#include "slideeditor/animtext/AnimTextRules.h"
#include "slideeditor/animtext/FormAnimText.h"
#include "slideeditor/pages/PageRules.h"
#include "slideeditor/textpages/TextPageRules.h"
#include "slideeditor/textpages/TextPages.h"
#include "widgets/ThumbnailView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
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
};

struct TOutcome {
    double Before = NAN, Stored = NAN;
    QString Shown;       // the box's text before typing
    bool Closed = false; // the window holding the box closed
};

class TypedInputTest;

// A box and how the user reaches it: Visit runs the cases on it and gives what each stored.
struct TPlace {
    const char *Name; // the test's name
    TBox Box;
    std::function<std::vector<TOutcome>(TypedInputTest &, const std::vector<TCase> &, const TBox &)>
        Visit;
};

class TypedInputTest : public SlideEditorFixture, public testing::WithParamInterface<TPlace> {
public:
    using SlideEditorFixture::picture;

    // Types Case into Box; Settle waits for what a pause waits on besides the window's timers.
    static QString type(QLineEdit *box, const TCase &c, const TBox &b,
                        const std::function<void()> &settle) {
        const QString shown = box->text();
        box->setFocus();
        box->deselect();
        QString keys = QString::fromStdString(c.Keys);
        keys.replace("AB", QString::number(b.Typed)).replace('#', QString::fromUtf8(b.Unit));
        for (const QChar key : keys) {
            if (key == '^')
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            else if (key == '>')
                QTest::keyClick(box, Qt::Key_End);
            else if (key == '|')
                pause(box, settle);
            else if (key.unicode() < 128)
                QTest::keyClicks(box, QString(key));
            else // Qt Test's own typing knows no Cyrillic keys
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, QString(key));
                    QApplication::sendEvent(box, &event);
                }
        }
        QTest::keyClick(box, c.Finish);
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
                return std::min(number.toDouble(), b.Top);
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
        std::function<QLineEdit *(TFormEditor &)> Box;
        std::function<double(TFormEditor &)> Read;
    };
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
            QLineEdit *box = place.Box(editor);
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
            // The property pages keep their timers beside the window's widgets.
            const auto settle = [&] {
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    for (const auto &page : editor.PropertyPages)
                        if (auto *object = dynamic_cast<QObject *>(page.get());
                            object && typingTimerRuns(object))
                            return false;
                    return true;
                }));
                (void)settled(editor);
            };
            for (const TCase &c : cases) {
                TOutcome &outcome = outcomes.emplace_back();
                outcome.Before = place.Read(editor);
                outcome.Shown = type(box, c, b, settle);
                outcome.Closed = !FormEditor || !FormEditor->isVisible();
                if (outcome.Closed)
                    return;
                pause(box, settle);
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
        {"beyond the range, Tab", "^99999", Qt::Key_Tab, TExpect::Top},
        {"Escape cancels", "^AB", Qt::Key_Escape, TExpect::Before},
    };
    return cases;
}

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
    return {
        {"TextPageSize",
         {36, "", 999, 3},
         editorPlace({item("ItemAddText"),
                      [](TFormEditor &editor) {
                          return editor.findChild<QComboBox *>("ComboBoxTextSize")->lineEdit();
                      },
                      flatTextSize})},
        {"Text3DPageSize",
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
         {36, "%", 100, 0},
         editorPlace({item("ItemAddText"), keyFrameBox("EditAlpha"),
                      keyFrameValue(KeyFrameValueAlpha, 100)})},
        {"KeyFrameScaleX",
         {36, "%", 9999, 0},
         editorPlace({item("ItemAddText"), keyFrameBox("EditScaleX"),
                      keyFrameValue(KeyFrameValueScaleX, 100)})},
        {"AnimatedTextStart",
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
         {36, "", 99999, 0},
         editorPlace({[](TypedInputTest &, TFormEditor &) {},
                      [](TFormEditor &editor) {
                          return static_cast<QLineEdit *>(editor.EditDurationSlide);
                      },
                      [](TFormEditor &) {
                          return double(SlideContainer->getCurrentSlide()->mTimeLength);
                      }})},
    };
}

TEST_P(TypedInputTest, StoresTheValueTypedWithinItsRange) {
    const TPlace &place = GetParam();
    dialogAnswers["TFormAnimTextWizard"] = answerAnimTextWizard;
    const std::vector<TCase> &cases = typingCases();
    const std::vector<TOutcome> got = place.Visit(*this, cases, place.Box);
    EXPECT_EQ(got.size(), cases.size()) << "every case reached the box";
    for (size_t i = 0; i < got.size() && i < cases.size(); ++i) {
        const TCase &c = cases[i];
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(got[i].Closed, c.Finish == Qt::Key_Escape) << "Escape, and only Escape, closes";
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
