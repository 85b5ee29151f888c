// Display path and image-processing commands.
#include "link/cmd2_display.h"
#include "link/cmd2_protocol.h"

namespace {

// A setting whose value travels in Cmd3: its query (the reply's Cmd3 within 0 to max; with
// noData, no data either) and its set.
struct Cmd3Setting {
    // Judges the reply to the query. Its cmd3Max is also the upper limit that SetCmd3 applies to
    // outgoing values, so one number bounds both directions.
    Cmd2Op query;
    // Sent with the value in Cmd3. In the reply to a set, Cmd3 is the status instead, so this op
    // carries no value range of its own.
    Cmd2Op set;
};

// Builds both ops of a setting from one row, so name, command code and limit can't drift apart.
// The nack bits go to the query alone and setTimeoutMs to the set alone; the query keeps the
// default 4000 ms.
constexpr Cmd3Setting Setting(const char* name, uint8_t cmd2, uint8_t max, bool noData, uint8_t nack = 0,
                              int setTimeoutMs = kCmd2TimeoutMs) {
    // cmd3Min and lengthValue stay at their default of 0. The range therefore starts at 0, and
    // LengthRule::Exact means a reply of exactly zero data bytes. With noData false, data in the
    // reply is accepted and ignored, since the value is taken from Cmd3.
    return {{.name = name, .cmd2 = cmd2, .cmd3 = Cmd3Rule::Range, .cmd3Max = max,
             .length = noData ? LengthRule::Exact : LengthRule::Any, .nack = nack},
            {.name = name, .cmd2 = cmd2, .kind = Cmd2Kind::Set, .status = Cmd2Status::P1,
             .success = Cmd2Success::CommandSucceeded, .timeoutMs = setTimeoutMs}};
}

// The one Cmd3Setting with NACK mapping: a first data byte of 0x20 gives -3 and 0x04 gives -4. The
// standard map lacks the bit for 0x02, so that reason gets no code of its own.
constexpr Cmd3Setting kActiveDataPort =
    Setting("CMD2_ACTIVE_DATA_PORT_SELECT", CMD2_ACTIVE_DATA_PORT_SELECT, 7, false, kNackMapStandard);
constexpr Cmd3Setting kPort292A = Setting("CMD2_PORT_292_A_SOURCE", CMD2_PORT_292_A_SOURCE, 3, false);
constexpr Cmd3Setting kPort292B = Setting("CMD2_PORT_292_B_SOURCE", CMD2_PORT_292_B_SOURCE, 3, false);
constexpr Cmd3Setting kPort292Dual = Setting("CMD2_PORT_292_DUAL_SOURCE", CMD2_PORT_292_DUAL_SOURCE, 8, false);
constexpr Cmd3Setting kDviA =
    Setting("CMD2_DVI_A_SOURCE_TYPE_AND_PACKING", CMD2_DVI_A_SOURCE_TYPE_AND_PACKING, 2, false);
constexpr Cmd3Setting kDviB =
    Setting("CMD2_DVI_B_SOURCE_TYPE_AND_PACKING", CMD2_DVI_B_SOURCE_TYPE_AND_PACKING, 2, false);
constexpr Cmd3Setting kDviDualTwin =
    Setting("CMD2_DVI_DUAL_TWIN_SOURCE_TYPE_AND_PACKING", CMD2_DVI_DUAL_TWIN_SOURCE_TYPE_AND_PACKING, 31, false);
// The 0 holds the place of nack, which has to be given because the longer time-out of the set is
// the last parameter.
constexpr Cmd3Setting kProcessingPath = Setting("CMD2_PROCESSING_PATH_SELECT", CMD2_PROCESSING_PATH_SELECT, 2,
                                                true, 0, kCmd2TimeoutProcessingPathSelectMs);
constexpr Cmd3Setting kScalerBypass = Setting("CMD2_IMAGE_SCALER_BYPASS", CMD2_IMAGE_SCALER_BYPASS, 1, true);
constexpr Cmd3Setting kSmpteFieldBit = Setting("CMD2_SMPTE_FIELD_BIT", CMD2_SMPTE_FIELD_BIT, 1, true);
constexpr Cmd3Setting kPullDown32 = Setting("CMD2_PULL_DOWN_3_2_ENABLE", CMD2_PULL_DOWN_3_2_ENABLE, 1, true);
// The limit is inclusive: a reply with Cmd3 4 is taken, one with 5 is an invalid reply.
constexpr Cmd3Setting kPullDownOffset = Setting("CMD2_PULL_DOWN_OFFSET", CMD2_PULL_DOWN_OFFSET, 4, true);
constexpr Cmd3Setting kPullDownResync =
    Setting("CMD2_PULL_DOWN_RESYNCHRONIZATION", CMD2_PULL_DOWN_RESYNCHRONIZATION, 1, true);
constexpr Cmd3Setting kFreeze = Setting("CMD2_IMAGE_FREEZE_ENABLE", CMD2_IMAGE_FREEZE_ENABLE, 1, true);
constexpr Cmd3Setting kOrientation =
    Setting("CMD2_IMAGE_ORIENTATION_SELECT", CMD2_IMAGE_ORIENTATION_SELECT, 3, true);
// On the wire this value has the opposite sense to the one callers see; ReadMirrorParkReply turns
// it round.
constexpr Cmd3Setting kMirrorPark = Setting("CMD2_MIRROR_PARK", CMD2_MIRROR_PARK, 1, true);
constexpr Cmd3Setting kBlankImage = Setting("CMD2_BLANK_IMAGE", CMD2_BLANK_IMAGE, 1, true);

// The LUT bypass flags travel in the data, three bits of one byte.
constexpr Cmd2Op kLutBypass{.name = "CMD2_LUT_BYPASS", .cmd2 = CMD2_LUT_BYPASS, .cmd3 = Cmd3Rule::Any,
                            .length = LengthRule::Exact, .lengthValue = 1,
                            .dataValid = [](const CProjMsg& r) { return r.DataByte(0) <= 7; }};

// The F rows: their sets' status text has no code.
constexpr Cmd2Op FSet(const char* name, uint8_t cmd2, Cmd2Success success = Cmd2Success::CommandSucceeded) {
    // The time-out stays at the default 4000 ms and the Cmd3 rule at Equal, which after a set
    // means that status 0 is the expected answer. Pass Cmd2Success::None for a set that should log
    // nothing when it succeeds.
    return {.name = name, .cmd2 = cmd2, .kind = Cmd2Kind::Set, .wording = Cmd2Wording::F,
            .status = Cmd2Status::F, .success = success};
}

// Shared by the set and the query, so that the log texts of both name the command alike.
constexpr const char* kVerticalFrequencyName = "CMD2_VERTICAL_FREQUENCY";
constexpr Cmd2Op kVerticalFrequencySet = FSet(kVerticalFrequencyName, CMD2_VERTICAL_FREQUENCY);
// Cmd3 0 automatic, 1 a fixed setting; the length is judged by the reader.
constexpr Cmd2Op kVerticalFrequencyQuery{.name = kVerticalFrequencyName, .cmd2 = CMD2_VERTICAL_FREQUENCY,
                                         .wording = Cmd2Wording::F,
                                         .timeoutMs = kCmd2TimeoutVerticalFrequencyReplyMs,
                                         .cmd3 = Cmd3Rule::Range, .cmd3Max = 1};
// Needed because the accepted lengths are 2 and 4, which no LengthRule can express: MultipleOf 2
// would also let 0 or 6 through. The reader tests the length itself and logs this text.
constexpr char kVerticalFrequencyBadLength[] = "ERROR: Invalid response for CMD2_VERTICAL_FREQUENCY (bad length) !!";

constexpr const char* kOffsetName = "CMD2_VERTICAL_FREQUENCY_OFFSET";
constexpr Cmd2Op kOffsetSet = FSet(kOffsetName, CMD2_VERTICAL_FREQUENCY_OFFSET);
// The value is in the single data byte, so Cmd3 goes unchecked, while the exact length guarantees
// that the byte is there to read.
constexpr Cmd2Op kOffsetQuery{.name = kOffsetName, .cmd2 = CMD2_VERTICAL_FREQUENCY_OFFSET,
                              .wording = Cmd2Wording::F, .cmd3 = Cmd3Rule::Any, .length = LengthRule::Exact,
                              .lengthValue = 1};

constexpr const char* kFilterName = "CMD2_IMAGE_FILTER_DISABLE";
constexpr Cmd2Op kFilterSet = FSet(kFilterName, CMD2_IMAGE_FILTER_DISABLE);
// lengthValue is left at 0, so Exact demands a reply without data. The value is Cmd3 itself, and
// with Cmd3Rule::Any each value of that byte is accepted.
constexpr Cmd2Op kFilterQuery{.name = kFilterName, .cmd2 = CMD2_IMAGE_FILTER_DISABLE, .wording = Cmd2Wording::F,
                              .cmd3 = Cmd3Rule::Any, .length = LengthRule::Exact, .nack = kNackMapStandard};

constexpr const char* kFrameRateName = "CMD2_FRAME_RATE_MULTIPLICATION";
// Silent on success, unlike the other F sets here; a failure status is still logged.
constexpr Cmd2Op kFrameRateSet = FSet(kFrameRateName, CMD2_FRAME_RATE_MULTIPLICATION, Cmd2Success::None);
// At least one byte is required because the factors are in the first; further bytes are tolerated
// and not read.
constexpr Cmd2Op kFrameRateQuery{.name = kFrameRateName, .cmd2 = CMD2_FRAME_RATE_MULTIPLICATION,
                                 .wording = Cmd2Wording::F, .cmd3 = Cmd3Rule::Any, .length = LengthRule::AtLeast,
                                 .lengthValue = 1, .nack = kNackMapStandard};
constexpr char kFrameRateInvalidParameter[] = "ERROR: Invalid parameter to CMD2_FRAME_RATE_MULTIPLICATION command !!";

// The range test comes before Execute, so a refused value causes no traffic. For kPort292A, whose
// limit is 3, a value of 3 is sent and 4 or -1 is refused. The limit is read from the query op
// because the set op has none.
int SetCmd3(CCmd2Protocol& lib, const Cmd3Setting& s, int value) {
    if (value < 0 || value > s.query.cmd3Max) return lib.Refuse();
    return lib.Execute(s.set, value);
}

// Sends only; the reply has to be fetched with the reader that uses the same op. Cmd3 goes out as
// 0, and the ops passed here use the Range or Any rule, so the reply's Cmd3 need not match it.
int SendSetting(CCmd2Protocol& lib, const Cmd2Op& query, int flushInput) {
    return lib.SendQuery(query, 0, flushInput);
}

// The reply to a setting's query; value is Cmd3 or the first data byte.
int ReadSetting(CCmd2Protocol& lib, const Cmd2Op& query, int& value, bool inData = false) {
    CProjMsg reply;
    const int result = lib.ReadReply(query, reply);
    // Any code from ReadReply, including -3 and -4 where the op maps them, goes to the caller
    // unchanged, and value is left untouched.
    if (result != kCmd2Ok) return result;
    // inData may be true only for an op whose length rule ensures at least one data byte, as those
    // of the LUT bypass, the frequency offset and the frame rate do.
    value = inData ? reply.DataByte(0) : reply.m_cmd3;
    return kCmd2Ok;
}

}  // namespace

