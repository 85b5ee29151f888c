/*
 * Turns one line of text into an action on a Projector and returns the answer to print.
 * ApplyControlLine splits the line into words, builds and queues a Fault for the fault commands,
 * carries out the other commands at once and passes the words of an fs- command to
 * ApplyFileControl. The small parsers check form and range first, so a line with a bad argument is
 * answered with an error before the projector is changed. Nothing is remembered here between
 * lines; what lasts is held by the projector.
 */
#include "simulator/control.h"

#include "simulator/projector_stage.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace sim {

// Nothing ties this text to the parser: a command, range or argument changed below has to be
// changed here by hand.
const char kControlHelp[] =
    "Commands on standard input, one per line (COUNT: how many requests, default 1, -1 = until\n"
    "\"clear\"; numbers are decimal or 0x-hex); each is answered \"ok\" or \"error: ...\":\n"
    "  silence [COUNT]                 no reply\n"
    "  delay MS [COUNT]                the reply goes out MS ms late\n"
    "  split N1,N2,... MS1,MS2,... [COUNT]\n"
    "                                  the reply in pieces: Ni bytes after MSi ms (the last\n"
    "                                  piece takes the rest), e.g. \"split 3,0 0,200\"\n"
    "  badsum [COUNT]                  the reply's checksum byte is one too high\n"
    "  nack BYTE0 BYTE1 [COUNT]        a NACK with these reason bytes, e.g. \"nack 0x08 0x00\"\n"
    "  drop [COUNT]                    close the connection instead of replying\n"
    "  oversize LENGTH TRAILER [COUNT] a header announcing LENGTH bytes, then TRAILER zero bytes\n"
    "  clear                           forget all pending faults\n"
    "  hangup CHANNEL                  close CHANNEL's connection now\n"
    "  send CHANNEL HEX...             write bytes now, e.g. \"send tcp0 05 62 01 00 00 63\"\n"
    "  version COMPONENT=0xVALUE       the CMD2_VERSION answer for a component\n"
    "  stage BOARD FORMATTER VERSION   a projector as the installer reads it: BOARD e2, fib, efib,\n"
    "                                  ffib or none, FORMATTER 0 to 6, every component at VERSION\n"
    "                                  (e.g. \"stage efib 2 0x08010032\")\n"
    "File faults (they stay until changed; STATUS 0 turns a refusal off):\n"
    "  fs-select read|write STATUS     read or write selects answer STATUS\n"
    "  fs-break read|write N STATUS    a transfer stops after N data pieces: every later piece\n"
    "                                  gets STATUS (0: no answer); N = -1 turns it off\n"
    "  fs-refuse files|dirs CMD3       the first listing request answers CMD3 with L 0\n"
    "                                  (files 3: login level too low)\n"
    "  fs-space FREE TOTAL             the disk space in bytes\n"
    "  fs-list-end MS                  a named listing's end marker goes out MS ms late\n"
    "  fs-clear                        every file fault off\n"
    "CHANNEL is tcp0, tcp1, tcp2, serial or bridge.\n";

namespace {

// Accepts a text only if all of it is one number from min to max, and writes the result only on
// success. Base 0 lets the prefix choose the notation, so 16 and 0x10 are equal.
bool ParseLong(const std::string& text, long min, long max, long* out) {
    // strtol reads an empty text as 0 and stops at its end, which would pass the tests below.
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it, so an old error would otherwise reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < min || v > max) return false;
    *out = v;
    return true;
}

// Appends to the list, so the caller passes an empty one: "3,0" gives 3 and 0. An empty item in
// the middle, as in "3,,4", fails, and so does an empty text, which yields no item at all. After a
// failure the list may hold the items read so far.
bool ParseList(const std::string& text, std::vector<int>* out) {
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        long v;
        if (!ParseLong(item, 0, 1000000, &v)) return false;
        out->push_back(static_cast<int>(v));
    }
    return !out->empty();
}

bool ParseChannel(const std::string& name, Channel* out) {
    static const std::pair<const char*, Channel> names[] = {
        {"tcp0", Channel::Tcp0}, {"tcp1", Channel::Tcp1}, {"tcp2", Channel::Tcp2},
        {"serial", Channel::Serial}, {"bridge", Channel::Bridge}};
    for (const auto& [n, ch] : names) {
        if (name == n) {
            *out = ch;
            return true;
        }
    }
    return false;
}

