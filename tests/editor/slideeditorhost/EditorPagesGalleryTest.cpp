// The slide editor's text and effect pages as a user meets them: each layer kind added through the
// add menu of the real editor, its page shown and saved as a gallery picture, and the page's
// controls checked for what a user would notice first (cut captions, squeezed boxes).

#include "SlideEditorFixture.h"

#include "core/ZelFormUtils.h"
#include "platform/settings/SettingsKey.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>

namespace {

using EditorPagesGalleryTest = SlideEditorFixture;

// A caption that its control shows only in part: the text is wider than the room it has.
std::vector<std::string> cutCaptions(QWidget &page) {
    std::vector<std::string> cut;
    const auto check = [&](QWidget *w, const QString &text, int room) {
        if (!w->isVisible() || text.isEmpty())
            return;
        for (const QString &line : text.split('\n'))
            if (w->fontMetrics().horizontalAdvance(line) > room) {
                cut.push_back(text.toStdString());
                return;
            }
    };
    for (QLabel *label : page.findChildren<QLabel *>()) {
        if (label->wordWrap() || !label->pixmap().isNull() || label->movie())
            continue;
        check(label, label->text(), label->contentsRect().width());
        const int lines = int(label->text().count('\n')) + 1;
        if (label->isVisible() && !label->text().isEmpty() &&
            label->contentsRect().height() < lines * label->fontMetrics().height())
            cut.push_back(label->text().toStdString() + " (lower half)");
    }
    for (QAbstractButton *button : page.findChildren<QAbstractButton *>()) {
        // Radio and check boxes keep room for their indicator.
        const int indicator = button->inherits("QRadioButton") || button->inherits("QCheckBox")
                                  ? button->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4
                                  : 8;
        check(button, button->text().remove('&'), button->width() - indicator);
    }
    for (QGroupBox *group : page.findChildren<QGroupBox *>())
        check(group, group->title(), group->width() - 8);
    return cut;
}

// An input squeezed below what a user can read or drag: a list, box or bar a sliver wide.
std::vector<std::string> squeezedInputs(QWidget &page) {
    constexpr int kNarrowest = 40;
    std::vector<std::string> squeezed;
    for (QWidget *w : page.findChildren<QWidget *>()) {
        const bool input = w->inherits("QComboBox") || w->inherits("QAbstractSlider") ||
                           w->inherits("QAbstractSpinBox") || w->inherits("QLineEdit");
        if (!input || !w->isVisible() || w->inherits("QScrollBar") ||
            (w->parentWidget() && w->parentWidget()->inherits("QComboBox")))
            continue;
        // Past the right edge of what the page shows (a scroll area's view clips it).
        QWidget *clip = &page;
        for (QWidget *p = w->parentWidget(); p && p != &page; p = p->parentWidget())
            if (p->objectName() == "qt_scrollarea_viewport") {
                clip = p;
                break;
            }
        const int right = w->mapTo(clip->window(), QPoint(w->width(), 0)).x();
        const int edge = clip->mapTo(clip->window(), QPoint(clip->width(), 0)).x();
        const std::string name = std::string(w->metaObject()->className())
                                     .append(" ")
                                     .append(w->objectName().toStdString());
        if (right > edge + 1)
            squeezed.push_back(name + " (cut at the right)");
        if (w->width() < kNarrowest)
            squeezed.push_back(name);
    }
    return squeezed;
}

TEST_F(EditorPagesGalleryTest, EachTextAndEffectPageShowsWholeCaptionsAndRoomyInputs) {
    dialogAnswers["TFormAnimTextWizard"] = answerAnimTextWizard;
    struct TRow {
        const char *Item, *Page, *Picture;
    };
    const TRow rows[] = {
        {"ItemAnimText", "PageAnimText", "page-animated-text"},
        {"ItemAddText", "PageText", "page-text"},
        {"ItemAdd3DText", "Page3dText", "page-3d-text"},
        {"ItemAddParticlesText", "PageParticles", "page-glowing-text"},
    };
    for (const TRow &row : rows) {
        SCOPED_TRACE(row.Item);
        editWith([&](TFormEditor &editor) {
            editor.Commands.Require(row.Item).trigger();
            ASSERT_NE(selected(), nullptr);
            ASSERT_TRUE(settled(editor));
            QWidget *page = editor.LayerPage(row.Page);
            ASSERT_NE(page, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible(); }, 3000));
            saveEditorPicture(editor, row.Picture);
            for (const std::string &caption : cutCaptions(*page))
                ADD_FAILURE() << "cut: " << caption;
            for (const std::string &input : squeezedInputs(*page))
                ADD_FAILURE() << "squeezed: " << input;
        });
    }
    EXPECT_TRUE(questions.empty());
}

