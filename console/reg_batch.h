#pragma once
// The Reg/Batch page: single FPGA registers of the interface and processor boards, single bytes
// on the projector's IIC buses, batch files, Tcl/Tk scripts and console, the sequence sets of
// older releases, and the bridge tests.
#include <cstdint>
#include <string>

#include "framework/framework.h"
#include "linkui/masked_hex_edit.h"
#include "resources/kinetra/reg_batch_resources.h"

// The Tcl/Tk bridge lives above the console library (and is built only where Tcl's headers
// are): the program hands its two buttons' actions to the page. Without them both buttons show
// the not-available box.
struct RegBatchTclActions {
    void (*startConsole)() = nullptr;
    void (*runScript)(CWnd* parent) = nullptr;
};
void SetRegBatchTclActions(const RegBatchTclActions& actions);

class CRegBatch : public CPropertyPage {
public:
    CRegBatch();

    bool OnInitDialog() override;
    bool OnSetActive() override;

    const std::string& BatchPath() const { return m_batchPath; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnInterfacePeek();
    void OnInterfacePoke();
    void OnProcessorPeek();
    void OnProcessorPoke();
    void OnDeviceAddressLengthChange();
    void OnIicWrite();
    void OnIicRead();
    void OnBatchFile();
    void OnSequenceSets();
    void OnStartTclConsole();
    void OnRunTclScript();
    void OnConnectAsServer();
    void OnServerWaitForMessage();
    void OnServerSendTestMessage();
    void OnCommandProjectorConnectAsClient();
    void OnClientWaitForMessage();
    void OnClientSendTestMessage();

    DECLARE_MESSAGE_MAP()

private:
    uint16_t InterfaceAddress() const;
    // The processor board's address as typed; false (after its box) when it is odd.
    bool ProcessorAddress(uint16_t& address);
    // The device address, most significant byte first, into out; its byte count.
    int DeviceAddressBytes(uint8_t out[4]) const;

    CMaskedHexEdit m_interfaceRegister, m_interfaceValue;
    CMaskedHexEdit m_processorAddress, m_processorValue;
    CMaskedHexEdit m_iicBus, m_iicDevice, m_iicData;
    int m_deviceAddressLength = 0;
    int m_dataCount = 1;
    std::string m_batchPath;

    uint32_t m_mainVersion = 0;
    bool m_mainVersionRead = false;

    // The bridge tests.
    int m_serverPort = 0;
    int m_connectedAsServer = 0;
    int m_serverConnection = 0;
    int m_clientPort = 0;
    int m_projectorConnected = 0;
    int m_clientConnection = 0;
};
