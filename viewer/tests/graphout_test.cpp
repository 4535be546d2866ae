/* GRAPHOUT on the headless screen: the texts the number routines draw, and
 * what gprintf leaves behind. */
#include <clocale>
#include <string>

#include <gtest/gtest.h>

#include "pixels.h"
#include "records.h"

namespace
{

class GraphoutText : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        gr_init();
    }
};

struct DoubleCase {
    double val;
    int16_t len;
    const char *text;
};

const DoubleCase double_cases[] = {
    {1000, 3, "1e+03"},
    {0.0001, 3, "0.0001"},
    {0.00001, 3, "1e-05"},
    {-2.5, 3, "-2.5"},
    {0, 3, "0"},
    {0.25, 3, "0.25"},
    {12.5, 3, "12.5"},
    {-0.00123, 3, "-0.00123"},
    {-1.23e308, 3, "-1.23e+308"},
    {7.9432823, 3, "7.94"},
    {99.96, 3, "100"},
    {123456, 3, "1.23e+05"},
    {2.0 / 3, 6, "0.666667"},
    {3.14159, 1, "3"},
};

TEST_F(GraphoutText, PrintDoubleDrawsTheGConversion)
{
    for (const auto &c : double_cases) {
        cleardevice();
        moveto(40, 100);
        print_double(c.val, c.len);
        EXPECT_EQ(getx(), 40 + 8 * (int)strlen(c.text)) << c.text << ": position after the text";
        EXPECT_EQ(gety(), 100);
        Snapshot shot;
        EXPECT_EQ(text_diff(shot, 40, 100, c.text), "")
            << "print_double(" << c.val << ", " << c.len << ")";
    }
}

TEST_F(GraphoutText, PrintDoubleIgnoresADecimalCommaLocale)
{
    const char *old = setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    if (!setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    moveto(40, 100);
    print_double(-2.5, 3);
    setlocale(LC_NUMERIC, saved.c_str());
    Snapshot shot;
    EXPECT_EQ(text_diff(shot, 40, 100, "-2.5"), "");
}

TEST_F(GraphoutText, PrintIntDrawsDecimalDigits)
{
    const struct {
        int16_t val;
        const char *text;
    } cases[] = {
        // clang-format off
        {-32768, "-32768"},
        {32767, "32767"},
        {0, "0"},
        {-7, "-7"},
        // clang-format on
    };
    for (const auto &c : cases) {
        cleardevice();
        moveto(8, 20);
        print_int(c.val);
        EXPECT_EQ(getx(), 8 + 8 * (int)strlen(c.text)) << c.text;
        Snapshot shot;
        EXPECT_EQ(text_diff(shot, 8, 20, c.text), "") << "print_int(" << c.val << ")";
    }
}

TEST_F(GraphoutText, GprintfClearsItsBoxAndRestoresPositionAndFill)
{
    /* a coloured ground, a non-default fill and position to be kept */
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, 639, 479);
    setfillstyle(SOLID_FILL, LIGHTGREEN);
    moveto(321, 123);

    gprintf(50, 60, "%s=%d", "n", 42);

    EXPECT_EQ(getx(), 321);
    EXPECT_EQ(gety(), 123);
    struct fillsettingstype fs;
    getfillsettings(&fs);
    EXPECT_EQ(fs.pattern, SOLID_FILL);
    EXPECT_EQ(fs.color, LIGHTGREEN);

    /* the box runs one pixel past the text on the right and below */
    Snapshot shot;
    EXPECT_EQ(text_diff(shot, 50, 60, "n=42", WHITE, BLACK, 0), "");
    for (int y = 59; y <= 69; y++)
        for (int x = 49; x <= 83; x++) {
            bool in_box = x >= 50 && x <= 82 && y >= 60 && y <= 68;
            if (!in_box || x == 82 || y == 68) {
                int want = in_box ? BLACK : RED;
                ASSERT_EQ(shot.at(x, y), want) << pixel_diff(x, y, want, shot.at(x, y));
            }
        }
}

TEST_F(GraphoutText, GprintfCutsTextsLongerThanItsBuffer)
{
    /* 300 characters; placed so that character 198 lands on column 0 */
    std::string text(198, 'A');
    text += 'W';
    text += std::string(101, 'M');
    gprintf(-198 * 8, 40, "%s", text.c_str());
    Snapshot shot;
    EXPECT_EQ(text_diff(shot, 0, 40, "W", WHITE, BLACK, 0), "") << "the last character kept";
    for (int y = 40; y < 48; y++)
        for (int x = 8; x < 640; x++)
            ASSERT_EQ(shot.at(x, y), BLACK)
                << "nothing after it: " << pixel_diff(x, y, BLACK, shot.at(x, y));
}

} // namespace
