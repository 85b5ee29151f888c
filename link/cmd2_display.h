#pragma once
// Display path and image-processing commands: the ACTIVE data port, the sources and packing of
// the inputs, the processing path and the image switches (cmd2_display.cpp).
//
// Most settings are one small number in Cmd3. Set‹Cmd› (value) refuses a value outside its range
// unsent (0, no text) and logs "X command succeeded" on status 0; Send‹Cmd› (flushInput) sends
// the query; Read‹Cmd›Reply (value) takes the reply's Cmd3 when it is within the range. Every
// failure is 0; the readers marked NACK give -3 and -4 for those refusals.
#include <cstdint>

#include "link/cmd2_family.h"

class Cmd2DisplayCommands : public Cmd2Family<Cmd2DisplayCommands> {
public:
    // 0 to 7; NACK.
    int SetActiveDataPortSelect(int value);
    int SendActiveDataPortSelect(int flushInput);
    int ReadActiveDataPortSelectReply(int& value);
    // 0 to 3.
    int SetPort292ASource(int value);
    int SendPort292ASource(int flushInput);
    int ReadPort292ASourceReply(int& value);
    int SetPort292BSource(int value);
    int SendPort292BSource(int flushInput);
    int ReadPort292BSourceReply(int& value);
    // 0 to 8.
    int SetPort292DualSource(int value);
    int SendPort292DualSource(int flushInput);
    int ReadPort292DualSourceReply(int& value);
    // 0 to 2.
    int SetDviASourceTypeAndPacking(int value);
    int SendDviASourceTypeAndPacking(int flushInput);
    int ReadDviASourceTypeAndPackingReply(int& value);
    int SetDviBSourceTypeAndPacking(int value);
    int SendDviBSourceTypeAndPacking(int flushInput);
    int ReadDviBSourceTypeAndPackingReply(int& value);
    // 0 to 31.
    int SetDviDualTwinSourceTypeAndPacking(int value);
    int SendDviDualTwinSourceTypeAndPacking(int flushInput);
    int ReadDviDualTwinSourceTypeAndPackingReply(int& value);
    // 0 to 2; the set waits up to 22 s. The reply carries no data.
    int SetProcessingPathSelect(int value);
    int SendProcessingPathSelect(int flushInput);
    int ReadProcessingPathSelectReply(int& value);
    // 0 to 1, no data in the reply.
    int SetImageScalerBypass(int value);
    int SendImageScalerBypass(int flushInput);
    int ReadImageScalerBypassReply(int& value);

    // Read only here (the Sys-Config page builds their sets); no data in the reply.
    int SendSmpteFieldBit(int flushInput);
    int ReadSmpteFieldBitReply(int& value);                // 0 to 1
    int SendPullDown32Enable(int flushInput);
    int ReadPullDown32EnableReply(int& value);             // 0 to 1
    int SendPullDownOffset(int flushInput);
    int ReadPullDownOffsetReply(int& value);               // 0 to 4
    int SendPullDownResynchronization(int flushInput);
    int ReadPullDownResynchronizationReply(int& value);    // 0 to 1
    int SendImageFreezeEnable(int flushInput);
    int ReadImageFreezeEnableReply(int& value);            // 0 to 1
    int SendImageOrientationSelect(int flushInput);
    int ReadImageOrientationSelectReply(int& value);       // 0 to 3
    int SendBlankImage(int flushInput);
    int ReadBlankImageReply(int& value);                   // 0 to 1
    // The three bypass flags (bits 0 to 2) in the reply's one data byte.
    int SendLutBypass(int flushInput);
    int ReadLutBypassReply(int& value);
    // value 1 when the mirror is parked (the projector says 0), else 0.
    int SendMirrorPark(int flushInput);
    int ReadMirrorParkReply(int& value);

    // Frequencies in hundredths of a hertz. Automatic, or a frequency of 0, sends the automatic
    // form; a frequency that does not fit 16 bits is refused unsent.
    int SetVerticalFrequency(bool automatic, int frequency);
    int SendVerticalFrequency(int flushInput);
    // The reader waits up to 9 s: the setting (0 when automatic) and the frequency measured.
    int ReadVerticalFrequencyReply(bool& automatic, uint16_t& setting, uint16_t& measured);
    int QueryVerticalFrequency(bool& automatic, uint16_t& setting, uint16_t& measured);
    // A signed byte, in hundredths of a hertz (-128 to 127; others refused unsent).
    int SetVerticalFrequencyOffset(int offset);
    int SendVerticalFrequencyOffset(int flushInput);
    int ReadVerticalFrequencyOffsetReply(int& offset);
    // The value travels in Cmd3 (0 to 255); NACK.
    int SetImageFilterDisable(int value);
    int SendImageFilterDisable(int flushInput);
    int ReadImageFilterDisableReply(int& value);
    // n 1 or 2, m 1 to 6 (others refused with a text); NACK.
    int SetFrameRateMultiplication(int n, int m);
    int SendFrameRateMultiplication(int flushInput);
    int ReadFrameRateMultiplicationReply(int& n, int& m);
    int QueryFrameRateMultiplication(int& n, int& m);
};
