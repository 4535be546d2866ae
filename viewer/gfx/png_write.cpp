/* The PNG writer. A headless picture is lines, dots and text on a plain
 * background: its packed rows are long runs of one byte, and much of a row
 * is the row above. So the zlib stream is one deflate block in the fixed
 * code whose only matches are those two, a run of the byte before and a
 * stretch equal to the row above: one pass over the bytes in place of
 * zlib's search for matches. No row filter (filter byte 0), which keeps the
 * runs. The stream goes out in IDAT chunks of up to 8 KiB as it is made. */
#include "png_write.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

enum { IDAT_MAX = 8192, MATCH_MIN = 3, MATCH_MAX = 258, ADLER_MOD = 65521, ROW_MAX = 8192 };

struct crc_table {
    uint32_t v[256];
};

static constexpr crc_table make_crc_table(void)
{
    crc_table t{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t.v[n] = c;
    }
    return t;
}

static constexpr crc_table crc_of = make_crc_table();

/* deflate's fixed code: each literal's bits in the order they are sent (the
 * low bit first), and per match length its length symbol and extra bits */
struct fixed_code {
    uint16_t lit_bits[257];
    uint8_t lit_len[257];
    uint16_t match_bits[MATCH_MAX + 1];
    uint8_t match_len[MATCH_MAX + 1];
};

static constexpr unsigned reversed(unsigned code, int len)
{
    unsigned r = 0;
    for (int i = 0; i < len; i++)
        r = r << 1 | (code >> i & 1);
    return r;
}

static constexpr void fixed_symbol(unsigned sym, unsigned *bits, int *len)
{
    if (sym < 144)
        *len = 8, *bits = reversed(0x30 + sym, 8);
    else if (sym < 256)
        *len = 9, *bits = reversed(0x190 + sym - 144, 9);
    else if (sym < 280)
        *len = 7, *bits = reversed(sym - 256, 7);
    else
        *len = 8, *bits = reversed(0xC0 + sym - 280, 8);
}

static constexpr fixed_code make_fixed_code(void)
{
    constexpr int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    constexpr int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                               2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    fixed_code t{};
    for (unsigned s = 0; s <= 256; s++) {
        unsigned bits = 0;
        int len = 0;
        fixed_symbol(s, &bits, &len);
        t.lit_bits[s] = (uint16_t)bits;
        t.lit_len[s] = (uint8_t)len;
    }
    for (int n = MATCH_MIN; n <= MATCH_MAX; n++) {
        int i = 28;
        while (base[i] > n)
            i--;
        unsigned bits = 0;
        int len = 0;
        fixed_symbol(257 + i, &bits, &len);
        t.match_bits[n] = (uint16_t)(bits | (unsigned)(n - base[i]) << len);
        t.match_len[n] = (uint8_t)(len + extra[i]);
    }
    return t;
}

static constexpr fixed_code code = make_fixed_code();

/* a distance (1 to 32768) as sent: its five-bit symbol and its extra bits */
static void distance_code(unsigned d, uint32_t *bits, int *len)
{
    static const unsigned base[30] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    int i = 29;
    while (base[i] > d)
        i--;
    const int extra = i < 4 ? 0 : i / 2 - 1;
    *bits = reversed((unsigned)i, 5) | (d - base[i]) << 5;
    *len = 5 + extra;
}

struct png_out {
    FILE *file;
    bool failed;
    unsigned char chunk[IDAT_MAX];
    size_t used;
    uint64_t bits; /* waiting to be sent, the first in the low bit */
    int nbits;
    uint32_t up_bits; /* the distance of one row back, as sent */
    int up_len;
    uint32_t s1, s2; /* the Adler-32 sums */
};

static void put_be32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)(v >> 24);
    p[1] = (unsigned char)(v >> 16);
    p[2] = (unsigned char)(v >> 8);
    p[3] = (unsigned char)v;
}

static void write_chunk(png_out *o, const char *type, const unsigned char *data, size_t n)
{
    unsigned char head[8];
    put_be32(head, (uint32_t)n);
    uint32_t crc = 0xFFFFFFFFu;
    for (int i = 0; i < 4; i++) {
        head[4 + i] = (unsigned char)type[i];
        crc = crc_of.v[(crc ^ head[4 + i]) & 0xFF] ^ crc >> 8;
    }
    for (size_t i = 0; i < n; i++)
        crc = crc_of.v[(crc ^ data[i]) & 0xFF] ^ crc >> 8;
    unsigned char tail[4];
    put_be32(tail, ~crc);
    if (fwrite(head, 1, 8, o->file) != 8 || (n && fwrite(data, 1, n, o->file) != n) ||
        fwrite(tail, 1, 4, o->file) != 4)
        o->failed = true;
}

static void put_byte(png_out *o, unsigned char b)
{
    o->chunk[o->used++] = b;
    if (o->used == IDAT_MAX) {
        write_chunk(o, "IDAT", o->chunk, o->used);
        o->used = 0;
    }
}

static void put_bits(png_out *o, uint32_t bits, int n)
{
    o->bits |= (uint64_t)bits << o->nbits;
    o->nbits += n;
    while (o->nbits >= 8) {
        put_byte(o, (unsigned char)o->bits);
        o->bits >>= 8;
        o->nbits -= 8;
    }
}

/* n (at least 3) bytes that repeat those the distance dist_bits, dist_len
 * names back in the stream */
