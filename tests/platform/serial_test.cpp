/*
 * Drives plat::SerialDevice over a pseudo-terminal instead of real hardware. SetUp opens the
 * master end and keeps the slave's path; a test then opens the device on that path and plays the
 * far end through master_. Bytes cross the pty asynchronously, so the tests that count received
 * bytes wait with WaitQueued first, while MasterRead collects what the device sent. The last test
 * needs no terminal: it checks how port numbers turn into device paths.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/serial.h"

namespace {

// A pseudo-terminal pair: the device opens the slave, the test plays the far end on the master.
class SerialPty : public ::testing::Test {
protected:
    // grantpt and unlockpt have to succeed before the slave can be opened. A failed ASSERT here
    // makes gtest skip the test body, yet TearDown still runs and closes the master if it was
    // opened.
    void SetUp() override {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(grantpt(master_), 0);
        ASSERT_EQ(unlockpt(master_), 0);
        char name[128];
        ASSERT_EQ(ptsname_r(master_, name, sizeof name), 0);
        slave_ = name;
    }
    void TearDown() override {
        if (master_ >= 0) close(master_);
    }

    // Expects a single write to take all the bytes. A failed ASSERT leaves only this helper; the
    // calling test runs on.
    void MasterWrite(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads at the master until n bytes came or nothing more arrives for a second.
    std::string MasterRead(std::size_t n) {
        std::string got;
        char buf[4096];
        // The second starts anew with each wait, so a slow sender can take longer in total. A
        // chunk may carry the result past n, and surplus bytes then show up in the caller's
        // comparison.
        while (got.size() < n) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) break;
            const ssize_t r = read(master_, buf, sizeof buf);
            if (r <= 0) break;
            got.append(buf, static_cast<std::size_t>(r));
        }
        return got;
    }

    // Waits until the device sees n bytes queued (the pty moves them over asynchronously).
    int WaitQueued(plat::SerialDevice& dev, int n) {
        // Gives up after 2 s and returns the count reached, which may be below n, so callers must
        // check it before they read.
        const uint32_t start = plat::TickMs();
        int q = dev.BytesQueued();
        while (q < n && plat::TickDiff(plat::TickMs(), start) < 2000) {
            dev.WaitReadable(10);
            q = dev.BytesQueued();
        }
        return q;
    }

    // -1 means no open master. A test that closes the master itself must put -1 back, or TearDown
    // would close that descriptor number a second time.
    int master_ = -1;
    std::string slave_;
};

TEST_F(SerialPty, OpensExclusivelyInRawModeAt38400) {
    plat::SerialDevice dev;
    ASSERT_TRUE(dev.Open(slave_, plat::SerialSettings{}));
    ASSERT_TRUE(dev.IsOpen());

    termios tio{};
    ASSERT_EQ(tcgetattr(dev.Fd(), &tio), 0);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | IXON | IXOFF), 0u);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    // With VMIN and VTIME both 0 a read returns at once with whatever is queued, even nothing.
    EXPECT_EQ(tio.c_cc[VMIN], 0);
    EXPECT_EQ(tio.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B38400));
    EXPECT_NE(fcntl(dev.Fd(), F_GETFD) & FD_CLOEXEC, 0);

    // The slave is still held by dev, so a second object must be refused; it succeeds at the end
    // of the test, once dev.Close() has released the line.
    plat::SerialDevice second;
    EXPECT_FALSE(second.Open(slave_, plat::SerialSettings{}));
    EXPECT_FALSE(second.IsOpen());

    // Open again on the open object: true, the rate set in between is kept.
    ASSERT_TRUE(dev.SetBaud(57600));
    plat::SerialSettings other;
    other.baud = 115200;
    EXPECT_TRUE(dev.Open(slave_, other));
    ASSERT_EQ(tcgetattr(dev.Fd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B57600));

    dev.Close();
    EXPECT_FALSE(dev.IsOpen());
    EXPECT_TRUE(second.Open(slave_, plat::SerialSettings{}));
}

TEST_F(SerialPty, RefusesWhatItCannotOpen) {
    plat::SerialSettings odd;
    odd.baud = 4800;
    struct Case {
        std::string path;
        plat::SerialSettings settings;
    };
    const Case cases[] = {
        {"/nonexistent/ttyS9", plat::SerialSettings{}},
        {"/dev/null", plat::SerialSettings{}},   // not a terminal
        {slave_, odd},                           // rate not offered
    };
    for (const Case& c : cases) {
        plat::SerialDevice dev;
        EXPECT_FALSE(dev.Open(c.path, c.settings)) << c.path;
        EXPECT_FALSE(dev.IsOpen()) << c.path;
    }
    // Nothing was left open on the slave by the refused attempt.
    plat::SerialDevice dev;
    EXPECT_TRUE(dev.Open(slave_, plat::SerialSettings{}));
}

TEST_F(SerialPty, ReadSomeTakesExactlyWhatIsQueued) {
    plat::SerialDevice dev;
    ASSERT_TRUE(dev.Open(slave_, plat::SerialSettings{}));
    char buf[256];

    // An idle line gives 0, not -1, and gives it without waiting: the two calls together must stay
    // under 100 ms.
    const uint32_t start = plat::TickMs();
    EXPECT_EQ(dev.ReadSome(buf, sizeof buf), 0);
    EXPECT_EQ(dev.BytesQueued(), 0);
    EXPECT_LT(plat::TickDiff(plat::TickMs(), start), 100);
    EXPECT_FALSE(dev.WaitReadable(0));

    // Bytes that a cooked line would change or swallow: CR, ^C, XON/XOFF, DEL, NUL, 0xFF.
    const std::string sent("\x02\r\n\x03\x11\x13\x7f\x00\xff" "ABC", 12);
    MasterWrite(sent);
    // WaitReadable may report true for the first byte alone, so WaitQueued must see all 12 before
    // one ReadSome can be expected to return them together.
    EXPECT_TRUE(dev.WaitReadable(2000));
    ASSERT_EQ(WaitQueued(dev, 12), 12);
    EXPECT_EQ(dev.ReadSome(buf, sizeof buf), 12);
    EXPECT_EQ(std::string(buf, 12), sent);
    EXPECT_EQ(dev.ReadSome(buf, sizeof buf), 0);

    // A smaller read leaves the rest queued.
    MasterWrite("0123456789");
    ASSERT_EQ(WaitQueued(dev, 10), 10);
    EXPECT_EQ(dev.ReadSome(buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "0123");
    EXPECT_EQ(dev.BytesQueued(), 6);
    EXPECT_EQ(dev.ReadSome(buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), "456789");
}

TEST_F(SerialPty, HungUpLineReadsAsError) {
    plat::SerialDevice dev;
    ASSERT_TRUE(dev.Open(slave_, plat::SerialSettings{}));
    // Closing the master hangs up the slave. ReadSome then gives -1 but BytesQueued still 0, so
    // the queue count alone cannot tell a dead line from a silent one.
    close(master_);
    master_ = -1;
    char buf[16];
    EXPECT_EQ(dev.ReadSome(buf, sizeof buf), -1);
    EXPECT_EQ(dev.BytesQueued(), 0);
}

TEST_F(SerialPty, WriteReachesTheFarEndUnchanged) {
    plat::SerialDevice dev;
    ASSERT_TRUE(dev.Open(slave_, plat::SerialSettings{}));
    std::string frame;
    // The values wrap after 255: 600 bytes are two full runs of 256 and then 0 to 87. LF (10)
    // occurs at 10, 266 and 522, so output processing that added a CR to each would deliver 603
    // bytes.
    for (int i = 0; i < 600; ++i) frame += static_cast<char>(i & 0xFF);   // includes LF: no CR added
    EXPECT_EQ(dev.Write(frame.data(), static_cast<int>(frame.size()), 400), static_cast<int>(frame.size()));
    EXPECT_EQ(MasterRead(frame.size()), frame);
}

TEST_F(SerialPty, WriteStopsAtItsTimeOutWhenTheLineIsFull) {
    plat::SerialDevice dev;
    ASSERT_TRUE(dev.Open(slave_, plat::SerialSettings{}));
    // Nobody reads at the master, so the pty buffer fills up.
    const std::vector<char> big(4 << 20, 'x');
    const uint32_t start = plat::TickMs();
    const int written = dev.Write(big.data(), static_cast<int>(big.size()), 50);
    const int32_t took = plat::TickDiff(plat::TickMs(), start);
    // A time-out is no error here: Write returns the part it got rid of, more than 0 and less than
    // the 4 MiB offered. The lower bound on the time shows that it waited for room instead of
    // giving up at the first full buffer.
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(big.size()));
    EXPECT_GE(took, 45);
}

TEST_F(SerialPty, SetBaudAndBreak) {
    // On a device never opened the calls fail through their results: false from the setters, -1
    // from ReadSome and Write, but 0 from BytesQueued.
    plat::SerialDevice closed;
    EXPECT_FALSE(closed.SetBaud(38400));
    EXPECT_FALSE(closed.SetBreak(true));
    EXPECT_EQ(closed.BytesQueued(), 0);
    char c;
    EXPECT_EQ(closed.ReadSome(&c, 1), -1);
    EXPECT_EQ(closed.Write("x", 1, 10), -1);

    plat::SerialDevice dev;
    ASSERT_TRUE(dev.Open(slave_, plat::SerialSettings{}));
    const struct {
        int baud;
        speed_t speed;
    } rates[] = {{115200, B115200}, {57600, B57600}, {38400, B38400}, {9600, B9600}};
    for (const auto& r : rates) {
        ASSERT_TRUE(dev.SetBaud(r.baud)) << r.baud;
        termios tio{};
        ASSERT_EQ(tcgetattr(dev.Fd(), &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), r.speed) << r.baud;
        EXPECT_EQ(cfgetispeed(&tio), r.speed) << r.baud;
    }
    // An unknown rate is refused, and so is 4800, although termios has a constant for it: only
    // rates the device offers count.
    EXPECT_FALSE(dev.SetBaud(12345));
    EXPECT_FALSE(dev.SetBaud(4800));

    // A pty takes the break ioctls as no-ops and says so.
    EXPECT_TRUE(dev.SetBreak(true));
    EXPECT_TRUE(dev.SetBreak(false));
}

// By default port numbers start at 1 and ttyS numbers at 0, so 1 gives ttyS0 and 4 gives ttyS3. A
// resolver gets the port number unshifted, and 3 becomes ttyUSB3.
TEST(ComPath, DefaultAndResolver) {
    EXPECT_EQ(plat::ComDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(plat::ComDevicePath(4), "/dev/ttyS3");
    plat::SetComPathResolver([](int n) { return n == 2 ? std::string("/dev/pts/7") : "/dev/ttyUSB" + std::to_string(n); });
    EXPECT_EQ(plat::ComDevicePath(2), "/dev/pts/7");
    EXPECT_EQ(plat::ComDevicePath(3), "/dev/ttyUSB3");
    // The resolver is shared by the whole process; nullptr brings the default back, and without it
    // later callers would still get the test's paths.
    plat::SetComPathResolver(nullptr);
    EXPECT_EQ(plat::ComDevicePath(2), "/dev/ttyS1");
}

}  // namespace
