#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs (fuzz/corpus/<target>/) from cases of the test suite.

Run from anywhere: python3 fuzz/seeds.py. The files are committed; run it again only to change
them.
"""
import os
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(type_, cmd2, cmd3, data=b""):
    n = len(data)
    head = bytes([type_, cmd2, cmd3, n & 0xFF, n >> 8])
    return head + data + bytes([(cmd2 + cmd3 + (n & 0xFF) + (n >> 8) + sum(data)) & 0xFF])


def le32(v):
    return v.to_bytes(4, "little")


def entry(size, attributes, name):
    return le32(size) + bytes([0, 30, 12, 15, 6, 25, 20, attributes]) + name


def checksummed(text):
    """A bracket command whose "&" checksum matches: the signed sum of the bytes after "(" ."""
    total = sum(b - 256 if b >= 0x80 else b for b in text[1:])
    return text + str(total & 0xFF).encode()


def control(piece, serial=False, timeout=0, reader=0):
    """The control byte of link_receive and file_sys_replies."""
    return bytes([piece | (8 if serial else 0) | (timeout << 4) | (reader << 4)])


def image_input(flags, parameter, image, replies=b""):
    """The input of flash_images: control, parameter, the file's length, the file, the replies."""
    return bytes([flags, parameter]) + len(image).to_bytes(2, "little") + image + replies


def pattern(n):
    return bytes((i * 13 + (i >> 8)) & 0xFF for i in range(n))


FLASH_ACK = frame(3, 0x83, 0x00)


VERSION = frame(5, 0x62, 0x01, le32(0x08000092))
NACK = frame(1, 0x62, 0x00, bytes([0x02, 0x00]))
RATE_OK = bytes([0x03, 0x42, 0x00, 0x00, 0x00, 0x42])

