/*
 * orvento.h - the device side of Orvento's wire protocol, in one header.
 *
 * A device talks to Orvento in short text commands: "#" + channel (0 to 999) + a type letter
 * + payload + ";". "#5F12.3;" gives channel 5 the number 12.3, "#25STest;" gives channel 25 the
 * text "Test", channel 0 is Orvento's console. Orvento sends "#13F1;" when a push button on
 * channel 13 is pressed and "#9SHallo;" from a string send field on channel 9.
 *
 * C99 and C++11; every function is static inline, so any number of files may include this
 * header. No heap, no stdio, no floating-point printf: numbers are formatted with integer
 * arithmetic on the bits of the value, so the same code serves 8-bit AVR (where double is
 * a 32-bit float), ARM Cortex-M, ESP32 and a POSIX host.
 *
 * Settings (define before including):
 *   ORV_PARSER_SIZE     the parser's buffer, the longest command it takes ("#" and ";"
 *                       included); 8 to 256, default 32.
 *   ORV_DECIMAL_COMMA   numbers are sent with "," instead of "." (Orvento reads both).
 *   ORV_DOUBLE_IS_FLOAT treat values as 32-bit floats (automatic where double has 32 bits).
 *
 * Sending: every send function builds one command and hands it to write() in one or more
 * pieces, in order; only the last piece ends with ";", and no earlier piece holds a ";".
 * A stream (UART, TCP) simply writes the pieces; a datagram transport (UDP) collects them and
 * sends the datagram when a piece ends with ";", one command per datagram. The functions
 * return ORV_OK, or a negative ORV_ERR_* code and write nothing when they refuse.
 */
#ifndef ORVENTO_H
#define ORVENTO_H

#include <stdint.h>
#include <string.h> /* memcpy: the bits of a value */

#ifndef ORV_PARSER_SIZE
#define ORV_PARSER_SIZE 32
#endif
#if ORV_PARSER_SIZE < 8 || ORV_PARSER_SIZE > 256
#error "ORV_PARSER_SIZE must lie between 8 and 256"
#endif

#if defined(ORV_DOUBLE_IS_FLOAT) || (defined(__SIZEOF_DOUBLE__) && __SIZEOF_DOUBLE__ == 4)
#define ORV__FLOAT32 1
#endif

#ifdef ORV_DECIMAL_COMMA
#define ORV__SEPARATOR ','
#else
#define ORV__SEPARATOR '.'
#endif

/* A helper called from several places is kept as one function on AVR, where flash is short. */
#ifdef __AVR__
#define ORV__ONE_COPY static __attribute__((noinline, unused))
#else
#define ORV__ONE_COPY static inline
#endif

#define ORV_MAX_CHANNEL 999
#define ORV_MAX_DECIMALS 9
#define ORV_MAX_COMMAND 255 /* characters of one command, "#" and ";" included */

enum {
    ORV_OK = 0,
    ORV_ERR_CHANNEL = -1,  /* channel above 999 */
    ORV_ERR_DECIMALS = -2, /* decimals outside 0 to 9 */
    ORV_ERR_VALUE = -3,    /* NaN or infinity */
    ORV_ERR_TEXT = -4,     /* text holds ";" or a control character (below 32, or 127) */
    ORV_ERR_LENGTH = -5,   /* the command would be longer than 255 characters */
    ORV_ERR_ARGUMENT = -6  /* no write function, or no text */
};

/* Hands len bytes of a command to the transport. */
typedef void (*orv_write_fn)(void *ctx, const char *bytes, unsigned len);

/* ------------------------------------------------------------------------------------------ */
/* Exact decimal formatting. The value m * 2^e is laid out as a binary fixed-point number in
 * limbs, least significant first: the first ORV__FRAC limbs hold the fraction, the others the
 * integer part. The integer part gives its digits by repeated division by 10, the fraction by
 * repeated multiplication by 10, limb by limb: no arithmetic wider than two limbs. */

