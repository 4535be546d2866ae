/* The PNG writer. A headless picture is lines, dots and text on a plain
 * background: its packed rows are long runs of one byte, and much of a row
 * is the row above. So the zlib stream is one deflate block in the fixed
 * code whose only matches are those two, a run of the byte before and a
 * stretch equal to the row above: one pass over the bytes in place of
 * zlib's search for matches. No row filter (filter byte 0), which keeps the
 * runs. The stream goes out in IDAT chunks of up to 8 KiB as it is made.
 * Each call keeps its state, some 18 KiB, on its own stack, so threads may
 * write pictures at once. */
#include "png_write.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

enum { IDAT_MAX = 8192, MATCH_MIN = 3, MATCH_MAX = 258, ADLER_MOD = 65521, ROW_MAX = 8192 };

/* CRC-32 eight bytes at a time (slicing by eight): v[k][b] is the CRC of
 * byte b followed by k zero bytes */
struct crc_table {
    uint32_t v[8][256];
};

static constexpr crc_table make_crc_table(void)
{
    crc_table t{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t.v[0][n] = c;
    }
    for (int k = 1; k < 8; k++)
        for (uint32_t n = 0; n < 256; n++)
            t.v[k][n] = t.v[0][t.v[k - 1][n] & 0xFF] ^ t.v[k - 1][n] >> 8;
    return t;
}

static constexpr crc_table crc_of = make_crc_table();

static uint32_t crc_add(uint32_t crc, const unsigned char *p, size_t n)
{
    for (; n >= 8; p += 8, n -= 8) {
        const uint32_t lo = crc ^ (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24);
        crc = crc_of.v[7][lo & 0xFF] ^ crc_of.v[6][lo >> 8 & 0xFF] ^ crc_of.v[5][lo >> 16 & 0xFF] ^
              crc_of.v[4][lo >> 24] ^ crc_of.v[3][p[4]] ^ crc_of.v[2][p[5]] ^ crc_of.v[1][p[6]] ^
              crc_of.v[0][p[7]];
    }
    for (; n > 0; p++, n--)
        crc = crc_of.v[0][(crc ^ *p) & 0xFF] ^ crc >> 8;
    return crc;
}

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

/* The bits on their way into the IDAT chunk being filled. A row is coded
 * with a copy in local variables: the stores into the chunk would otherwise
 * make the compiler read the counts back from memory after each one. */
struct bit_writer {
    size_t used;   /* bytes of the chunk filled */
    uint64_t bits; /* waiting to be sent, the first in the low bit; fewer than 8 */
    int nbits;
};

/* the chunk is written before it is read, so it is left as it comes */
struct png_out {
    FILE *file;
    bool failed = false;
    bit_writer w = {};
    uint32_t up_bits = 0; /* the distance of one row back, as sent */
    int up_len = 0;
    uint32_t s1 = 1, s2 = 0;            /* the Adler-32 sums */
    unsigned char chunk[IDAT_MAX + 16]; /* room for a store past a full chunk */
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
    memcpy(head + 4, type, 4);
    const uint32_t crc = crc_add(crc_add(0xFFFFFFFFu, head + 4, 4), data, n);
    unsigned char tail[4];
    put_be32(tail, ~crc);
    if (fwrite(head, 1, 8, o->file) != 8 || (n && fwrite(data, 1, n, o->file) != n) ||
        fwrite(tail, 1, 4, o->file) != 4)
        o->failed = true;
}

/* a full chunk goes out; what was stored past it starts the next, and its
 * length is returned */
static size_t flush_chunk(png_out *o, size_t used)
{
    write_chunk(o, "IDAT", o->chunk, IDAT_MAX);
    memcpy(o->chunk, o->chunk + IDAT_MAX, used - IDAT_MAX);
    return used - IDAT_MAX;
}

#if !defined(__SSE2__)
static inline uint64_t load_le64(const unsigned char *p) /* for equal16 without SSE2 */
{
    uint64_t v;
    memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}
#endif

static inline void store_le64(unsigned char *p, uint64_t v)
{
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    memcpy(p, &v, 8);
}

/* Up to 31 bits. All eight bytes of the waiting bits are stored each time
 * and the whole ones among them kept: no test on how many are waiting,
 * whose outcome a busy row makes unforeseeable. */
static inline void put_bits(png_out *o, bit_writer &w, uint32_t bits, int n)
{
    w.bits |= (uint64_t)bits << w.nbits;
    w.nbits += n;
    store_le64(o->chunk + w.used, w.bits);
    w.used += (size_t)(w.nbits >> 3);
    w.bits >>= w.nbits & ~7;
    w.nbits &= 7;
    if (w.used >= IDAT_MAX) [[unlikely]]
        w.used = flush_chunk(o, w.used);
}

/* a piece of the zlib frame (header, block header, end, padding, check) */
static void put_frame_bits(png_out *o, uint32_t bits, int n)
{
    bit_writer w = o->w;
    put_bits(o, w, bits, n);
    o->w = w;
}

