// Test entry: one application object and one watchdog for modal windows for
// all tests, on Qt's offscreen platform unless a display platform is named.
#include "forms/Application.h"
#include "support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) // test discovery at build time needs no Qt
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // a folder for run-time files of this run's own, as a desktop gives one:
    // without it Qt makes runtime-USER at a fixed name in the temporary folder
    QTemporaryDir Runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(Runtime.path()));
    TApplication App(argc, argv);
    Application->Title = QStringLiteral("Velmora");
    testing::TestEventListeners &Listeners = testing::UnitTest::GetInstance()->listeners();
    auto *Watchdog = new TModalWatchdog;
    Listeners.Append(Watchdog);
    const int Result = RUN_ALL_TESTS();
    delete Listeners.Release(Watchdog); // its timer goes before the application object
    return Result;
}