#ifdef ORV__FLOAT32
typedef uint8_t orv__limb; /* byte limbs: native arithmetic on 8-bit machines */
typedef uint16_t orv__wide;
typedef uint32_t orv__bits; /* the mantissa of a float, 24 bits */
#define ORV__LIMB_BITS 8
#define ORV__FRAC 19   /* 152 bits of fraction: 2^-149 is the smallest float */
#define ORV__LIMBS 36  /* and the integer part up to 2^128 */
#define ORV__DIGITS 40 /* of 2^128 */
#else
typedef uint16_t orv__limb; /* 32-bit arithmetic: no 64-bit division on 32-bit machines */
typedef uint32_t orv__wide;
typedef uint64_t orv__bits; /* the mantissa of a double, 53 bits */
#define ORV__LIMB_BITS 16
#define ORV__FRAC 68 /* 1088 bits of fraction: 2^-1074 is the smallest double */
#define ORV__LIMBS 134 /* and the integer part up to 2^1024 */
#define ORV__DIGITS 310 /* of 2^1024 */
#endif

/* The value as negative flag, integer mantissa m and binary exponent e (value = m * 2^e).
 * Returns 0 for NaN and infinity. */
static inline int orv__split(double value, uint8_t *negative, orv__bits *m, int *e)
{
#ifdef ORV__FLOAT32
    float f = (float)value;
    uint32_t bits;
    uint8_t exponent;
    memcpy(&bits, &f, sizeof bits);
    *negative = (uint8_t)((uint8_t)(bits >> 24) >> 7);
    exponent = (uint8_t)((uint16_t)(bits >> 16) >> 7);
    if (exponent == 0xFF)
        return 0;
    *m = bits & 0x7FFFFFul;
    if (exponent == 0)
        exponent = 1; /* subnormal: 2^-149 per unit */
    else
        *m |= 0x800000ul;
    *e = exponent - 150;
#else
    uint64_t bits;
    int exponent;
    memcpy(&bits, &value, sizeof bits);
    *negative = (uint8_t)(bits >> 63);
    exponent = (int)((bits >> 52) & 0x7FF);
    if (exponent == 0x7FF)
        return 0;
    *m = bits & 0xFFFFFFFFFFFFFull;
    if (exponent == 0)
        exponent = 1;
    else
        *m |= 1ull << 52;
    *e = exponent - 1075;
#endif
    return 1;
}

/* The decimal digits of m * 2^e: all of the integer part (at least "0"), written backwards in
 * front of point, and `fraction` digits of the fraction from point on. Returns the first digit;
 * *rest tells whether the fraction goes on beyond the digits written. */
static inline char *orv__digits(char *point, orv__bits m, int e, uint8_t fraction, uint8_t *rest)
{
    orv__limb x[ORV__LIMBS];
    unsigned at = (unsigned)(e + ORV__FRAC * ORV__LIMB_BITS);
    uint8_t shift = (uint8_t)(at % ORV__LIMB_BITS), i = (uint8_t)(at / ORV__LIMB_BITS), top;
    char *first = point;
    memset(x, 0, sizeof x);
#ifdef ORV__FLOAT32
    m <<= shift; /* 24 + 7 bits */
#else
    x[i++] = (orv__limb)(m << shift); /* 53 + 15 bits would not fit */
    m >>= ORV__LIMB_BITS - shift;
#endif
    for (; m != 0; m >>= ORV__LIMB_BITS)
        x[i++] = (orv__limb)m;
    top = i;
    do { /* the integer part, last digit first */
        orv__limb rem = 0;
        for (i = top; i-- > ORV__FRAC;) {
            orv__wide t = (orv__wide)((orv__wide)rem << ORV__LIMB_BITS | x[i]);
            x[i] = (orv__limb)(t / 10);
            rem = (orv__limb)(t % 10);
        }
        *--first = (char)('0' + rem);
        while (top > ORV__FRAC && x[top - 1] == 0)
            --top;
    } while (top > ORV__FRAC);
    for (; fraction > 0; --fraction) { /* the fraction, first digit first */
        orv__limb carry = 0;
        for (i = 0; i < ORV__FRAC; ++i) {
            orv__wide t = (orv__wide)((orv__wide)x[i] * 10u + carry);
            x[i] = (orv__limb)t;
            carry = (orv__limb)(t >> ORV__LIMB_BITS);
        }
        *point++ = (char)('0' + carry);
    }
    *rest = 0;
    for (i = 0; i < ORV__FRAC; ++i)
        if (x[i] != 0)
            *rest = 1;
    return first;
}