/* n (at least 3) bytes that repeat those the distance dist_bits, dist_len
 * names back in the stream */
static inline void put_match(png_out *o, bit_writer &w, size_t n, uint32_t dist_bits, int dist_len)
{
    while (n >= MATCH_MIN) {
        /* a piece that would leave one or two bytes over leaves three */
        size_t piece = n;
        if (n > MATCH_MAX)
            piece = n - MATCH_MAX >= MATCH_MIN ? (size_t)MATCH_MAX : n - MATCH_MIN;
        /* at most 13 bits of length and 18 of distance: one put */
        put_bits(o, w, code.match_bits[piece] | dist_bits << code.match_len[piece],
                 code.match_len[piece] + dist_len);
        n -= piece;
    }
}

/* bit k set where a[k] equals b[k], for k below 16 */
static inline uint64_t equal16(const unsigned char *a, const unsigned char *b)
{
#if defined(__SSE2__)
    const __m128i x = _mm_loadu_si128((const __m128i *)a), y = _mm_loadu_si128((const __m128i *)b);
    return (uint64_t)(unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(x, y));
#else
    /* eight bytes at a time: 0x80 in each byte that is zero in a ^ b, then
     * those high bits gathered into one byte */
    uint64_t m = 0;
    for (int half = 0; half < 2; half++) {
        const uint64_t x = load_le64(a + 8 * half) ^ load_le64(b + 8 * half);
        const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
        const uint64_t zero = ~(((x & low7) + low7) | x | low7);
        m |= ((zero >> 7) * 0x0102040810204080ull >> 56) << (8 * half);
    }
    return m;
#endif
}

/* Rows are kept with room around them: one byte before (the run test at
 * the first byte reads it) and a word of 64 after (the tests read whole
 * words of 64 bytes); what lies there is masked off. */
enum {
    ROW_BYTES_MAX = 1 + ROW_MAX / 2,
    MASK_WORDS = (ROW_BYTES_MAX + 63) / 64 + 1,
    ROW_BEFORE = 16,
    ROW_ROOM = ROW_BEFORE + MASK_WORDS * 64,
};

/* Per byte of a row, as bits of 64-bit words: where it repeats the byte
 * before, where it equals the byte above, and where a match can start,
 * that is where the byte and the two after it repeat the byte before them
 * (a run) or equal the three above them (a stretch of the row above). */
struct row_masks {
    uint64_t run[MASK_WORDS];  /* byte i equals byte i - 1 */
    uint64_t same[MASK_WORDS]; /* byte i equals the byte above */
    uint64_t starts[MASK_WORDS];
};

static void find_matches(row_masks *m, const unsigned char *row, const unsigned char *above,
                         size_t n)
{
    uint64_t *const run = m->run;
    const size_t words = (n + 63) / 64;
    for (size_t w = 0; w < words; w++) {
        uint64_t r = 0, s = 0;
        for (size_t k = 0; k < 64; k += 16) {
            const unsigned char *p = row + 64 * w + k;
            r |= equal16(p, p - 1) << k;
            if (above)
                s |= equal16(p, above + 64 * w + k) << k;
        }
        run[w] = r;
        m->same[w] = s;
    }
    run[0] &= ~1ull; /* the first byte has none before it */
    if (n % 64 != 0) {
        run[words - 1] &= ~0ull >> (64 - n % 64);
        m->same[words - 1] &= ~0ull >> (64 - n % 64);
    }
    run[words] = m->same[words] = 0;
    /* bit i and the two above it, carried across words */
    for (size_t w = 0; w < words; w++) {
        const uint64_t r = run[w], s = m->same[w];
        const uint64_t r1 = r >> 1 | run[w + 1] << 63, r2 = r >> 2 | run[w + 1] << 62;
        const uint64_t s1 = s >> 1 | m->same[w + 1] << 63, s2 = s >> 2 | m->same[w + 1] << 62;
        m->starts[w] = (r & r1 & r2) | (s & s1 & s2);
    }
}

/* A row's share of the Adler-32 sums: the sum of its bytes, and each byte
 * times the number of sums it enters (n - i). For a row of at most 4097
 * bytes neither passes 32 bits. A row is mostly the row above, so its share
 * is the row above's changed by the bytes that differ; unsigned wrap-around
 * on the way leaves the exact result. */
struct row_sums {
    uint32_t sum, weighted;
};

