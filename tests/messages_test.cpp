// The one rule by which every program shows a name or a text of the input
// in a message.
#include "messages.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

struct Case {
    std::string text, shown;
};

TEST(Escaped, KeepsAMessageOnOneLineAndTheTerminalOutOfIt)
{
    const Case cases[] = {
        {"rezonanta.dat", "rezonanta.dat"},
        {"no\nsuch.dat", "no\\nsuch.dat"},
        {"a\r\nb\tc", "a\\r\\nb\\tc"},
        {"\x1b[2Jclear", "\\x1b[2Jclear"},
        {std::string("nul\0here", 8), "nul\\x00here"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"\\n as typed", "\\\\n as typed"},           // not to be taken for an escaped line end
        {"pozi\xc8\x9bie.dat", "pozi\xc8\x9bie.dat"}, // UTF-8 stays
        {"", ""},
        // C1 controls, in UTF-8 and as bytes of an 8-bit terminal
        {"\xc2\x9b"
         "2Jclear",
         "\\xc2\\x9b"
         "2Jclear"},
        {"\xc2\x80 \xc2\x9f", "\\xc2\\x80 \\xc2\\x9f"},
        {"\x9b"
         "2J \x80",
         "\\x9b"
         "2J \\x80"},
        {"nbsp\xc2\xa0", "nbsp\xc2\xa0"}, // the first character past them stays
        {"\xef\xbb\xbf"
         "bom \xe2\x80\x8b \xf0\x9f\x93\x88",
         "\xef\xbb\xbf"
         "bom \xe2\x80\x8b \xf0\x9f\x93\x88"},
        // no UTF-8 character: the C1 range escaped, other bytes kept
        {"\xe0\x80\x9b", "\xe0\\x80\\x9b"}, // overlong
        {"\xed\xa0\x80", "\xed\xa0\\x80"},  // a surrogate
        {"cut \xc2", "cut \xc2"},
        {"latin1 \xe9t\xe9", "latin1 \xe9t\xe9"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(escaped(c.text), c.shown) << "for \"" << c.text << "\"";
}

} // namespace
