/*
 * Drives a serial device for the link layer, which polls it. Open must succeed first; until then
 * reads, writes and rate changes return 0 and waits return at once. The cached rate and break
 * state change only after the device has accepted the new setting.
 */
#include "link/serial_port.h"

#include <poll.h>
#include <time.h>

CSerialPort::~CSerialPort() { Close(); }

int CSerialPort::Open(int port, int baud, int parity, int dataBits, int stopBits, int rtsControl, bool ctsFlow) {
    // An open port keeps its present settings and ignores the arguments; Close it first to change
    // them.
    if (isOpen_) return 1;
    plat::SerialSettings s;
    s.baud = baud;
    s.parity = parity == ODDPARITY ? plat::Parity::Odd : parity == EVENPARITY ? plat::Parity::Even : plat::Parity::None;
    s.dataBits = dataBits;
    s.stopBits = stopBits;
    // The device has one switch for both directions, so either request turns RTS/CTS on.
    s.rtsCts = rtsControl == RTS_CONTROL_HANDSHAKE || ctsFlow;
    if (!device_.Open(plat::ComDevicePath(port), s)) return 0;
    baudRate_ = baud;
    breakOn_ = false;
    isOpen_ = true;
    return 1;
}

int CSerialPort::Close() {
    if (!isOpen_) return 1;
    device_.Close();
    isOpen_ = false;
    return 1;
}

int CSerialPort::Write(const uint8_t* data, int length) {
    if (!isOpen_) return 0;
    const int n = device_.Write(data, length, WriteTimeoutMs(length));
    // A partial write counts as failure, although some bytes may already have gone out.
    return n == length ? n : 0;
}

int CSerialPort::BytesAvailable() const { return isOpen_ ? device_.BytesQueued() : 0; }

int CSerialPort::Read(uint8_t* dst, int count) {
    if (!isOpen_ || count <= 0) return 0;
    const int queued = device_.BytesQueued();
    if (queued <= 0) return 0;
    // Asking for no more than is queued keeps the read from waiting for further bytes.
    const int n = device_.ReadSome(dst, count < queued ? count : queued);
    return n > 0 ? n : 0;
}

int CSerialPort::SetBaudRate(int baud) {
    if (!isOpen_ || !device_.SetBaud(baud)) return 0;
    baudRate_ = baud;
    return 1;
}

void CSerialPort::WaitData(int64_t timeoutUs) const {
    if (!isOpen_ || timeoutUs <= 0) return;
    if (device_.BytesQueued() > 0) {
        // Part of what is awaited is here already; poll() would return at once, so nap for about
        // the time a few more characters take at the highest rate.
        const int64_t us = timeoutUs < 200 ? timeoutUs : 200;
        timespec nap{0, static_cast<long>(us * 1000)};
        nanosleep(&nap, nullptr);
        return;
    }
    pollfd p{device_.Fd(), POLLIN, 0};
    // Splits microseconds into seconds and nanoseconds: 1500000 becomes 1 s and 500000000 ns.
    timespec ts{static_cast<time_t>(timeoutUs / 1000000), static_cast<long>((timeoutUs % 1000000) * 1000)};
    // A hung-up line reports at once without data: then sleep out the interval instead of spinning.
    if (ppoll(&p, 1, &ts, nullptr) > 0 && !(p.revents & POLLIN)) nanosleep(&ts, nullptr);
}

int CSerialPort::OpenProjectorLine(int port) {
    return Open(port, kProjectorOpenBaud, ODDPARITY, 8, ONESTOPBIT, RTS_CONTROL_HANDSHAKE, true);
}

void CSerialPort::SendBreak(ILinkClock& clock) {
    SetBreak(true);
    clock.Sleep(2);
    SetBreak(false);
    clock.Sleep(600);
}

bool CSerialPort::SetBreak(bool on) {
    if (!isOpen_ || !device_.SetBreak(on)) return false;
    breakOn_ = on;
    return true;
}
