// Test patterns, compositing, fades, overlay planes, 3D, scalar calibration and sequence sets.
#include <algorithm>
#include <cstring>

#include "link/cmd2_pattern.h"
#include "link/cmd2_protocol.h"
#include "link/link_host.h"

namespace {

// Turns pattern, plane, 3D, scalar and sequence-set requests into packets and decodes the answers.
// Each command has a constant Cmd2Op that holds its rules for Cmd3, length, status and results,
// and the methods pass it to Execute, SendQuery or a read call. Queries are split into a send and
// a reader, so the reader has to follow its own send and be given the same plane or index. The
// free helpers take the protocol object because they stand outside the class. Multi-byte values go
// out low byte first.
constexpr Cmd2Op kPatternSet{.name = "CMD2_TEST_PATTERN_ENABLE", .cmd2 = CMD2_TEST_PATTERN_ENABLE,
                             .kind = Cmd2Kind::Set, .status = Cmd2Status::P2,
                             .success = Cmd2Success::CommandCompleted,
                             .timeoutMs = kCmd2TimeoutTestPatternEnableMs};
// The mode is Cmd3; the reader judges the length by the mode.
constexpr Cmd2Op kPatternQuery{.name = "CMD2_TEST_PATTERN_ENABLE", .cmd2 = CMD2_TEST_PATTERN_ENABLE,
                               .cmd3 = Cmd3Rule::Any};
constexpr char kUnknownPattern[] = "ERROR: Unknown CMD2_TEST_PATTERN_ENABLE command !!";
constexpr char kPatternOffText[] = "Turning OFF Test Pattern...";
constexpr char kPatternFrequencyText[] = "Changing Test Pattern Frequency...";
constexpr char kPatternShowText[] = "Displaying Test Pattern...";
// The number of steps on the indicator. The code here moves it to step 1, just before the packet
// is handed to Execute.
constexpr int kPatternProgressRange = 10;

// "1 / 0" for the send, "invalid -1; no reply -2" for the reader.
constexpr Cmd2Results kSendPlainReadSplit{kCmd2Failed, kCmd2NoReply, kCmd2InvalidReply, kCmd2Failed};
constexpr Cmd2Op kComposite{.name = "CMD2_COMPOSITE_CONTROL", .cmd2 = CMD2_COMPOSITE_CONTROL,
                            .length = LengthRule::Exact, .lengthValue = 1, .nack = kNackMapStandard,
                            .results = kSendPlainReadSplit};
constexpr Cmd2Op kFadeA{.name = "CMD2_FADE_A", .cmd2 = CMD2_FADE_A, .length = LengthRule::Exact, .lengthValue = 1};
constexpr Cmd2Op kFadeB{.name = "CMD2_FADE_B", .cmd2 = CMD2_FADE_B, .length = LengthRule::Exact, .lengthValue = 1};
// Cmd3 is the plane, echoed.
constexpr Cmd2Op kViewPort{.name = "CMD2_VIEW_PORT_CONTROL", .cmd2 = CMD2_VIEW_PORT_CONTROL,
                           .length = LengthRule::Exact, .lengthValue = 4};
// The op checks the echoed plane and the single data byte but not the byte's value, so the reader
// tests that against kOverlayModes.
constexpr Cmd2Op kOverlayFrameBuffer{.name = "CMD2_OVERLAY_FRAME_BUFFER_CONTROL",
                                     .cmd2 = CMD2_OVERLAY_FRAME_BUFFER_CONTROL, .length = LengthRule::Exact,
                                     .lengthValue = 1};
constexpr char kOverlayInvalidData[] = "ERROR: Invalid data in response (CMD2_OVERLAY_FRAME_BUFFER_CONTROL) !!";
// Counts the modes, so the highest value accepted is one less: 3 passes and 4 is rejected.
constexpr int kOverlayModes = 4;

// 3D: silent sets whose status text has no code; readers that take at least four bytes.
constexpr Cmd2Op ThreeDSet(const char* name, uint8_t cmd2) {
    // Fields not named here keep the defaults of Cmd2Op. A rule added here therefore reaches the
    // three 3D sets together.
    return {.name = name, .cmd2 = cmd2, .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F, .status = Cmd2Status::F};
}
// AtLeast lets a reply longer than four bytes pass, while the readers use the first four. Cmd3 is
// a parameter because the configuration reply is exempt from the comparison that the other two
// need.
constexpr Cmd2Op ThreeDQuery(const char* name, uint8_t cmd2, Cmd3Rule cmd3) {
    return {.name = name, .cmd2 = cmd2, .wording = Cmd2Wording::F, .cmd3 = cmd3, .length = LengthRule::AtLeast,
            .lengthValue = 4, .nack = kNackMapStandard};
}
constexpr Cmd2Op k3dControlSet = ThreeDSet("CMD2_3D_CONTROL", CMD2_3D_CONTROL);
// The configuration reply's Cmd3 is not judged.
constexpr Cmd2Op k3dControlQuery = ThreeDQuery("CMD2_3D_CONTROL", CMD2_3D_CONTROL, Cmd3Rule::Any);
constexpr Cmd2Op kDarkTimeSet = ThreeDSet("CMD2_3D_DARK_TIME_ADJUSTMENT", CMD2_3D_DARK_TIME_ADJUSTMENT);
constexpr Cmd2Op kDarkTimeQuery =
    ThreeDQuery("CMD2_3D_DARK_TIME_ADJUSTMENT", CMD2_3D_DARK_TIME_ADJUSTMENT, Cmd3Rule::Equal);
constexpr Cmd2Op kLrDelaySet = ThreeDSet("CMD2_3D_LR_OUTPUT_REFERENCE_DELAY", CMD2_3D_LR_OUTPUT_REFERENCE_DELAY);
constexpr Cmd2Op kLrDelayQuery =
    ThreeDQuery("CMD2_3D_LR_OUTPUT_REFERENCE_DELAY", CMD2_3D_LR_OUTPUT_REFERENCE_DELAY, Cmd3Rule::Equal);

// The reply must hold two bytes before its Cmd3 counts: another index is the projector's refusal.
constexpr Cmd2Op kScalarQuery{.name = "CMD2_SCALAR_CALIBRATION", .cmd2 = CMD2_SCALAR_CALIBRATION,
                              .status = Cmd2Status::P1, .length = LengthRule::Exact, .lengthValue = 2,
                              .nack = kNackMapAccess,
                              .results = {kCmd2Failed, kCmd2NoReply, kCmd2InvalidReply, kCmd2InvalidReply},
                              .lengthBeforeCmd3 = true};
// An unsent set and an unanswered one share kCmd2NoReply, so a caller can't tell them apart by the
// result. A refused index or value is a separate case, since SetScalarCalibration returns from
// Refuse before this op is used.
constexpr Cmd2Op kScalarSet{.name = "CMD2_SCALAR_CALIBRATION", .cmd2 = CMD2_SCALAR_CALIBRATION,
                            .kind = Cmd2Kind::Set, .status = Cmd2Status::P1,
                            .success = Cmd2Success::CommandSucceeded, .nack = kNackMapAccess,
                            .results = {kCmd2NoReply, kCmd2NoReply, kCmd2InvalidReply, kCmd2InvalidReply}};
constexpr int kScalarIndexMax = 3;

// The kind of set goes in Cmd3 and the chosen set is the single data byte, whereas the query below
// sends Cmd3 0 and gets both choices in one reply.
constexpr Cmd2Op kSequenceSelectSet{.name = "CMD2_SEQUENCE_SET_SELECT", .cmd2 = CMD2_SEQUENCE_SET_SELECT,
                                    .kind = Cmd2Kind::Set, .status = Cmd2Status::P1,
                                    .success = Cmd2Success::CommandSucceeded};
// The sequence-set readers test the length first; a non-zero Cmd3 is the projector's status.
constexpr Cmd2Op SequenceQuery(const char* name, uint8_t cmd2, uint16_t length, Cmd3Rule cmd3 = Cmd3Rule::Equal) {
    // The order matters because Cmd3 can hold a status: with lengthBeforeCmd3 a reply of the wrong
    // size fails on its length before Cmd3 is read as one.
    return {.name = name, .cmd2 = cmd2, .status = Cmd2Status::P1, .cmd3 = cmd3, .length = LengthRule::Exact,
            .lengthValue = length, .lengthBeforeCmd3 = true};
}
constexpr Cmd2Op kSequenceSelectQuery = SequenceQuery("CMD2_SEQUENCE_SET_SELECT", CMD2_SEQUENCE_SET_SELECT, 5);
constexpr Cmd2Op kSequenceSetsAvailable =
    SequenceQuery("CMD2_SEQUENCE_SETS_AVAILABLE", CMD2_SEQUENCE_SETS_AVAILABLE, 1);
// The set's index (data byte 0) is tested before the status.
constexpr Cmd2Op kSequenceSetData = SequenceQuery("CMD2_SEQUENCE_SET_DATA", CMD2_SEQUENCE_SET_DATA,
                                                  1 + kSequenceSetDescriptorBytes, Cmd3Rule::Any);

// Guards the casts to uint8_t below. Without it 256 would become 0 and select another set, and -1
// would become 255.
bool FitsByte(int v) { return v >= 0 && v <= 0xFF; }

// Widens one data byte to the int that the public readers return. The caller's value is written
// after success alone, so a failed read leaves it as it was.
int ReadByte(CCmd2Protocol& lib, const Cmd2Op& op, int cmd3, int& value) {
    uint8_t byte;
    const int result = lib.ReadData(op, cmd3, &byte, 1);
    if (result == kCmd2Ok) value = byte;
    return result;
}

// Two 16-bit values, data bytes 0-1 and 2-3.
template <class T>
int ReadPair(CCmd2Protocol& lib, const Cmd2Op& op, int cmd3, T& first, T& second) {
    // The op has to guarantee four data bytes, by an exact length or a minimum, because all four
    // are used below.
    uint8_t d[4];
    const int result = lib.ReadData(op, cmd3, d, 4);
    if (result != kCmd2Ok) return result;
    // T decides the sign. Bytes FE FF make 65534, which stays 65534 in a uint16_t and becomes -2
    // in an int16_t. Both results are assigned after the check, so they change together or not at
    // all.
    first = static_cast<T>(d[0] | (d[1] << 8));
    second = static_cast<T>(d[2] | (d[3] << 8));
    return kCmd2Ok;
}

// The counterpart of ReadPair for sets, with the same byte layout. Signed callers cast to uint16_t
// first, which keeps the bit pattern: -2 goes out as FE FF.
int SetPair(CCmd2Protocol& lib, const Cmd2Op& op, uint16_t first, uint16_t second) {
    const uint8_t data[] = {static_cast<uint8_t>(first), static_cast<uint8_t>(first >> 8),
                            static_cast<uint8_t>(second), static_cast<uint8_t>(second >> 8)};
    return lib.Execute(op, 0, data, sizeof data);
}

// Shared by the set and the reader so that both accept the same modes: 0x11 and 0x20 to 0x24. A
// value between them, such as 0x12, is not built in.
bool BuiltInPattern(int mode) {
    return mode == kTestPatternCheckerboard ||
           (mode >= kTestPatternCalibrationFirst && mode <= kTestPatternCalibrationLast);
}

}  // namespace

