/* Sending numbers and texts. */
#include "orvento.h"
#include "uart.h"

volatile double reading = 12.5;

int main(void)
{
    uart_init();
    orv_send_console(uart_write, 0, "Start");
    for (;;) {
        orv_send_number(uart_write, 0, 5, reading, 2);
        orv_send_text(uart_write, 0, 7, "Bereit");
        (void)uart_read(); /* reading stays volatile: read anew for every command */
    }
}
