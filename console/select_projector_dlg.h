#pragma once
// Projector discovery: one UDP broadcast, the answers collected, one of them picked by the user.
//
//   CSelectProjectorDlg dlg(this);
//   if (dlg.DiscoverProjectors() > 0 && dlg.DoModal() == IDOK) {
//       std::string name;
//       uint8_t address[4];
//       if (dlg.GetSelectedProjector(name, address)) ...
//   }
//
// The answers come from anyone on the subnet: names are only shown and copied, never acted on.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/framework.h"

// One answer, in the order of arrival; the same projector answering twice gives two entries.
struct CProjectorListEntry {
    std::string name;
    uint8_t address[4] = {0, 0, 0, 0};  // first octet first
};

// The longest answer taken; a longer one is dropped.
constexpr size_t kMaxDiscoveryDatagram = 500;

// One answer datagram of `size` bytes (the size it had on the wire: the bytes beyond
// kMaxDiscoveryDatagram need not be there); false when it is not an answer.
bool ParseDiscoveryReply(const uint8_t* datagram, size_t size, CProjectorListEntry* entry);

// Where the broadcast goes: Kinetra's settings, value BroadcastAddress (a string "a.b.c.d");
// missing, of another type or not a dotted quad: 255.255.255.255.
constexpr char kDiscoverySettingsProgram[] = "kinetra";
constexpr char kDiscoverySettingsKey[] = "SOFTWARE\\Zentarix\\Kinetra\\Discovery";
constexpr char kDiscoveryBroadcastValue[] = "BroadcastAddress";
constexpr uint32_t kDefaultDiscoveryBroadcast = 0xFFFFFFFF;  // first octet in the high byte
constexpr uint16_t kDiscoveryPort = 48048;

// The port and the times of the search. The defaults are the program's; tests shorten them.
struct DiscoverySearchParams {
    uint16_t port = kDiscoveryPort;
    int waitMs = 100;          // one wait for an answer
    int emptyWaits = 12;       // the search ends at this many waits that brought nothing...
    int maxSearchMs = 30000;   // ...and after this long, however many answers keep arriving
    int maxEntries = 1000;     // answers beyond this many are dropped
};

// The broadcast address in the settings of `program` under `key` (see above).
uint32_t LoadDiscoveryBroadcastAddress(const std::string& program = kDiscoverySettingsProgram,
                                       const std::string& key = kDiscoverySettingsKey);

class CSelectProjectorDlg : public CDialog {
public:
    explicit CSelectProjectorDlg(CWnd* parent);
    ~CSelectProjectorDlg() override;

    // Broadcasts the request and collects the answers, before the dialog is shown. Returns the
    // number of projectors found, 0 when none answered ("No projectors responded" has been
    // shown), -1 after a socket error (its box has been shown).
    int DiscoverProjectors();
    void AddProjector(const std::string& name, const uint8_t address[4]);
    void SetPromptText(const std::string& text);
    // After OK: the chosen row's name and address (first octet first); false when none was chosen.
    bool GetSelectedProjector(std::string& name, uint8_t address[4]) const;

    int GetProjectorCount() const { return static_cast<int>(m_entries.size()); }
    const std::vector<CProjectorListEntry>& GetProjectors() const { return m_entries; }

    // The port and times every search uses from now on (the whole process; tests).
    static void SetSearchParams(const DiscoverySearchParams& params);
    static DiscoverySearchParams GetSearchParams();

protected:
    // The steps of the search that can fail, for the error texts.
    enum class SocketStep { Socket, Bind, SetSockOpt, SendTo, Select, RecvFrom };

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnOK() override;  // OK or a double click in the list

    // Where a program's variant of the search differs: the error and "none" reports, what it
    // says while searching, and where the broadcast goes.
    virtual void ReportSocketError(SocketStep step, int error);
    virtual void ReportNoProjectors();
    virtual void OnRequestSent() {}
    virtual void OnProjectorFound(const CProjectorListEntry& entry) { (void)entry; }
    virtual uint32_t BroadcastAddress() const;

    DECLARE_MESSAGE_MAP()

private:
    int Fail(int fd, SocketStep step, int error);

    std::vector<CProjectorListEntry> m_entries;
    int m_selectedIndex = -1;
    std::string m_selectedName;
    uint8_t m_selectedAddress[4] = {0, 0, 0, 0};
    std::string m_promptText;
    CListCtrl m_list;
};