// ---- settings in Cmd3 ----

int Cmd2DisplayCommands::SetActiveDataPortSelect(int value) { return SetCmd3(Lib(), kActiveDataPort, value); }
int Cmd2DisplayCommands::SendActiveDataPortSelect(int flushInput) {
    return SendSetting(Lib(), kActiveDataPort.query, flushInput);
}
int Cmd2DisplayCommands::ReadActiveDataPortSelectReply(int& value) {
    // The NACK results -3 and -4 arrive here through ReadSetting, so a caller should compare with
    // kCmd2Ok and not merely test for non-zero.
    return ReadSetting(Lib(), kActiveDataPort.query, value);
}

int Cmd2DisplayCommands::SetPort292ASource(int value) { return SetCmd3(Lib(), kPort292A, value); }
int Cmd2DisplayCommands::SendPort292ASource(int flushInput) { return SendSetting(Lib(), kPort292A.query, flushInput); }
int Cmd2DisplayCommands::ReadPort292ASourceReply(int& value) { return ReadSetting(Lib(), kPort292A.query, value); }

int Cmd2DisplayCommands::SetPort292BSource(int value) { return SetCmd3(Lib(), kPort292B, value); }
int Cmd2DisplayCommands::SendPort292BSource(int flushInput) { return SendSetting(Lib(), kPort292B.query, flushInput); }
int Cmd2DisplayCommands::ReadPort292BSourceReply(int& value) { return ReadSetting(Lib(), kPort292B.query, value); }

