// Orvento's basic device: an Arduino Uno (or any board with a serial port and an LED) that
//   - sends the voltage at A0 on channel 1 (volts, two decimals) and a counter on channel 2,
//     five times a second;
//   - switches the LED on "#13F1;" and off on "#13F0;" (the push button on channel 13) and
//     reports the LED's state on channel 3;
//   - prints every text of the string send field (channel 9) on Orvento's console.
// Open examples/arduino/orvento_basic.orvp in Orvento, set the serial interface's "Port" to the
// board's port (ttyACM0, ttyUSB0, ...) and press "Verbinden".
//
// Install: copy the folder device/ of Orvento into your Arduino "libraries" folder (it carries a
// library.properties), or put orvento.h beside this sketch.
#include <orvento.h>

static const unsigned long PeriodMs = 200;
static orv_parser parser;
static unsigned long lastSend = 0;
static unsigned long counter = 0;

// Everything Orvento gets goes through here, one piece of a command at a time.
static void serialWrite(void *ctx, const char *bytes, unsigned len)
{
    (void)ctx;
    Serial.write(reinterpret_cast<const uint8_t *>(bytes), len);
}

static void onNumber(void *ctx, unsigned channel, double value)
{
    (void)ctx;
    if (channel == 13) {
        const bool on = value != 0;
        digitalWrite(LED_BUILTIN, on ? HIGH : LOW);
        orv_send_number(serialWrite, 0, 3, on ? 1 : 0, 0);
    }
}

static void onText(void *ctx, unsigned channel, const char *text)
{
    (void)ctx;
    if (channel == 9)
        orv_send_console(serialWrite, 0, text); // refused (and not sent) if too long
}

void setup()
{
    pinMode(LED_BUILTIN, OUTPUT);
    Serial.begin(115200);
    orv_parser_init(&parser, onNumber, onText, 0);
    orv_send_console(serialWrite, 0, "orvento_basic bereit");
}

void loop()
{
    while (Serial.available() > 0)
        orv_parser_feed(&parser, static_cast<char>(Serial.read()));
    const unsigned long now = millis();
    if (now - lastSend >= PeriodMs) {
        lastSend = now;
        const double volts = analogRead(A0) * (5.0 / 1023.0);
        orv_send_number(serialWrite, 0, 1, volts, 2);
        orv_send_number(serialWrite, 0, 2, counter++, 0);
    }
}
