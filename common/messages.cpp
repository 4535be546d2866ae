// The escaping of names and input texts in messages.
#include "messages.h"

#include <cstdio>

size_t utf8_character(std::string_view text, size_t at, char32_t *code)
{
    const unsigned char lead = (unsigned char)text[at];
    size_t length;
    char32_t c;
    unsigned char low = 0x80, high = 0xbf; // the second byte's range: no overlong, no surrogate
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if (lead >= 0xc2 && lead <= 0xdf)
        length = 2, c = lead & 0x1f;
    else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3, c = lead & 0x0f;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4, c = lead & 0x07;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    } else
        return 0;
    if (text.size() - at < length)
        return 0;
    for (size_t i = 1; i < length; i++) {
        const unsigned char b = (unsigned char)text[at + i];
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xbf))
            return 0;
        c = c << 6 | (b & 0x3f);
    }
    *code = c;
    return length;
}

static void put_hex(std::string &out, unsigned char c)
{
    char hex[5];
    std::snprintf(hex, sizeof hex, "\\x%02x", c);
    out += hex;
}

std::string escaped(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const unsigned char c = (unsigned char)text[at];
        if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f)
            put_hex(out, c);
        else if (c >= 0x80) {
            char32_t code;
            const size_t length = utf8_character(text, at, &code);
            if (length == 0 && c <= 0x9f) // a C1 control of an 8-bit terminal
                put_hex(out, c);
            else if (length == 0)
                out += (char)c;
            else if (code <= 0x9f) { // a C1 control written in UTF-8
                put_hex(out, c);
                put_hex(out, (unsigned char)text[at + 1]);
            } else
                out.append(text.substr(at, length));
            at += length ? length : 1;
            continue;
        } else
            out += (char)c;
        at++;
    }
    return out;
}
