#pragma once
// A serial port on POSIX termios and poll: open by name, configure, receive one byte with a
// time-out, send bytes, close. Failures never throw; LastError tells what happened:
// 0 after success, ErrTimeout after a receive that got no byte in time, ErrPortLost when the
// device is gone (unplugged adapter, pseudo-terminal whose other side closed), otherwise the
// errno of the failing call.
//
// Thread-safety: one object is used by one thread at a time (the serial interface keeps its
// receive and its sends apart with the serial port lock). LastError alone may be read from any
// thread.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "interfaces/uSerialDriver.h"

class TBlockSerial {
public:
    static constexpr int ErrTimeout = 9997;
    static constexpr int ErrPortLost = 5;

    TBlockSerial() = default;
    ~TBlockSerial();
    TBlockSerial(const TBlockSerial&) = delete;
    TBlockSerial& operator=(const TBlockSerial&) = delete;

    // Opens the port in raw mode. A name without "/" is looked up under /dev ("ttyUSB0"
    // opens /dev/ttyUSB0; "COM5" fails with ENOENT on a machine without such a device).
    // A port that another program holds locked fails with EBUSY.
    void Connect(const std::string& name);

    // Baud rate (any positive rate), data bits 5 to 8, parity 'N', 'E', 'O', 'M' or 'S',
    // stop-bit code 0 = one, 2 = two (1 counts as one), flow control on or off; raw mode.
    // The same settings are applied on every call, whatever the port held before. EINVAL for
    // settings out of range, and for a rate the driver refuses: one it fails on, or one it
    // reports setting more than RateTolerancePercent away (a line that far off no longer
    // frames its bytes).
    void Config(int baud, int bits, char parity, int stopCode, bool softFlow, bool hardFlow);
    static constexpr int RateTolerancePercent = 3;
    // The driver call Config makes (ApplyLineSettings). Tests replace it to play a driver
    // that refuses; set on the GUI thread while no port is being configured.
    static std::function<int(int fd, const TLineSettings& settings, int& actualBaud)> ApplyLine;

    // One received byte, waiting at most timeoutMs. Bytes are read from the device in blocks
    // and handed out from an internal buffer, so most calls cost no system call.
    uint8_t RecvByte(int timeoutMs);

    // Up to size received bytes without waiting, the bytes already held first; for the
    // interface thread, which waits on Handle itself. 0 when none are there (LastError
    // ErrTimeout, or ErrPortLost when the device is gone; hungUp: the wait on Handle reported
    // a hang-up or an error), -1 with LastError on any other failure.
    long Recv(char* buffer, size_t size, bool hungUp = false);
    // As many of the size bytes as the device takes now, without waiting: 0 when it takes none
    // now, -1 with LastError when writing failed.
    long Send(const char* data, size_t size);

    // Writes one byte (one system call), waiting at most SendTimeoutMs for room in the
    // device's output queue.
    void SendByte(uint8_t value);
    // Writes the whole text, in as few system calls as the device allows.
    void SendString(std::string_view text);

    // Closes the port; further receives and sends fail with EBADF. Bytes already read from
    // the device stay available to TakeHeld.
    void CloseSocket();
    // The next byte that was read from the device but not yet received, also after the port
    // was closed; false when none is held. Same thread as RecvByte.
    bool TakeHeld(uint8_t& byte);
    bool Holding() const { return BufferPos < BufferLen; }

    bool IsOpen() const { return Fd >= 0; }
    int Handle() const { return Fd; }

    static constexpr int SendTimeoutMs = 2000;
    std::atomic<int> LastError{0};
    // What the last failure means for the user: the system's error text, after a failed
    // Config also the settings that were refused ("74880 Baud 8E1: Invalid argument"). Read
    // on the thread that made the failing call.
    std::string LastErrorDesc() const;

private:
    bool WriteAll(const uint8_t* data, size_t size);
    void SetErrno(int err);
    void FailConfig(int err, const std::string& why);

    std::string ConfigFailure; // the refused settings, after a failed Config

    int Fd = -1;
    uint8_t Buffer[4096];
    size_t BufferPos = 0;
    size_t BufferLen = 0;
};
