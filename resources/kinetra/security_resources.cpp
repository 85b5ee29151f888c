/*
 * Defines two modal-style dialogs, one for certificates and one for link-encryption keys, and
 * registers them together. Each builder returns a complete template by value, and registration
 * stores both in one static vector on its first call. The dialogs share some control ids, so an id
 * has a meaning only together with its dialog.
 */
#include "resources/kinetra/security_resources.h"

using fw::Kind;

namespace {

constexpr int kLabel = -1;
// Only a tab stop, which is why the key-id edit can use it too.
constexpr uint32_t kButton = WS_TABSTOP;
constexpr uint32_t kLines = ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER;

fw::DialogTemplate Certificates() {
    // Close carries IDCANCEL, the id that Esc sends as well, and is the default button, so Enter
    // does not start a restricted operation unless its button has the focus.
    return {IDD_CERTIFICATES, "Certificates", 220, 112, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            {
                {kLabel, Kind::GroupBox, "Restricted Operations (factory use only)", {7, 7, 206, 76}, 0},
                {IDC_CERT_GENERATE_CSR, Kind::Button, "Generate Certificate Signing Request >>", {20, 21, 180, 14},
                 kButton},
                {IDC_CERT_INSTALL, Kind::Button, "Install Certificate >>", {20, 41, 180, 14}, kButton},
                {IDC_CERT_GET_INSTALLED, Kind::Button, "Get Installed Certificate >>", {20, 61, 180, 14}, kButton},
                {IDCANCEL, Kind::Button, "Close", {80, 91, 60, 14}, BS_DEFPUSHBUTTON | kButton},
            }};
}

fw::DialogTemplate LeKeys() {
    // IDC_LEKEYS_DESTROY is 1014, the same number as IDC_CERT_INSTALL in the other dialog; a
    // handler shared by both would mix them up. Enter in the key-id edit goes to the default
    // button, Close, and not to Destroy Key.
    return {IDD_LE_KEYS, "Tressar2 (TM)", 300, 200, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
            {
                {kLabel, Kind::Static, "LE Keys Present", {7, 7, 110, 8}, 0},
                {IDC_LEKEYS_PRESENT, Kind::Edit, "", {7, 17, 110, 150}, kLines},
                {kLabel, Kind::Static, "Current/Next Keys", {125, 7, 168, 8}, 0},
                {IDC_LEKEYS_CURRENT_NEXT, Kind::Edit, "", {125, 17, 168, 48}, kLines},
                {IDC_LEKEYS_UPDATE, Kind::Button, "Update Key List", {125, 73, 90, 14}, kButton},
                {kLabel, Kind::Static, "Key ID:", {125, 97, 30, 8}, 0},
                {IDC_LEKEYS_KEY_ID, Kind::Edit, "", {160, 95, 60, 12}, ES_AUTOHSCROLL | WS_BORDER | kButton},
                {IDC_LEKEYS_DESTROY, Kind::Button, "Destroy Key", {226, 94, 67, 14}, kButton},
                {IDC_LEKEYS_DESTROY_ALL, Kind::Button, "Destroy All Keys", {125, 117, 90, 14}, kButton},
                {IDC_LEKEYS_TRANSFER, Kind::Button, "Manual Key Transfer >>", {125, 141, 90, 14}, kButton},
                {IDCANCEL, Kind::Button, "Close", {120, 178, 60, 14}, BS_DEFPUSHBUTTON | kButton},
            }};
}

}  // namespace

void RegisterSecurityResources() {
    static const std::vector<fw::DialogTemplate> templates = {Certificates(), LeKeys()};
    fw::RegisterDialogTemplates(templates);
}
