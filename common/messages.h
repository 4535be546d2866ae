// What the messages of all three programs say alike: the reasons they share,
// and how a name or a text of the input is shown in a one-line message.
#pragma once

#include <string>
#include <string_view>

// why a pipe, a device or a socket given as a file is not read
constexpr char NOT_REGULAR_FILE[] = "nu este un fisier obisnuit";

// text with each control byte and the backslash escaped (\n, \r, \t, \x1b,
// \\), so that the message stays one line, shows the text whole and sends
// the terminal nothing but text; other bytes, UTF-8 included, stay as they are
std::string escaped(std::string_view text);
