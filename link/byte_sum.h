#pragma once
// The protocol's checksum: the byte sum modulo 256. Summed in blocks into a wide accumulator,
// which the compiler vectorises; a byte-at-a-time loop costs a full frame about 70 µs.
#include <cstddef>
#include <cstdint>

inline uint8_t ByteSum(const uint8_t* p, size_t n) {
    uint32_t total = 0;
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        uint32_t block = 0;
        for (size_t j = 0; j < 64; ++j) block += p[i + j];
        total += block;
    }
    for (; i < n; ++i) total += p[i];
    return static_cast<uint8_t>(total);
}
