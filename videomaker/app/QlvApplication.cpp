/*
 * Wraps Qt's event delivery in a catch, so that a standard exception leaving a handler becomes a
 * modal report, filled with the show's slide count and the renderer's description when those
 * exist.
 */
#include "videomaker/app/QlvApplication.h"

#include "engine/show/SlideContainer.h"
#include "videomaker/app/QlvForm.h"
#include "widgets/CommonDialogs.h"

TQlvApplication::TQlvApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TQlvApplication::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportEscapedException(e, Form);
    }
    // Reached after a report: the event whose handler threw counts as not handled.
    return false;
}

void ReportEscapedException(const std::exception &Error, TQlvForm *Form) {
    try {
        TExceptionFacts facts = FactsOf(Error);
        if (SlideContainer)
            facts.SlidesCount = SlideContainer->Count();
        if (Form)
            facts.GpuDescription = Form->ActionsOpenGL.GpuDescription();
        TFormException report(Form);
        report.LoadFromException(facts);
        report.exec();
    } catch (...) { // the report of one failure must not cause another
    }
}