TEST_F(EditorPagesGalleryTest, TheKeyFramePageShowsWholeCaptionsAndRoomyInputs) {
    editWith([&](TFormEditor &editor) {
        editor.AddPhotos({picture("photo.png", 100)});
        ASSERT_TRUE(settled(editor));
        editor.PageControl->setCurrentWidget(editor.PageAnimation);
        if (!editor.CheckBoxShadow->isChecked())
            editor.CheckBoxShadow->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.TrackBarAlphaShadow->isEnabled(); }));
        saveEditorPicture(editor, "page-key-frames");
        auto *scroll = editor.PageAnimation->findChild<QScrollArea *>("ScrollBoxKeyFrames");
        ASSERT_NE(scroll, nullptr);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        saveEditorPicture(editor, "page-key-frames-shadow");
        for (const std::string &caption : cutCaptions(*editor.PageAnimation))
            ADD_FAILURE() << "cut: " << caption;
        for (const std::string &input : squeezedInputs(*editor.PageAnimation))
            ADD_FAILURE() << "squeezed: " << input;
    });
}

TEST_F(EditorPagesGalleryTest, TheSoundsPageShowsWholeCaptionsAndPicturedMuteButtons) {
    editWith([&](TFormEditor &editor) {
        editor.PageControl->setCurrentWidget(editor.PageAudio);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor.PageAudio->isVisible(); }));
        // The layouts settle: every caption whole.
        (void)QTest::qWaitFor([&] { return cutCaptions(*editor.PageAudio).empty(); }, 5000);
        saveEditorPicture(editor, "page-sounds");
        for (const std::string &caption : cutCaptions(*editor.PageAudio))
            ADD_FAILURE() << "cut: " << caption;
        for (int i = 1; i <= 3; ++i) {
            auto *mute =
                editor.PageAudio->findChild<QAbstractButton *>(QString("ButtonAudioMute%1").arg(i));
            ASSERT_NE(mute, nullptr);
            EXPECT_FALSE(mute->icon().isNull()) << "a picture, not a sign the fonts lack";
        }
    });
}

// The two hints over the preview keep their whole text beside their buttons in the smallest
// window: the text wraps rather than running under the lesson button.
TEST_F(EditorPagesGalleryTest, TheHintsStayWholeBesideTheirButtonsInTheSmallestWindow) {
    {
        // The lesson buttons show only with their address set.
        platform::settings::TSettingsKey key;
        ASSERT_TRUE(OpenProgramSettingsKey(&key));
        key.WriteString("WebLinks_Lessons", "https://example.org/lessons");
    }
    editWith([&](TFormEditor &editor) {
        editor.showNormal();
        editor.resize(editor.minimumSize());
        editor.AddShape(4);
        editor.ButtonCameraModeClick();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return editor.PanelHintCamera->isVisible() && editor.PanelVideo->isVisible() &&
                   editor.width() == editor.minimumWidth();
        }));
        const struct {
            QLabel *Text;
            const char *Button;
        } hints[] = {{editor.LabelHintCamera, "ButtonVideoCamera"},
                     {editor.LabelVideo, "ButtonVideo"}};
        // The layouts settle: each text beside its button, all its lines shown.
        (void)QTest::qWaitFor(
            [&] {
                for (const auto &hint : hints) {
                    const auto *button = editor.findChild<QWidget *>(hint.Button);
                    if (!button ||
                        QRect(hint.Text->mapTo(&editor, QPoint(0, 0)), hint.Text->size())
                            .intersects(
                                QRect(button->mapTo(&editor, QPoint(0, 0)), button->size())) ||
                        hint.Text->height() < hint.Text->heightForWidth(hint.Text->width()))
                        return false;
                }
                return true;
            },
            5000);
        for (const auto &hint : hints) {
            SCOPED_TRACE(hint.Button);
            auto *button = editor.findChild<QWidget *>(hint.Button);
            ASSERT_NE(button, nullptr);
            const QRect text(hint.Text->mapTo(&editor, QPoint(0, 0)), hint.Text->size());
            const QRect lesson(button->mapTo(&editor, QPoint(0, 0)), button->size());
            EXPECT_FALSE(text.intersects(lesson)) << "the text runs under the button";
            EXPECT_GE(hint.Text->height(), hint.Text->heightForWidth(hint.Text->width()))
                << "every line of the text is shown";
        }
        saveEditorPicture(editor, "hints-smallest-window");
    });
}

} // namespace
