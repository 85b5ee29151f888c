#pragma once
// The factory password is kept only as a salted PBKDF2-HMAC-SHA256 hash, never in clear:
//   "pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>"
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest Sha256(const void* data, std::size_t length);
Sha256Digest HmacSha256(const void* key, std::size_t keyLength, const void* data, std::size_t length);
void Pbkdf2HmacSha256(const std::string& password, const std::vector<uint8_t>& salt, uint32_t iterations,
                      uint8_t* out, std::size_t outLength);

constexpr uint32_t kPasswordIterations = 200000;

// A new hash with a fresh random salt; empty when the random source failed.
std::string HashPassword(const std::string& password, uint32_t iterations = kPasswordIterations);
// False for a wrong password and for a stored text that is not a hash of this form.
bool VerifyPassword(const std::string& stored, const std::string& typed);
bool IsPasswordHash(const std::string& stored);

}  // namespace quillon
