#pragma once
// Serial device over termios. The caller decides timing; every call here returns at once
// except Write (bounded by its time-out) and WaitReadable.
#include <functional>
#include <string>

namespace plat {

enum class Parity { None, Odd, Even };

struct SerialSettings {
    int baud = 38400;
    Parity parity = Parity::Odd;
    int dataBits = 8;
    int stopBits = 1;
    bool rtsCts = true;   // RTS handshake and CTS output flow control
};

// "COM<n>" -> device path. The default is /dev/ttyS<n-1>; a program installs a resolver that
// reads its settings, and tests point a number at a pseudo-terminal.
std::string ComDevicePath(int comNumber);
void SetComPathResolver(std::function<std::string(int comNumber)> resolver);  // empty: default

class SerialDevice {
public:
    SerialDevice() = default;
    ~SerialDevice();
    SerialDevice(const SerialDevice&) = delete;
    SerialDevice& operator=(const SerialDevice&) = delete;

    // Opens read/write, non-blocking, exclusively (TIOCEXCL and an advisory lock), raw, with the
    // settings; everything is closed again on failure. Already open: true, settings untouched.
    // On a pseudo-terminal the parity and handshake bits are not taken and need not be.
    bool Open(const std::string& path, const SerialSettings& settings);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }

    bool SetBaud(int baud);           // 9600, 19200, 38400, 57600, 115200; other rates refused
    int BytesQueued() const;          // FIONREAD; 0 when closed or on error
    int ReadSome(void* dst, int n);   // takes what is there, never blocks: count read, 0 none, -1 error or hung up
    // Writes all n bytes unless timeoutMs passes first (< 0: no limit): returns the count written
    // (0..n), -1 on error.
    int Write(const void* src, int n, int timeoutMs);
    bool WaitReadable(int timeoutMs) const;  // poll() for input (or a hang-up), at most timeoutMs (< 0: no limit)
    bool SetBreak(bool on);                  // TIOCSBRK / TIOCCBRK

private:
    int fd_ = -1;
    bool breakOn_ = false;   // cleared on Close so that the line is never left in break
};

}  // namespace plat