int Cmd2DisplayCommands::SetPort292DualSource(int value) { return SetCmd3(Lib(), kPort292Dual, value); }
int Cmd2DisplayCommands::SendPort292DualSource(int flushInput) {
    return SendSetting(Lib(), kPort292Dual.query, flushInput);
}
int Cmd2DisplayCommands::ReadPort292DualSourceReply(int& value) {
    return ReadSetting(Lib(), kPort292Dual.query, value);
}

// The limit lives in the kDviA row; to change it, edit the table and both the set and the reader
// follow.
int Cmd2DisplayCommands::SetDviASourceTypeAndPacking(int value) { return SetCmd3(Lib(), kDviA, value); }
int Cmd2DisplayCommands::SendDviASourceTypeAndPacking(int flushInput) {
    return SendSetting(Lib(), kDviA.query, flushInput);
}
int Cmd2DisplayCommands::ReadDviASourceTypeAndPackingReply(int& value) {
    return ReadSetting(Lib(), kDviA.query, value);
}

int Cmd2DisplayCommands::SetDviBSourceTypeAndPacking(int value) { return SetCmd3(Lib(), kDviB, value); }
int Cmd2DisplayCommands::SendDviBSourceTypeAndPacking(int flushInput) {
    return SendSetting(Lib(), kDviB.query, flushInput);
}
int Cmd2DisplayCommands::ReadDviBSourceTypeAndPackingReply(int& value) {
    return ReadSetting(Lib(), kDviB.query, value);
}

