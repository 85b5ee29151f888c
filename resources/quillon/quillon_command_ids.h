#pragma once
// Command ids of Quillon's menu, toolbar and accelerators (128): its own, and the standard
// commands it takes.
namespace quillon {

constexpr int kCmdClear = 32001;          // "Clea&r\tCtrl+Del"
constexpr int kCmdSetFont = 32002;        // "Set Font..."
constexpr int kCmdConnect = 32003;        // "Co&nnect"
constexpr int kCmdDisconnect = 32004;     // "&Disconnect"
constexpr int kCmdFactoryInfo = 32006;    // "Factory Info"
constexpr int kCmdSendCommand = 32007;    // "&Send Command"
constexpr int kCmdAlwaysLogFile = 32010;  // "Always &Log file"
constexpr int kCmdCustomize = 32011;      // "Customize ..."
constexpr int kCmdOpenScript = 32014;     // "&Open script file..."
constexpr int kCmdStartScript = 32015;    // "&Start Script"

constexpr int kCmdSaveLogAs = 57604;      // "Save log &As..." (served by the document)
constexpr int kCmdExit = 57665;
constexpr int kCmdCopy = 57634;
constexpr int kCmdAbout = 57664;
constexpr int kCmdSave = 57603;
constexpr int kCmdPrint = 57607;
constexpr int kCmdCut = 57635;
constexpr int kCmdPaste = 57637;
constexpr int kCmdUndo = 57643;
constexpr int kCmdNextPane = 57680;
constexpr int kCmdPrevPane = 57681;

}  // namespace quillon
