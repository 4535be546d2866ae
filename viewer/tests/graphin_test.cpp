/* GRAPHIN and ARROWS on the headless screen: the line editor driven by
 * scripted keys, checked through the buffer, the result, lastkey and the
 * field's pixels (text, cursor shapes, scrolling). */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "gfx.h"
#include "headless.h"
#include "records.h"
#include "viewer_reset.h"

namespace
{

const int FX = 100, FY = 200; /* the field's bottom-left corner */
const int FG = YELLOW;

enum Cursor { NO_CURSOR, UNDERLINE, BLOCK };

/* pixels of the field rectangle of `cells` character cells, row by row */
std::vector<int> field_pixels(int cells)
{
    std::vector<int> px;
    for (int y = FY - 8; y <= FY; y++)
        for (int x = FX; x <= FX + cells * 8; x++)
            px.push_back(headless_pixel(x, y));
    return px;
}

/* the field as it should look: `shown` on the background colour, with the
 * cursor under column `col`; the screen is cleared on the way */
std::vector<int> expected_field(const char *shown, int cells, Cursor cursor = NO_CURSOR,
                                int col = 0)
{
    cleardevice();
    outtextxy(FX, FY - 8, shown);
    std::vector<int> px = field_pixels(cells);
    cleardevice();
    const int w = cells * 8 + 1;
    const int rows = cursor == UNDERLINE ? 2 : cursor == BLOCK ? 6 : 0;
    for (int r = 8; r > 8 - rows; r--)
        for (int x = col * 8; x <= col * 8 + 8; x++)
            px[r * w + x] = cursor == UNDERLINE ? FG : px[r * w + x] ^ FG;
    return px;
}

/* "" when equal, else the first differing pixel with both colours */
std::string field_difference(const std::vector<int> &want, const std::vector<int> &got, int cells)
{
    const int w = cells * 8 + 1;
    for (size_t i = 0; i < want.size(); i++)
        if (want[i] != got[i])
            return "pixel (" + std::to_string(FX + i % w) + ", " + std::to_string(FY - 8 + i / w) +
                   ") is " + std::to_string(got[i]) + ", want " + std::to_string(want[i]);
    return "";
}

/* what the empty-queue hook does: fail, or look at the field and end the
 * editing with Enter */
std::vector<int> seen;
int seen_cells;

void keys_ran_dry()
{
    throw std::runtime_error("the editor read past the scripted keys");
}

void look_at_field()
{
    seen = field_pixels(seen_cells);
    headless_on_starved(keys_ran_dry);
    headless_push_key(KEY_ENTER);
}

class GraphinTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(start_screen(), grOk);
        setcolor(FG);
        headless_clear_keys();
        headless_on_starved(keys_ran_dry);
    }
    void TearDown() override
    {
        headless_on_starved(nullptr);
        closegraph();
    }

    /* edits `text` in a buffer of exactly `buflen` bytes, so that the
     * sanitizer build sees any write past it */
    int16_t edit(const std::string &text, int16_t buflen, int16_t screenlen,
                 const std::vector<int16_t> &keys, std::string *after, int16_t *lastkey)
    {
        std::unique_ptr<char[]> buf(new char[buflen]);
        memcpy(buf.get(), text.c_str(), text.size() + 1);
        for (int16_t k : keys)
            headless_push_key(k);
        moveto(FX, FY);
        *lastkey = -1;
        int16_t r = gr_gets(buf.get(), buflen, screenlen, lastkey);
        *after = buf.get();
        return r;
    }
};

TEST(XGetch, FoldsExtendedKeysIntoOneCode)
{
    headless_clear_keys();
    const int keys[] = {'a', 13, 27, 200, KEY_UP, KEY_DEL, KEY_CTRL_RIGHT, KEY_F1};
    for (int k : keys)
        headless_push_key(k);
    EXPECT_EQ(x_getch(), 'a');
    EXPECT_EQ(x_getch(), 13);
    EXPECT_EQ(x_getch(), 27);
    EXPECT_EQ(x_getch(), 200);
    EXPECT_EQ(x_getch(), 328);
    EXPECT_EQ(x_getch(), 339);
    EXPECT_EQ(x_getch(), 372);
    EXPECT_EQ(x_getch(), 315);
    ungetch(13);
    EXPECT_EQ(x_getch(), 13) << "a key pushed back";

    // Ctrl with Up, Down, Home, End, PgUp and PgDn: the PC's scan codes of
    // their own (141, 145, 119, 117, 132, 118), not the plain keys'
    const struct {
        int key, code;
    } ctrl[] = {{KEY_CTRL_UP, 397},  {KEY_CTRL_DOWN, 401}, {KEY_CTRL_HOME, 375},
                {KEY_CTRL_END, 373}, {KEY_CTRL_PGUP, 388}, {KEY_CTRL_PGDN, 374}};
    for (const auto &c : ctrl) {
        headless_push_key(c.key);
        EXPECT_EQ(x_getch(), c.code);
    }
}

