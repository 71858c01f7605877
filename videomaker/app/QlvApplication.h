#pragma once
// The video maker's application: an exception that escapes a slot or an event handler is shown
// in the error report window instead of ending the program. User-interface thread.

#include <QApplication>

#include <exception>

class TQlvForm;

class TQlvApplication : public QApplication {
public:
    TQlvApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The main window once it exists; the report tells of its renderer.
    TQlvForm *Form = nullptr;
};

// Shows the error report window (modal) for Error; never throws.
void ReportEscapedException(const std::exception &Error, TQlvForm *Form);
