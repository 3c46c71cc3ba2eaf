// The one main of every test suite: a fixed zone with daylight saving and the en-US locale,
// so date results are the same on every machine, and a Qt application for event loops.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <ctime>
#ifdef PLENWICK_TEST_GUI
#include <QApplication>
#endif

int main(int argc, char **argv)
{
    setenv("TZ", "Europe/Berlin", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    tzset();
#ifdef PLENWICK_TEST_GUI
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
