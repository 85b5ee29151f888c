/*
 * Builds the Reg/Batch page's template control by control and registers it with the framework. The
 * builder appends to one list in reading order, section by section, and that order is also the Tab
 * and group order, as in a Windows dialog template. Registration keeps the finished template in a
 * static vector, so the page is laid out once however often it is called.
 */
#include "resources/kinetra/reg_batch_resources.h"

#include <vector>

#include "framework/dialog_template.h"

using fw::Kind;

namespace {

constexpr uint32_t kEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr int kLabel = -1;

// Registers and IIC on the left with the batch and Tcl/Tk buttons below, the two bridge tests
// on the right.
fw::DialogTemplate RegBatchTemplate() {
    fw::DialogTemplate t{IDD_REG_BATCH, "Reg/Batch", 480, 300, WS_CHILD, {}};
    // The parameter has a named type so that the braced lists below can initialise it; a generic
    // parameter could not deduce one. The copy is then moved into the list. The lambda refers to t
    // and is only usable while t exists.
    auto add = [&](fw::ControlTemplate c) { t.controls.push_back(std::move(c)); };
    add({kLabel, Kind::GroupBox, "Interface Board FPGA", {7, 4, 230, 50}, 0});
    add({kLabel, Kind::Static, "FPGA Register (word)", {14, 18, 76, 8}, 0});
    // WS_GROUP on the first input of each section starts a new arrow-key group, which runs until
    // the next control with the flag. An input placed ahead of this one would need to take the
    // flag over.
    add({IDC_RB_IF_REGISTER, Kind::Edit, "", {92, 16, 40, 13}, kEdit | WS_GROUP});
    // The same captions return in the processor board section, so only the id tells the two pairs
    // apart. The ids are not evenly spaced (PEEK is 1288 and POKE 1290, with an address edit at
    // 1289 between), so they cannot be derived from each other.
    add({IDC_RB_IF_PEEK, Kind::Button, "PEEK", {142, 15, 40, 14}, WS_TABSTOP});
    add({IDC_RB_IF_POKE, Kind::Button, "POKE", {188, 15, 40, 14}, WS_TABSTOP});
    add({kLabel, Kind::Static, "Value", {14, 36, 76, 8}, 0});
    // Wider than the processor board's value edit, 60 units against 40, as this value has 32 bits
    // and that one 16.
    add({IDC_RB_IF_VALUE, Kind::Edit, "", {92, 34, 60, 13}, kEdit});
    add({kLabel, Kind::Static, "(32-bit only)", {158, 36, 70, 8}, 0});

    add({kLabel, Kind::GroupBox, "Processor Board FPGA", {7, 58, 230, 52}, 0});
    add({kLabel, Kind::Static, "FPGA Address\n(byte)", {14, 68, 76, 16}, 0});
    add({IDC_RB_PROC_ADDRESS, Kind::Edit, "", {92, 70, 40, 13}, kEdit | WS_GROUP});
    add({IDC_RB_PROC_PEEK, Kind::Button, "PEEK", {142, 69, 40, 14}, WS_TABSTOP});
    add({IDC_RB_PROC_POKE, Kind::Button, "POKE", {188, 69, 40, 14}, WS_TABSTOP});
    add({kLabel, Kind::Static, "Value", {14, 92, 76, 8}, 0});
    add({IDC_RB_PROC_VALUE, Kind::Edit, "", {92, 90, 40, 13}, kEdit});
    add({kLabel, Kind::Static, "(16-bit only)", {138, 92, 70, 8}, 0});

    add({kLabel, Kind::GroupBox, "IIC", {7, 114, 230, 104}, 0});
    add({kLabel, Kind::Static, "IIC Address (hex)", {14, 128, 96, 8}, 0});
    add({IDC_RB_IIC_BUS, Kind::Edit, "", {112, 126, 24, 13}, kEdit | WS_GROUP});
    add({IDC_RB_IIC_WRITE, Kind::Button, "Write", {184, 125, 44, 14}, WS_TABSTOP});
    add({kLabel, Kind::Static, "  # Device Addr Bytes", {14, 144, 96, 8}, 0});
    // The template carries no items, so the choices 0 to 4 have to be added at run time. The
    // height of 80 includes the opened list, not just the closed box.
    add({IDC_RB_IIC_DEVICE_LENGTH, Kind::ComboBox, "", {112, 142, 30, 80}, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP});
    add({IDC_RB_IIC_READ, Kind::Button, "Read", {184, 143, 44, 14}, WS_TABSTOP});
    add({kLabel, Kind::Static, " Device  Addr (hex)", {14, 160, 96, 8}, 0});
    add({IDC_RB_IIC_DEVICE, Kind::Edit, "", {112, 158, 60, 13}, kEdit});
    add({kLabel, Kind::Static, "# Data Bytes (decimal)", {14, 176, 96, 8}, 0});
    add({IDC_RB_IIC_COUNT, Kind::Edit, "", {112, 174, 24, 13}, kEdit});
    add({kLabel, Kind::Static, "Data (hex separated with spaces)", {14, 192, 140, 8}, 0});
    add({IDC_RB_IIC_DATA, Kind::Edit, "", {14, 201, 100, 13}, kEdit});

    // WS_GROUP ends the IIC section's group, so arrow keys among these four buttons do not run
    // into its edits.
    add({IDC_RB_BATCH_FILE, Kind::Button, "Batch File  >>", {7, 226, 112, 14}, WS_TABSTOP | WS_GROUP});
    add({IDC_RB_SEQUENCE_SETS, Kind::Button, "Sequence Set Info  >>", {125, 226, 112, 14}, WS_TABSTOP});
    add({IDC_RB_TCL_CONSOLE, Kind::Button, "Start Tcl/Tk Console", {7, 244, 112, 14}, WS_TABSTOP});
    add({IDC_RB_TCL_SCRIPT, Kind::Button, "Run Tcl/Tk Script", {125, 244, 112, 14}, WS_TABSTOP});

    // The right column starts at 245, 8 units past the left one's edge (7 + 230), and ends at 473,
    // 7 short of the page width.
    add({kLabel, Kind::GroupBox, "Bridge Test (PC as external TCP/IP server)", {245, 4, 228, 70}, 0});
    add({kLabel, Kind::Static, "Port #", {252, 19, 40, 8}, 0});
    add({IDC_RB_SERVER_PORT, Kind::Edit, "", {296, 17, 40, 13}, kEdit | WS_GROUP});
    add({IDC_RB_CONNECT_AS_SERVER, Kind::CheckBox, "Connect as Server", {346, 18, 110, 10}, WS_TABSTOP});
    add({kLabel, Kind::Static, "Connection #", {252, 37, 44, 8}, 0});
    add({IDC_RB_SERVER_CONNECTION, Kind::Edit, "", {296, 35, 40, 13}, kEdit});
    add({IDC_RB_SERVER_WAIT, Kind::Button, "Wait for Message", {252, 54, 100, 14}, WS_TABSTOP});
    add({IDC_RB_SERVER_SEND, Kind::Button, "Send Test Message", {362, 54, 100, 14}, WS_TABSTOP});

    add({kLabel, Kind::GroupBox, "Bridge Test (control projector)", {245, 80, 228, 106}, 0});
    add({kLabel, Kind::Static, "Server IP Address", {252, 95, 64, 8}, 0});
    add({IDC_RB_CLIENT_SERVER_IP, Kind::IPAddress, "", {320, 93, 100, 13}, WS_TABSTOP | WS_GROUP});
    add({kLabel, Kind::Static, "Port #", {252, 113, 64, 8}, 0});
    add({IDC_RB_CLIENT_PORT, Kind::Edit, "", {320, 111, 40, 13}, kEdit});
    // Two caption lines take 16 units, hence the height of 20. The connection label and edit
    // beside it are set lower, at 135 and 133, to line up with its middle.
    add({IDC_RB_CONNECT_AS_CLIENT, Kind::CheckBox, "Command Projector to\r\nConnect as Client", {252, 129, 110, 20},
         WS_TABSTOP});
    add({kLabel, Kind::Static, "Connection #", {372, 135, 48, 8}, 0});
    add({IDC_RB_CLIENT_CONNECTION, Kind::Edit, "", {422, 133, 40, 13}, kEdit});
    add({IDC_RB_CLIENT_WAIT, Kind::Button, "Wait for Message", {252, 164, 100, 14}, WS_TABSTOP});
    add({IDC_RB_CLIENT_SEND, Kind::Button, "Send Test Message", {362, 164, 100, 14}, WS_TABSTOP});
    return t;
}

}  // namespace

void RegisterRegBatchResources() {
    // Static storage keeps the template alive after the call returns.
    static const std::vector<fw::DialogTemplate> templates = {RegBatchTemplate()};
    fw::RegisterDialogTemplates(templates);
}