SEEDS = {
    "link_receive": {
        "version_reply": control(7, timeout=5) + VERSION,
        "pipelined_bytewise_serial": control(0, serial=True, timeout=3) + VERSION + NACK + RATE_OK,
        "bad_checksum_then_good": control(5, timeout=4) + VERSION[:-1] + bytes([VERSION[-1] ^ 1]) + VERSION,
        "oversize_header": control(6, timeout=6) + bytes([5, 0x62, 0, 0xFF, 0xFF]) + bytes(300) + VERSION,
        "incomplete": control(2, serial=True, timeout=1) + VERSION[:7],
        "long_reply_in_pieces": control(5, timeout=7) + frame(5, 0x28, 0, bytes(range(256)) * 8),
    },
    "file_sys_replies": {
        "directories": control(7, reader=0) + b"\x00"
        + frame(5, 0x80, 0x10, entry(0, 0x10, b"FONTS"))
        + frame(5, 0x80, 0x11, entry(0xFFFFFFF0, 0x21, b"BIG.BIN\x00junk"))
        + frame(5, 0x80, 0x01),
        "directory_short_entry": control(1, serial=True, reader=0) + b"\x00"
        + frame(5, 0x80, 0x11, bytes([1]) * 11) + frame(5, 0x80, 0x11, entry(3, 0, b"")) + frame(5, 0x80, 0x01),
        "files": control(6, reader=1) + b"\x0c"
        + frame(5, 0x20, 0x0C, entry(4096, 0x20, b"THEATRE1")) + frame(5, 0x20, 0x03) + frame(5, 0x20, 0x01),
        "select_active": control(7, reader=2) + b"\x00"
        + frame(5, 0x21, 0x0C, b"\x01SHOW1") + frame(5, 0x21, 0x0C, b"\x00AB\x00CD")
        + frame(5, 0x21, 0x0C, b"\x80") + frame(1, 0x21, 0x0C, b"\x20\x00") + frame(5, 0x20, 0x0C, b"\x01"),
    },
    "discovery_reply": {
        "answer": frame(9, 0, 0, bytes([127, 0, 0, 1]) + b"Lumora Projector"),
        "name_with_nul": frame(9, 0, 0, bytes([127, 0, 1, 2]) + b"AB\x00CD"),
        "no_name": frame(9, 0, 0, bytes([127, 0, 1, 1])),
        "longest": frame(9, 0, 0, bytes([127, 0, 1, 3]) + b"N" * 490),
        "one_too_long": frame(9, 0, 0, bytes([127, 0, 0, 2]) + b"X" * 491),
        "short_address": frame(9, 0, 0, bytes([127, 0, 0])),
        "request": bytes([8, 0, 0, 0, 0, 0]),
    },
    "bracket_command": {
        "query": b"\x00(SST?)",
        "numbers_first": b"\x00(1005 7 SST?)",
        "override": b"\x01\x09\x00(1005 7 SST?)",
        "challenge": b"\x00(FCT? 7 32)",
        "factory_record": b'\x00(FCT 0 2008 7 4 13 45 30 "Halden" "SN0001" " " 0)',
        "letters": b"\x00($ 1 2 3 XYZ M5 K S-2 # km7 -1 70000 123456)",
        "longest_string": b'\x00(XYZ "' + b"x" * 254 + b'" 1)',
        "checksum": b"\x00(& ABC 1 2 207  ",
        "checksum_high_byte": b"\x00" + checksummed(b"(& ABC \xe9 1 2 "),
        "nul_inside": b"\x00(XYZ 1\x002)",
    },
    "reply_framer": {
        "two_replies_bytewise": b"\x00(SST 1)(PWR 0)",
        "escapes_and_junk": b"\x04junk(FCT 7 1 2)\\)(a\\(b)\x00(x\\\\)",
        "restart": b"\x10(FCT 7 (FCT 0 2008 7 4 13 45 30 \"A\" \"B\" \"C\" 1)",
        "unclosed": b"\xff(ACK" + b"y" * 600,
    },
    "settings_file": {
        "kinetra": b'lumora-settings 1\nkey "SOFTWARE\\Zentarix\\Kinetra\\ProjComm"\ndword "IpAddress" 2\n'
        b'string "PutRootFilePath" "/home/%22a%25b%0A"\nbinary "Bytes" [00ff7F80]\nbinary "None" []\n'
        b'# a comment\n\nkey "SOFTWARE\\Zentarix\\Kinetra\\Discovery"\nstring "BroadcastAddress" "127.255.255.255"\n',
        "cut_off": b'lumora-settings 1\nkey "K"\ndword "A" 1',
        "out_of_range": b'lumora-settings 1\nkey "K"\ndword "A" 4294967296\n',
        "bad_escape": b'lumora-settings 1\nkey "K"\nstring "A" "bad %G1 escape"\n',
        "odd_hex": b'lumora-settings 1\nkey "K"\nbinary "A" [0a1]\n',
        "value_outside_key": b'lumora-settings 1\ndword "A" 1\n',
        "other_version": b"lumora-settings 2\n",
    },
    "flash_images": {
        "image_installed": image_input(7, 0x04, pattern(300), frame(5, 0x68, 0x20, b"\x02")
        + frame(3, 0x82, 0x00) + FLASH_ACK + frame(3, 0x84, 0x00)),
        "serial_three_pieces": image_input(5 | 8, 0x03, pattern(2 * 2048 + 5), frame(3, 0x82, 0x00)
        + frame(3, 0x83, 0x00) * 3 + frame(3, 0x84, 0x00)),
        "stream_breaks": image_input(6 | 8, 0x01, pattern(5 * 2048), frame(3, 0x82, 0x00)
        + frame(3, 0x83, 0x00) * 2 + frame(3, 0x83, 0x01) * 3),
        "install_refused": image_input(7, 0x00, pattern(10), frame(3, 0x82, 0x00) + frame(3, 0x83, 0x00)
        + frame(3, 0x84, 0x03)),
        "unknown_type": image_input(7, 0x10, pattern(10)),
        "file_short": image_input(7 | 0x20, 0x30, pattern(100)),
        "file_empty": image_input(7, 0x00, b""),
        "edid_written": image_input(7 | 0x10, 0, pattern(128), frame(3, 0x8F, 0x00)),
        "edid_wrong_size_status": image_input(3 | 0x10, 0, pattern(256), frame(3, 0x8F, 0x04)),
        "edid_nack": image_input(7 | 0x10, 0, pattern(256), frame(1, 0x8F, 0x00, b"\x20\x00")),
        "edid_255_bytes": image_input(7 | 0x10, 0, pattern(255), frame(3, 0x8F, 0x00)),
        "edid_short": image_input(7 | 0x10 | 0x20, 0, pattern(127)),
    },
}


def block(length, **bytes_):
    """A status block of `length` bytes, zero but for the bytes given as b<index>=value."""
    data = bytearray(length)
    for key, value in bytes_.items():
        data[int(key[1:])] = value
    return bytes(data)


# The status blocks and extended statuses of the Sys-Status page's tests (the reply data).
SEEDS["sys_status_text"] = {
    "all_clear": block(76, b14=25, b69=1),
    "summary_events": block(76, b0=0x05, b1=0x03, b2=0x1F, b14=25),
    "enclosure_tampered": block(76, b7=0x47, b14=25),
    "board_other_lines": block(76, b4=0x40, b6=0x80, b8=0x41, b9=0x21, b14=0x80),
    "macros": block(76, b20=1, b28=0x80, b14=126),
    "no_smpte": block(47, b0=0x02, b14=25),
    "extended_no_formatter": block(68, b48=0x13, b53=0x80, b67=0x81, b14=0xC9),
    "frame_rate_only": block(70, b68=0xFF, b69=0x05),
    "colour_bit_edges": block(76, b51=0x18, b59=0x08, b60=0x01, b63=0x08, b73=0x10),
    "short": block(10, b0=0x08, b9=0x80),
    "every_bit": bytes([0xFF] * 14 + [25] + [0xFF] * 61),
    "extended_six": bytes([0x00, 0x01, 0xA2, 0x3B, 0xFF, 0x05]),
    "extended_past_999": bytes([0x11] * 1004),
    "ad_readings": b"".join(v.to_bytes(2, "little") for v in (65535, 0, 32768, 1, 21845, 43690, 10923, 54613)),
}

