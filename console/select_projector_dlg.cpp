/*
 * Finds projectors on the local network with one UDP broadcast, lists those that answer and keeps
 * the one the user picks. DiscoverProjectors sends the request, passes each datagram through
 * ParseDiscoveryReply and collects the good ones in m_entries. OnInitDialog turns these into list
 * rows, so the search has to run before the dialog opens. OnOK stores the picked row for
 * GetSelectedProjector. The search limits are shared by all instances, and the broadcast address
 * can be overridden in the settings.
 */
#include "console/select_projector_dlg.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "linkui/progress_dlg.h"
#include "platform/clock.h"
#include "platform/settings.h"
#include "resources/kinetra/select_projector_resources.h"

namespace {

// 08 00 00 | L = 0 | checksum 0: the bare frame header.
constexpr uint8_t kRequest[6] = {8, 0, 0, 0, 0, 0};

// DiscoverProjectors works on a copy taken at its start, so a change made during a search counts
// from the next one.
DiscoverySearchParams g_searchParams;

bool ParseDottedQuad(const std::string& text, uint32_t* address) {
    unsigned f[4];
    char extra;
    if (std::sscanf(text.c_str(), "%3u.%3u.%3u.%3u%c", &f[0], &f[1], &f[2], &f[3], &extra) != 4) return false;
    for (unsigned v : f)
        if (v > 255) return false;
    for (char c : text)  // sscanf would also take blanks and signs
        if (c != '.' && (c < '0' || c > '9')) return false;
    *address = f[0] << 24 | f[1] << 16 | f[2] << 8 | f[3];
    return true;
}

}  // namespace

// Type 9, Cmd2 0, Cmd3 0, L at least 4 (the address), and nothing before or after the frame.
// The checksum is not looked at; the name ends at its first zero byte.
bool ParseDiscoveryReply(const uint8_t* d, size_t size, CProjectorListEntry* entry) {
    // Nine bytes cover the header and the address, so the fixed indexes below stay inside the
    // datagram.
    if (size < 9 || size > kMaxDiscoveryDatagram) return false;
    if (d[0] != 9 || d[1] != 0 || d[2] != 0) return false;
    // The length is little-endian and counts the address plus the name. The other six bytes are
    // the five-byte header and the trailing checksum: a six-letter name gives L = 10 and a
    // datagram of 16.
    const size_t len = d[3] | static_cast<size_t>(d[4]) << 8;
    if (len < 4 || size != len + 6) return false;
    for (int i = 0; i < 4; ++i) entry->address[i] = d[5 + i];
    const char* name = reinterpret_cast<const char*>(d + 9);
    // Bounded by the length as well, since a name may come without a zero byte; the checksum after
    // it is then never taken into the name.
    size_t n = 0;
    while (n < len - 4 && name[n] != '\0') ++n;
    entry->name.assign(name, n);
    return true;
}

// Falls back to the default when the setting is absent or is not a plain dotted address. The
// result is in host byte order, so the sender has to convert it.
uint32_t LoadDiscoveryBroadcastAddress(const std::string& program, const std::string& key) {
    plat::SettingsStore store(program);
    std::string text;
    uint32_t address = 0;
    if (store.GetString(key, kDiscoveryBroadcastValue, &text) && ParseDottedQuad(text, &address)) return address;
    return kDefaultDiscoveryBroadcast;
}

BEGIN_MESSAGE_MAP(CSelectProjectorDlg, CDialog)
    ON_NM_DBLCLK(IDC_PROJECTOR_LIST, &CSelectProjectorDlg::OnOK)
END_MESSAGE_MAP()

CSelectProjectorDlg::CSelectProjectorDlg(CWnd* parent) : CDialog(IDD_SELECT_PROJECTOR, parent) {}

CSelectProjectorDlg::~CSelectProjectorDlg() = default;

void CSelectProjectorDlg::SetSearchParams(const DiscoverySearchParams& params) { g_searchParams = params; }