// ---- CMD2_TEST_PATTERN_ENABLE ----

int Cmd2PatternCommands::SetTestPatternEnable(int mode, float frequencyHz, const CString& fileName,
                                              ILinkProgress* progress) {
    // The range is set before the arguments are checked, the text and position after. A refused
    // call therefore leaves the indicator with its new range but no new text.
    if (progress != nullptr) progress->SetRange(kPatternProgressRange);
    const char* text;
    bool withName = false;
    if (mode == kTestPatternOff) {
        text = kPatternOffText;
    } else if (mode == kTestPatternChangeFrequency) {
        text = kPatternFrequencyText;
    } else if (mode == kTestPatternFile || mode == kTestPatternFileOverlaid) {
        text = kPatternShowText;
        // Marks the two file modes, whose packet carries the name behind the frequency. The other
        // modes ignore fileName, however long it is.
        withName = true;
    } else if (BuiltInPattern(mode)) {
        text = kPatternShowText;
    } else {
        // A mode outside the branches above ends here, so text is set on each path that goes on.
        return Refuse(kUnknownPattern);
    }

    // Room for the two frequency bytes and the longest name, 120 bytes in all. The array is not
    // initialised; length tells how much of it is filled.
    uint8_t data[2 + kTestPatternNameMax];
    size_t length = 0;
    // Switching off sends no data at all, so the frequency argument is neither checked nor used in
    // that mode.
    if (mode != kTestPatternOff) {
        // Hundredths of a hertz, truncated; one that does not fit the 16 bits is not sent cut.
        const float hundredths = frequencyHz * 100.0f + 0.5f;
        // Written as a negated range test so that NaN, which fails both comparisons, is refused
        // too. The test has to come before the cast, because converting an out-of-range float to
        // uint16_t is undefined.
        if (!(hundredths >= 0.0f && hundredths < 65536.0f)) return Refuse();
        // For 24 Hz hundredths is 2400.5 and the cast gives 2400, or 0x0960, which goes out as 60
        // 09.
        const auto frequency = static_cast<uint16_t>(hundredths);
        data[0] = static_cast<uint8_t>(frequency);
        data[1] = static_cast<uint8_t>(frequency >> 8);
        length = 2;
    }
    if (withName) {
        // Checked before the copy, since a longer name would run past the end of data. A name of
        // exactly 118 characters fits. The copy can start at byte 2 because a file mode is never
        // the off mode, so the frequency is already in place.
        if (fileName.size() > static_cast<size_t>(kTestPatternNameMax)) return Refuse();
        std::memcpy(data + 2, fileName.data(), fileName.size());
        length += fileName.size();
    }

    // Nothing can be refused by this method after this point, so the text appears just for
    // requests handed on to Execute.
    if (progress != nullptr) {
        progress->SetText(text);
        progress->SetPos(1);
    }
    // The mode travels in Cmd3 and is not repeated in the data.
    return Execute(kPatternSet, mode, data, length);
}

