#pragma once
// Cryptographically secure random bytes (getrandom).
#include <cstddef>

namespace plat {

// Fills buf with len random bytes; false only when the kernel source failed.
bool SecureRandom(void* buf, std::size_t len);

}  // namespace plat
