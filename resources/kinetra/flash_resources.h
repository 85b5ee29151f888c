#pragma once
// The Flash page's template (dialog 120) and its control ids. Each radio group is named by its
// first radio; the others follow it in the template.
#include <vector>

#include "framework/dialog_template.h"
#include "resources/kinetra/shell_resources.h"

// Processor board ("Flash File Type"): ARM Boot App, DSP Boot App, DSP Diagnostic App,
// Processor Board FPGA Code.
constexpr int IDC_FLASH_PROCESSOR_TYPE = 1293;
constexpr int IDC_FLASH_PROCESSOR_INSTALL = 1299;
// EFIB: Main App, FPGA-Main, Boot App, FPGA-Backup, Degamma Data, Sequence Data.
constexpr int IDC_FLASH_EFIB_GROUP = 1520;
constexpr int IDC_FLASH_EFIB_TYPE = 1297;
constexpr int IDC_FLASH_EFIB_INSTALL = 1304;
// FFIB: Software Main, Config Main, Software Boot, Config Boot, Degamma Data, Sequence Data,
// Config Satellite, Vanto Data, OEM Data.
constexpr int IDC_FLASH_FFIB_GROUP = 1521;
constexpr int IDC_FLASH_FFIB_TYPE = 1306;
constexpr int IDC_FLASH_FFIB_INSTALL = 1305;
// Modular formatter: five types, four colours.
constexpr int IDC_FLASH_MODULAR_GROUP = 1522;
constexpr int IDC_FLASH_MODULAR_TYPE = 1490;
constexpr int IDC_FLASH_MODULAR_COLOR_GROUP = 1523;
constexpr int IDC_FLASH_MODULAR_COLOR = 1495;
constexpr int IDC_FLASH_MODULAR_INSTALL = 1303;
// MAC address and DVI-EDID PROM.
constexpr int IDC_FLASH_MAC_ADDRESS = 1322;
constexpr int IDC_FLASH_SET_MAC_ADDRESS = 1302;
constexpr int IDC_FLASH_EDID_INSTALL = 1301;

// The radios of each group, in template order.
extern const std::vector<int> kFlashEfibRadios;
extern const std::vector<int> kFlashFfibRadios;
extern const std::vector<int> kFlashModularTypeRadios;
extern const std::vector<int> kFlashModularColorRadios;

void RegisterFlashResources();