struct EditCase {
    const char *name;
    const char *text;
    int16_t buflen, screenlen;
    std::vector<int16_t> keys;
    int16_t result;
    const char *after;
    int16_t lastkey;
};

const int16_t R = KEY_RIGHT, L = KEY_LEFT;

TEST_F(GraphinTest, KeysEditTheBuffer)
{
    const char *const abc15 = "ABCDEFGHIJKLMNO";
    const EditCase cases[] = {
        {"Enter first keeps the text", "12.5", 80, 80, {13}, 4, "12.5", 13},
        {"Up first ends as Enter", "12.5", 80, 80, {KEY_UP}, 4, "12.5", KEY_UP},
        {"Down first ends as Enter", "12.5", 80, 80, {KEY_DOWN}, 4, "12.5", KEY_DOWN},
        {"a digit first replaces the text", "12.5", 80, 80, {'7', 13}, 1, "7", 13},
        {"Up after typing", "12.5", 80, 80, {'7', '8', KEY_UP}, 2, "78", KEY_UP},
        {"Left first leaves the cursor on the first character",
         "abc",
         80,
         80,
         {L, 'X', 13},
         4,
         "Xabc",
         13},
        {"Right first moves to the second character", "abc", 80, 80, {R, 'X', 13}, 4, "aXbc", 13},
        {"Right stops behind the last character",
         "abc",
         80,
         80,
         {R, R, R, R, R, 'X', 13},
         4,
         "abcX",
         13},
        {"Ins then a letter replaces", "abc", 80, 80, {KEY_INS, 'X', 13}, 3, "Xbc", 13},
        {"Ins at the end appends", "abc", 80, 80, {KEY_INS, R, R, R, 'X', 'Y', 13}, 5, "abcXY", 13},
        {"Ins twice is insert again", "abc", 80, 80, {KEY_INS, KEY_INS, 'X', 13}, 4, "Xabc", 13},
        {"Del behind the last character", "abc", 80, 80, {R, R, R, KEY_DEL, 13}, 3, "abc", 13},
        {"Del under the cursor", "abc", 80, 80, {R, KEY_DEL, 13}, 2, "ac", 13},
        {"Backspace at the first position", "abc", 80, 80, {L, KEY_BS, 13}, 3, "abc", 13},
        {"Backspace removes before the cursor",
         "abc",
         80,
         80,
         {R, R, KEY_BS, 'X', 13},
         3,
         "aXc",
         13},
        {"Backspace first clears", "abc", 80, 80, {KEY_BS, 13}, 0, "", 13},
        {"Esc first", "abc", 80, 80, {KEY_ESC}, -1, "abc", KEY_ESC},
        {"Esc after changes", "abc", 80, 80, {R, 'X', KEY_ESC}, -1, "aXbc", KEY_ESC},
        {"a full buffer ends on the next key",
         "ab",
         5,
         80,
         {'1', '2', '3', '4', '5'},
         4,
         "1234",
         '5'},
        {"Esc on a full buffer", "ab", 5, 80, {'1', '2', '3', '4', KEY_ESC}, -1, "1234", KEY_ESC},
        {"Down on a full buffer", "ab", 5, 80, {'1', '2', '3', '4', KEY_DOWN}, 4, "1234", KEY_DOWN},
        {"a buffer with room for the NUL only", "", 1, 80, {'a', 13}, 0, "", 13},
        {"codes 128-255 enter nothing", "abc", 80, 80, {R, 200, 255, 13}, 3, "abc", 13},
        {"Tab is entered", "abc", 80, 80, {KEY_TAB, 13}, 1, "\t", 13},
        {"Home, End, F1 do nothing",
         "abc",
         80,
         80,
         {R, KEY_HOME, KEY_END, KEY_F1, 'X', 13},
         4,
         "aXbc",
         13},
        {"ten Rights scroll a long text",
         abc15,
         80,
         80,
         {R, R, R, R, R, R, R, R, R, R, 'x', 13},
         16,
         "ABCDEFGHIJxKLMNO",
         13},
        {"Left in column 0 scrolls back",
         abc15,
         80,
         80,
         {R, R, R, R, R, R, R, R, R, R, L, L, L, L, L, L, L, L, L, L, 'x', 13},
         16,
         "xABCDEFGHIJKLMNO",
         13},
        {"a field narrower than one character", "abc", 80, 3, {R, 'X', 'Y', 13}, 5, "aXYbc", 13},
        {"a field of no width", "abc", 80, 0, {R, R, KEY_DEL, 13}, 2, "ab", 13},
    };
    for (const EditCase &c : cases) {
        std::string after;
        int16_t lastkey;
        EXPECT_EQ(edit(c.text, c.buflen, c.screenlen, c.keys, &after, &lastkey), c.result)
            << c.name;
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(lastkey, c.lastkey) << c.name;
        EXPECT_EQ(kbhit(), 0) << c.name << ": keys left unread";
    }
}

