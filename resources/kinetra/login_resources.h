#pragma once
// The "Projector Login" dialog: user identifier and password.
#include <vector>

#include "framework/dialog_template.h"

constexpr int IDD_PROJECTOR_LOGIN = 138;
constexpr int IDC_LOGIN_USER_ID = 1016;
constexpr int IDC_LOGIN_PASSWORD = 1017;  // password style

const std::vector<fw::DialogTemplate>& LoginTemplates();
// Makes the template known to the framework; call once before the dialog (repeat is harmless).
void RegisterLoginResources();
