#pragma once
// Quillon's settings in the settings store (program "quillon"): the remembered projector
// address, the factory-default address, the factory password (as a hash) and the parameters of
// the check value.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/settings.h"
#include "terminal/check_value.h"

namespace quillon {

using AddressBytes = std::array<uint8_t, 4>;  // first byte first: 10.1.2.3 is {10, 1, 2, 3}

constexpr char kSettingsProgram[] = "quillon";

constexpr char kAddressKey[] = "SOFTWARE\\Ostrelle\\Quillon\\IPAddress";
constexpr char kLastAddressValue[] = "LastIPAddr";                // DWORD: the bytes in order, first lowest
constexpr char kFactoryDefaultAddressValue[] = "FactoryDefaultIPAddr";  // DWORD, the same layout
constexpr AddressBytes kFactoryDefaultAddress = {192, 168, 1, 100};

constexpr char kFactoryKey[] = "SOFTWARE\\Ostrelle\\Quillon\\Factory";
constexpr char kPasswordHashValue[] = "PasswordHash";     // string, see terminal/password_hash.h
constexpr char kCheckPolynomialValue[] = "CheckPolynomial";  // DWORD, low 16 bits
constexpr char kCheckInitialValue[] = "CheckInitial";        // DWORD, low 16 bits
constexpr char kCheckTableValue[] = "CheckTable";            // binary: 256 entries of 2 bytes, high byte first
constexpr char kCheckByteOrderValue[] = "CheckByteOrder";    // string such as "AaBb"

constexpr std::size_t kMaxFactoryPasswordLength = 12;
constexpr char kSetPasswordOption[] = "--set-factory-password";

// The DWORD whose little-endian bytes are the address bytes in order.
uint32_t AddressToDword(const AddressBytes& bytes);
AddressBytes AddressFromDword(uint32_t value);

std::optional<AddressBytes> ReadLastAddress(const plat::SettingsStore& store);
void WriteLastAddress(plat::SettingsStore& store, const AddressBytes& bytes);  // failures are silent
// The address the bar shows when none is remembered.
AddressBytes FactoryDefaultAddress(const plat::SettingsStore& store);

// Missing or unusable values keep their defaults (CRC-16/CCITT, 0xFFFF, "AaBb").
CheckValueParams LoadCheckValueParams(const plat::SettingsStore& store);

// The stored hash, when a usable one is there.
std::optional<std::string> FactoryPasswordHash(const plat::SettingsStore& store);
// Refuses an empty password and one longer than the password box takes; *why says so.
bool SetFactoryPassword(plat::SettingsStore& store, const std::string& password, std::string* why,
                        uint32_t iterations = 0 /* 0: the default */);
// What the Factory Info command says while no password is set.
std::string FactoryPasswordUnsetText(const plat::SettingsStore& store);

// The "--set-factory-password" command of the program: asks twice on the terminal (without
// echo), stores the hash and returns the exit code.
int RunSetFactoryPassword(plat::SettingsStore& store);

// "<current folder>/quillon.log": taken once at program start, so that later changes of the
// current folder do not move the log file.
std::string LogPathInCurrentFolder();

}  // namespace quillon