/* Codes 128-255 are not characters: as a first key they keep the old text,
 * and editing goes on from the text's real length. */
TEST_F(GraphinTest, HighCodeFirstKeepsTextAndItsLength)
{
    std::string after;
    int16_t lastkey;
    /* leaves the editor's length at 0 */
    ASSERT_EQ(edit("xyz", 80, 80, {KEY_BS, 13}, &after, &lastkey), 0);
    EXPECT_EQ(edit("abc", 80, 80, {200, R, R, 'X', 13}, &after, &lastkey), 4);
    EXPECT_EQ(after, "abXc");
    EXPECT_EQ(edit("abc", 80, 80, {128, KEY_BS, 13}, &after, &lastkey), 3)
        << "Backspace at the first position after a high code";
    EXPECT_EQ(after, "abc");
}

TEST_F(GraphinTest, EveryCallStartsInInsertModeAtFirstCharacter)
{
    std::string after;
    int16_t lastkey;
    ASSERT_EQ(edit("ABCDEFGHIJKLMNO", 80, 80, {KEY_INS, R, R, R, R, R, R, R, R, R, R, R, R, 13},
                   &after, &lastkey),
              15);
    EXPECT_EQ(edit("abc", 80, 80, {R, 'X', 13}, &after, &lastkey), 4);
    EXPECT_EQ(after, "aXbc");
}

struct LookCase {
    const char *name;
    const char *text;
    int16_t screenlen;
    std::vector<int16_t> keys; /* the field is looked at after these */
    const char *shown;
    Cursor cursor;
    int col;
};

TEST_F(GraphinTest, FieldShowsTextAndCursorWhileEditing)
{
    const LookCase cases[] = {
        {"insert cursor on the first character", "abc", 80, {L}, "abc", UNDERLINE, 0},
        {"insert cursor behind the text", "abc", 80, {R, R, R}, "abc", UNDERLINE, 3},
        {"overwrite block over a character", "abc", 80, {KEY_INS, R}, "abc", BLOCK, 1},
        {"overwrite block behind the text", "abc", 80, {KEY_INS, R, R, R}, "abc", BLOCK, 3},
        {"10 cells of a 15-character text", "ABCDEFGHIJKLMNO", 80, {L}, "ABCDEFGHIJ", UNDERLINE, 0},
        {"scrolled one to the left",
         "ABCDEFGHIJKLMNO",
         80,
         {R, R, R, R, R, R, R, R, R, R},
         "BCDEFGHIJK",
         UNDERLINE,
         9},
        {"one-cell field", "abc", 3, {R}, "b", UNDERLINE, 0},
        {"typing replaces the old text", "12.5", 80, {'7'}, "7", UNDERLINE, 1},
    };
    for (const LookCase &c : cases) {
        const int cells = c.screenlen < 8 ? 1 : c.screenlen / 8;
        const std::vector<int> want = expected_field(c.shown, cells, c.cursor, c.col);
        const std::vector<int> done = expected_field(c.shown, cells);
        /* the pattern around the field must stay */
        for (int y = FY - 20; y <= FY + 10; y++)
            for (int x = FX - 10; x <= FX + cells * 8 + 20; x++)
                putpixel(x, y, (x + y) % 16);
        seen.clear();
        seen_cells = cells;
        headless_on_starved(look_at_field);
        std::string after;
        int16_t lastkey;
        edit(c.text, 80, c.screenlen, c.keys, &after, &lastkey);
        ASSERT_FALSE(seen.empty()) << c.name << ": the editor never waited for a key";
        EXPECT_EQ(field_difference(want, seen, cells), "") << c.name;
        /* after Enter: the same text, no cursor */
        EXPECT_EQ(field_difference(done, field_pixels(cells), cells), "")
            << c.name << ", after Enter";
        for (int y = FY - 20; y <= FY + 10; y++)
            for (int x = FX - 10; x <= FX + cells * 8 + 20; x++) {
                if (y >= FY - 8 && y <= FY && x >= FX && x <= FX + cells * 8)
                    continue;
                ASSERT_EQ(headless_pixel(x, y), (x + y) % 16)
                    << c.name << ": pixel (" << x << ", " << y << ") outside the field changed";
            }
    }
}

