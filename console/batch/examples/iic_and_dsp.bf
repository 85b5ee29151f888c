; Lumora Cinema(TM) Batch File
; Board check: the EEPROM on the IIC bus keeps what is written, and the signal processor answers.
STOP_ON_ERROR
IIC_WRITE 50 00 5A A5          ; sub-address 0, then two bytes
IIC_READ 50 1 00 2 VERIFY 5A A5
IIC_READ 50 1 02 2             ; the next two bytes, shown only
RAW_DSP_MESSAGE 01 02 1 12345678
EXPECTED_RECEIVED_DSP_MESSAGE 01 02 1 12345678
RAW_MESSAGE 4 62 01 00 00      ; version of component 1
EXPECTED_RECEIVED_MESSAGE 5 62 01
LOOP 2
