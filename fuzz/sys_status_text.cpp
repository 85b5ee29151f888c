// The Sys-Status page's decoding of the projector's status block, extended status and A/D
// readings: any reply data of any length L. Nothing is read beyond L (the sanitizers see the
// fuzzer's buffer end at L), and every text keeps its shape.
#include <string>

#include "display/sys_status_text.h"
#include "fuzz/fuzz_target.h"

namespace {

// Lines that each end in CR LF, with no other CR or LF inside.
bool WholeLines(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    }
    return text.empty() || (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

LUMORA_FUZZ_TARGET(sys_status_text) {
    const std::string status = sysstatus::StatusLines(data, size);
    FUZZ_CHECK(WholeLines(status));
    FUZZ_CHECK(status.rfind("Summary Status:\r\n", 0) == 0);
    FUZZ_CHECK(Count(status, "Detailed Status:\r\n") == 1);
    FUZZ_CHECK((size < sysstatus::kExtendedLength) == (Count(status, "(requires Release 6.0 or later)") == 1));
    FUZZ_CHECK(size >= 70 || Count(status, "Frame Rate Multiplication") == 0);
    FUZZ_CHECK(size >= sysstatus::kFormatterLength || Count(status, "Fmt") == 0);

    const std::string temperature = sysstatus::TemperatureText(data, size);
    FUZZ_CHECK(temperature.empty() == (size <= sysstatus::kTemperatureByte));
    FUZZ_CHECK(WholeLines(temperature));

    const std::string smpte = sysstatus::SmpteText(data, size);
    uint32_t a = 0, b = 0;
    FUZZ_CHECK(sysstatus::SmpteTotals(data, size, a, b) == (size >= sysstatus::kSmpteLength));
    FUZZ_CHECK(WholeLines(smpte) && Count(smpte, "\r\n") == (size >= sysstatus::kSmpteLength ? 4u : 2u));

    // One row per four bytes, each of four "  XX" fields but the last.
    const std::string rows = sysstatus::ExtendedStatusRows(data, size);
    const size_t rowCount = (size + 3) / 4;
    FUZZ_CHECK(Count(rows, "] =") == rowCount);
    FUZZ_CHECK(Count(rows, "\r\n") == (rowCount > 0 ? rowCount - 1 : 0));
    FUZZ_CHECK(rows.empty() || rows.compare(rows.size() - 2, 2, "\r\n") != 0);

    if (size >= sysstatus::kAdLength) {
        const std::string ad = sysstatus::AdValuesText(data);
        FUZZ_CHECK(WholeLines(ad) && Count(ad, "V  (") == 8);
    }
    if (size > 0) FUZZ_CHECK(sysstatus::GpiValuesText(data[0]).size() == 20 + 8 * 3);
    return 0;
}