TEST_F(GraphinTest, PushedBackEnterDrawsFieldWithoutCursor)
{
    const std::vector<int> want = expected_field("ABCDEFGHIJ", 10);
    char buf[80] = "ABCDEFGHIJKLMNO";
    int16_t lastkey = -1;
    ungetch(13);
    moveto(FX, FY);
    EXPECT_EQ(gr_gets(buf, 80, 80, &lastkey), 15);
    EXPECT_EQ(lastkey, 13);
    EXPECT_STREQ(buf, "ABCDEFGHIJKLMNO");
    EXPECT_EQ(field_difference(want, field_pixels(10), 10), "");
}

TEST_F(GraphinTest, FieldPastRightEdgeIsCutThere)
{
    const int x0 = getmaxx() - 4 * 8 - 3, width = getmaxx() - x0 + 1;
    cleardevice();
    outtextxy(x0, FY - 8, "ABCDEFGHIJ");
    std::vector<int> text;
    for (int y = FY - 8; y <= FY; y++)
        for (int x = x0; x <= getmaxx(); x++)
            text.push_back(headless_pixel(x, y));
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++)
            putpixel(x, y, (x + y) % 16);

    char buf[80] = "ABCDEFGHIJ";
    int16_t lastkey;
    headless_push_key(KEY_ENTER);
    moveto(x0, FY);
    EXPECT_EQ(gr_gets(buf, 80, 80, &lastkey), 10);
    for (int y = 0; y <= getmaxy(); y++)
        for (int x = 0; x <= getmaxx(); x++) {
            const bool field = x >= x0 && y >= FY - 8 && y <= FY;
            const int want = field ? text[(y - FY + 8) * width + x - x0] : (x + y) % 16;
            ASSERT_EQ(headless_pixel(x, y), want) << "pixel (" << x << ", " << y << ")";
        }
}

/* Esc, first or later, and Enter in overwrite mode: the caller's viewport
 * comes back and lines are drawn in copy mode again. */
TEST_F(GraphinTest, CallersViewportAndWriteModeComeBack)
{
    const std::vector<std::vector<int16_t>> scripts = {
        // clang-format off
        {KEY_ESC},
        {R, 'x', KEY_ESC},
        {KEY_INS, R, 13},
        {KEY_INS, 'x', KEY_UP},
        // clang-format on
    };
    for (int clip = 0; clip <= 1; clip++)
        for (const auto &keys : scripts) {
            setviewport(0, 0, getmaxx(), getmaxy(), clip);
            std::string after;
            int16_t lastkey;
            edit("abc", 80, 80, keys, &after, &lastkey);
            viewporttype v;
            getviewsettings(&v);
            EXPECT_EQ(v.left, 0);
            EXPECT_EQ(v.top, 0);
            EXPECT_EQ(v.right, getmaxx());
            EXPECT_EQ(v.bottom, getmaxy());
            EXPECT_EQ(v.clip, clip) << keys.size() << " keys";
            putpixel(300, 300, FG);
            line(300, 300, 310, 300);
            EXPECT_EQ(headless_pixel(300, 300), FG) << "a line over its own colour was XORed away";
        }
}

} // namespace