int Cmd2PatternCommands::SendTestPatternEnable(int flushInput) { return SendQuery(kPatternQuery, 0, flushInput); }

int Cmd2PatternCommands::ReadTestPatternEnableReply(int& mode, float& frequencyHz, CString& name) {
    // The whole reply is kept, not just its data, because Cmd3 tells which pattern is shown and
    // with it which length is right.
    CProjMsg reply;
    const int result = ReadReply(kPatternQuery, reply);
    if (result != kCmd2Ok) return result;
    const uint8_t shown = reply.m_cmd3;
    const int length = reply.Length();
    bool valid;
    // Off carries no data, a built-in pattern just the frequency, and a file the frequency plus at
    // least one byte of name. The overlaid and change-frequency modes can be set but are not
    // accepted as an answer.
    if (shown == kTestPatternOff) valid = length == 0;
    else if (BuiltInPattern(shown)) valid = length == 2;
    else if (shown == kTestPatternFile) valid = length > 2;
    else valid = false;
    if (!valid) return Invalid(kPatternQuery);

    // Outputs are written from here on, after the reply has passed. For off, frequencyHz and name
    // keep the caller's values; for a built-in pattern name does.
    mode = shown;
    if (shown == kTestPatternOff) return kCmd2Ok;
    frequencyHz = static_cast<float>(reply.DataWord(0) * 0.01);
    if (shown == kTestPatternFile) {
        const uint8_t* text = reply.m_data + 2;
        // The name needs no closing NUL: the search stops at the first one or at the clamped end
        // of the data, whichever comes first.
        const uint8_t* end = reply.m_data + reply.ClampedLength();
        name.assign(text, std::find(text, end, 0));
    }
    return kCmd2Ok;
}

