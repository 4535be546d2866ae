/* MENU on the headless screen: the bar's place and the fill it leaves, and
 * the hot-key loop's rules, driven by scripted keys. */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "gfx.h"
#include "headless.h"
#include "records.h"
#include "viewer_reset.h"

namespace
{

std::string calls; /* one letter per action run, in order */

int16_t run_c(void)
{
    calls += 'c';
    return 0;
}
int16_t run_c_again(void)
{
    calls += '2';
    return 0;
}
int16_t stay_k(void)
{
    calls += 'k';
    return 1;
}
int16_t run_left(void)
{
    calls += 'l';
    return 0;
}
int16_t stay_esc(void)
{
    calls += 'e';
    return 5;
}
int16_t run_bracket(void)
{
    calls += '[';
    return 0;
}

ITEM items[] = {
    // clang-format off
    {'C', run_c},
    {'K', stay_k},
    {'C', run_c_again},
    {KEY_LEFT, run_left},
    {'[', run_bracket},
    {-1, nullptr},
    // clang-format on
};
static_assert(sizeof items / sizeof items[0] == 6);

ITEM esc_items[] = {{KEY_ESC, stay_esc}, {'C', run_c}, {-1, nullptr}};
static_assert(sizeof esc_items / sizeof esc_items[0] == 3);

ITEM no_items[] = {{-1, nullptr}};
static_assert(sizeof no_items / sizeof no_items[0] == 1);

class MenuTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(start_screen(), grOk);
        setcolor(WHITE);
        calls.clear();
        headless_clear_keys();
        headless_on_starved(keys_ran_dry);
    }
    void TearDown() override
    {
        headless_on_starved(nullptr);
        closegraph();
    }
    /* a loop still reading when the script ends is a fault; an Esc pushed
     * here would not end a loop that has Esc bound, so the read fails */
    static void keys_ran_dry()
    {
        throw std::runtime_error("keyboard read past the scripted keys");
    }
};

struct KeyCase {
    const char *name;
    ITEM *table;
    std::vector<int16_t> keys;
    int16_t result;
    const char *calls;
    int keys_left;
};

TEST_F(MenuTest, KeyboardFollowsItsRules)
{
    const KeyCase cases[] = {
        {"lower-case letter runs the upper-case item", items, {'c'}, 1, "c", 0},
        {"upper-case letter runs the first of two matching items", items, {'C'}, 1, "c", 0},
        {"returns at once after an action returning 0", items, {'c', 'x', 'y'}, 1, "c", 2},
        {"keeps reading after non-zero", items, {'k', 'K', 'c'}, 1, "kkc", 0},
        {"Esc after a non-zero action", items, {'k', KEY_ESC}, 0, "k", 0},
        {"Esc first", items, {KEY_ESC, 'c'}, 0, "", 1},
        {"unknown keys ignored", items, {KEY_F1, 'z', 200, KEY_RIGHT, KEY_LEFT}, 1, "l", 0},
        {"only ASCII letters fold", items, {'{', KEY_ESC}, 0, "", 0},
        {"'[' itself", items, {'[', KEY_ESC}, 1, "[", 1},
        {"empty table ignores all but Esc", no_items, {'c', KEY_LEFT, 13, KEY_ESC}, 0, "", 0},
        {"Esc bound to an action does not end the loop", esc_items, {KEY_ESC, 'c'}, 1, "ec", 0},
    };
    for (const KeyCase &c : cases) {
        calls.clear();
        for (int16_t k : c.keys)
            headless_push_key(k);
        MENU menu = {{"", ""}, c.table, 25};
        int16_t result = -1;
        EXPECT_NO_THROW(result = keyboard(&menu)) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(calls, c.calls) << c.name;
        int left = 0;
        while (kbhit()) {
            x_getch();
            left++;
        }
        EXPECT_EQ(left, c.keys_left) << c.name << ": keys left unread";
    }
}

TEST_F(MenuTest, ShowClearsFromColumnTenAndWritesTwoLines)
{
    /* a background colour other than 0, so that the fill's colour shows */
    setbkcolor(DARKGRAY);
    /* a picture under the bar: columns 0..9 and the rows above must stay */
    setfillstyle(SOLID_FILL, LIGHTBLUE);
    bar(0, 0, getmaxx(), getmaxy());
    MENU menu = {{"X Y:Axe  C:Cursor", "Esc:Iesire"}, items, 25};
    menu_show(&menu);

    fillsettingstype fill;
    getfillsettings(&fill);
    EXPECT_EQ(fill.pattern, EMPTY_FILL);
    EXPECT_EQ(fill.color, DARKGRAY);

    const int top = getmaxy() - 25, pitch = textheight("M") + 3;
    ASSERT_EQ(pitch, 11);
    std::vector<int> shown;
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++)
            shown.push_back(headless_pixel(x, y));

    /* the bar as it should be: both lines on the background colour */
    cleardevice();
    outtextxy(10, top, menu.lines[0]);
    outtextxy(10, top + pitch, menu.lines[1]);

    const int w = getmaxx() + 1;
    int wrong = 0;
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++) {
            int want = x < 10 || y < top ? LIGHTBLUE : headless_pixel(x, y);
            if (shown[y * w + x] != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << shown[y * w + x]
                              << ", want " << want;
        }
    EXPECT_EQ(wrong, 0) << "pixels wrong";
}

} // namespace