/* Writes the digits of v in front of *end (backwards). */
ORV__ONE_COPY char *orv__put_unsigned(char *end, unsigned v)
{
    do {
        *--end = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return end;
}

/*
 * Sends "#<channel>F<value>;". channel 0 to 999 (0 is the console), decimals 0 to 9.
 * A magnitude below 1e9 is written in fixed notation with `decimals` places: the exact value
 * of the argument (a 32-bit float where double has 32 bits) rounded half to even, as glibc's
 * printf("%.*f") prints it. The sign of a negative value stays when it rounds to zero:
 * -0.0004 with 3 decimals is "-0.000", as with glibc (Orvento reads it as 0).
 * Larger magnitudes are written "d.ddde+N" with `decimals` digits after the separator
 * (1234567890 with 3 decimals: "1.235e+9"), the exact value rounded half to even as well.
 * NaN and infinity are refused.
 */
static inline int orv_send_number(orv_write_fn write, void *ctx, unsigned channel, double value,
                                  int decimals)
{
    char out[40]; /* "#999F-" + 10 digits, separator, 9 digits, ";"; or a mantissa and "e+308" */
    char digits[ORV__DIGITS + 12]; /* a carry digit, the integer part, 10 fraction digits */
    char *end = out + sizeof out;
    char *p = end;
    char *point = digits + ORV__DIGITS + 1, *first, *cut, *separator = point;
    orv__bits m;
    int e;
    uint8_t negative, rest, large, d = (uint8_t)decimals;
    if (write == 0)
        return ORV_ERR_ARGUMENT;
    if (channel > ORV_MAX_CHANNEL)
        return ORV_ERR_CHANNEL;
    if (decimals < 0 || decimals > ORV_MAX_DECIMALS)
        return ORV_ERR_DECIMALS;
    if (!orv__split(value, &negative, &m, &e))
        return ORV_ERR_VALUE;
    /* One fraction digit more than kept, and whether anything follows it: enough to round. */
    first = orv__digits(point, m, e, (uint8_t)(d + 1), &rest);
    large = point - first > 9; /* 1e9 and more: d.ddde+N, the digits cut after d + 1 */
    cut = large ? first + d + 1 : point + d;
    for (p = cut + 1; p <= point + d; ++p)
        if (*p != '0')
            rest = 1;
    /* Half to even: up when the first digit cut is above 5, or 5 with more behind it or an
     * odd digit before it ('0' is even). The carry may run into one digit more in front. */
    if (*cut > '5' || (*cut == '5' && (rest || (cut[-1] & 1)))) {
        p = cut;
        first[-1] = '0';
        while (*--p == '9')
            *p = '0';
        ++*p;
        if (p < first)
            first = p;
    }
    p = end;
    *--p = ';';
    if (large) {
        p = orv__put_unsigned(p, (unsigned)(point - first - 1));
        *--p = '+';
        *--p = 'e';
        cut = first + d + 1;
        separator = first + 1;
    }
    while (cut > first) {
        *--p = *--cut;
        if (cut == separator)
            *--p = ORV__SEPARATOR;
    }
    if (negative)
        *--p = '-';
    *--p = 'F';
    p = orv__put_unsigned(p, channel);
    *--p = '#';
    write(ctx, p, (unsigned)(end - p));
    return ORV_OK;
}

/* Sends "#<channel>S" + head-less text in pieces; text checked by the callers. */
static inline int orv__send_text(orv_write_fn write, void *ctx, unsigned channel, const char *text,
                                 const char *tail, unsigned tailLength)
{
    char head[6]; /* "#999S" */
    char *p = head + sizeof head;
    unsigned length = 0, headLength, room;
    if (write == 0 || text == 0)
        return ORV_ERR_ARGUMENT;
    if (channel > ORV_MAX_CHANNEL)
        return ORV_ERR_CHANNEL;
    *--p = 'S';
    p = orv__put_unsigned(p, channel);
    *--p = '#';
    headLength = (unsigned)(head + sizeof head - p);
    room = ORV_MAX_COMMAND - headLength - tailLength; /* characters of text that fit */
    for (; text[length] != '\0'; ++length) {
        unsigned char c = (unsigned char)text[length];
        if (c == ';' || c < 32 || c == 127)
            return ORV_ERR_TEXT;
        if (length >= room)
            return ORV_ERR_LENGTH;
    }
    write(ctx, p, headLength);
    if (length > 0)
        write(ctx, text, length);
    write(ctx, tail, tailLength);
    return ORV_OK;
}

/*
 * Sends "#<channel>S<text>;", which gives the channel the text (an empty text too).
 * Refused: a text holding ";" (it would end the command early) or a control character, and a
 * text whose command would be longer than 255 characters (at most 250 characters of text on
 * a three-digit channel).
 */
static inline int orv_send_text(orv_write_fn write, void *ctx, unsigned channel, const char *text)
{
    return orv__send_text(write, ctx, channel, text, ";", 1);
}

/*
 * Prints one line on Orvento's console: sends "#0S<line>\n;" with the two characters
 * backslash and n appended, which is the console's line break, so the next text starts on a
 * new line. The line follows the rules of orv_send_text (at most 249 characters).
 */
static inline int orv_send_console(orv_write_fn write, void *ctx, const char *line)
{
    return orv__send_text(write, ctx, 0, line, "\\n;", 3);
}

/* ------------------------------------------------------------------------------------------ */
/* The parser: takes the bytes Orvento sends, one at a time, and calls back for each whole
 * command, cutting the stream as Orvento itself does:
 *   - a command starts at "#" and ends at the next ";"; bytes outside a command are dropped,
 *     a "#" inside a command is an ordinary character;
 *   - control bytes (below 32) are read as blanks;
 *   - a command still open after 255 characters is dropped and the parser looks for the next
 *     "#"; a command longer than ORV_PARSER_SIZE is dropped as well, never written past the
 *     buffer (the parser still follows it to its end, so it cuts where Orvento would);
 *   - "#" + 1 to 3 digits + "F" or "S" (upper case) + payload + ";": "#007F1;" is channel 7;
 *     with F the payload must be a number (blanks around it, sign, digits, one "." or ",",
 *     exponent: "12,3", " -1.5e3 "), otherwise the command is ignored; with S the payload is
 *     the text, possibly empty. Anything else is ignored.
 * Callbacks run inside orv_parser_feed; the text is valid only during the call. */

struct orv_parser {
    void (*on_number)(void *ctx, unsigned channel, double value);
    void (*on_text)(void *ctx, unsigned channel, const char *text);
    void *ctx;
    uint8_t seen; /* characters of the current command so far; 0 outside a command */
    char buffer[ORV_PARSER_SIZE];
};
typedef struct orv_parser orv_parser;

/* Either callback may be 0 (that kind of command is then ignored). */
static inline void orv_parser_init(orv_parser *p,
                                   void (*on_number)(void *ctx, unsigned channel, double value),
                                   void (*on_text)(void *ctx, unsigned channel, const char *text),
                                   void *ctx)
{
    p->on_number = on_number;
    p->on_text = on_text;
    p->ctx = ctx;
    p->seen = 0;
}

/* Drops a partial command, e.g. at the end of a datagram. */
static inline void orv_parser_reset(orv_parser *p)
{
    p->seen = 0;
}


#ifdef ORV__FLOAT32
/* The 32-bit path reads a number's digits straight into a binary number in bytes, least
 * significant first, with 2^-152 (below the smallest float's half) as its last bit: the
 * digits while they stay below 2^32 (9 or 10 of them) times 10^39 at most. */
#define ORV__NUMBER_BYTES 40
#define ORV__POINT_BYTE 19

/* The n bytes from x := x * 10 + add; returns what carries out of the top byte. */
ORV__ONE_COPY uint8_t orv__times10(uint8_t *x, uint8_t n, uint8_t add)
{
    uint8_t i;
    for (i = 0; i < n; ++i) {
        uint16_t t = (uint16_t)(x[i] * 10u + add);
        x[i] = (uint8_t)t;
        add = (uint8_t)(t >> 8);
    }
    return add;
}

/* x * 10^scale as the nearest float (ties to even), as the float's bits: the top 24 bits of the
 * product or quotient (fewer where the float is subnormal) are the float's mantissa, the bits
 * below them decide the rounding with what the divisions left over. */
static inline uint32_t orv__float_bits(uint8_t *x, int scale)
{
    uint8_t i, n, byte, rest = 0, half;
    int16_t at = 8 * ORV__NUMBER_BYTES - 2, lowest = 0; /* places above 2^-150, half the smallest float */
    uint32_t bits = 0;
    if (scale > 39)
        scale = 39; /* 1e39 and more: infinite anyway */
    if (scale < -56)
        scale = -56; /* 1e-46 and less: zero anyway */
    for (; scale > 0; --scale)
        orv__times10(x, ORV__NUMBER_BYTES, 0);
    for (; scale < 0; ++scale) { /* by 10, the remainders kept as "something left" */
        uint8_t r = 0; /* long division bit by bit: small code, no multiply */
        for (i = ORV__NUMBER_BYTES; i-- > 0;) {
            for (byte = x[i], n = 8; n > 0; --n) {
                r = (uint8_t)(r << 1 | byte >> 7);
                byte = (uint8_t)(byte << 1);
                if (r >= 10) {
                    r = (uint8_t)(r - 10);
                    byte |= 1;
                }
            }
            x[i] = byte;
        }
        rest |= r;
    }
    /* From the top bit down: 24 bits from the first one set and the half bit after them, but
     * none below 2^-150 (a subnormal float, and zero); then the rest. */
    for (i = ORV__NUMBER_BYTES; i-- > 0;)
        for (byte = x[i], n = 8; n > 0; --n, byte = (uint8_t)(byte << 1)) {
            uint8_t bit = byte >> 7;
            if (--at >= 0 && bits < 0x1000000ul) {
                bits = bits << 1 | bit;
                lowest = at;
            } else {
                rest |= bit;
            }
        }
    /* Half to even: up when above half, or at half and odd. The carry of a full mantissa
     * moves into the exponent, from the largest float to infinity too. */
    half = (uint8_t)(bits & 1);
    bits >>= 1;
    if (half && (rest || (bits & 1)))
        ++bits;
    if (lowest > 253) /* the exponent field less one */
        return 0x7F800000ul; /* infinity */
    return bits + ((uint32_t)(uint16_t)(lowest << 7) << 16);
}
#else
#define ORV__MANTISSA_LIMIT 1844674407370955160ull /* m * 10 + 9 still fits 64 bits */
#endif

/* number = blanks [sign] (digits [sep digits] | sep digits) [("e"|"E") [sign] digits] blanks,
 * sep = "." | ","; at least one digit in the mantissa. s ends with 0. */
static inline int orv__parse_number(const char *s, double *value)
{
    int scale = 0, exponent = 0;
    uint8_t negative = 0, separator = 0, negativeExponent = 0, digits = 0;
#ifdef ORV__FLOAT32
    uint8_t x[ORV__NUMBER_BYTES];
    memset(x, 0, sizeof x);
#else
    uint64_t mantissa = 0;
    double power = 1.0, result, chunk = 1e22;
#endif
    while (*s == ' ')
        ++s;
    negative = (uint8_t)(*s == '-');
    if (negative || *s == '+')
        ++s;
    for (;; ++s) {
        uint8_t digit = (uint8_t)(*s - '0');
        if (digit <= 9) {
            digits = 1;
            scale -= separator; /* a place after the point */
#ifdef ORV__FLOAT32
            if (x[ORV__POINT_BYTE + 4] == 0) /* below 2^32: one digit more fits */
                orv__times10(x + ORV__POINT_BYTE, ORV__NUMBER_BYTES - ORV__POINT_BYTE, digit);
#else
            if (mantissa <= ORV__MANTISSA_LIMIT)
                mantissa = mantissa * 10 + digit;
#endif
            else
                ++scale; /* digits beyond the precision only count as places */
        } else if ((*s == '.' || *s == ',') && !separator) {
            separator = 1;
        } else {
            break;
        }
    }
    if (!digits)
        return 0;
    if ((*s | 0x20) == 'e') {
        digits = 0;
        ++s;
        negativeExponent = (uint8_t)(*s == '-');
        if (negativeExponent || *s == '+')
            ++s;
        for (;; ++s) {
            uint8_t digit = (uint8_t)(*s - '0');
            if (digit > 9)
                break;
            digits = 1;
            if (exponent < 10000)
                exponent = exponent * 10 + digit;
        }
        if (!digits)
            return 0;
    }
    while (*s == ' ')
        ++s;
    if (*s != '\0')
        return 0;
    scale += negativeExponent ? -exponent : exponent;
#ifdef ORV__FLOAT32
    {
        uint32_t bits = orv__float_bits(x, scale);
        float f;
        if (negative)
            bits |= 0x80000000ul;
        memcpy(&f, &bits, sizeof f);
        *value = f;
    }
#else
    result = (double)mantissa;
    if (mantissa != 0) {
        int n = scale < 0 ? -scale : scale;
        for (; n > 22; n -= 22) /* far out: a step per 22 places */
            result = scale < 0 ? result / chunk : result * chunk;
        for (; n > 0; --n) /* 10^n exact up to 10^22 */
            power *= 10;
        result = scale < 0 ? result / power : result * power;
    }
    *value = negative ? -result : result;
#endif
    return 1;
}

/* Decodes one whole command of `length` characters in p->buffer. */
static inline void orv__parser_decode(orv_parser *p, uint8_t length)
{
    char *c = p->buffer;
    uint8_t k = 1;
    unsigned channel = 0;
    double value;
    for (;; ++k) { /* the channel's digits; the ";" at the end stops them */
        uint8_t digit = (uint8_t)(c[k] - '0');
        if (digit > 9)
            break;
        channel = channel * 10 + digit;
    }
    if (k < 2 || k > 4 || (c[k] != 'F' && c[k] != 'S')) /* the ";" comes after a type letter */
        return;
    c[length - 1] = '\0'; /* the payload becomes a C string */
    if (c[k] == 'S') {
        if (p->on_text)
            p->on_text(p->ctx, channel, c + k + 1);
    } else if (p->on_number && orv__parse_number(c + k + 1, &value)) {
        p->on_number(p->ctx, channel, value);
    }
}

/* Takes the next received byte. */
static inline void orv_parser_feed(orv_parser *p, char byte)
{
    char c = (unsigned char)byte < 32 ? ' ' : byte;
    if (p->seen == 0 && c != '#')
        return;
    /* seen is below 255 here; with a 256-byte buffer every character fits */
#if ORV_PARSER_SIZE < ORV_MAX_COMMAND
    if (p->seen < ORV_PARSER_SIZE)
#endif
        p->buffer[p->seen] = c;
    ++p->seen;
    if (c == ';') {
        uint8_t length = p->seen;
        p->seen = 0;
#if ORV_PARSER_SIZE < ORV_MAX_COMMAND
        if (length <= ORV_PARSER_SIZE)
#endif
            orv__parser_decode(p, length);
    } else if (p->seen == ORV_MAX_COMMAND) {
        p->seen = 0;
    }
}

#endif /* ORVENTO_H */
