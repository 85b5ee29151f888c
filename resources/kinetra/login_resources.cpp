/*
 * Describes the login dialog, two labelled edits above OK and Cancel, and registers it with the
 * framework.
 */
#include "resources/kinetra/login_resources.h"

using fw::Kind;

namespace {
constexpr int kLabel = -1;  // the labels are never addressed
}  // namespace

const std::vector<fw::DialogTemplate>& LoginTemplates() {
    // ES_PASSWORD just masks the characters on screen; the control's text is still what was typed.
    // OK is the default button, so Enter in either edit presses it.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_PROJECTOR_LOGIN, "Projector Login", 186, 70,
         WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {kLabel, Kind::Static, "User ID:", {7, 10, 40, 8}, 0},
             {IDC_LOGIN_USER_ID, Kind::Edit, "", {50, 7, 129, 14}, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
             {kLabel, Kind::Static, "Password:", {7, 28, 40, 8}, 0},
             {IDC_LOGIN_PASSWORD, Kind::Edit, "", {50, 25, 129, 14},
              ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
             {IDOK, Kind::Button, "OK", {37, 49, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {IDCANCEL, Kind::Button, "Cancel", {99, 49, 50, 14}, WS_TABSTOP},
         }},
    };
    return templates;
}

// The first call builds the template, and later ones pass the same vector again.
void RegisterLoginResources() { fw::RegisterDialogTemplates(LoginTemplates()); }