// Expects at least one word, the command itself. Each branch tests the number of words first, and
// the short-circuit keeps w[1] and later words from being read when they are absent.
std::string ApplyFileControl(Projector& projector, const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    long a = 0, b = 0;
    if (cmd == "fs-clear") {
        if (w.size() != 1) return "error: wrong number of arguments";
        // Assigning a fresh object resets every fault field, including any added to FsFaults
        // later.
        projector.Fs()->faults = FsFaults();
        return "ok";
    }
    if (cmd == "fs-select") {
        if (w.size() != 3 || (w[1] != "read" && w[1] != "write") || !ParseLong(w[2], 0, 255, &a))
            return "error: expected read|write STATUS";
        auto fs = projector.Fs();
        (w[1] == "read" ? fs->faults.readSelectStatus : fs->faults.writeSelectStatus) = static_cast<uint8_t>(a);
        return "ok";
    }
    if (cmd == "fs-break") {
        if (w.size() != 4 || (w[1] != "read" && w[1] != "write") || !ParseLong(w[2], -1, 1000000, &a) ||
            !ParseLong(w[3], 0, 255, &b))
            return "error: expected read|write N STATUS";
        auto fs = projector.Fs();
        (w[1] == "read" ? fs->faults.readBreak : fs->faults.writeBreak) = {static_cast<int>(a), static_cast<uint8_t>(b)};
        return "ok";
    }
    if (cmd == "fs-refuse") {
        if (w.size() != 3 || (w[1] != "files" && w[1] != "dirs") || !ParseLong(w[2], 0, 255, &a))
            return "error: expected files|dirs CMD3";
        auto fs = projector.Fs();
        (w[1] == "files" ? fs->faults.listFilesRefusal : fs->faults.listDirectoriesRefusal) = static_cast<uint8_t>(a);
        return "ok";
    }
    if (cmd == "fs-list-end") {
        if (w.size() != 2 || !ParseLong(w[1], 0, 600000, &a)) return "error: expected MS";
        projector.Fs()->faults.listEndDelayMs = static_cast<int>(a);
        return "ok";
    }
    if (cmd == "fs-space") {
        // The upper limit is the largest 32-bit value, so the casts to uint32_t below lose
        // nothing.
        if (w.size() != 3 || !ParseLong(w[1], 0, 0xFFFFFFFFL, &a) || !ParseLong(w[2], 0, 0xFFFFFFFFL, &b))
            return "error: expected FREE TOTAL";
        projector.Fs()->SetDiskSpace(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
        return "ok";
    }
    return "error: unknown command " + cmd;
}

}  // namespace

// Splits at the first equals sign: "0x01=0x08000092" gives component 1 and that version. A second
// sign stays in the value and makes it fail, as does an empty half. Both outputs are written only
// when both halves are valid.
bool ParseVersionAssignment(const std::string& text, uint8_t* component, uint32_t* value) {
    auto eq = text.find('=');
    long c, v;
    if (eq == std::string::npos || !ParseLong(text.substr(0, eq), 0, 255, &c) ||
        !ParseLong(text.substr(eq + 1), 0, 0xFFFFFFFFL, &v))
        return false;
    *component = static_cast<uint8_t>(c);
    *value = static_cast<uint32_t>(v);
    return true;
}