// ---- compositing, fades and the overlay planes ----

int Cmd2PatternCommands::SendCompositeControl(int flushInput) { return SendQuery(kComposite, 0, flushInput); }
int Cmd2PatternCommands::ReadCompositeControlReply(int& mode) { return ReadByte(Lib(), kComposite, 0, mode); }

int Cmd2PatternCommands::SendFadeA(int flushInput) { return SendQuery(kFadeA, 0, flushInput); }
int Cmd2PatternCommands::ReadFadeAReply(int& value) { return ReadByte(Lib(), kFadeA, 0, value); }
int Cmd2PatternCommands::SendFadeB(int flushInput) { return SendQuery(kFadeB, 0, flushInput); }
int Cmd2PatternCommands::ReadFadeBReply(int& value) { return ReadByte(Lib(), kFadeB, 0, value); }

int Cmd2PatternCommands::SendViewPortControl(int plane, int flushInput) {
    return SendQuery(kViewPort, plane, flushInput);
}

int Cmd2PatternCommands::ReadViewPortControlReply(int plane, int& column, int& row) {
    // The 16-bit signed locals make ReadPair keep the sign, so FF FF reaches column as -1.
    // Decoding straight into int would give 65535.
    int16_t c, r;
    const int result = ReadPair(Lib(), kViewPort, plane, c, r);
    if (result != kCmd2Ok) return result;
    column = c;
    row = r;
    return kCmd2Ok;
}

