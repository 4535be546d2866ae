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
    };
    for (const Case &c : cases)
        EXPECT_EQ(escaped(c.text), c.shown);
}

} // namespace
