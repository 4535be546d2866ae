// Test entry: one application object and one watchdog for modal windows for
// all tests, on Qt's offscreen platform unless a display platform is named.
#include "forms/Application.h"
#include "support.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) // test discovery at build time needs no Qt
        return RUN_ALL_TESTS();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication App(argc, argv);
    Application->Title = QStringLiteral("Velmora");
    testing::TestEventListeners &Listeners = testing::UnitTest::GetInstance()->listeners();
    auto *Watchdog = new TModalWatchdog;
    Listeners.Append(Watchdog);
    const int Result = RUN_ALL_TESTS();
    delete Listeners.Release(Watchdog); // its timer goes before the application object
    return Result;
}