# The batch interpreter: control byte, lines up to a zero byte, then the replies.
SEEDS["batch_lines"] = {
    "language": b"\x00; Lumora Cinema(TM) Batch File\r\nSTOP_ON_ERROR\nNO_STOP_ON_ERROR ; comment\n"
    b"DELAY 1001\nLOOP 2\n\"DELAY\" \"0\"x\nDEFAULT_STOP_ON_ERROR\nCLEAR_LOG_WINDOW\nDELAY \"1\nCD \\\n\x00",
    "raw": b"\x01RAW_MESSAGE 4 62 01 00 00\nEXPECTED_RECEIVED_MESSAGE 5 62 1 4 0 1 2 3 4\n"
    b"SEND_RAW_MESSAGE 2,10,0,1,0,7\nEXPECTED_RECEIVED_MESSAGE 2 10 0\nRAW_MESSAGE_TIMEOUT 0\n\x00"
    + frame(5, 0x62, 0x01, bytes([1, 2, 3, 4])),
    "dsp": b"\x05RAW_DSP_MESSAGE 7 8 2 AABBCCDD 11\nEXPECTED_RECEIVED_DSP_MESSAGE 7 8 2 AABBCCDD 11\n"
    b"RAW_DSP_MESSAGE 1 2 0\n\x00"
    + frame(3, 0x99, 0, bytes([7, 8, 2, 0, 0xDD, 0xCC, 0xBB, 0xAA, 0x11, 0, 0, 0]))
    + frame(3, 0x99, 0, bytes([1, 2, 5, 0])),
    "iic": b"\x0eIIC_WRITE 50 02 AA BB\nIIC_READ 50 1 02 3 VERIFY AA BB 55\nIIC_READ 50 0 4\n\x00"
    + frame(3, 0x14, 0) + frame(5, 0x14, 0, bytes([0x50, 3, 0xAA, 0xBB, 0x55])) + frame(5, 0x14, 0, bytes([0x50, 9, 1])),
    "files": b"\x06RENAME_FILE a b\nFILE_ATTRIBUTES RHSA f\nFILE_ATTRIBUTES rh f\nPUT_FILE x\n\x00"
    + frame(3, 0x81, 0) + frame(3, 0x85, 2),
    "library": b"\x02INTF_FPGA_POKE 10 FF 0F\nINTF_FPGA_PEEK 4005 1 FF\nPROC_FPGA_POKE 20 1\nPROC_FPGA_PEEK 3\n"
    b"SELECT_ACTIVE PCF SHOW1\nCD \\A\nDELETE_FILE x\nTEST_PATTERN GRID 24.5\nMINIMUM_VERSION ARM_MAIN_APP 1\n"
    b"REQUIRED_VERSION CONTROL_PROGRAM 92\nWARNING_MESSAGE x\nRESET\nRECONNECT\n\x00"
    + frame(5, 0x86, 3, le32(0x1234)) + frame(3, 0x86, 0) + frame(5, 0x86, 3, le32(5)) + frame(3, 0x86, 0)
    + frame(3, 0x21, 0) + frame(3, 0x81, 0) + frame(3, 0x81, 2) + frame(3, 0x11, 0)
    + frame(5, 0x62, 1, le32(0x08000092)) + frame(3, 0x91, 1),
}

