// Test entry: one application object for all tests, on Qt's offscreen
// platform unless a display platform is named.
#include "forms/Application.h"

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
    return RUN_ALL_TESTS();
}