DiscoverySearchParams CSelectProjectorDlg::GetSearchParams() { return g_searchParams; }

// Appends without looking for duplicates, so a projector added twice gets two rows.
void CSelectProjectorDlg::AddProjector(const std::string& name, const uint8_t address[4]) {
    CProjectorListEntry entry;
    entry.name = name;
    for (int i = 0; i < 4; ++i) entry.address[i] = address[i];
    m_entries.push_back(std::move(entry));
}

void CSelectProjectorDlg::SetPromptText(const std::string& text) { m_promptText = text; }

// A negative index means nothing was picked; name and address are then left as the caller had
// them.
bool CSelectProjectorDlg::GetSelectedProjector(std::string& name, uint8_t address[4]) const {
    if (m_selectedIndex < 0) return false;
    name = m_selectedName;
    for (int i = 0; i < 4; ++i) address[i] = m_selectedAddress[i];
    return true;
}

uint32_t CSelectProjectorDlg::BroadcastAddress() const { return LoadDiscoveryBroadcastAddress(); }

// Each text serves as the format below, so it must hold exactly one %d. The longest one fits the
// buffer with any int filled in.
void CSelectProjectorDlg::ReportSocketError(SocketStep step, int error) {
    const char* what = "";
    switch (step) {
    case SocketStep::Socket: what = "ERROR: Socket initialization (socket) (err=%d)"; break;
    case SocketStep::Bind: what = "ERROR: Socket initialization (bind) (err=%d)"; break;
    case SocketStep::SetSockOpt: what = "ERROR: Socket initialization (setsockopt, broadcast=on) (err=%d)"; break;
    case SocketStep::SendTo: what = "ERROR: Socket (sendto) (err=%d)"; break;
    case SocketStep::Select: what = "ERROR: Socket (select) (err=%d)"; break;
    case SocketStep::RecvFrom: what = "ERROR: Socket (recvfrom) (err=%d)"; break;
    }
    char text[96];
    std::snprintf(text, sizeof text, what, error);
    AfxMessageBox(text);
}

void CSelectProjectorDlg::ReportNoProjectors() { AfxMessageBox("No projectors responded"); }

// Takes the error as a value because close may change errno; callers read it before the call.
int CSelectProjectorDlg::Fail(int fd, SocketStep step, int error) {
    close(fd);
    ReportSocketError(step, error);
    return -1;
}

