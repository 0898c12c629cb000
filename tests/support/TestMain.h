#pragma once

#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>

// What every test binary sets before its application object exists.
inline void PinTestEnvironment() {
    // Collation follows the locale; pin it so that sort orders do not depend on the machine.
    setenv("LC_ALL", "en_US.UTF-8", 1);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Times are shown in local time; read them in UTC.
    setenv("TZ", "UTC", 1);
}

// Runs the tests once the application object exists.
inline int RunAllTests(int& argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Forked children share the parent's temporary folders, which the parent removes.
    GTEST_FLAG_SET(death_test_style, "fast");
    return RUN_ALL_TESTS();
}
