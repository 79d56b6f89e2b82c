/* The firmware around the parser, without the parser: the UART and the same callbacks as
 * parse.c, called through pointers with what the UART reads, as the parser would call them.
 * The parser's own share is parse.c less this program. */
#include <stdint.h>

#include "uart.h"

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

static void (*volatile number_callback)(void *, unsigned, double) = on_number;
static void (*volatile text_callback)(void *, unsigned, const char *) = on_text;
static char received[2];

int main(void)
{
    uart_init();
    for (;;) {
        uart_write(0, "x", 1);
        received[0] = uart_read();
        number_callback(0, (uint8_t)received[0], reading);
        text_callback(0, (uint8_t)received[0], received);
    }
}