std::string ApplyControlLine(Projector& projector, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    // A blank line is no command and gets an empty answer, neither ok nor an error.
    if (w.empty()) return "";
    const std::string& cmd = w[0];

    // Fault commands: fixed arguments, then an optional count.
    static const std::pair<const char*, size_t> faultArgs[] = {
        {"silence", 0}, {"delay", 1}, {"split", 2}, {"badsum", 0},
        {"nack", 2},    {"drop", 0},  {"oversize", 2}};
    for (const auto& [name, nargs] : faultArgs) {
        if (cmd != name) continue;
        // The word count tells whether a count was given: delay has one argument, so "delay 200"
        // is two words and keeps the default count of Fault, while "delay 200 3" is three words
        // and sets it to 3.
        if (w.size() != 1 + nargs && w.size() != 2 + nargs) return "error: wrong number of arguments";
        Fault f;
        long v;
        if (w.size() == 2 + nargs) {
            // Zero is refused because it would ask for a fault that applies to no request; -1 is
            // allowed as the mark for no limit.
            if (!ParseLong(w.back(), -1, 1000000, &v) || v == 0) return "error: bad count";
            f.count = static_cast<int>(v);
        }
        if (cmd == "silence") {
            f.kind = Fault::Silence;
        } else if (cmd == "delay") {
            if (!ParseLong(w[1], 0, 600000, &v)) return "error: bad delay";
            f.kind = Fault::Delay;
            f.delayMs = static_cast<int>(v);
        } else if (cmd == "split") {
            f.kind = Fault::Split;
            if (!ParseList(w[1], &f.pieces) || !ParseList(w[2], &f.pauses)) return "error: bad split lists";
        } else if (cmd == "badsum") {
            f.kind = Fault::BadChecksum;
        } else if (cmd == "nack") {
            long b1;
            if (!ParseLong(w[1], 0, 255, &v) || !ParseLong(w[2], 0, 255, &b1)) return "error: bad NACK byte";
            f.kind = Fault::Nack;
            f.nack0 = static_cast<uint8_t>(v);
            f.nack1 = static_cast<uint8_t>(b1);
        } else if (cmd == "drop") {
            // Only oversize is left here. A name added to faultArgs needs its own branch before
            // this one, or it would be parsed as oversize.
            f.kind = Fault::Drop;
        } else {
            long trailer;
            // The announced length must fit the 16-bit field. The trailer is checked separately
            // and need not match it.
            if (!ParseLong(w[1], 0, 0xFFFF, &v) || !ParseLong(w[2], 0, 0x10000, &trailer))
                return "error: bad oversize arguments";
            f.kind = Fault::OversizeHeader;
            f.announcedLength = static_cast<uint16_t>(v);
            f.trailerBytes = static_cast<int>(trailer);
        }
        projector.PushFault(f);
        return "ok";
    }

    if (cmd == "clear") {
        if (w.size() != 1) return "error: wrong number of arguments";
        projector.ClearFaults();
        return "ok";
    }
    if (cmd == "hangup" || cmd == "send") {
        Channel ch;
        if (w.size() < 2 || !ParseChannel(w[1], &ch)) return "error: bad channel";
        if (cmd == "hangup") {
            if (w.size() != 2) return "error: wrong number of arguments";
            projector.DropConnection(ch);
            return "ok";
        }
        std::vector<uint8_t> bytes;
        for (size_t i = 2; i < w.size(); ++i) {
            char* end = nullptr;
            // Bytes are read in base 16 even without a prefix, so "62" is 0x62 here but decimal 62
            // in the other commands. A negative or overflowing number comes back from strtoul as a
            // huge value and fails the 0xFF test.
            unsigned long b = std::strtoul(w[i].c_str(), &end, 16);
            if (w[i].empty() || *end != '\0' || b > 0xFF) return "error: bad byte " + w[i];
            bytes.push_back(static_cast<uint8_t>(b));
        }
        if (bytes.empty()) return "error: no bytes";
        return projector.SendRaw(ch, bytes) ? "ok" : "error: channel not connected";
    }
    if (cmd == "version") {
        uint8_t comp;
        uint32_t value;
        if (w.size() != 2 || !ParseVersionAssignment(w[1], &comp, &value))
            return "error: expected COMPONENT=0xVALUE";
        projector.SetVersion(comp, value);
        return "ok";
    }
    if (cmd == "stage") {
        static const std::pair<const char*, int> boards[] = {
            {"e2", kBoardE2}, {"fib", kBoardFib}, {"efib", kBoardEfib}, {"ffib", kBoardFfib}, {"none", kBoardRefused}};
        ProjectorStage stage;
        // The word count is tested inside the search: with any other number of words no board
        // matches, and the test below stops before it reads w[2] or w[3]. The word none is a real
        // entry that selects kBoardRefused, not a failed search.
        const auto board = std::find_if(std::begin(boards), std::end(boards),
                                        [&](const auto& b) { return w.size() == 4 && w[1] == b.first; });
        long formatter, version;
        if (board == std::end(boards) || !ParseLong(w[2], 0, kFormatterCount - 1, &formatter) ||
            !ParseLong(w[3], 0, 0xFFFFFFFFL, &version))
            return "error: expected BOARD FORMATTER VERSION";
        stage.formatterBoard = board->second;
        stage.formatter = static_cast<int>(formatter);
        stage.version = static_cast<uint32_t>(version);
        projector.Update([&](Config& c) { Stage(c, stage); });
        return "ok";
    }
    // rfind with position 0 can match only at the start of the word, so it is a prefix test.
    if (cmd.rfind("fs-", 0) == 0) return ApplyFileControl(projector, w);
    return "error: unknown command " + cmd;
}

}  // namespace sim
