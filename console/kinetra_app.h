#pragma once
// The application object of the console.
#include <string>

#include "framework/framework.h"

// The main window's style: popup, visible, caption, system menu, minimise box, modal frame.
constexpr uint32_t KINETRA_SHEET_STYLE = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME;

class CKinetraApp : public CWinApp {
public:
    CKinetraApp();
    // Checks socket support, then builds the main property sheet; false ends the program.
    bool InitInstance() override;
};

// COM<n> as a device: the path the settings name under SerialPorts (value "COM<n>"), else
// /dev/ttyS<n-1>. The program installs it as the link's resolver.
constexpr char kSerialPortsSettingsKey[] = "SOFTWARE\\Zentarix\\Kinetra\\SerialPorts";
std::string KinetraComDevicePath(int comNumber);