int Cmd2DisplayCommands::SetDviDualTwinSourceTypeAndPacking(int value) {
    return SetCmd3(Lib(), kDviDualTwin, value);
}
int Cmd2DisplayCommands::SendDviDualTwinSourceTypeAndPacking(int flushInput) {
    return SendSetting(Lib(), kDviDualTwin.query, flushInput);
}
int Cmd2DisplayCommands::ReadDviDualTwinSourceTypeAndPackingReply(int& value) {
    return ReadSetting(Lib(), kDviDualTwin.query, value);
}

// Can block far longer than the other sets here, because kProcessingPath overrides the set's
// time-out; the query does not share that wait.
int Cmd2DisplayCommands::SetProcessingPathSelect(int value) { return SetCmd3(Lib(), kProcessingPath, value); }
int Cmd2DisplayCommands::SendProcessingPathSelect(int flushInput) {
    return SendSetting(Lib(), kProcessingPath.query, flushInput);
}
int Cmd2DisplayCommands::ReadProcessingPathSelectReply(int& value) {
    return ReadSetting(Lib(), kProcessingPath.query, value);
}

int Cmd2DisplayCommands::SetImageScalerBypass(int value) { return SetCmd3(Lib(), kScalerBypass, value); }
int Cmd2DisplayCommands::SendImageScalerBypass(int flushInput) {
    return SendSetting(Lib(), kScalerBypass.query, flushInput);
}
int Cmd2DisplayCommands::ReadImageScalerBypassReply(int& value) {
    return ReadSetting(Lib(), kScalerBypass.query, value);
}

// ---- read-only here ----

int Cmd2DisplayCommands::SendSmpteFieldBit(int flushInput) { return SendSetting(Lib(), kSmpteFieldBit.query, flushInput); }
int Cmd2DisplayCommands::ReadSmpteFieldBitReply(int& value) { return ReadSetting(Lib(), kSmpteFieldBit.query, value); }

int Cmd2DisplayCommands::SendPullDown32Enable(int flushInput) { return SendSetting(Lib(), kPullDown32.query, flushInput); }
int Cmd2DisplayCommands::ReadPullDown32EnableReply(int& value) { return ReadSetting(Lib(), kPullDown32.query, value); }

int Cmd2DisplayCommands::SendPullDownOffset(int flushInput) {
    return SendSetting(Lib(), kPullDownOffset.query, flushInput);
}
int Cmd2DisplayCommands::ReadPullDownOffsetReply(int& value) {
    return ReadSetting(Lib(), kPullDownOffset.query, value);
}

