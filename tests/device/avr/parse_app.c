/* The firmware around the parser, without the parser: the UART and the same callbacks as
 * parse.c, called through pointers with what the UART reads, as the parser would call them.
 * The parser's own share is parse.c less this program. */
#include "parse_callbacks.h"
#include "uart.h"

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
