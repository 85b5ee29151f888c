#pragma once
// Tavrine's application object: checks the socket support, then runs the main dialog; the
// program ends when the dialog closes.
#include <string>

#include "framework/framework.h"

class CTavrineApp : public CWinApp {
public:
    CTavrineApp();
    bool InitInstance() override;  // false: no message loop after the dialog
};

// COM<n> as a device: the path Tavrine's settings name under SerialPorts (value "COM<n>"), else
// /dev/ttyS<n-1>.
constexpr char kTavrineSerialPortsKey[] = "SOFTWARE\\Zentarix\\Tavrine\\SerialPorts";
std::string TavrineComDevicePath(int comNumber);
