/* The parser. */
#include "orvento.h"
#include "parse_callbacks.h"
#include "uart.h"

static orv_parser parser;

int main(void)
{
    uart_init();
    orv_parser_init(&parser, on_number, on_text, 0);
    for (;;) {
        uart_write(0, "x", 1);
        /* uart_read waits for a byte, so each further "x" needs one received byte. */
        orv_parser_feed(&parser, uart_read());
    }
}