static row_sums row_share(const unsigned char *row, const unsigned char *above, const row_masks *m,
                          row_sums prev, size_t n)
{
    if (!above) {
        row_sums r = {0, 0};
        for (size_t i = 0; i < n; i++) {
            r.sum += row[i];
            r.weighted += (uint32_t)(n - i) * row[i];
        }
        return r;
    }
    row_sums r = prev;
    for (size_t w = 0; w < (n + 63) / 64; w++) {
        uint64_t differ = ~m->same[w];
        if (w == (n - 1) / 64 && n % 64 != 0)
            differ &= ~0ull >> (64 - n % 64);
        for (; differ != 0; differ &= differ - 1) {
            const size_t i = 64 * w + (size_t)__builtin_ctzll(differ);
            const uint32_t d = (uint32_t)row[i] - above[i];
            r.sum += d;
            r.weighted += (uint32_t)(n - i) * d;
        }
    }
    return r;
}

/* s2 grows by n * s1 and by the row's weighted share, s1 by its sum */
static void adler_add(png_out *o, row_sums share, size_t n)
{
    o->s2 = (o->s2 + (uint32_t)n * o->s1 + share.weighted) % ADLER_MOD;
    o->s1 = (o->s1 + share.sum) % ADLER_MOD;
}

/* how many bits of mask are set from bit i on, without a gap (a mask ends
 * in a word of zeros) */
static size_t ones_from(const uint64_t *mask, size_t i)
{
    for (size_t k = i;; k = (k / 64 + 1) * 64) {
        const uint64_t gaps = ~mask[k / 64] & (~0ull << (k % 64));
        if (gaps != 0)
            return 64 * (k / 64) + (size_t)__builtin_ctzll(gaps) - i;
    }
}

/* One row, filter byte first. Each byte starts either a run of the byte
 * before it (distance 1) or a stretch equal to the row above (one row back),
 * whichever is longer, or else goes as a literal; matches end with the row.
 * With the masks of the whole row at hand, a stretch of literals goes out
 * without a test per byte, and a match's length is a count of bits. */
static void put_row(png_out *o, const unsigned char *row, const row_masks *m, size_t n)
{
    bit_writer w = o->w;
    const size_t words = (n + 63) / 64;
    for (size_t i = 0; i < n;) {
        size_t next = n; /* the first byte from i on where a match can start */
        for (size_t k = i / 64; k < words; k++) {
            const uint64_t left = m->starts[k] & (k == i / 64 ? ~0ull << (i % 64) : ~0ull);
            if (left != 0) {
                next = 64 * k + (size_t)__builtin_ctzll(left);
                break;
            }
        }
        for (; i < next; i++)
            put_bits(o, w, code.lit_bits[row[i]], code.lit_len[row[i]]);
        if (i == n)
            break;
        /* the lengths read off the masks, a run or stretch of fewer than
         * three counting as none */
        size_t run = ones_from(m->run, i), same = ones_from(m->same, i);
        run = run >= MATCH_MIN ? run : 0;
        same = same >= MATCH_MIN ? same : 0;
        if (run >= same) {
            put_match(o, w, run, 0, 5); /* distance 1: symbol 0, no extra bits */
            i += run;
        } else {
            put_match(o, w, same, o->up_bits, o->up_len);
            i += same;
        }
    }
    o->w = w;
}

int png_write_indexed(FILE *out, const unsigned char *pixels, int width, int height,
                      const unsigned char (*palette)[3], int colors)
{
    png_out o;
    o.file = out;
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

    put_frame_bits(&o, 0x78, 8);          /* deflate, 32 KiB window */
    put_frame_bits(&o, 0x01, 8);          /* no dictionary, the check bits */
    put_frame_bits(&o, 1 | 1 << 1, 3);    /* the last block, in the fixed code */
    unsigned char rows[2][ROW_ROOM] = {}; /* zeroed for the margins, read and masked off */
    row_masks masks;                      /* each row writes what it reads */
    const size_t row_bytes = 1 + (size_t)width / 2;
    distance_code((unsigned)row_bytes, &o.up_bits, &o.up_len);
    row_sums share = {0, 0};
    for (int y = 0; y < height; y++) {
        unsigned char *row = rows[y % 2] + ROW_BEFORE;
        row[0] = 0; /* filter: none */
        memcpy(row + 1, pixels + (size_t)y * (width / 2), (size_t)width / 2);
        const unsigned char *above = y > 0 ? rows[(y + 1) % 2] + ROW_BEFORE : nullptr;
        find_matches(&masks, row, above, row_bytes);
        share = row_share(row, above, &masks, share, row_bytes);
        adler_add(&o, share, row_bytes);
        put_row(&o, row, &masks, row_bytes);
    }
    put_frame_bits(&o, code.lit_bits[256], code.lit_len[256]); /* end of block */
    if (o.w.nbits != 0)
        put_frame_bits(&o, 0, 8 - o.w.nbits);
    const uint32_t adler = o.s2 << 16 | o.s1;
    for (int shift = 24; shift >= 0; shift -= 8)
        put_frame_bits(&o, (adler >> shift) & 0xFF, 8);
    if (o.w.used > 0)
        write_chunk(&o, "IDAT", o.chunk, o.w.used);
    write_chunk(&o, "IEND", nullptr, 0);
    return o.failed ? -1 : 0;
}
