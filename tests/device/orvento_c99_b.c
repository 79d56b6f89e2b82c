/* The header compiled as C99 (-pedantic -Werror), in the second of two files that include it. */
#include "orvento.h"

#include "orvento_c99.h"

static void on_number(void *ctx, unsigned channel, double value)
{
    struct c99_text *t = (struct c99_text *)ctx;
    t->channel = channel;
    t->value = value;
}

static void on_text(void *ctx, unsigned channel, const char *text)
{
    struct c99_text *t = (struct c99_text *)ctx;
    t->channel = channel;
    t->length = (unsigned)strlen(text);
    memcpy(t->bytes, text, t->length + 1);
}

void c99_parse(struct c99_text *out, const char *bytes)
{
    orv_parser parser;
    orv_parser_init(&parser, on_number, on_text, out);
    for (; *bytes; ++bytes)
        orv_parser_feed(&parser, *bytes);
}
