// The Server page and its web browser on the real widgets, the browser on Qt WebEngine,
// against the projector simulator and a small web server of the test's own, both on
// loopback: the page laid out whole, and a browse that opens the control file's folder,
// follows a link and gives the projector the address it ended on.
#include <QLineEdit>
#include <QWebEngineView>
#include <QTimer>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "display/server.h"
#include "framework/qt/qt_web.h"
#include "tests/qt/kinetra_qt_fixture.h"
#include "tests/qt/layout_check.h"

namespace {

using Texts = std::vector<std::string>;

constexpr int kServerTab = 5;

}  // namespace

// Under the address sanitizer: the browser engine's library frees with a sized delete of
// another size and keeps objects (its own and fontconfig's) to the end, inside Debian's build of it.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libQt6WebEngineCore.so\nleak:libfontconfig.so\n"; }

namespace {
constexpr int kLongWaitMs = 60000;  // the browser engine starts its own processes

class WebEnvironment : public qttest::QtEnvironment {
public:
    void SetUp() override {
        // The engine's sandbox cannot run as root, as test machines often do.
        if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
        setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --no-proxy-server", 0);
        fwqt::EnableWebBrowser();
        QtEnvironment::SetUp();
    }
};
auto* const g_env = ::testing::AddGlobalTestEnvironment(new WebEnvironment);

// Serves "/show/" as a page with a link to reel2.xml, anything else as a small XML file.
class LoopbackWebServer {
public:
    LoopbackWebServer() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(fd_, 8) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackWebServer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            char buf[4096];
            const ssize_t n = recv(c, buf, sizeof buf - 1, 0);
            std::string request(buf, n > 0 ? static_cast<size_t>(n) : 0);
            const bool folder = request.rfind("GET /show/ ", 0) == 0;
            const std::string body = folder ? "<html><head><title>Reels</title></head><body>"
                                              "<a id=\"r2\" href=\"reel2.xml\">reel2.xml</a></body></html>"
                                            : "<?xml version=\"1.0\"?><SubtitleReel/>";
            const std::string reply = "HTTP/1.1 200 OK\r\nContent-Type: " +
                                      std::string(folder ? "text/html" : "text/xml") +
                                      "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) +
                                      "\r\n\r\n" + body;
            send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(c);
        }
    }
    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ServerQtTest : public qttest::KinetraQtTest {
protected:
    void PrepareProjector(sim::Projector& projector) override {
        projector.Update([this](sim::Config& c) {
            c.subtitle.uri = web_.Base() + "/show/reel1.xml";
            c.timelineTicks = 125u | 59u << 8 | 59u << 16 | 255u << 24;
            c.timelineFrames = 23u | 59u << 8 | 59u << 16 | 255u << 24;
        });
    }
    CServer& Page() { return *dynamic_cast<CServer*>(sheet_->GetPage(kServerTab)); }
    LoopbackWebServer web_;
};

TEST_F(ServerQtTest, PageIsLaidOutWhole) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kServerTab, "Server"));
    auto* uri = Widget<QLineEdit>(Page(), IDC_SRV_SUB_URI);
    ASSERT_TRUE(WaitFor([&] { return uri != nullptr && uri->text().endsWith("reel1.xml"); }));
    Settle();
    EXPECT_EQ(qttest::LayoutFaults(*Page().GetSafeHwnd()), Texts{});
    const std::string path = std::string(QT_TEST_OUTPUT_DIR) + "/server.png";
    EXPECT_TRUE(Top(*sheet_)->grab().save(QString::fromStdString(path)));
}

TEST_F(ServerQtTest, BrowseFollowsALinkAndTheProjectorGetsTheAddress) {
    ASSERT_NO_FATAL_FAILURE(ConnectAndOpenTab(kServerTab, "Server"));
    Settle();
    bool seen = false;
    QWebEngineView* view = nullptr;
    auto shown = [&] {
        fw::Window* w = fw::ForegroundWindow();
        if (w == nullptr || w->templateId != IDD_WEB_BROWSER) return false;
        view = qobject_cast<QWebEngineView*>(fwqt::WidgetOf(w->FindChild(IDC_WEB_BROWSER)));
        return view != nullptr && view->title() == "Reels";
    };
    When(shown, [&] {
        CWnd* dlg = fw::ForegroundWindow()->object;
        EXPECT_EQ(view->url().toString().toStdString(), web_.Base() + "/show/");
        EXPECT_EQ(qttest::LayoutFaults(*dlg->GetSafeHwnd()), Texts{});
        const std::string path = std::string(QT_TEST_OUTPUT_DIR) + "/web_browser.png";
        EXPECT_TRUE(Top(*dlg)->grab().save(QString::fromStdString(path)));
        view->page()->runJavaScript("document.getElementById('r2').click();");
        When([&] { return view->url().toString().endsWith("/show/reel2.xml"); }, [&, dlg] {
            seen = true;
            QTest::mouseClick(Widget(*dlg, IDOK), Qt::LeftButton);
        });
    });
    QTest::mouseClick(Widget(Page(), IDC_SRV_SUB_BROWSE), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen && Top(*sheet_)->isEnabled(); }, kLongWaitMs));
    const std::string expected = web_.Base() + "/show/reel2.xml";
    ASSERT_TRUE(QTest::qWaitFor([&] { return sim_->State().subtitle.uri == expected; }, kLongWaitMs));
    EXPECT_EQ(Widget<QLineEdit>(Page(), IDC_SRV_SUB_URI)->text().toStdString(), expected);
}

}  // namespace
