#pragma once
// One TCP connection of the control program, as client (to a projector port) or as server (the
// bridge: the PC listens and one peer connects). Its receive thread copies whatever arrives into
// a ring buffer; the user-interface thread sends on the socket and takes bytes out of the ring.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "link/link_clock.h"
#include "link/link_transport.h"
#include "platform/socket.h"

class CTcpLink final : public ILinkTransport {
public:
    static constexpr int kCapacity = 131100;
    enum { STATE_CLOSED = 0, STATE_OPEN = 1, STATE_CLOSING = 2 };
    enum { ROLE_CLIENT = 0, ROLE_SERVER = 1 };

    CTcpLink();
    ~CTcpLink();
    CTcpLink(const CTcpLink&) = delete;
    CTcpLink& operator=(const CTcpLink&) = delete;

    // 1 connected, 0 failed. A failed attempt takes about 2 s of `clock` whatever the reason, so
    // that retries stay spaced as callers expect (a refused connect would otherwise fail at once).
    // failure, when given, tells the step that failed.
    int OpenClient(uint32_t address, uint16_t port, ILinkClock& clock = RealLinkClock(),
                   plat::TcpConnectFailure* failure = nullptr);
    // Listens on any local address and waits for one client. keepWaiting, when given, is asked
    // about every 50 ms and abandons the wait when it returns false; without it the wait is
    // without end. 1 when a client is connected, 0 failed.
    // peerAddress, when given, takes the client's address (first octet in the top byte).
    int OpenServer(uint16_t port, const std::function<bool()>& keepWaiting = {}, uint32_t* peerAddress = nullptr);
    int Close() override;
    int Send(const uint8_t* data, int length);
    int Write(const uint8_t* data, int length) override { return Send(data, length); }
    int BytesAvailable() const override;
    int Read(uint8_t* dst, int n) override;

    // Sleeps until new bytes reach the ring or timeoutUs passes (the receive thread signals).
    void WaitData(int64_t timeoutUs) const override;

    bool IsOpen() const override { return State() == STATE_OPEN; }
    int State() const { return state_.load(std::memory_order_acquire); }
    int Role() const { return role_; }
    uint16_t ListenPort() const { return listenPort_; }   // port the server listens on

    // For tests of the ring: free contiguous span at the write index, and placing both indices
    // (only while closed).
    int FreeSpan() const;
    bool SetRingIndicesForTest(int readIndex, int writeIndex);

private:
    void ReceiveThread();
    void Adopt(int fd, int listenFd, int role);  // takes a connected socket as the open link
    void CloseLocked(std::unique_lock<std::mutex>& lock);
    void SignalData();

    int socket_ = -1;                 // connected socket; changed only by the UI thread
    int listenSocket_ = -1;
    std::atomic<int> state_{STATE_CLOSED};
    int role_ = ROLE_CLIENT;
    std::atomic<int> stopControl_{0};  // 0 runs, 1 stop requested, 2 stopped
    uint8_t* ring_;
    const int capacity_ = kCapacity;
    std::atomic<int> writeIndex_{0};  // written by the receive thread only
    std::atomic<int> readIndex_{0};   // written by the UI thread only
    uint16_t listenPort_ = 0;

    // Hand-over between the two threads: the socket is closed only while the receive thread is
    // not inside recv on it, so its descriptor number can never be reused under the thread.
    std::mutex mutex_;
    std::condition_variable cv_;
    bool inRecv_ = false;
    int dataEvent_ = -1;              // eventfd the receive thread bumps after publishing bytes
    std::thread thread_;
};
