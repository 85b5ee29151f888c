#pragma once
// The Reg/Batch page's template and its control ids (the bridge tests' among them).
#include "resources/kinetra/shell_resources.h"

constexpr int IDC_RB_IF_REGISTER = 1286;     // "FPGA Register (word)"
constexpr int IDC_RB_IF_VALUE = 1287;
constexpr int IDC_RB_IF_PEEK = 1288;
constexpr int IDC_RB_PROC_ADDRESS = 1289;    // "FPGA Address\n(byte)"
constexpr int IDC_RB_IF_POKE = 1290;
constexpr int IDC_RB_PROC_VALUE = 1291;
constexpr int IDC_RB_PROC_PEEK = 1292;
constexpr int IDC_RB_PROC_POKE = 1293;
constexpr int IDC_RB_IIC_BUS = 1295;         // "IIC Address (hex)"
constexpr int IDC_RB_IIC_DEVICE = 1296;      // " Device  Addr (hex)"
constexpr int IDC_RB_IIC_DATA = 1297;
constexpr int IDC_RB_IIC_WRITE = 1298;
constexpr int IDC_RB_IIC_READ = 1299;
constexpr int IDC_RB_IIC_COUNT = 1313;       // "# Data Bytes (decimal)"
constexpr int IDC_RB_IIC_DEVICE_LENGTH = 1314;  // "  # Device Addr Bytes", 0 to 4
constexpr int IDC_RB_BATCH_FILE = 1315;
constexpr int IDC_RB_SEQUENCE_SETS = 1005;
constexpr int IDC_RB_TCL_CONSOLE = 1032;
constexpr int IDC_RB_TCL_SCRIPT = 1033;
// The bridge tests: the PC as the server, and the projector commanded to connect as a client.
constexpr int IDC_RB_SERVER_PORT = 1377;
constexpr int IDC_RB_SERVER_CONNECTION = 1380;
constexpr int IDC_RB_CONNECT_AS_SERVER = 1406;
constexpr int IDC_RB_SERVER_WAIT = 1407;
constexpr int IDC_RB_SERVER_SEND = 1408;
constexpr int IDC_RB_CLIENT_SERVER_IP = 1323;
constexpr int IDC_RB_CLIENT_PORT = 1379;
constexpr int IDC_RB_CLIENT_CONNECTION = 1378;
constexpr int IDC_RB_CLIENT_WAIT = 1409;
constexpr int IDC_RB_CLIENT_SEND = 1410;
constexpr int IDC_RB_CONNECT_AS_CLIENT = 1411;

void RegisterRegBatchResources();