// Returns -1 after a socket error, 0 when the list is empty and otherwise the number of entries.
// The user has already seen a box in the first two cases. Entries added before the search stay and
// are counted.
int CSelectProjectorDlg::DiscoverProjectors() {
    // The socket library needs no start or release here.
    const DiscoverySearchParams params = g_searchParams;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ReportSocketError(SocketStep::Socket, errno);
        return -1;
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the system choose a free port; the answers come back to it.
    local.sin_port = 0;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return Fail(fd, SocketStep::Bind, errno);
    const int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    if (setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return Fail(fd, SocketStep::SetSockOpt, errno);

    SetPromptText("Select from the list of responding projectors...");
    // Closed before any box below is shown, so that the box is not left under it.
    std::optional<CProgressIndicatorDlg> progress(std::in_place, m_pParentWnd);
    // One step per wait that passes without an answer, so the bar stands still while projectors
    // are replying.
    progress->SetRange(params.emptyWaits);
    progress->SetText("Waiting for response from projectors...");
    progress->SetPos(0);

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(BroadcastAddress());
    to.sin_port = htons(params.port);
    ssize_t sent;
    do {
        sent = sendto(fd, kRequest, sizeof kRequest, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof kRequest)) {
        // A short send sets no errno, so it gets a code of its own. The value is saved before the
        // progress window closes, which could overwrite errno.
        const int error = sent < 0 ? errno : EMSGSIZE;
        progress.reset();
        return Fail(fd, SocketStep::SendTo, error);
    }
    OnRequestSent();

    // Answers do not count as empty waits, so a steady stream would keep the search going:
    // the deadline ends it regardless.
    const uint32_t start = plat::TickMs();
    int emptyWaits = 0;
    uint8_t buf[kMaxDiscoveryDatagram];
    while (emptyWaits < params.emptyWaits) {
        // Each wait is cut to what remains: with a limit of 5000 ms, 4800 ms gone and a wait of
        // 500 ms, poll gets 200 ms.
        const int32_t left = params.maxSearchMs - plat::TickDiff(plat::TickMs(), start);
        if (left <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        const int rc = poll(&pfd, 1, left < params.waitMs ? left : params.waitMs);
        if (rc < 0) {
            // An interrupted wait is not counted as empty; the time left is worked out afresh.
            if (errno == EINTR) continue;
            const int error = errno;
            progress.reset();
            return Fail(fd, SocketStep::Select, error);
        }
        if (rc == 0) {
            ++emptyWaits;
        } else {
            // MSG_TRUNC: the datagram's real size, so that one longer than the buffer is seen
            // as such and dropped rather than read cut short.
            const ssize_t n = recvfrom(fd, buf, sizeof buf, MSG_TRUNC | MSG_DONTWAIT, nullptr, nullptr);
            // A datagram can vanish between poll and the read. MSG_DONTWAIT then returns at once
            // instead of blocking past the deadline, and the loop goes on.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                const int error = errno;
                progress.reset();
                return Fail(fd, SocketStep::RecvFrom, error);
            }
            CProjectorListEntry entry;
            // Once the list is full further answers are dropped, but the search still runs until
            // its waits or its time are used up.
            if (n > 0 && ParseDiscoveryReply(buf, static_cast<size_t>(n), &entry) && GetProjectorCount() < params.maxEntries) {
                AddProjector(entry.name, entry.address);
                OnProjectorFound(entry);
            }
        }
        progress->SetPos(emptyWaits);
    }
    close(fd);
    progress.reset();

    if (m_entries.empty()) {
        ReportNoProjectors();
        return 0;
    }
    return GetProjectorCount();
}

void CSelectProjectorDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PROJECTOR_LIST, m_list);
    DDX_Text(pDX, IDC_PROJECTOR_PROMPT, m_promptText);
}

bool CSelectProjectorDlg::OnInitDialog() {
    CDialog::OnInitDialog();  // binds the list and shows the prompt
    m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
    m_list.InsertColumn(0, "Projector Name", LVCFMT_LEFT, 300);
    m_list.InsertColumn(1, "IP-Address", LVCFMT_LEFT, 100);
    int row = 0;
    for (const CProjectorListEntry& e : m_entries) {
        char address[16];
        std::snprintf(address, sizeof address, "%d.%d.%d.%d", e.address[0], e.address[1], e.address[2], e.address[3]);
        // The text goes to the row InsertItem reports, which need not be the one asked for if the
        // list sorts itself.
        const int item = m_list.InsertItem(row++, e.name);
        m_list.SetItemText(item, 1, address);
    }
    return true;
}

// Reads the choice back from the list's own text, so it matches the row the user saw. Without a
// selection the dialog stays open.
void CSelectProjectorDlg::OnOK() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        AfxMessageBox("No item was selected in the list !!");
        return;
    }
    m_selectedIndex = row;
    m_selectedName = m_list.GetItemText(row, 0);
    unsigned f[4] = {0, 0, 0, 0};
    // This column was written by OnInitDialog from single bytes, so each part fits the cast below.
    std::sscanf(m_list.GetItemText(row, 1).c_str(), "%u.%u.%u.%u", &f[0], &f[1], &f[2], &f[3]);
    for (int i = 0; i < 4; ++i) m_selectedAddress[i] = static_cast<uint8_t>(f[i]);
    // Comes last because it ends the dialog; the selection must be stored by then.
    CDialog::OnOK();
}
