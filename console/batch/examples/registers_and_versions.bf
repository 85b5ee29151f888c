# Lumora Cinema(tm) Vexo Batch File
# Production check: the control program and the main application are recent enough, the
# interface FPGA keeps what is written, its low byte can be changed alone, a test pattern shows.
STOP_ON_ERROR
MINIMUM_VERSION CONTROL_PROGRAM 92
MINIMUM_VERSION ARM_MAIN_APP 100
INTF_FPGA_POKE 20 12345678
INTF_FPGA_PEEK 20 12345678
INTF_FPGA_POKE 20 AB FF          ; read, keep the upper bytes, write the low byte
INTF_FPGA_PEEK 20 123456AB
INTF_FPGA_PEEK 20 AB 000000FF    ; only the low byte is compared
PROC_FPGA_POKE 40 BEEF
PROC_FPGA_PEEK 40 BEEF
TEST_PATTERN_FREQ 24
TEST_PATTERN_OFF
