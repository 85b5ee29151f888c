#pragma once
// One byte stream of the link, as the link functions use it: the serial port, the TCP client or
// the bridge server. Every call returns at once except WaitData and a serial write (bounded).
#include <cstdint>

class ILinkTransport {
public:
    virtual bool IsOpen() const = 0;
    // The bytes written; 0 when the write failed.
    virtual int Write(const uint8_t* data, int length) = 0;
    virtual int BytesAvailable() const = 0;
    // At most n of the queued bytes; 0 when none are queued.
    virtual int Read(uint8_t* dst, int n) = 0;
    // Sleeps until new bytes arrive or timeoutUs passes.
    virtual void WaitData(int64_t timeoutUs) const = 0;
    virtual int Close() = 0;
    // The serial line's rate and break state; the network links have neither and refuse.
    virtual int SetBaudRate(int baud) {
        (void)baud;
        return 0;
    }
    virtual bool SetBreak(bool on) {
        (void)on;
        return false;
    }

protected:
    ~ILinkTransport() = default;
};
