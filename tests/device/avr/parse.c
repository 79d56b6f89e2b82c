/* The parser. */
#include "orvento.h"
#include "uart.h"

static orv_parser parser;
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

int main(void)
{
    uart_init();
    orv_parser_init(&parser, on_number, on_text, 0);
    for (;;) {
        uart_write(0, "x", 1);
        orv_parser_feed(&parser, uart_read());
    }
}
