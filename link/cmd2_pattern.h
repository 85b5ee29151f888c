#pragma once
// What the projector shows and how it shapes the image: test patterns, the compositing, fade and
// overlay settings of the two planes, 3D, the scalar calibration values and the sequence sets
// (cmd2_pattern.cpp).
#include <cstdint>

#include "link/cmd2_family.h"

class ILinkProgress;

class Cmd2PatternCommands : public Cmd2Family<Cmd2PatternCommands> {
public:
    // A pattern (kTestPattern*) at a frequency in hertz, sent in hundredths (0 to 655.35 Hz;
    // the modes off and change-frequency aside, another is refused unsent); the file modes
    // take a name of at most kTestPatternNameMax characters (a longer one is refused unsent).
    // The indicator (or none) shows what is being done while the projector switches.
    int SetTestPatternEnable(int mode, float frequencyHz, const CString& fileName, ILinkProgress* progress);
    int SendTestPatternEnable(int flushInput);
    // The pattern shown: off, a built-in one with its frequency, or a file with frequency and name.
    int ReadTestPatternEnableReply(int& mode, float& frequencyHz, CString& name);

    // 1; -3, -4 refused; -1 invalid reply; -2 no reply.
    int SendCompositeControl(int flushInput);
    int ReadCompositeControlReply(int& mode);
    int SendFadeA(int flushInput);
    int ReadFadeAReply(int& value);
    int SendFadeB(int flushInput);
    int ReadFadeBReply(int& value);
    // Plane 0 (A) or 1 (B). The view port's column and row are signed; the frame-buffer mode is
    // 0 to 3.
    int SendViewPortControl(int plane, int flushInput);
    int ReadViewPortControlReply(int plane, int& column, int& row);
    int SendOverlayFrameBufferControl(int plane, int flushInput);
    int ReadOverlayFrameBufferControlReply(int plane, int& mode);

    // 3D: the four configuration bytes, the dark time (setting; the reply adds the actual dark
    // time) and the output reference's delay and phase. Readers: 1; -3, -4 refused; else 0.
    int Set3dControl(uint8_t byte0, uint8_t byte1, uint8_t byte2, uint8_t byte3);
    int Send3dControl(int flushInput);
    int Read3dControlReply(uint8_t& byte0, uint8_t& byte1, uint8_t& byte2, uint8_t& byte3);
    int Query3dControl(uint8_t& byte0, uint8_t& byte1, uint8_t& byte2, uint8_t& byte3);
    int Set3dDarkTimeAdjustment(uint16_t value);
    int Send3dDarkTimeAdjustment(int flushInput);
    int Read3dDarkTimeAdjustmentReply(uint16_t& first, uint16_t& second);
    int Query3dDarkTimeAdjustment(uint16_t& first, uint16_t& second);
    int Set3dLrOutputReferenceDelay(int16_t first, int16_t second);
    int Send3dLrOutputReferenceDelay(int flushInput);
    int Read3dLrOutputReferenceDelayReply(int16_t& first, int16_t& second);
    int Query3dLrOutputReferenceDelay(int16_t& first, int16_t& second);

    // The four values (index 0 to 3), each a fraction from 0 to 1 (FloatToFraction16). Reader:
    // 1; -1 invalid reply, or another index answered (the projector's status, logged); -2 no
    // reply; -3 no access. Set: 1; -1 invalid reply or a status; -2 not sent or no reply; -3 no
    // access; 0 for an index or value refused unsent. A value too small for the fraction goes
    // out as its smallest step, never as the code that reads back as 1.
    int SendScalarCalibration(int index, int flushInput);
    int ReadScalarCalibrationReply(int index, float& value);
    int SetScalarCalibration(int index, float value);

    // kind kSequenceSetNonCinema or kSequenceSetCinema, value the set (0 to 255).
    int SetSequenceSetSelect(int kind, int value);
    int SendSequenceSetSelect(int flushInput);
    // The five bytes: unused, the non-cinema and cinema choice, the sets marked for each.
    int ReadSequenceSetSelectReply(uint8_t selection[5]);
    int SendSequenceSetsAvailable(int flushInput);
    int ReadSequenceSetsAvailableReply(int& count);
    // The 16-byte descriptor of a set (index 0 to 255).
    int SendSequenceSetData(int index, int flushInput);
    int ReadSequenceSetDataReply(int index, uint8_t descriptor[16]);
};

// Modes of CMD2_TEST_PATTERN_ENABLE (Cmd3).
constexpr uint8_t kTestPatternOff = 0x00;
constexpr uint8_t kTestPatternFile = 0x01;
constexpr uint8_t kTestPatternFileOverlaid = 0x02;  // over the pattern shown
constexpr uint8_t kTestPatternCheckerboard = 0x11;
constexpr uint8_t kTestPatternCalibrationFirst = 0x20;  // 0x20 to 0x24
constexpr uint8_t kTestPatternCalibrationLast = 0x24;
constexpr uint8_t kTestPatternChangeFrequency = 0xFF;
constexpr int kTestPatternNameMax = 118;

// Kinds of CMD2_SEQUENCE_SET_SELECT (Cmd3 of the set).
constexpr uint8_t kSequenceSetNonCinema = 1;
constexpr uint8_t kSequenceSetCinema = 2;
constexpr int kSequenceSetDescriptorBytes = 16;