int Cmd2PatternCommands::SendOverlayFrameBufferControl(int plane, int flushInput) {
    return SendQuery(kOverlayFrameBuffer, plane, flushInput);
}

int Cmd2PatternCommands::ReadOverlayFrameBufferControlReply(int plane, int& mode) {
    // Read into a local so that a mode out of range never reaches the caller. It has a value once
    // ReadByte has returned kCmd2Ok.
    int value;
    const int result = ReadByte(Lib(), kOverlayFrameBuffer, plane, value);
    if (result != kCmd2Ok) return result;
    // A well-formed reply with an unknown mode is logged with its own text and fails like other
    // errors of this reader. There is no lower test because the value comes from an unsigned byte.
    if (value >= kOverlayModes) {
        LogError(kOverlayInvalidData);
        return kCmd2Failed;
    }
    mode = value;
    return kCmd2Ok;
}

// ---- 3D ----

int Cmd2PatternCommands::Set3dControl(uint8_t byte0, uint8_t byte1, uint8_t byte2, uint8_t byte3) {
    const uint8_t data[] = {byte0, byte1, byte2, byte3};
    return Execute(k3dControlSet, 0, data, sizeof data);
}

int Cmd2PatternCommands::Send3dControl(int flushInput) { return SendQuery(k3dControlQuery, 0, flushInput); }

int Cmd2PatternCommands::Read3dControlReply(uint8_t& byte0, uint8_t& byte1, uint8_t& byte2, uint8_t& byte3) {
    uint8_t d[4];
    // Decoding goes through a local array, so the four outputs change together after success.
    const int result = ReadData(k3dControlQuery, 0, d, 4);
    if (result != kCmd2Ok) return result;
    byte0 = d[0];
    byte1 = d[1];
    byte2 = d[2];
    byte3 = d[3];
    return kCmd2Ok;
}

// Joins the send and the reader above into one call. QueryPair supplies the flush argument, and
// the lambdas reuse the public halves, so both ways of asking apply the same checks.
int Cmd2PatternCommands::Query3dControl(uint8_t& byte0, uint8_t& byte1, uint8_t& byte2, uint8_t& byte3) {
    return QueryPair([&](int flush) { return Send3dControl(flush); },
                     [&] { return Read3dControlReply(byte0, byte1, byte2, byte3); });
}

int Cmd2PatternCommands::Set3dDarkTimeAdjustment(uint16_t value) {
    const uint8_t data[] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return Execute(kDarkTimeSet, 0, data, sizeof data);
}

int Cmd2PatternCommands::Send3dDarkTimeAdjustment(int flushInput) { return SendQuery(kDarkTimeQuery, 0, flushInput); }

// The reply is wider than the set: two values come back although one was sent.
int Cmd2PatternCommands::Read3dDarkTimeAdjustmentReply(uint16_t& first, uint16_t& second) {
    return ReadPair(Lib(), kDarkTimeQuery, 0, first, second);
}

int Cmd2PatternCommands::Query3dDarkTimeAdjustment(uint16_t& first, uint16_t& second) {
    return QueryPair([&](int flush) { return Send3dDarkTimeAdjustment(flush); },
                     [&] { return Read3dDarkTimeAdjustmentReply(first, second); });
}

// Sends both values in one packet, so neither can be changed alone; a caller that wants to keep
// one has to read it first.
int Cmd2PatternCommands::Set3dLrOutputReferenceDelay(int16_t first, int16_t second) {
    return SetPair(Lib(), kLrDelaySet, static_cast<uint16_t>(first), static_cast<uint16_t>(second));
}

int Cmd2PatternCommands::Send3dLrOutputReferenceDelay(int flushInput) {
    return SendQuery(kLrDelayQuery, 0, flushInput);
}

int Cmd2PatternCommands::Read3dLrOutputReferenceDelayReply(int16_t& first, int16_t& second) {
    return ReadPair(Lib(), kLrDelayQuery, 0, first, second);
}

int Cmd2PatternCommands::Query3dLrOutputReferenceDelay(int16_t& first, int16_t& second) {
    return QueryPair([&](int flush) { return Send3dLrOutputReferenceDelay(flush); },
                     [&] { return Read3dLrOutputReferenceDelayReply(first, second); });
}

