#pragma once
// POSIX TCP and UDP sockets. Addresses are IPv4 in host order (first octet in the high byte).
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

namespace plat {

constexpr uint32_t kAnyAddress = 0;                 // INADDR_ANY
constexpr uint32_t kLoopback = 0x7F000001;          // 127.0.0.1

// The step at which a connect failed, for callers that name it in their log.
enum class TcpConnectFailure { None, Socket, NonBlocking, Connect, Blocking, NoDelay };

// Non-blocking connect, waiting at most timeoutMs for the outcome (SO_ERROR is checked, so a
// refused connection fails). On success the socket is back in blocking mode with TCP_NODELAY.
// Returns the descriptor or -1 (with the failed step in *failure when given).
int TcpConnect(uint32_t address, uint16_t port, int timeoutMs, TcpConnectFailure* failure = nullptr);

// Listening socket with SO_REUSEADDR; port 0 picks a free port (see LocalPort). -1 on failure.
// The socket is non-blocking: take clients with TcpAccept.
int TcpListen(uint16_t port, uint32_t bindAddress = kAnyAddress, int backlog = 1);

// Waits for one client. timeoutMs < 0 waits without end; cancel, when given, is checked at least
// every 50 ms. The accepted socket is blocking with TCP_NODELAY. -1 on time-out, cancel or error.
int TcpAccept(int listenFd, int timeoutMs, const std::atomic<bool>* cancel = nullptr,
              uint32_t* peerAddress = nullptr);

// One send call with MSG_NOSIGNAL (a closed peer gives -1, never SIGPIPE).
ssize_t SocketSend(int fd, const void* data, std::size_t len);

// Sends everything, looping over partial sends; false on error.
bool SocketSendAll(int fd, const void* data, std::size_t len);

// shutdown(SHUT_RDWR) then close(): wakes any thread blocked in recv on it. While another
// thread may still be inside a call on fd, prefer ShutdownSocket, wait for that thread to leave
// the call, then close: a closed number can be reused at once by the next socket opened.
void ShutdownAndClose(int fd);
void ShutdownSocket(int fd);   // shutdown(SHUT_RDWR) only

// Port the socket is bound to, 0 on error.
uint16_t LocalPort(int fd);

// Dotted quad or host name to an IPv4 address; false when it does not resolve.
bool ResolveIPv4(const std::string& host, uint32_t* address);
std::string FormatIPv4(uint32_t address);

// UDP: bound to bindAddress:port (0 = any port); broadcast allows sending to broadcast addresses.
int UdpOpen(uint16_t port, bool broadcast, uint32_t bindAddress = kAnyAddress);
ssize_t UdpSendTo(int fd, uint32_t address, uint16_t port, const void* data, std::size_t len);
// Waits at most timeoutMs (<0: without end). Returns the datagram length (it may be longer
// than cap: the rest is cut), 0 on time-out (or an empty datagram), -1 on error.
ssize_t UdpRecvFrom(int fd, void* buf, std::size_t cap, int timeoutMs, uint32_t* fromAddress = nullptr,
                    uint16_t* fromPort = nullptr);

// Waits until fd is readable; false on time-out.
bool WaitReadable(int fd, int timeoutMs);

}  // namespace plat
