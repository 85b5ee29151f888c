#pragma once
// The Connection page's administration dialogs: the projector's Ethernet configuration, the
// default login levels, the system-log entry and the log display.
#include <vector>

#include "framework/dialog_template.h"

// "Projector Ethernet Configuration"
constexpr int IDD_PROJECTOR_ETHERNET_CONFIG = 5101;
constexpr int IDC_ETH_MAC_ADDRESS = 1322;   // read-only
constexpr int IDC_ETH_HOST_NAME = 1377;
constexpr int IDC_ETH_STATIC = 1503;        // second radio of the group
constexpr int IDC_ETH_DHCP = 1504;          // first radio of the group
constexpr int IDC_ETH_IP_ADDRESS = 1506;
constexpr int IDC_ETH_SUBNET_MASK = 1507;
constexpr int IDC_ETH_DEFAULT_GATEWAY = 1508;
constexpr int IDC_ETH_DNS_SERVER = 1509;

// "Default Login Levels"
constexpr int IDD_DEFAULT_LOGIN_LEVELS = 139;
constexpr int IDC_LEVELS_FIRST_PORT = 1024;   // radios 1024 to 1028, one per port
constexpr int IDC_LEVELS_NEW_LEVEL = 1030;
constexpr int IDC_LEVELS_FIRST_CURRENT = 1031;  // read-only edits 1031 to 1035
constexpr int IDC_LEVELS_SET_NEW_LEVEL = 3;

// "Insert into System Log"
constexpr int IDD_INSERT_SYSTEM_LOG = 141;
constexpr int IDC_SYSTEM_LOG_ENTRY = 1036;

// "Display Log"
constexpr int IDD_DISPLAY_LOG = 5108;
constexpr int IDC_LOG_TITLE = 1320;
constexpr int IDC_LOG_TEXT = 1377;
constexpr int IDC_LOG_SHOW_ALL = 1006;

const std::vector<fw::DialogTemplate>& AdminTemplates();
// Makes the templates known to the framework (repeat is harmless).
void RegisterAdminResources();
