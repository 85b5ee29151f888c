#include "linkui/masked_hex_edit.h"

#include "platform/format.h"

namespace {

constexpr char kDigitPosition = '?';
// Up to this many digits the text is one 32-bit value and leaving the control rewrites it.
constexpr int kValueDigits = 8;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

uint32_t HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<uint32_t>(c - 'A' + 10);
    return static_cast<uint32_t>(c - 'a' + 10);
}

}  // namespace

CMaskedHexEdit::CMaskedHexEdit() = default;

CMaskedHexEdit::~CMaskedHexEdit() = default;

BEGIN_MESSAGE_MAP(CMaskedHexEdit, CEdit)
    ON_WM_KEYDOWN()
    ON_CONTROL_REFLECT(EN_UPDATE, &CMaskedHexEdit::OnUpdate)
    ON_CONTROL_REFLECT(EN_KILLFOCUS, &CMaskedHexEdit::OnKillFocus)
END_MESSAGE_MAP()

void CMaskedHexEdit::SetMask(const std::string& mask, char fill) {
    m_mask = mask;
    m_fill = fill;
    m_text = mask;
    for (char& c : m_text)
        if (c == kDigitPosition) c = fill;
    m_text = m_text.substr(0, m_text.find('\0'));  // a fill of 0 ends the text
    ShowText();
}

void CMaskedHexEdit::SetValue(uint32_t value, int digits) {
    // Zero-padded to the full count, however long the mask (IIC data run past 32 digits).
    SetMaskedText(StrPrintf("%0*X", digits < 0 ? 0 : digits, value));
}

void CMaskedHexEdit::SetMaskedText(const std::string& text) {
    std::string built;
    std::size_t next = 0;
    for (char m : m_mask) {
        if (m != kDigitPosition) {
            built += m;
            continue;
        }
        while (next < text.size() && !IsHexDigit(text[next])) ++next;
        built += next < text.size() ? text[next++] : m_fill;
    }
    m_text = built.substr(0, built.find('\0'));
    ShowText();
}

uint32_t CMaskedHexEdit::GetValue() const {
    uint32_t value = 0;
    for (std::size_t i = 0; i < m_mask.size() && i < m_text.size(); ++i) {
        if (m_mask[i] != kDigitPosition) continue;
        if (!IsHexDigit(m_text[i])) break;
        value = (value << 4) | HexDigitValue(m_text[i]);
    }
    return value;
}

bool CMaskedHexEdit::IsFixedPosition(int index) const {
    if (index < 0 || index >= static_cast<int>(m_mask.size())) return true;
    return m_mask[static_cast<std::size_t>(index)] != kDigitPosition;
}

bool CMaskedHexEdit::IsValidChar(int index, char ch, char& out) const {
    if (index < 0 || index >= static_cast<int>(m_mask.size())) return false;
    if (!IsFixedPosition(index)) {
        if (!IsHexDigit(ch)) return false;
        out = ch;
        return true;
    }
    out = m_mask[static_cast<std::size_t>(index)];
    return true;
}

int CMaskedHexEdit::NextEditPosition(int index) const {
    const int length = static_cast<int>(m_mask.size());
    for (int i = index < 0 ? 0 : index; i < length; ++i)
        if (!IsFixedPosition(i)) return i;
    return length;
}

int CMaskedHexEdit::DigitPositions() const {
    int count = 0;
    for (char m : m_mask)
        if (m == kDigitPosition) ++count;
    return count;
}

void CMaskedHexEdit::ShowText() { SetWindowText(m_text); }

void CMaskedHexEdit::PutCaret(int pos) { SetSel(pos, pos); }

void CMaskedHexEdit::OnKeyDown(unsigned key, unsigned repeat, unsigned flags) {
    m_deletePressed = key == VK_DELETE;
    m_backspacePressed = key == VK_BACK;
    CEdit::OnKeyDown(key, repeat, flags);
}

// The control has changed its text and not yet drawn it: keep what fits the mask.
void CMaskedHexEdit::OnUpdate() {
    const std::string cur = GetWindowText();
    if (cur == m_text) return;  // our own SetWindowText
    int s = 0, e = 0;
    GetSel(s, e);

    if (m_deletePressed || m_backspacePressed) {
        // Digits may go; fixed characters may not.
        if (!IsFixedPosition(s)) m_text = cur;
        ShowText();
        PutCaret(s);
        return;
    }

    const int p = s - 1;  // where the character was typed
    if (p < 0) return;
    const char ch = cur[static_cast<std::size_t>(p)];

    if (cur.size() == 1) {
        // The whole text was selected and replaced: the fixed start, then the character.
        m_text.clear();
        for (int i = 0; i < static_cast<int>(m_mask.size()); ++i) {
            if (IsFixedPosition(i)) {
                m_text += m_mask[static_cast<std::size_t>(i)];
                continue;
            }
            char c = 0;
            if (IsValidChar(i, ch, c)) m_text += c;
            break;
        }
        ShowText();
        PutCaret(static_cast<int>(m_text.size()));
        return;
    }

    char c = 0;
    if (IsValidChar(p, ch, c)) {
        if (cur.size() > m_text.size()) {
            // Inserted: it overwrites the character at p instead.
            if (p < static_cast<int>(m_text.size()))
                m_text[static_cast<std::size_t>(p)] = c;
            else
                m_text += c;
        } else {
            m_text = cur;  // it replaced a selection
        }
    }
    ShowText();
    PutCaret(NextEditPosition(s));
}

void CMaskedHexEdit::OnKillFocus() {
    const int digits = DigitPositions();
    // A longer text is more than one 32-bit value: rewriting it would lose digits.
    if (digits > kValueDigits) return;
    SetValue(GetValue(), digits);
}
