#include "platform/serial.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

#include "platform/clock.h"

namespace plat {

namespace {

std::mutex g_resolverMutex;
std::function<std::string(int)> g_resolver;

bool SpeedOf(int baud, speed_t* speed) {
    switch (baud) {
        case 9600: *speed = B9600; return true;
        case 19200: *speed = B19200; return true;
        case 38400: *speed = B38400; return true;
        case 57600: *speed = B57600; return true;
        case 115200: *speed = B115200; return true;
        default: return false;
    }
}

// Unix98 pseudo-terminal slaves (majors 136-143) keep the line speed but drop hardware bits
// such as parity, so those bits are not checked there.
bool IsPtySlave(int fd) {
    struct stat st{};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned maj = major(st.st_rdev);
    return maj >= 136 && maj <= 143;
}

int RemainingMs(uint32_t deadline) {
    const int32_t left = TickDiff(deadline, TickMs());
    return left > 0 ? left : 0;
}

}  // namespace

std::string ComDevicePath(int comNumber) {
    {
        std::lock_guard<std::mutex> lock(g_resolverMutex);
        if (g_resolver) return g_resolver(comNumber);
    }
    if (comNumber < 1) return std::string();
    return "/dev/ttyS" + std::to_string(comNumber - 1);
}

void SetComPathResolver(std::function<std::string(int comNumber)> resolver) {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

SerialDevice::~SerialDevice() { Close(); }

bool SerialDevice::Open(const std::string& path, const SerialSettings& settings) {
    if (fd_ >= 0) return true;  // already open: the settings in force stay

    speed_t speed{};
    if (!SpeedOf(settings.baud, &speed)) return false;
    tcflag_t size = 0;
    switch (settings.dataBits) {
        case 5: size = CS5; break;
        case 6: size = CS6; break;
        case 7: size = CS7; break;
        case 8: size = CS8; break;
        default: return false;
    }
    if (settings.stopBits != 1 && settings.stopBits != 2) return false;

    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    auto fail = [fd] {
        close(fd);
        return false;
    };

    // TIOCEXCL keeps other programs out (it does not stop root); the advisory lock also keeps
    // out a second instance of ours running as root.
    if (ioctl(fd, TIOCEXCL) != 0) return fail();
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail();

    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return fail();
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXOFF | IXANY | INPCK);
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    tio.c_cflag |= size | CLOCAL | CREAD;
    if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
    if (settings.parity == Parity::Odd) tio.c_cflag |= PARENB | PARODD;
    if (settings.parity == Parity::Even) tio.c_cflag |= PARENB;
    if (settings.rtsCts) tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return fail();
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        // A pseudo-terminal carries no parity and may refuse the parity bits it was left with
        // by an earlier session: it takes the line without them.
        if (!IsPtySlave(fd)) return fail();
        tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD | CMSPAR | CRTSCTS);
        if (tcsetattr(fd, TCSANOW, &tio) != 0) return fail();
        tio.c_cflag |= settings.parity == Parity::Odd ? (PARENB | PARODD) : settings.parity == Parity::Even ? PARENB : 0;
        if (settings.rtsCts) tio.c_cflag |= CRTSCTS;
    }

    // tcsetattr() succeeds when any part was taken: read back what is in force.
    termios got{};
    if (tcgetattr(fd, &got) != 0) return fail();
    if ((got.c_lflag & (ICANON | ECHO | ISIG)) != 0 || got.c_cc[VMIN] != 0 || got.c_cc[VTIME] != 0) return fail();
    if (cfgetospeed(&got) != speed || cfgetispeed(&got) != speed) return fail();
    const tcflag_t hw = CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS;
    if ((got.c_cflag & hw) != (tio.c_cflag & hw) && !IsPtySlave(fd)) return fail();

    fd_ = fd;
    breakOn_ = false;
    return true;
}

void SerialDevice::Close() {
    if (fd_ < 0) return;
    if (breakOn_) ioctl(fd_, TIOCCBRK);
    ioctl(fd_, TIOCNXCL);  // the exclusive mode outlives us while another descriptor stays open
    close(fd_);
    fd_ = -1;
    breakOn_ = false;
}

bool SerialDevice::SetBaud(int baud) {
    speed_t speed{};
    if (fd_ < 0 || !SpeedOf(baud, &speed)) return false;
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return false;
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    termios got{};
    return tcgetattr(fd_, &got) == 0 && cfgetospeed(&got) == speed && cfgetispeed(&got) == speed;
}

int SerialDevice::BytesQueued() const {
    if (fd_ < 0) return 0;
    int n = 0;
    if (ioctl(fd_, FIONREAD, &n) != 0) return 0;
    return n;
}

int SerialDevice::ReadSome(void* dst, int n) {
    if (fd_ < 0) return -1;
    if (n <= 0) return 0;
    for (;;) {
        const ssize_t r = read(fd_, dst, static_cast<std::size_t>(n));
        if (r > 0) return static_cast<int>(r);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno != EAGAIN) return -1;
        break;
    }
    // With VMIN and VTIME 0 an empty line and a hung-up one both read 0; poll tells them apart.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        errno = EIO;
        return -1;
    }
    return 0;
}

int SerialDevice::Write(const void* src, int n, int timeoutMs) {
    if (fd_ < 0 || n < 0) return -1;
    const auto* p = static_cast<const unsigned char*>(src);
    const uint32_t deadline = TickMs() + static_cast<uint32_t>(timeoutMs > 0 ? timeoutMs : 0);
    int done = 0;
    while (done < n) {
        const ssize_t w = write(fd_, p + done, static_cast<std::size_t>(n - done));
        if (w > 0) {
            done += static_cast<int>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno != EAGAIN) return -1;
        // Output queue full (or held by CTS): wait for room until the time-out.
        int wait = -1;
        if (timeoutMs >= 0) {
            wait = RemainingMs(deadline);
            if (wait == 0) break;
        }
        pollfd pfd{fd_, POLLOUT, 0};
        const int rc = poll(&pfd, 1, wait);
        if (rc < 0 && errno != EINTR) return -1;
        if (rc > 0 && (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (pfd.revents & POLLOUT) == 0) return -1;
    }
    return done;
}

bool SerialDevice::WaitReadable(int timeoutMs) const {
    if (fd_ < 0) return false;
    const uint32_t deadline = TickMs() + static_cast<uint32_t>(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        const int rc = poll(&p, 1, timeoutMs < 0 ? -1 : RemainingMs(deadline));
        if (rc > 0) return true;
        if (rc == 0 || errno != EINTR) return false;
    }
}

bool SerialDevice::SetBreak(bool on) {
    if (fd_ < 0) return false;
    // The break lasts exactly as long as the caller holds it (tcsendbreak would stretch it).
    if (ioctl(fd_, on ? TIOCSBRK : TIOCCBRK) != 0) return false;
    breakOn_ = on;
    return true;
}

}  // namespace plat
