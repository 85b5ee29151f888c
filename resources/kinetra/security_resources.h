#pragma once
// The Test page's security dialogs: "Certificates" and the link-encryption keys.
#include <vector>

#include "framework/dialog_template.h"

// "Certificates"
constexpr int IDD_CERTIFICATES = 5141;
constexpr int IDC_CERT_GENERATE_CSR = 1023;
constexpr int IDC_CERT_INSTALL = 1014;
constexpr int IDC_CERT_GET_INSTALLED = 1024;

// "Tressar2 (TM)"
constexpr int IDD_LE_KEYS = 5142;
constexpr int IDC_LEKEYS_PRESENT = 1011;     // read-only, multi-line
constexpr int IDC_LEKEYS_CURRENT_NEXT = 1019;  // read-only, multi-line
constexpr int IDC_LEKEYS_KEY_ID = 1018;      // masked "0x????????"
constexpr int IDC_LEKEYS_UPDATE = 1015;
constexpr int IDC_LEKEYS_DESTROY = 1014;
constexpr int IDC_LEKEYS_DESTROY_ALL = 1012;
constexpr int IDC_LEKEYS_TRANSFER = 1013;

void RegisterSecurityResources();
