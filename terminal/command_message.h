#pragma once
// The parsed form of one bracketed command or reply of the terminal protocol, such as
// "(SST?)", "(FCT? 7 32)" or "(FCT 0 2008 7 4 13 45 30 \"Halden\" \"SN0001\" \" \" 0)".
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A node of an intrusive doubly linked list. The terminal never links messages; the position
// codes belong to the class all the same.
class CListNode {
public:
    // Position codes of Insert and Find.
    static constexpr int kBeforeFirst = -6;  // Insert: before the first node of the list; Find: the first
    static constexpr int kBefore = -7;       // Insert: before the node; Find: the previous node
    static constexpr int kBeforeToo = -8;    // Insert: before the node
    static constexpr int kAfter = -9;        // Insert: after the node; Find: the next node
    static constexpr int kAfterLast = -10;   // Insert: after the last node of the list; Find: the last

    CListNode() = default;
    virtual ~CListNode();  // unlinks the node
    CListNode(const CListNode&) = delete;
    CListNode& operator=(const CListNode&) = delete;

    // Links this node relative to `other` (unlinking it from where it was first). False for an
    // unknown code, a missing other node, or other == this.
    bool Insert(CListNode* other, int code);
    CListNode* Find(int code) const;  // nullptr for none or an unknown code
    void Unlink();

    CListNode* Next() const { return m_next; }
    CListNode* Previous() const { return m_prev; }

private:
    CListNode* m_next = nullptr;
    CListNode* m_prev = nullptr;
};

class CMessage : public CListNode {
public:
    static constexpr int kPlain = 0;
    static constexpr int kCommand = 4;

    explicit CMessage(int kind = kPlain);
    ~CMessage() override;

    int Kind() const { return m_kind; }
    uint32_t Created() const { return m_created; }  // millisecond tick at construction
    static long LiveCount();                        // messages alive in the program

private:
    int m_kind;
    uint32_t m_created;
    static std::atomic<long> s_live;
};

// Three letters as a code: first letter in bits 16-23 ("FCT" is 0x464354).
constexpr uint32_t MakeCommandCode(const char (&letters)[4]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(letters[0])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(letters[1])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(letters[2]));
}

class CCommandMessage : public CMessage {
public:
    // Flags.
    static constexpr uint8_t kFlagBang = 0x01;      // "!" suffix
    static constexpr uint8_t kFlagQuery = 0x02;     // "?" suffix
    static constexpr uint8_t kFlagDollar = 0x10;    // "$" prefix
    static constexpr uint8_t kFlagChecksum = 0x40;  // "&" prefix: the last number is a checksum

    // Parameter kinds.
    static constexpr uint32_t kKindString = 0;
    static constexpr uint32_t kKindLetter = 0x43;  // 'C': a parameter letter alone
    static constexpr uint32_t kKindNumber = 0x45;  // 'E': up to 0xFFFF, at most 5 digits
    static constexpr uint32_t kKindLarge = 0x47;   // 'G': larger or longer; the low 16 bits kept
    static constexpr uint32_t kKindOther = 0x40;   // '@': any other single character

    // Parse results.
    static constexpr int kParsed = 0;
    static constexpr int kListEnd = 2;         // ParseParameter: no more parameters
    static constexpr int kNoCode = 2;          // Parse: the code is not three letters
    static constexpr int kNoChecksum = 3;      // "&" given, the text does not end in a number
    static constexpr int kChecksumMismatch = 4;

    static constexpr int kMaxParameters = 15;
    static constexpr size_t kMaxStringLength = 254;
    static constexpr uint16_t kNoOverride = 0xFFFF;

    struct Parameter {
        std::optional<std::string> string;  // string parameters only
        uint32_t kind = 0;
        uint8_t letter = 0;
        uint16_t value = 0;
    };

    CCommandMessage();
    ~CCommandMessage() override;

    // Fills the fields from text; the first character (the opening parenthesis) is not examined.
    // overrideSecond other than 0xFFFF replaces the second number.
    int Parse(std::string_view text, uint16_t overrideSecond = kNoOverride);
    // One parameter at the start of text (blanks before it are skipped and counted).
    int ParseParameter(std::string_view text, size_t* consumed);
    // The 8-bit sum of the bytes.
    static uint8_t Checksum(const char* text, size_t length);
    void Clear();

    // Setters of one entry; an index above 14 is ignored, and writing at or past the count makes
    // the count index + 1.
    void SetParameter(int index, uint16_t value, uint32_t kind, uint8_t letter = 0);
    void SetStringParameter(int index, const std::string& text);
    void SetLargeParameter(int index, uint32_t value);  // kind 'G', the low 16 bits

    uint16_t SecondNumber() const { return m_second; }
    uint16_t FirstNumber() const { return m_first; }
    uint8_t Flags() const { return m_flags; }
    uint32_t Code() const { return m_code; }
    int ParameterCount() const { return m_count; }
    // Entry 0 to 14; past the count they are zero (no string, value 0).
    const Parameter& Param(int index) const;

private:
    Parameter* Slot(int index);

    uint16_t m_second = 0xFFFF;
    uint16_t m_first = 1002;
    uint8_t m_flags = 0;
    uint32_t m_code = 0;
    uint16_t m_count = 0;
    Parameter m_params[kMaxParameters];
};

constexpr uint32_t kCodeFCT = MakeCommandCode("FCT");