# The release files of the installer's tests, and lines the grammar treats in its own ways.
RELEASE_FILES = os.path.join(HERE, "..", "tests", "installer", "release_files")
HEADER = b"; Lumora Cinema(R) Release Installation File\n"
SEEDS["release_file"] = {
    name.replace(".lumoracinema", ""): open(os.path.join(RELEASE_FILES, name), "rb").read()
    for name in sorted(os.listdir(RELEASE_FILES))
}
SEEDS["release_file"].update({
    "modular_flash_and_quotes": HEADER + b'NEW_RELEASE 8.1.50 "a b"\nFLASH SXGA_PLUS_MAIN_APP "x;y.bin"\n'
    b'EXECUTABLE_FILE INTF_FPGA_1 "" \\a"b c"\nVERIFY FFIB_START_CPLD_FPGA\r\nEND_NEW_RELEASE\nCLEANUP\n'
    b'DELETE_FILE \\x#y\n',
    "long_comment_line": HEADER + b"NEW_RELEASE 1.0.0\n;" + b"c" * 9998 + b"\n;" + b"c" * 9999 + b"DELETE_FILE \\a\n",
    "versions_at_their_limits": HEADER + b"RELEASE_INSTALLATION_VERSION 255.255.28\nNEW_RELEASE 255.255.65535\n"
    b"VERSION FFIB_LVDS_SAT_FPGA 0.0.0\nPREV_RELEASE +1.-0.2x\nVERSION PROC_FPGA 1.2.65536\n",
    "nul_and_unclosed_quote": HEADER + b"NEW_RELEASE 1.0.0\nDIRECTORY \\a\x00\"\nFILE 0 \"a b\n",
})

def openssl_pems():
    """A request and a certificate as the certificate tools' tests make them: keys made here, then
    dropped, so that no private key is kept."""
    with tempfile.TemporaryDirectory() as tmp:
        def run(*args):
            subprocess.run(["openssl", *args], cwd=tmp, check=True, capture_output=True)

        def read(name):
            with open(os.path.join(tmp, name), "rb") as f:
                return f.read()

        run("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", "k.pem", "-sha256", "-out", "csr.pem",
            "-subj", "/O=Org A/OU=Unit B/CN=Name C/dnQualifier=abc=")
        run("req", "-new", "-key", "k.pem", "-sha384", "-out", "csr384.pem", "-subj", "/CN=first/CN=second")
        run("req", "-x509", "-key", "k.pem", "-days", "20000", "-set_serial", "0x8A01", "-out", "cert.pem",
            "-subj", "/O=Org A/CN=Cert")
        run("req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout", "e.pem",
            "-out", "csrec.pem", "-subj", "/CN=ec")
        return read("csr.pem"), read("csr384.pem"), read("cert.pem"), read("csrec.pem")


# The certificate tools' files: a control byte (1 a certificate, 0 a request), then the file.
_csr, _csr384, _cert, _csrec = openssl_pems()
SEEDS["cert_codec"] = {
    "request_rsa2048": b"\x00" + _csr,
    "request_sha384_two_cn": b"\x00" + _csr384,
    "request_ec": b"\x00" + _csrec,
    "request_no_trailer": b"\x00" + _csr[:300],
    "certificate_generalized_time": b"\x01" + _cert,
    "certificate_crlf": b"\x01" + _cert.replace(b"\n", b"\r\n"),
    "tlv_overrun": b"\x00\x30\x83\xff\xff\xff\x02\x01",
    "tlv_high_tag_cut": b"\x01\x1f\x81\x81\x81",
    "base64_stray": b"\x00TWFuTQ==T",
}

# The key file: CR LF and LF lines, comments and quotes, and the refusals of one line each.
_attr, _key = b"0102030405060708", b"00112233445566778899AABBCCDDEEFF"
SEEDS["le_key_file"] = {
    "keys_mixed_line_ends": b"le Key File\r\n; comment\r\nLE_KEY 0x20 " + _attr + b" " + _key
    + b" 4294967295 x # c\r\nLE_KEY,a0b1c2d3,\"" + _attr + b"\"," + _key + b",0\n\";q\"\n",
    "bad_pair": b"LE KEY FILE\nLE_KEY 1 01020304050607ZZ " + _key + b" 5\n",
    "id_beyond_32_bits": b"LE KEY FILE\nLE_KEY 0x100000000 " + _attr + b" " + _key + b" 5\n",
    "open_quote": b"LE KEY FILE\nLE_KEY \"1 2\n",
    "not_a_key_file": b"LE KEY FILE \nLE_KEY 1 " + _attr + b" " + _key + b" 5\n",
}

# The special status sections: any reply data, read as each of the three sections.
SEEDS["service_status"] = {
    "task_form_a": le32(28) + b"IDLE\0\0\0\0" + le32(0x10000) + le32(0x800) + le32(0x120) + bytes([0, 1, 0, 0])
    + le32(1),
    "task_form_b_45": b"ALPHA\0\0\0" + le32(1) + le32(2) + le32(3) + b"BETA\0\0\0\0" + le32(5) + le32(6)
    + le32(7) + bytes(5),
    "dsp_odd_block": bytes([0, 0, 6, 4, 1, 2, 3, 4, 5, 6, 10, 11, 12, 13]),
    "ats_two_sections": bytes([2, 0, 0, 0, 12, 8, 0, 0]) + bytes(8) + le32(0x20001) + bytes(8),
    "ats_cut_table": bytes([3, 0, 0, 0, 8, 8]),
}

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, "corpus", target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
