#pragma once
// "Tressar2 (TM)": the link-encryption keys the projector holds, with the current and next key
// of each input; one key or all of them destroyed; the keys of a key file sent over the secure
// exchange. Nothing of the file or of the exchange is kept on the PC, and the key records
// leave memory wiped.
//
//   ShowLeKeysDialog(this);   // modal
#include <string>

#include "framework/framework.h"
#include "linkui/masked_hex_edit.h"

class CLeKeysDlg : public CDialog {
public:
    explicit CLeKeysDlg(CWnd* parent = nullptr);
    ~CLeKeysDlg() override;

    void UpdateKeyList();

    std::string m_keyFilePath;
    CMaskedHexEdit m_keyIdEdit;
    std::string m_keysText;
    std::string m_currentNextText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

    void OnUpdateKeyList() { UpdateKeyList(); }
    void OnDestroyKey();
    void OnDestroyAllKeys();
    void OnManualKeyTransfer();

    DECLARE_MESSAGE_MAP()

private:
    // The exchange and the enciphered records; false after its box.
    bool TransferRecords(const uint8_t* records, size_t length);
};

// The Test page's entry: the dialog, modal over parent.
void ShowLeKeysDialog(CWnd* parent);