// ---- CMD2_SCALAR_CALIBRATION ----

int Cmd2PatternCommands::SendScalarCalibration(int index, int flushInput) {
    return SendQuery(kScalarQuery, index, flushInput);
}

// The index must be the one given to the send, since a different Cmd3 is taken as the projector's
// status. The value is converted after the reply has passed and is otherwise left alone.
int Cmd2PatternCommands::ReadScalarCalibrationReply(int index, float& value) {
    CProjMsg reply;
    const int result = ReadReply(kScalarQuery, reply, static_cast<uint8_t>(index));
    if (result != kCmd2Ok) return result;
    value = CCmd2Protocol::Fraction16ToFloat(reply.DataWord(0));
    return kCmd2Ok;
}

// Checks come before the conversion, and the value test is negated so that NaN is refused as well.
// Both limits, 0.0 and 1.0, are accepted.
int Cmd2PatternCommands::SetScalarCalibration(int index, float value) {
    if (index < 0 || index > kScalarIndexMax) return Refuse();
    // Outside the fraction's range the code would wrap to another value.
    if (!(value >= 0.0f && value <= 1.0f)) return Refuse();
    // If 0.0 converts to code 0, it goes out as code 1, bytes 01 00. An exact 1.0 is exempt from
    // the correction below, so its code is sent unchanged.
    uint16_t raw = CCmd2Protocol::FloatToFraction16(value);
    // Code 0 stands for 1.0: a value that rounds to it from below takes the smallest step.
    if (raw == 0 && value != 1.0f) raw = 1;
    const uint8_t data[] = {static_cast<uint8_t>(raw), static_cast<uint8_t>(raw >> 8)};
    return Execute(kScalarSet, index, data, sizeof data);
}

// ---- sequence sets ----

int Cmd2PatternCommands::SetSequenceSetSelect(int kind, int value) {
    // The kind is tested against its two constants and not just for fitting a byte, so kind 0,
    // which the query uses as its Cmd3, is refused here.
    if ((kind != kSequenceSetNonCinema && kind != kSequenceSetCinema) || !FitsByte(value)) return Refuse();
    const uint8_t data = static_cast<uint8_t>(value);
    return Execute(kSequenceSelectSet, kind, &data, 1);
}

int Cmd2PatternCommands::SendSequenceSetSelect(int flushInput) {
    return SendQuery(kSequenceSelectQuery, 0, flushInput);
}

// The caller's array must hold five bytes, the exact length demanded by the op.
int Cmd2PatternCommands::ReadSequenceSetSelectReply(uint8_t selection[5]) {
    return ReadData(kSequenceSelectQuery, 0, selection, 5);
}

int Cmd2PatternCommands::SendSequenceSetsAvailable(int flushInput) {
    return SendQuery(kSequenceSetsAvailable, 0, flushInput);
}

int Cmd2PatternCommands::ReadSequenceSetsAvailableReply(int& count) {
    return ReadByte(Lib(), kSequenceSetsAvailable, 0, count);
}

// The index goes in the data and not in Cmd3, because the reply uses Cmd3 for its status and
// returns the index in data byte 0.
int Cmd2PatternCommands::SendSequenceSetData(int index, int flushInput) {
    if (!FitsByte(index)) return Refuse();
    const uint8_t data = static_cast<uint8_t>(index);
    return SendQuery(kSequenceSetData, 0, flushInput, &data, 1);
}

int Cmd2PatternCommands::ReadSequenceSetDataReply(int index, uint8_t descriptor[16]) {
    // The op accepts any Cmd3 and fixes the length at 17 bytes, one for the index and 16 for the
    // descriptor, so the accesses below stay within the data.
    CProjMsg reply;
    const int result = ReadReply(kSequenceSetData, reply);
    if (result != kCmd2Ok) return result;
    // A reply about another set is invalid whatever its status says. When several queries are
    // pipelined, this catches replies read in the wrong order.
    if (reply.DataByte(0) != index) return Invalid(kSequenceSetData);
    if (reply.m_cmd3 != 0) return StatusFailure(kSequenceSetData, reply.m_cmd3);
    // Skips the index byte. The copy comes last, so descriptor is not touched by a reply for
    // another set or with a failure status.
    std::memcpy(descriptor, reply.m_data + 1, kSequenceSetDescriptorBytes);
    return kCmd2Ok;
}
