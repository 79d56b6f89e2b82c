#include "interfaces/uSerialDriver.h"

// The kernel's own termios (with termios2), not the C library's: only it carries a free rate.
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace {
constexpr cc_t StartChar = 0x11; // DC1, resumes sending under software flow control
constexpr cc_t StopChar = 0x13;  // DC3, pauses it
} // namespace

bool MakeLineFlags(const TLineSettings& settings, TLineFlags& flags)
{
    if (settings.DataBits < 5 || settings.DataBits > 8)
        return false;
    unsigned parity = 0;
    switch (settings.Parity) {
    case 'N': break;
    case 'E': parity = PARENB; break;
    case 'O': parity = PARENB | PARODD; break;
    case 'M': parity = PARENB | CMSPAR | PARODD; break;
    case 'S': parity = PARENB | CMSPAR; break;
    default: return false;
    }
    static constexpr unsigned Sizes[] = {CS5, CS6, CS7, CS8};
    // Raw mode: no input or output processing, no echo, no line editing, no signals.
    flags = TLineFlags{};
    flags.Control = CLOCAL | CREAD | Sizes[settings.DataBits - 5] | parity;
    if (settings.StopCode == 2)
        flags.Control |= CSTOPB;
    if (settings.HardFlow)
        flags.Control |= CRTSCTS;
    if (settings.SoftFlow)
        flags.Input = IXON | IXOFF;
    return true;
}

int ApplyLineSettings(int fd, const TLineSettings& settings, int& actualBaud)
{
    TLineFlags flags;
    if (settings.Baud < 1 || !MakeLineFlags(settings, flags))
        return EINVAL;
    termios2 current{};
    if (ioctl(fd, TCGETS2, &current) != 0)
        return errno;
    termios2 next{};
    next.c_iflag = flags.Input;
    next.c_oflag = flags.Output;
    next.c_lflag = flags.Local;
    // Input at the output rate (no CIBAUD bits), both given as numbers.
    next.c_cflag = flags.Control | BOTHER | (current.c_cflag & HUPCL);
    next.c_line = current.c_line;
    next.c_cc[VMIN] = 1; // a read returns as soon as one byte is there
    next.c_cc[VTIME] = 0;
    next.c_cc[VSTART] = StartChar;
    next.c_cc[VSTOP] = StopChar;
    next.c_ispeed = static_cast<speed_t>(settings.Baud);
    next.c_ospeed = static_cast<speed_t>(settings.Baud);
    // The driver call itself, not the C library's tcsetattr: that one reports EINVAL when the
    // driver changed nothing, which is the case whenever the port already holds every setting
    // the driver can take (a second connect with a parity a pseudo-terminal drops).
    if (ioctl(fd, TCSETS2, &next) != 0)
        return errno;
    actualBaud = ReadLineBaud(fd);
    return actualBaud < 0 ? errno : 0;
}

int ReadLineBaud(int fd)
{
    termios2 current{};
    if (ioctl(fd, TCGETS2, &current) != 0)
        return -1;
    return static_cast<int>(current.c_ospeed);
}
