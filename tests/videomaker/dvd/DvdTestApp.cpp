#include "DvdTestApp.h"

#include <QApplication>

void DvdTestApp() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tests_videomaker_dvd";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv); // lives to the end of the process
}
