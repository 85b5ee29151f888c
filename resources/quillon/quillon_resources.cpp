#include "resources/quillon/quillon_resources.h"

#include <cstdint>
#include <vector>

#include "framework/dialog_template.h"
#include "framework/frame.h"
#include "framework/resources.h"
#include "terminal/command_ids.h"

namespace quillon {

namespace {

using fw::ControlTemplate;
using fw::DialogTemplate;
using fw::Kind;

constexpr uint32_t kPopup = WS_POPUP | WS_CAPTION | WS_SYSMENU;

// The program icon: a terminal screen with a bracketed command on it.
fw::IconImage DrawIcon(int size) {
    fw::IconImage image;
    image.width = image.height = size;
    image.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
    auto fill = [&](double x0, double y0, double x1, double y1, uint32_t rgb) {
        for (int y = static_cast<int>(y0 * size); y < static_cast<int>(y1 * size) && y < size; ++y)
            for (int x = static_cast<int>(x0 * size); x < static_cast<int>(x1 * size) && x < size; ++x) {
                uint8_t* px = &image.rgba[(static_cast<std::size_t>(y) * size + x) * 4];
                px[0] = static_cast<uint8_t>(rgb >> 16);
                px[1] = static_cast<uint8_t>(rgb >> 8);
                px[2] = static_cast<uint8_t>(rgb);
                px[3] = 255;
            }
    };
    fill(0.03, 0.09, 0.97, 0.85, 0x5A6472);  // case
    fill(0.09, 0.16, 0.91, 0.78, 0x10161E);  // screen
    fill(0.19, 0.30, 0.25, 0.62, 0x46D06E);  // "("
    fill(0.25, 0.25, 0.31, 0.31, 0x46D06E);
    fill(0.25, 0.62, 0.31, 0.68, 0x46D06E);
    fill(0.37, 0.44, 0.63, 0.50, 0x46D06E);  // the command
    fill(0.75, 0.30, 0.81, 0.62, 0x46D06E);  // ")"
    fill(0.69, 0.25, 0.75, 0.31, 0x46D06E);
    fill(0.69, 0.62, 0.75, 0.68, 0x46D06E);
    fill(0.34, 0.85, 0.66, 0.94, 0x5A6472);  // stand
    return image;
}

// The frame: the connection bar's row on top, the view below it, the status pane at the bottom.
const std::vector<DialogTemplate>& Templates() {
    static const std::vector<DialogTemplate> templates = {
        {IDR_MAINFRAME, "Quillon", 420, 260, kPopup | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME,
         {
             {1001, Kind::ComboBox, "", {2, 2, 230, 100}, WS_TABSTOP | WS_VSCROLL},
             {1002, Kind::IPAddress, "", {236, 2, 110, 13}, WS_TABSTOP},
             {1023, Kind::ComboBox, "", {350, 2, 66, 100}, WS_TABSTOP},
             {kViewId, Kind::Edit, "", {0, 18, 420, 228},
              WS_TABSTOP | WS_VSCROLL | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY},
             {kStatusPaneId, Kind::Static, "Ready", {0, 248, 420, 12}, SS_SUNKEN},
         }},
        {IDD_ABOUTBOX, "About Quillon", 235, 55, kPopup | DS_MODALFRAME,
         {
             {0, Kind::Static, "", {11, 17, 20, 20}, SS_ICON, IDR_MAINFRAME},
             {kAboutVersionId, Kind::Static, "", {40, 17, 119, 8}, 0},
             {IDOK, Kind::Button, "OK", {178, 7, 50, 14}, WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
         }},
        {IDD_PASSWORD, "Password Dialog", 186, 60, kPopup | DS_MODALFRAME,
         {
             {0, Kind::Static, "Enter Password:", {7, 10, 60, 8}, 0},
             {kPasswordEditId, Kind::Edit, "", {70, 8, 109, 13}, WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL},
             {IDOK, Kind::Button, "OK", {36, 38, 50, 14}, WS_TABSTOP | BS_DEFPUSHBUTTON},
             {IDCANCEL, Kind::Button, "Cancel", {100, 38, 50, 14}, WS_TABSTOP},
         }},
        // Entry controls on the left, what the projector holds on the right.
        {IDD_FACTORY_INFO, "Factory Information", 300, 160, kPopup | DS_MODALFRAME,
         {
             {0, Kind::Static, "Manufactured Date", {7, 10, 70, 8}, 0},
             {kFactoryDateId, Kind::DatePicker, "", {80, 8, 90, 13}, WS_TABSTOP},
             {0, Kind::Static, "Manufactured Time", {7, 28, 70, 8}, 0},
             {kFactoryTimeId, Kind::TimePicker, "", {80, 26, 90, 13}, WS_TABSTOP},
             {kFactoryAutoDateId, Kind::CheckBox, "Auto Date", {80, 42, 90, 10}, WS_TABSTOP},
             {0, Kind::Static, "Serial Number", {7, 58, 70, 8}, 0},
             {kFactorySerialId, Kind::Edit, "", {80, 56, 90, 13}, WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
             {0, Kind::Static, "Model Name", {7, 76, 70, 8}, 0},
             {kFactoryModelId, Kind::ComboBox, "", {80, 74, 90, 60}, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
             {0, Kind::Static, "Model Sub Type", {7, 94, 70, 8}, 0},
             {kFactorySubtypeId, Kind::ComboBox, "", {80, 92, 90, 60}, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
             {0, Kind::Static, "Model Sub Type ID", {7, 112, 70, 8}, 0},
             {kFactorySubtypeIdId, Kind::ComboBox, "", {80, 110, 90, 60}, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
             {kFactoryWriteId, Kind::Button, "Write Projector", {20, 136, 70, 14}, WS_TABSTOP},
             {kFactoryReadId, Kind::Button, "Read Projector", {200, 136, 70, 14}, WS_TABSTOP},
             {kReadDateId, Kind::Edit, "", {180, 8, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadTimeId, Kind::Edit, "", {180, 26, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadSerialId, Kind::Edit, "", {180, 56, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadModelId, Kind::Edit, "", {180, 74, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadSubtypeId, Kind::Edit, "", {180, 92, 110, 13}, WS_BORDER | ES_READONLY},
             {kReadSubtypeIdId, Kind::Edit, "", {180, 110, 110, 13}, WS_BORDER | ES_READONLY},
         }},
    };
    return templates;
}

using fw::MenuItemResource;

const std::vector<fw::MenuBarResource>& Menus() {
    static const std::vector<fw::MenuBarResource> menus = {
        {IDR_MAINFRAME,
         {
             {"&File",
              {{kCmdSaveLogAs, "Save log &As..."},
               {kCmdAlwaysLogFile, "Always &Log file"},
               {0, ""},
               {kCmdOpenScript, "&Open script file..."},
               {kCmdStartScript, "&Start Script"},
               {0, ""},
               {kCmdExit, "E&xit"}}},
             {"&Connection", {{kCmdConnect, "Co&nnect"}, {kCmdDisconnect, "&Disconnect"}, {kCmdSendCommand, "&Send Command"}}},
             {"&Edit", {{kCmdClear, "Clea&r\tCtrl+Del"}, {kCmdCopy, "&Copy\tCtrl+C"}}},
             {"&View",
              {{ID_VIEW_TOOLBAR, "&Toolbar"},
               {ID_VIEW_STATUS_BAR, "&Status Bar"},
               {kCmdSetFont, "Set Font..."},
               {kCmdCustomize, "Customize ..."}}},
             {"Tools", {{kCmdFactoryInfo, "Factory Info"}}},
             {"&Help", {{kCmdAbout, "&About Quillon..."}}},
         }},
    };
    return menus;
}

const std::vector<fw::ToolbarResource>& Toolbars() {
    static const std::vector<fw::ToolbarResource> toolbars = {
        {IDR_MAINFRAME,
         {kCmdConnect, kCmdDisconnect, kCmdSendCommand, kCmdFactoryInfo, 0, kCmdSave, 0, kCmdCut, kCmdCopy, kCmdPaste, 0,
          kCmdPrint, 0, kCmdAbout}},
    };
    return toolbars;
}

const std::vector<fw::AccelTableResource>& Accelerators() {
    using fw::kAccelAlt;
    using fw::kAccelCtrl;
    using fw::kAccelShift;
    static const std::vector<fw::AccelTableResource> tables = {
        {IDR_MAINFRAME,
         {
             {"C", kAccelCtrl, kCmdCopy},
             {"Insert", kAccelCtrl, kCmdCopy},
             {"Insert", kAccelShift, kCmdPaste},
             {"Z", kAccelCtrl, kCmdUndo},
             {"Backspace", kAccelAlt, kCmdUndo},
             {"S", kAccelCtrl, kCmdSave},
             {"P", kAccelCtrl, kCmdPrint},
             {"Delete", kAccelCtrl, kCmdClear},
             {"F6", 0, kCmdNextPane},
             {"F6", kAccelShift, kCmdPrevPane},
         }},
    };
    return tables;
}

const std::vector<fw::StringResource>& Strings() {
    static const std::vector<fw::StringResource> strings = {
        {IDR_MAINFRAME, "Quillon\n\nTabbet\n\n\nQuillon.Document\nTabbet Document"},
        {IDS_SOCKETS_INIT_FAILED, "Windows sockets initialization failed."},
        {kCmdClear, "Clear log data on the screen"},
        {kCmdSetFont, "Change font"},
        {kCmdConnect, "Connect to projector\nConnect"},
        {kCmdDisconnect, "Disconnect projector\nDisconnect"},
        {kCmdFactoryInfo, "Factory Information\nFactory Information"},
        {kCmdSendCommand, "Send command to projector\nSend Command"},
        {kCmdAlwaysLogFile, "Always save log data to file"},
        {kCmdCustomize, "Customize window's setting"},
        {kCmdOpenScript, "Open script file for debugging\nOpen"},
        {kCmdStartScript, "Start running script"},
    };
    return strings;
}

const std::vector<fw::IconResource>& Icons() {
    static const std::vector<fw::IconResource> icons = {
        {IDR_MAINFRAME, {DrawIcon(16), DrawIcon(32), DrawIcon(48)}},
    };
    return icons;
}

}  // namespace

void RegisterQuillonResources() {
    fw::RegisterIcons(Icons());
    fw::RegisterDialogTemplates(Templates());
    fw::RegisterMenuBars(Menus());
    fw::RegisterToolbars(Toolbars());
    fw::RegisterAccelTables(Accelerators());
    fw::RegisterStringTable(Strings());
}

}  // namespace quillon
