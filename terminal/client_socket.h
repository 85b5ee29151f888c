#pragma once
// The terminal's TCP connection. A receive thread reads the socket and hands each result to the
// user-interface thread as a posted task, where OnReceive and OnClose run; everything else is
// called on the user-interface thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "terminal/terminal_clock.h"

// What the socket needs of the frame that owns it.
class ISocketOwner {
public:
    virtual ~ISocketOwner() = default;
    virtual void OnReceiveData(const uint8_t* bytes, size_t count) = 0;
    virtual void OnReceiveTime(uint32_t tick) = 0;  // the connection's last receive changed
    virtual void Disconnect() = 0;
};

// Owned through a shared_ptr: a notification keeps its socket alive while it runs, so the owner
// may disconnect (and drop the socket) from inside one.
class CClientSocket : public std::enable_shared_from_this<CClientSocket> {
public:
    static constexpr size_t kReceiveSize = 4096;

    struct ConnectResult {
        int error = 0;              // 0: connected; else the system error code
        bool createFailed = false;  // the socket itself could not be made
    };

    CClientSocket(ISocketOwner* owner, quillon::ITerminalClock& clock);
    virtual ~CClientSocket();
    CClientSocket(const CClientSocket&) = delete;
    CClientSocket& operator=(const CClientSocket&) = delete;

    // Blocking connect (address in host order, first octet highest), at most timeoutMs, while
    // the user-interface thread keeps dispatching its messages; on success the receive thread
    // runs and last receive is now.
    ConnectResult Connect(uint32_t address, uint16_t port, int timeoutMs);
    // Sends every byte; 0 or the system error code.
    int Send(const std::string& bytes);
    void ShutdownSend();
    // Ends the receive thread and releases the descriptor; no notification is delivered after.
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    uint32_t LastReceive() const { return lastReceive_; }

protected:
    // result > 0: the bytes; 0: the projector closed its side; < 0: error holds the code.
    virtual void OnReceive(long result, const std::vector<uint8_t>& bytes, int error);
    virtual void OnClose();

private:
    void ReceiveLoop();
    void Deliver(long result, const std::vector<uint8_t>& bytes, int error);

    ISocketOwner* owner_;
    quillon::ITerminalClock& clock_;
    int fd_ = -1;
    std::thread receiver_;
    std::atomic<bool> stopping_{false};
    bool closed_ = false;  // user-interface thread only
    uint32_t lastReceive_ = 0;
};
