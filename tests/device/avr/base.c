/* The baseline: the UART alone, without the header. */
#include "uart.h"

volatile double reading = 12.5;

int main(void)
{
    uart_init();
    for (;;) {
        uart_write(0, "x", 1);
        (void)uart_read();
    }
}