int Cmd2DisplayCommands::SendPullDownResynchronization(int flushInput) {
    return SendSetting(Lib(), kPullDownResync.query, flushInput);
}
int Cmd2DisplayCommands::ReadPullDownResynchronizationReply(int& value) {
    return ReadSetting(Lib(), kPullDownResync.query, value);
}

int Cmd2DisplayCommands::SendImageFreezeEnable(int flushInput) { return SendSetting(Lib(), kFreeze.query, flushInput); }
int Cmd2DisplayCommands::ReadImageFreezeEnableReply(int& value) { return ReadSetting(Lib(), kFreeze.query, value); }

int Cmd2DisplayCommands::SendImageOrientationSelect(int flushInput) {
    return SendSetting(Lib(), kOrientation.query, flushInput);
}
int Cmd2DisplayCommands::ReadImageOrientationSelectReply(int& value) {
    return ReadSetting(Lib(), kOrientation.query, value);
}

int Cmd2DisplayCommands::SendBlankImage(int flushInput) { return SendSetting(Lib(), kBlankImage.query, flushInput); }
int Cmd2DisplayCommands::ReadBlankImageReply(int& value) { return ReadSetting(Lib(), kBlankImage.query, value); }

int Cmd2DisplayCommands::SendLutBypass(int flushInput) { return SendSetting(Lib(), kLutBypass, flushInput); }
// The final true selects the data byte in place of Cmd3. A byte of 5 means that flags 0 and 2 are
// set; a byte above 7 fails the op's dataValid test and never reaches value.
int Cmd2DisplayCommands::ReadLutBypassReply(int& value) { return ReadSetting(Lib(), kLutBypass, value, true); }

int Cmd2DisplayCommands::SendMirrorPark(int flushInput) { return SendSetting(Lib(), kMirrorPark.query, flushInput); }
int Cmd2DisplayCommands::ReadMirrorParkReply(int& value) {
    // Filled only when ReadSetting succeeds, so it must not be read before the result has been
    // checked.
    int onWire;
    const int result = ReadSetting(Lib(), kMirrorPark.query, onWire);
    if (result != kCmd2Ok) return result;
    // The projector reports 0 for a parked mirror.
    value = onWire == 0 ? 1 : 0;
    return kCmd2Ok;
}

// ---- CMD2_VERTICAL_FREQUENCY ----

int Cmd2DisplayCommands::SetVerticalFrequency(bool automatic, int frequency) {
    // Tested before the automatic flag, so an out-of-range frequency is refused even when
    // automatic is true and the number would not be sent.
    if (frequency < 0 || frequency > 0xFFFF) return Refuse();
    // The automatic form is Cmd3 0 with no data bytes.
    if (automatic || frequency == 0) return Execute(kVerticalFrequencySet, 0);
    // Low byte first: 60.00 Hz is 6000, or 0x1770, and goes out as 0x70, 0x17. The range test
    // above ensures that no higher bits are lost.
    const uint8_t data[] = {static_cast<uint8_t>(frequency), static_cast<uint8_t>(frequency >> 8)};
    // Cmd3 1 marks a fixed setting, matching what the reader finds in the reply's Cmd3.
    return Execute(kVerticalFrequencySet, 1, data, sizeof data);
}

int Cmd2DisplayCommands::SendVerticalFrequency(int flushInput) {
    return SendSetting(Lib(), kVerticalFrequencyQuery, flushInput);
}

int Cmd2DisplayCommands::ReadVerticalFrequencyReply(bool& automatic, uint16_t& setting, uint16_t& measured) {
    CProjMsg reply;
    // This checks that Cmd3 is 0 or 1 but accepts any length, so the length must be tested before
    // the data words are read.
    const int result = ReadReply(kVerticalFrequencyQuery, reply);
    if (result != kCmd2Ok) return result;
    // L 2: the measured frequency alone (a fixed setting shares it); L 4: setting, then measured.
    const int length = reply.Length();
    // Leaves before any output is written, so a reply of bad length does not disturb the caller's
    // variables.
    if (length != 2 && length != 4) {
        LogError(kVerticalFrequencyBadLength);
        return kCmd2Failed;
    }
    automatic = reply.m_cmd3 == 0;
    // In automatic mode the first word is not a setting, so 0 is reported even if the reply has
    // four bytes.
    setting = automatic ? 0 : reply.DataWord(0);
    // The measured value is the last word: offset 0 for length 2, offset 2 for length 4. With a
    // fixed setting and length 2, setting and measured are thus the same word.
    measured = reply.DataWord(length - 2);
    return kCmd2Ok;
}

