// What the messages of all three programs say alike: the reasons they share,
// and how a name or a text of the input is shown in a one-line message.
#pragma once

#include <string>
#include <string_view>

// why a pipe, a device or a socket given as a file is not read
constexpr char NOT_REGULAR_FILE[] = "nu este un fisier obisnuit";

// text with each control character and the backslash escaped (\n, \r, \t,
// \x1b, \\), so that the message stays one line, shows the text whole and
// sends the terminal nothing but text. The C1 controls count too: U+0080 to
// U+009F in UTF-8 (\xc2\x9b) and a byte 0x80 to 0x9f that is no part of a
// UTF-8 character (\x9b). Other bytes, UTF-8 included, stay as they are.
std::string escaped(std::string_view text);

// The length of the UTF-8 character at text[at] (1 to 4) and its code; 0
// when the bytes there are none (a stray or cut sequence, an overlong one,
// a surrogate).
size_t utf8_character(std::string_view text, size_t at, char32_t *code);
