/* The C99 build of the device header, called from the C++ tests. */
#ifndef ORVENTO_C99_H
#define ORVENTO_C99_H
#ifdef __cplusplus
extern "C" {
#endif

struct c99_text {
    char bytes[300];
    unsigned length;
    unsigned channel;
    double value;
};

int c99_send_number(struct c99_text *out, unsigned channel, double value, int decimals);
void c99_parse(struct c99_text *out, const char *bytes);

#ifdef __cplusplus
}
#endif
#endif
