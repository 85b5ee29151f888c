#pragma once
// The connection bar as the frame's logic sees it, and what the bar's window needs that is not
// drawing: the history of sent commands, the port text and the placement of its controls.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// The bar's controls (CConnectionBar): command box 1001, IP address 1002, port box 1023.
class IConnectionBar {
public:
    virtual ~IConnectionBar() = default;
    virtual std::string GetCommandText() const = 0;
    virtual std::string GetPortText() const = 0;
    virtual std::array<uint8_t, 4> GetAddress() const = 0;  // first byte first
    // Command box enabled = connected; address and port enabled = not connected.
    virtual void EnableForConnection(bool connected) = 0;
    virtual void FocusCommandBox() = 0;
};

constexpr int kCommandBoxId = 1001;
constexpr int kAddressControlId = 1002;
constexpr int kPortBoxId = 1023;
extern const char* const kPortItems[3];  // "5000", "3002", "5001"

// The command box's list: sorted, each text once (compared whole, ignoring case).
class CommandHistory {
public:
    // Enter in the bar: adds the box's text unless it is empty or already listed. True: added.
    bool Add(const std::string& text);
    const std::vector<std::string>& Items() const { return items_; }

private:
    std::vector<std::string> items_;
};

// The port box's text read as a decimal number: leading white space, a sign and digits; a
// text that is not a number gives 0.
int ParsePortText(const std::string& text);
bool IsValidPort(int port);
std::string InvalidPortText(int port);  // "Invalid Port number: %d."

struct BarRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const BarRect&) const = default;
};

struct BarLayout {
    std::optional<BarRect> commandBox, address, port;  // unset: left where it is
};

// Placement for the view's client width; smallFonts when the screen's text height is below 17.
BarLayout ComputeBarLayout(int width, bool smallFonts);

}  // namespace quillon
