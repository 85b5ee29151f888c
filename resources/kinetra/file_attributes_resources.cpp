/*
 * Describes a modal-style dialog with a centred read-only prompt, a two by two block of check
 * boxes and the closing buttons, and registers it with the framework.
 */
#include "resources/kinetra/file_attributes_resources.h"

#include <vector>

using fw::Kind;

namespace {

// The first check box adds WS_GROUP and so does OK, which makes the four boxes one group for the
// arrow keys. A box added between them needs no WS_GROUP.
constexpr uint32_t kCheck = WS_TABSTOP;

const std::vector<fw::DialogTemplate>& FileAttributesTemplates() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_FILE_ATTRIBUTES, "File Attributes", 220, 118, WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {IDC_FILE_ATTRIBUTES_PROMPT, Kind::Edit, "", {7, 7, 206, 38},
              ES_MULTILINE | ES_READONLY | ES_CENTER | WS_BORDER},
             {IDC_FILE_ATTRIBUTES_READ_ONLY, Kind::CheckBox, "Read Only", {20, 53, 70, 10}, kCheck | WS_GROUP},
             {IDC_FILE_ATTRIBUTES_HIDDEN, Kind::CheckBox, "Hidden", {20, 67, 70, 10}, kCheck},
             {IDC_FILE_ATTRIBUTES_SYSTEM, Kind::CheckBox, "System", {120, 53, 70, 10}, kCheck},
             {IDC_FILE_ATTRIBUTES_ARCHIVE, Kind::CheckBox, "Archive", {120, 67, 70, 10}, kCheck},
             {IDOK, Kind::Button, "OK", {54, 95, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {116, 95, 50, 14}, WS_TABSTOP},
         }},
    };
    return templates;
}

}  // namespace

void RegisterFileAttributesResources() { fw::RegisterDialogTemplates(FileAttributesTemplates()); }
