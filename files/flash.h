#pragma once
// The Flash page: firmware and FPGA images for the processor board, the formatter-interface
// board (EFIB or FFIB) and the modular formatter, the projector's MAC address, and the
// DVI-EDID PROM (flash.cpp; the PC files and the PROM's message in flash_image.cpp).
#include <cstdint>
#include <string>
#include <vector>

#include "framework/framework.h"
#include "resources/kinetra/flash_resources.h"

// A radio of a board group: the component it installs and its flash type (flash.cpp).
struct FlashFileType;

class CFlash : public CPropertyPage {
public:
    CFlash();
    ~CFlash() override;

    bool OnSetActive() override;

    // What the page holds (for tests).
    const std::string& MacAddress() const { return m_macAddress; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;

    void OnInstallProcessor();
    void OnInstallEfib();
    void OnInstallFfib();
    void OnInstallModular();
    void OnSetMacAddress();
    void OnKillfocusMacAddress();
    void OnInstallEdid();

    DECLARE_MESSAGE_MAP()

    // The projector's MAC address into m_macAddress; empty when it could not be read.
    void ReadMacAddress();
    // One of the board groups: its group box, radios and install button.
    void ShowGroup(int groupBox, const std::vector<int>& radios, int install, bool show);
    // The install of an image picked by the user, under one component name, as one flash type
    // or (the modular formatter's "ALL 3") several, each named in its failure by colour.
    struct Target {
        uint8_t code;
        const char* colour;  // nullptr: the failure names the component alone
    };
    bool InstallImage(const std::string& component, const std::vector<Target>& targets);
    // A board group's install: its selection (`type`, cleared after the attempt) in `types`.
    void InstallBoardImage(int& type, const FlashFileType* types, const char* noneText);

    // Members in the page's order.
    CEdit m_macEdit;
    std::string m_macAddress;
    int m_processorType = -1;
    int m_modularType = -1;
    int m_modularColor = -1;
    int m_efibType = -1;
    int m_ffibType = -1;
};
