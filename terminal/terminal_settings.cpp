/*
 * Reads and writes the terminal's stored settings and sets the factory password from the console.
 * Addresses are stored as one DWORD, and the check-value parameters are laid one by one over their
 * defaults. RunSetFactoryPassword asks twice and hands the text to SetFactoryPassword, which
 * stores only a hash; FactoryPasswordHash reads that hash back.
 */
#include "terminal/terminal_settings.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "terminal/password_hash.h"

namespace quillon {

uint32_t AddressToDword(const AddressBytes& b) {
    return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}

AddressBytes AddressFromDword(uint32_t v) {
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}

std::optional<AddressBytes> ReadLastAddress(const plat::SettingsStore& store) {
    uint32_t v = 0;
    // Only a failed read gives nullopt; a stored 0 counts as an address and comes back as 0.0.0.0.
    if (!store.GetDword(kAddressKey, kLastAddressValue, &v)) return std::nullopt;
    return AddressFromDword(v);
}

void WriteLastAddress(plat::SettingsStore& store, const AddressBytes& bytes) {
    store.SetDword(kAddressKey, kLastAddressValue, AddressToDword(bytes));
}

AddressBytes FactoryDefaultAddress(const plat::SettingsStore& store) {
    uint32_t v = 0;
    if (store.GetDword(kAddressKey, kFactoryDefaultAddressValue, &v)) return AddressFromDword(v);
    return kFactoryDefaultAddress;
}

CheckValueParams LoadCheckValueParams(const plat::SettingsStore& store) {
    CheckValueParams p;
    uint32_t v = 0;
    if (store.GetDword(kFactoryKey, kCheckPolynomialValue, &v)) p.polynomial = static_cast<uint16_t>(v);
    if (store.GetDword(kFactoryKey, kCheckInitialValue, &v)) p.initial = static_cast<uint16_t>(v);
    std::vector<uint8_t> bytes;
    // The table is taken whole or not at all: unless it has exactly 512 bytes, p.table keeps its
    // default. Entry i comes from bytes 2i and 2i+1, so 0x12 0x34 becomes 0x1234.
    if (store.GetBinary(kFactoryKey, kCheckTableValue, &bytes) && bytes.size() == 512) {
        CrcTable table{};
        for (size_t i = 0; i < 256; ++i) table[i] = static_cast<uint16_t>((bytes[2 * i] << 8) | bytes[2 * i + 1]);
        p.table = table;
    }
    std::string order;
    if (store.GetString(kFactoryKey, kCheckByteOrderValue, &order) && ValidByteOrder(order)) p.byteOrder = order;
    return p;
}

std::optional<std::string> FactoryPasswordHash(const plat::SettingsStore& store) {
    std::string stored;
    // A stored text that is not a usable hash is treated like a missing one, so Factory Info then
    // reports that no password is set.
    if (!store.GetString(kFactoryKey, kPasswordHashValue, &stored) || !IsPasswordHash(stored)) return std::nullopt;
    return stored;
}

bool SetFactoryPassword(plat::SettingsStore& store, const std::string& password, std::string* why,
                        uint32_t iterations) {
    auto refuse = [why](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    if (password.empty()) return refuse("The factory password must not be empty.");
    // The same limit applies in OnFactoryInfo, which turns away longer input, so a longer password
    // could be stored but never used.
    if (password.size() > kMaxFactoryPasswordLength)
        return refuse("The factory password takes at most " + std::to_string(kMaxFactoryPasswordLength) +
                      " characters.");
    const std::string hash = HashPassword(password, iterations != 0 ? iterations : kPasswordIterations);
    // An empty hash is the sign of failure; returning here keeps the earlier stored password in
    // place.
    if (hash.empty()) return refuse("No random salt could be made for the password.");
    if (!store.SetString(kFactoryKey, kPasswordHashValue, hash))
        return refuse("The settings file " + store.FilePath() + " could not be written.");
    return true;
}

std::string FactoryPasswordUnsetText(const plat::SettingsStore& store) {
    return std::string("No factory password is set.\n\nSet one with \"quillon ") + kSetPasswordOption +
           "\"; it is kept as a salted hash in " + store.FilePath() + ".";
}

namespace {

std::string AskHidden(const char* prompt) {
    std::fputs(prompt, stdout);
    std::fflush(stdout);
    termios saved{};
    // When input comes from a pipe or file there is no echo to switch off, and the line is read as
    // it is.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (tty) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        // Puts the saved modes back, or the shell would stay without echo. The line break stands
        // in for the user's Enter, which was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stdout);
    }
    // getline removes only the LF, so a piped line ending in CR LF would otherwise leave a CR in
    // the password.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace

int RunSetFactoryPassword(plat::SettingsStore& store) {
    const std::string first = AskHidden("New factory password: ");
    const std::string second = AskHidden("Repeat it: ");
    // Two empty entries, as at the end of input, pass this test and are refused by
    // SetFactoryPassword.
    if (first != second) {
        std::fputs("The two entries differ; nothing was changed.\n", stderr);
        return 1;
    }
    std::string why;
    if (!SetFactoryPassword(store, first, &why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    std::printf("The factory password is set.\n");
    return 0;
}

std::string LogPathInCurrentFolder() {
    std::error_code ec;
    // The error_code form reports failure without throwing; the bare file name then serves as the
    // path.
    const std::filesystem::path cwd = std::filesystem::current_path(ec);
    return ec ? std::string("quillon.log") : (cwd / "quillon.log").string();
}

}  // namespace quillon
