/*
 * Runs the tests under a console-only QCoreApplication, with locale and time zone pinned first.
 */
#include "support/TestMain.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    PinTestEnvironment();
    QCoreApplication app(argc, argv);
    return RunAllTests(argc, argv);
}
