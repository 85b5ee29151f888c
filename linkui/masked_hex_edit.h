#pragma once
// An edit for hexadecimal values whose text follows a fixed mask such as "0x????????": "?"
// marks a digit position, every other character of the mask is fixed. Only hexadecimal digits
// go into digit positions, the fixed characters stay, and the caret skips them.
//
//   DDX_Control(pDX, IDC_KEY_ID, m_keyId);   // CMaskedHexEdit m_keyId;
//   m_keyId.SetMask("0x????????", 0);         // in OnInitDialog
//   m_keyId.SetValue(keyId, 8);
//   ... uint32_t keyId = m_keyId.GetValue();
//
// Leaving the control shows the value again zero-padded to the mask's full width. A mask of
// more than 8 digit positions (IIC data, "??" per byte) holds more than a 32-bit value: there
// leaving the control keeps the text as the user left it, every digit typed, nothing padded;
// read such a text with GetWindowText.
#include <cstdint>
#include <string>

#include "framework/controls.h"

class CMaskedHexEdit : public CEdit {
public:
    CMaskedHexEdit();
    ~CMaskedHexEdit() override;

    // Stores both and shows the mask with `fill` in every digit position. A fill of 0 leaves
    // digit positions empty: the text then ends before the first of them.
    void SetMask(const std::string& mask, char fill);
    // The value as upper-case hexadecimal, zero-padded to `digits`, through SetMaskedText.
    void SetValue(uint32_t value, int digits);
    // Lays `text` along the mask: fixed characters from the mask, each digit position the next
    // hexadecimal digit of `text` (other characters are skipped), fill once it is used up.
    void SetMaskedText(const std::string& text);
    // The characters at the mask's digit positions read as one hexadecimal number, up to the
    // first that is not a digit; 0 for none. Beyond 8 digits the last 8 count.
    uint32_t GetValue() const;

    bool IsFixedPosition(int index) const;  // true also past the mask's end: no digit there
    // Whether `ch` may stand at `index`, and what is stored there: a digit position takes a
    // hexadecimal digit as typed (lower case too), a fixed position anything (its own
    // character is kept); past the mask's end nothing.
    bool IsValidChar(int index, char ch, char& out) const;
    int NextEditPosition(int index) const;  // first digit position at or after index; else the mask's length

protected:
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
    void OnUpdate();
    void OnKillFocus();

    DECLARE_MESSAGE_MAP()

private:
    void ShowText();
    void PutCaret(int pos);
    int DigitPositions() const;

    std::string m_mask;
    char m_fill = 0;
    std::string m_text;  // the text as the control last accepted it
    bool m_deletePressed = false;
    bool m_backspacePressed = false;
};
