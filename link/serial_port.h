#pragma once
// The serial transport: no thread; the link layer polls it. Every read takes only what is
// queued and every write is bounded in time.
#include <cstdint>

#include "link/link_clock.h"
#include "link/link_transport.h"
#include "platform/serial.h"

class CSerialPort final : public ILinkTransport {
public:
    enum Parity { NOPARITY = 0, ODDPARITY = 1, EVENPARITY = 2 };
    enum { ONESTOPBIT = 1, TWOSTOPBITS = 2 };
    enum { RTS_CONTROL_DISABLE = 0, RTS_CONTROL_ENABLE = 1, RTS_CONTROL_HANDSHAKE = 2 };

    CSerialPort() = default;
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // "COM<port>" through the platform's device mapping. 1 open (at once when already open), 0 failed.
    int Open(int port, int baud, int parity, int dataBits, int stopBits, int rtsControl, bool ctsFlow);
    int Close() override;
    // All bytes within length / 3 + 200 ms, or 0.
    int Write(const uint8_t* data, int length) override;
    int BytesAvailable() const override;
    // The bytes it really took: at most count and at most what is queued; 0 when none.
    int Read(uint8_t* dst, int count) override;
    int SetBaudRate(int baud) override;

    // Sleeps until input is queued or timeoutUs passes.
    void WaitData(int64_t timeoutUs) const override;

    // Break state, set and cleared by the serial open.
    bool SetBreak(bool on) override;

    // The projector's line as every open starts it: 38400 baud, 8 data bits, odd parity, one stop
    // bit, RTS handshake and CTS flow control. 1 open, 0 failed.
    static constexpr int kProjectorOpenBaud = 38400;
    int OpenProjectorLine(int port);
    // The break that sends the projector back to 38400 baud, where the rate negotiation starts:
    // 2 ms on, then 600 ms for the projector to listen again.
    void SendBreak(ILinkClock& clock);

    bool IsOpen() const override { return isOpen_; }
    int BaudRate() const { return baudRate_; }
    bool BreakOn() const { return breakOn_; }

    static int WriteTimeoutMs(int length) { return length / 3 + 200; }

private:
    plat::SerialDevice device_;
    bool isOpen_ = false;
    int baudRate_ = 0;
    bool breakOn_ = false;
};
