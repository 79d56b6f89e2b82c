#pragma once
// The line settings of a serial port, handed to its driver in one call (Linux termios2): any
// positive rate (BOTHER), data bits, parity, stop bits, flow control, raw mode. This unit keeps
// the kernel's termios2 away from every other file, where it would clash with the C library's
// termios.
//
// Any thread, on a descriptor that thread owns.

struct TLineSettings {
    int Baud = 115200;    // any positive rate
    int DataBits = 8;     // 5 to 8
    char Parity = 'N';    // 'N', 'E', 'O', 'M' or 'S'
    int StopCode = 0;     // 0 = one stop bit, 2 = two (1 counts as one)
    bool SoftFlow = false;
    bool HardFlow = false;
};

// The termios words of the settings, the rate excepted, in the kernel's flag values.
struct TLineFlags {
    unsigned Input = 0;
    unsigned Output = 0;
    unsigned Control = 0;
    unsigned Local = 0;
};

// The words for raw mode with these settings; false for data bits or a parity letter the line
// does not know.
bool MakeLineFlags(const TLineSettings& settings, TLineFlags& flags);

// Sets the line of the open port fd to exactly these settings. They are built afresh, not on
// top of what the port holds, so every connect applies the same settings whatever an earlier
// user left set; only hang-up on close and the line discipline stay as the system has them.
// The driver adjusts what its line cannot do (a pseudo-terminal has no parity and always eight
// data bits) without failing. actualBaud receives the rate the driver reports it took.
// Returns 0, EINVAL for a rate below 1 or unknown bits or parity (the driver is not called:
// a rate of 0 would hang the line up), or the errno of the failing driver call.
int ApplyLineSettings(int fd, const TLineSettings& settings, int& actualBaud);

// The rate the driver of fd holds; -1 when it cannot be read.
int ReadLineBaud(int fd);
