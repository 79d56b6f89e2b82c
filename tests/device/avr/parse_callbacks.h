/* The firmware's own callbacks of the parser size build: switch a pin on channel 13, keep the
 * last number, note a text. parse.c and parse_app.c share them, so that the difference of the
 * two programs is the parser alone. */
#include <stdint.h>

volatile double reading;
volatile uint8_t led;

static void on_number(void *ctx, unsigned channel, double value)
{
    (void)ctx;
    if (channel == 13)
        led = value != 0;
    reading = value;
}

static void on_text(void *ctx, unsigned channel, const char *text)
{
    (void)ctx;
    led = (uint8_t)(channel + (uint8_t)text[0]);
}
