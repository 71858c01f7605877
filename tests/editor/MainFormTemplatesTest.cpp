// The main window's template pages and show-template commands.

#include "editor/MainForm.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "EditorTestApp.h"
#include "editor/templates/FormWizard.h"
#include "services/controls/ZelMessageDialog.h"
#include "tests/platform/settings/TempSettingsFile.h"

namespace {

class MainFormTemplatesTest : public testing::Test {
protected:
    void SetUp() override {
        EditorTestApp();
        TMainForm::UseNativePlayerWindow = QGuiApplication::platformName() == "xcb";
    }
    TempSettingsFile settings;
};

TEST_F(MainFormTemplatesTest, AddPageHoldsTheTemplatePagesAndTheWizardCommandOpensTheWizard) {
    auto form = std::make_unique<TMainForm>();
    form->ActionsProject->DeleteBackupProject();
    form->resize(1104, 700);
    form->showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PanelMain->isEnabled(); }, 10000));
    auto *add = form->findChild<QTabWidget *>("PageControlAdd");
    ASSERT_NE(add, nullptr);
    QStringList captions;
    for (int i = 0; i < add->count(); ++i)
        captions << add->tabText(i);
    EXPECT_TRUE(captions.contains("Коллажи"));
    EXPECT_TRUE(captions.contains("Титры"));
    EXPECT_TRUE(captions.contains("Заставки"));

    bool wizardShown = false;
    QTimer::singleShot(0, [&] {
        QTest::qWaitFor([&] { return QApplication::activeModalWidget() != nullptr; }, 10000);
        if (auto *wizard = qobject_cast<TFormWizard *>(QApplication::activeModalWidget())) {
            wizardShown = true;
            wizard->reject();
        } else if (auto *box =
                       qobject_cast<TZelMessageDialog *>(QApplication::activeModalWidget())) {
            box->done(idNo); // a save question first
        }
    });
    form->Action("ItemWizard")->trigger();
    EXPECT_TRUE(wizardShown);
    form->ActionsProject->Modified = false;
    form->close();
}

} // namespace
