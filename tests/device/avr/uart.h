/* A bare ATmega328P UART at 115200 baud for the size builds: what any firmware has anyway,
 * so that the builds measure the header and not the transport. */
#include <avr/io.h>

static void uart_init(void)
{
    UBRR0 = 8; /* 115200 baud at 16 MHz */
    UCSR0B = (1 << RXEN0) | (1 << TXEN0);
}

static void uart_write(void *ctx, const char *bytes, unsigned len)
{
    (void)ctx;
    while (len--) {
        while (!(UCSR0A & (1 << UDRE0)))
            ;
        UDR0 = (uint8_t)*bytes++;
    }
}

static char uart_read(void)
{
    while (!(UCSR0A & (1 << RXC0)))
        ;
    return (char)UDR0;
}