int Cmd2DisplayCommands::QueryVerticalFrequency(bool& automatic, uint16_t& setting, uint16_t& measured) {
    // The send half receives its flush argument from QueryPair. The read half captures the outputs
    // by reference, so they are filled by the time the call returns.
    return QueryPair([&](int flush) { return SendVerticalFrequency(flush); },
                     [&] { return ReadVerticalFrequencyReply(automatic, setting, measured); });
}

// ---- CMD2_VERTICAL_FREQUENCY_OFFSET ----

int Cmd2DisplayCommands::SetVerticalFrequencyOffset(int offset) {
    // Without this test the narrowing below would wrap: 200 would go out as the byte for -56.
    if (offset < INT8_MIN || offset > INT8_MAX) return Refuse();
    // Two's complement form of the offset: -5 becomes 0xFB.
    const uint8_t data = static_cast<uint8_t>(static_cast<int8_t>(offset));
    return Execute(kOffsetSet, 0, &data, 1);
}

int Cmd2DisplayCommands::SendVerticalFrequencyOffset(int flushInput) {
    return SendSetting(Lib(), kOffsetQuery, flushInput);
}

int Cmd2DisplayCommands::ReadVerticalFrequencyOffsetReply(int& offset) {
    int onWire;
    const int result = ReadSetting(Lib(), kOffsetQuery, onWire, true);
    if (result != kCmd2Ok) return result;
    // Restores the sign: the byte 0xFB, which is 251 when taken as unsigned, becomes -5. Without
    // the cast, negative offsets would come back as large positive ones.
    offset = static_cast<int8_t>(onWire);
    return kCmd2Ok;
}

// ---- CMD2_IMAGE_FILTER_DISABLE ----

int Cmd2DisplayCommands::SetImageFilterDisable(int value) {
    // Any value the projector may take, but only one that Cmd3 can carry.
    if (value < 0 || value > 0xFF) return Refuse();
    return Execute(kFilterSet, value);
}

int Cmd2DisplayCommands::SendImageFilterDisable(int flushInput) { return SendSetting(Lib(), kFilterQuery, flushInput); }
int Cmd2DisplayCommands::ReadImageFilterDisableReply(int& value) { return ReadSetting(Lib(), kFilterQuery, value); }

// ---- CMD2_FRAME_RATE_MULTIPLICATION ----

int Cmd2DisplayCommands::SetFrameRateMultiplication(int n, int m) {
    // Both limits keep the factors within their four bits, so they can't run into each other in
    // the packed byte.
    if (n < 1 || n > 2 || m < 1 || m > 6) return Refuse(kFrameRateInvalidParameter);
    // n takes the low four bits and m the high four: n 2 and m 5 give 2 + 80 = 82, or 0x52. The
    // largest value, 98, still fits the byte.
    const uint8_t data = static_cast<uint8_t>(n + 16 * m);
    return Execute(kFrameRateSet, 0, &data, 1);
}

int Cmd2DisplayCommands::SendFrameRateMultiplication(int flushInput) {
    return SendSetting(Lib(), kFrameRateQuery, flushInput);
}

// Undoes the packing of the set: 0x52 gives n 2 and m 5. The factors are passed on as the
// projector reports them, without applying the set's limits, and both outputs stay unchanged on
// failure.
int Cmd2DisplayCommands::ReadFrameRateMultiplicationReply(int& n, int& m) {
    int factors;
    const int result = ReadSetting(Lib(), kFrameRateQuery, factors, true);
    if (result != kCmd2Ok) return result;
    n = factors & 0x0F;
    m = factors >> 4;
    return kCmd2Ok;
}

int Cmd2DisplayCommands::QueryFrameRateMultiplication(int& n, int& m) {
    // Uses this class's own send and read methods, so a NACK code from the reader can be told
    // apart in the same way as in a separate read.
    return QueryPair([&](int flush) { return SendFrameRateMultiplication(flush); },
                     [&] { return ReadFrameRateMultiplicationReply(n, m); });
}
