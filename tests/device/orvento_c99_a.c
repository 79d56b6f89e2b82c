/* The header compiled as C99 (-pedantic -Werror), in the first of two files that include it. */
#include "orvento.h"

#include "orvento_c99.h"

static void collect(void *ctx, const char *bytes, unsigned len)
{
    struct c99_text *t = (struct c99_text *)ctx;
    if (t->length + len < sizeof t->bytes) {
        memcpy(t->bytes + t->length, bytes, len);
        t->length += len;
        t->bytes[t->length] = '\0';
    }
}

int c99_send_number(struct c99_text *out, unsigned channel, double value, int decimals)
{
    out->length = 0;
    out->bytes[0] = '\0';
    return orv_send_number(collect, out, channel, value, decimals);
}
