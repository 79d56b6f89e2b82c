/* Sending and the parser together. */
#include "orvento.h"
#include "uart.h"

static orv_parser parser;
volatile double reading = 12.5;
volatile uint8_t led;

static void on_number(void *ctx, unsigned channel, double value)
{
    (void)ctx;
    if (channel == 13)
        led = value != 0;
}

static void on_text(void *ctx, unsigned channel, const char *text)
{
    (void)ctx;
    (void)channel;
    orv_send_console(uart_write, 0, text);
}

int main(void)
{
    uart_init();
    orv_parser_init(&parser, on_number, on_text, 0);
    for (;;) {
        /* Goes out as "#5F12.50;", with the volatile value read anew on each pass. */
        orv_send_number(uart_write, 0, 5, reading, 2);
        orv_send_text(uart_write, 0, 7, "Bereit");
        /* Blocks in uart_read until a byte arrives, so the two commands above go out once per
           received byte. */
        orv_parser_feed(&parser, uart_read());
    }
}
