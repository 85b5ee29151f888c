#include "terminal/command_message.h"

#include "platform/clock.h"
#include "platform/strings.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
using plat::IsLetter;
using plat::Upper;
bool IsParameterLetter(char c) {
    const char u = Upper(c);
    return u == 'A' || u == 'K' || u == 'M' || u == 'S';
}

// The text as the program sees it: it ends at the first zero byte, as a C string does.
std::string_view AsCString(std::string_view text) {
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

char At(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

// Unsigned decimal digits from i; the value wraps in 32 bits (only its low bits are kept anyway).
uint32_t ReadDigits(std::string_view s, size_t* i, size_t* digits) {
    uint32_t v = 0;
    size_t n = 0;
    while (IsDigit(At(s, *i))) {
        v = v * 10u + static_cast<uint32_t>(At(s, *i) - '0');
        ++*i;
        ++n;
    }
    if (digits) *digits = n;
    return v;
}

}  // namespace

// --- CListNode ------------------------------------------------------------------------------

CListNode::~CListNode() { Unlink(); }

void CListNode::Unlink() {
    if (m_prev) m_prev->m_next = m_next;
    if (m_next) m_next->m_prev = m_prev;
    m_prev = m_next = nullptr;
}

bool CListNode::Insert(CListNode* other, int code) {
    if (other == nullptr || other == this) return false;
    CListNode* anchor = other;
    switch (code) {
    case kAfterLast:
        while (anchor->m_next && anchor->m_next != this) anchor = anchor->m_next;
        break;
    case kBeforeFirst:
        while (anchor->m_prev && anchor->m_prev != this) anchor = anchor->m_prev;
        break;
    case kAfter:
    case kBefore:
    case kBeforeToo:
        break;
    default:
        return false;
    }
    if (anchor == this) return false;
    Unlink();
    if (code == kAfter || code == kAfterLast) {
        m_prev = anchor;
        m_next = anchor->m_next;
        if (m_next) m_next->m_prev = this;
        anchor->m_next = this;
    } else {
        m_next = anchor;
        m_prev = anchor->m_prev;
        if (m_prev) m_prev->m_next = this;
        anchor->m_prev = this;
    }
    return true;
}

CListNode* CListNode::Find(int code) const {
    switch (code) {
    case kAfter: return m_next;
    case kBefore: return m_prev;
    case kAfterLast: {
        const CListNode* n = this;
        while (n->m_next) n = n->m_next;
        return const_cast<CListNode*>(n);
    }
    case kBeforeFirst: {
        const CListNode* n = this;
        while (n->m_prev) n = n->m_prev;
        return const_cast<CListNode*>(n);
    }
    default: return nullptr;
    }
}

// --- CMessage -------------------------------------------------------------------------------

std::atomic<long> CMessage::s_live{0};

CMessage::CMessage(int kind) : m_kind(kind), m_created(plat::TickMs()) { ++s_live; }
CMessage::~CMessage() { --s_live; }
long CMessage::LiveCount() { return s_live.load(); }

// --- CCommandMessage ------------------------------------------------------------------------

CCommandMessage::CCommandMessage() : CMessage(kCommand) {}
CCommandMessage::~CCommandMessage() { Clear(); }

void CCommandMessage::Clear() {
    for (Parameter& p : m_params) p = Parameter();
    m_count = 0;
}

const CCommandMessage::Parameter& CCommandMessage::Param(int index) const {
    static const Parameter kNone;
    return index >= 0 && index < kMaxParameters ? m_params[index] : kNone;
}

CCommandMessage::Parameter* CCommandMessage::Slot(int index) {
    if (index < 0 || index >= kMaxParameters) return nullptr;
    if (index >= m_count) m_count = static_cast<uint16_t>(index + 1);
    m_params[index] = Parameter();
    return &m_params[index];
}

void CCommandMessage::SetParameter(int index, uint16_t value, uint32_t kind, uint8_t letter) {
    if (Parameter* p = Slot(index)) {
        p->kind = kind;
        p->value = value;
        p->letter = letter;
    }
}

void CCommandMessage::SetStringParameter(int index, const std::string& text) {
    if (Parameter* p = Slot(index)) {
        p->kind = kKindString;
        p->string = text;
    }
}

void CCommandMessage::SetLargeParameter(int index, uint32_t value) {
    if (Parameter* p = Slot(index)) {
        p->kind = kKindLarge;
        p->value = static_cast<uint16_t>(value);
    }
}

uint8_t CCommandMessage::Checksum(const char* text, size_t length) {
    int16_t sum = 0;
    for (size_t i = 0; i < length; ++i)
        sum = static_cast<int16_t>(sum + static_cast<int8_t>(text[i]));
    return static_cast<uint8_t>(sum & 0xFF);
}

int CCommandMessage::ParseParameter(std::string_view text, size_t* consumed) {
    text = AsCString(text);
    size_t i = 0;
    while (IsBlank(At(text, i))) ++i;
    const char c = At(text, i);
    const int index = m_count;  // stored at the count; past 15 read and dropped

    // A number from position j (sign allowed); the kind follows from its value and length.
    auto number = [&](size_t j, uint8_t letter) {
        bool negative = false;
        if (At(text, j) == '-') {
            negative = true;
            ++j;
        }
        size_t digits = 0;
        uint32_t v = ReadDigits(text, &j, &digits);
        if (negative) v = 0u - v;
        if (index < kMaxParameters) {
            if (v > 0xFFFF || digits > 5) {
                SetLargeParameter(index, v);
                m_params[index].letter = letter;
            } else {
                SetParameter(index, static_cast<uint16_t>(v), kKindNumber, letter);
            }
        }
        *consumed = j;
        return kParsed;
    };

    if (c == '"') {
        const size_t close = text.find('"', i + 1);
        if (close == std::string_view::npos || close - (i + 1) > kMaxStringLength) return kListEnd;
        if (index < kMaxParameters) SetStringParameter(index, std::string(text.substr(i + 1, close - (i + 1))));
        *consumed = close + 1;
        return kParsed;
    }
    if (IsDigit(c) || c == '-') return number(i, 0);
    if (c == ')' || c == '\0') return kListEnd;
    if (IsParameterLetter(c)) {
        const char next = At(text, i + 1);
        if (IsDigit(next) || next == '-') return number(i + 1, static_cast<uint8_t>(c));
        if (index < kMaxParameters) SetParameter(index, static_cast<uint8_t>(c), kKindLetter, static_cast<uint8_t>(c));
        *consumed = i + 1;
        return kParsed;
    }
    if (index < kMaxParameters) SetParameter(index, 0, kKindOther, static_cast<uint8_t>(c));
    *consumed = i + 1;
    return kParsed;
}

int CCommandMessage::Parse(std::string_view text, uint16_t overrideSecond) {
    text = AsCString(text);
    size_t i = 1;

    for (;; ++i) {
        const char c = At(text, i);
        if (c == '$')
            m_flags |= kFlagDollar;
        else if (c == '&')
            m_flags |= kFlagChecksum;
        else if (!IsBlank(c))
            break;
    }

    if (IsDigit(At(text, i))) {
        m_first = static_cast<uint16_t>(ReadDigits(text, &i, nullptr));
        while (IsBlank(At(text, i))) ++i;
        if (IsDigit(At(text, i))) {
            m_second = static_cast<uint16_t>(ReadDigits(text, &i, nullptr));
            while (IsBlank(At(text, i))) ++i;
        }
    }

    if (overrideSecond != kNoOverride) m_second = overrideSecond;
    while (i < text.size() && !IsLetter(text[i])) ++i;
    if (i >= text.size()) return kNoCode;
    if (!IsLetter(At(text, i + 1)) || !IsLetter(At(text, i + 2))) return kNoCode;
    m_code = (static_cast<uint32_t>(static_cast<unsigned char>(Upper(text[i]))) << 16) |
             (static_cast<uint32_t>(static_cast<unsigned char>(Upper(text[i + 1]))) << 8) |
             static_cast<uint32_t>(static_cast<unsigned char>(Upper(text[i + 2])));
    i += 3;

    for (;; ++i) {
        const char c = At(text, i);
        if (c == '!')
            m_flags |= kFlagBang;
        else if (c == '?')
            m_flags |= kFlagQuery;
        else if (!IsBlank(c))
            break;
    }

    m_count = 0;
    for (;;) {
        while (IsBlank(At(text, i))) ++i;
        size_t used = 0;
        if (ParseParameter(text.substr(std::min(i, text.size())), &used) != kParsed) break;
        i += used;
    }
    if ((m_flags & kFlagChecksum) == 0) return kParsed;

    // The checksum is the number the whole text ends with.
    if (text.empty()) return kNoChecksum;
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    if (end == 0 || !IsDigit(text[end - 1])) return kNoChecksum;
    size_t start = end;
    while (start > 0 && IsDigit(text[start - 1])) --start;
    size_t j = start;
    const uint32_t wanted = ReadDigits(text, &j, nullptr);
    const size_t from = 1;
    const uint8_t sum = start > from ? Checksum(text.data() + from, start - from) : 0;
    return static_cast<uint16_t>(wanted) == sum ? kParsed : kChecksumMismatch;
}
