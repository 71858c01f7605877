// An exception that reaches the video maker's event loop is shown in the error report window,
// which names it and the show, over the real window.

#include "QlvFormFixture.h"
#include "videomaker/app/QlvApplication.h"
#include "widgets/CommonDialogs.h"

#include "tests/videomaker/app/SmallShow.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ErrorReport : public QlvFormFixture {};

TEST_F(ErrorReport, EscapedExceptionIsShownInTheReportWindow) {
    AddPhotoSlide(WritePhoto(path("red.png"), Qt::red));
    form->show();
    QString report;
    QTimer::singleShot(0, [&] {
        auto *window = qobject_cast<TFormException *>(QApplication::activeModalWidget());
        if (!window)
            return;
        report = window->Memo->toPlainText();
        window->ButtonCancel->click();
    });
    ReportEscapedException(std::runtime_error("Сбой при записи"), form.get());
    EXPECT_TRUE(report.contains("Class: std::runtime_error")) << report.toStdString();
    EXPECT_TRUE(report.contains("Message: Сбой при записи")) << report.toStdString();
    EXPECT_TRUE(report.contains("SlidesCount: 1")) << report.toStdString();
}

} // namespace