static void put_match(png_out *o, size_t n, uint32_t dist_bits, int dist_len)
{
    while (n >= MATCH_MIN) {
        /* a piece that would leave one or two bytes over leaves three */
        size_t piece = n;
        if (n > MATCH_MAX)
            piece = n - MATCH_MAX >= MATCH_MIN ? (size_t)MATCH_MAX : n - MATCH_MIN;
        put_bits(o, code.match_bits[piece], code.match_len[piece]);
        put_bits(o, dist_bits, dist_len);
        n -= piece;
    }
}

/* two pixels to a byte, the left one in the high half */
static void pack_row(unsigned char *__restrict out, const unsigned char *__restrict in, size_t n)
{
    for (size_t i = 0; i < n; i++)
        out[i] = (unsigned char)(in[2 * i] << 4 | in[2 * i + 1]);
}

/* how many of the first n bytes of a and b are equal, eight at a time */
static size_t same_length(const unsigned char *a, const unsigned char *b, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y) /* the first byte that differs: the low one where it is first in memory */
            return i + (size_t)(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
                                    ? __builtin_ctzll(x ^ y)
                                    : __builtin_clzll(x ^ y)) /
                           8;
    }
    while (i < n && a[i] == b[i])
        i++;
    return i;
}

/* the Adler-32 sums over n bytes: s2 grows by n * s1 and by each byte times
 * the number of sums it enters; for a row of at most 4097 bytes no term
 * passes 32 bits */
static void adler_add(png_out *o, const unsigned char *p, size_t n)
{
    uint32_t sum = 0, weighted = 0;
    for (size_t i = 0; i < n; i++) {
        sum += p[i];
        weighted += (uint32_t)(n - i) * p[i];
    }
    o->s2 = (o->s2 + (uint32_t)n * o->s1 + weighted) % ADLER_MOD;
    o->s1 = (o->s1 + sum) % ADLER_MOD;
}

/* One row, filter byte first. Each byte starts either a run of the byte
 * before it (distance 1) or a stretch equal to the row above (one row back),
 * whichever is longer, or else goes as a literal; matches end with the row. */
static void put_row(png_out *o, const unsigned char *row, const unsigned char *above, size_t n)
{
    adler_add(o, row, n);
    for (size_t i = 0; i < n;) {
        /* most bytes of a busy row start no match: three bytes tell */
        const bool run3 = i > 0 && i + MATCH_MIN <= n && row[i] == row[i - 1] &&
                          row[i + 1] == row[i - 1] && row[i + 2] == row[i - 1];
        const bool same3 = above && i + MATCH_MIN <= n && row[i] == above[i] &&
                           row[i + 1] == above[i + 1] && row[i + 2] == above[i + 2];
        if (!run3 && !same3) {
            put_bits(o, code.lit_bits[row[i]], code.lit_len[row[i]]);
            i++;
            continue;
        }
        const size_t run = run3 ? same_length(row + i, row + i - 1, n - i) : 0;
        const size_t same = same3 ? same_length(row + i, above + i, n - i) : 0;
        if (run >= same) {
            put_match(o, run, 0, 5); /* distance 1: symbol 0, no extra bits */
            i += run;
        } else {
            put_match(o, same, o->up_bits, o->up_len);
            i += same;
        }
    }
}

int png_write_indexed(FILE *out, const unsigned char *pixels, int width, int height,
                      const unsigned char (*palette)[3], int colors)
{
    static png_out o;
    o = {};
    o.file = out;
    o.s1 = 1;
    if (width <= 0 || width % 2 != 0 || width > ROW_MAX || height <= 0 || colors > 16)
        return -1;

    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (fwrite(signature, 1, sizeof signature, out) != sizeof signature)
        return -1;
    unsigned char ihdr[13] = {0};
    put_be32(ihdr, (uint32_t)width);
    put_be32(ihdr + 4, (uint32_t)height);
    ihdr[8] = 4; /* bits a pixel */
    ihdr[9] = 3; /* palette colours */
    write_chunk(&o, "IHDR", ihdr, sizeof ihdr);
    unsigned char plte[16 * 3];
    for (int i = 0; i < colors; i++)
        for (int k = 0; k < 3; k++)
            plte[i * 3 + k] = palette[i][k];
    write_chunk(&o, "PLTE", plte, (size_t)colors * 3);

    put_byte(&o, 0x78);          /* deflate, 32 KiB window */
    put_byte(&o, 0x01);          /* no dictionary, the check bits */
    put_bits(&o, 1 | 1 << 1, 3); /* the last block, in the fixed code */
    static unsigned char rows[2][1 + ROW_MAX / 2];
    const size_t row_bytes = 1 + (size_t)width / 2;
    distance_code((unsigned)row_bytes, &o.up_bits, &o.up_len);
    for (int y = 0; y < height; y++) {
        unsigned char *row = rows[y % 2];
        const unsigned char *p = pixels + (size_t)y * width;
        row[0] = 0; /* filter: none */
        pack_row(row + 1, p, (size_t)width / 2);
        put_row(&o, row, y > 0 ? rows[(y + 1) % 2] : nullptr, row_bytes);
    }
    put_bits(&o, code.lit_bits[256], code.lit_len[256]); /* end of block */
    if (o.nbits > 0)
        put_bits(&o, 0, 8 - o.nbits);
    const uint32_t adler = o.s2 << 16 | o.s1;
    for (int shift = 24; shift >= 0; shift -= 8)
        put_byte(&o, (unsigned char)(adler >> shift));
    if (o.used > 0)
        write_chunk(&o, "IDAT", o.chunk, o.used);
    write_chunk(&o, "IEND", nullptr, 0);
    return o.failed ? -1 : 0;
}
