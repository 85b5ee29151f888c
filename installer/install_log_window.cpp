/*
 * Splits a log text into rows for the shared log window; a CR LF pair leaves an empty piece that
 * adds no row, and the last added row is shown once at the end.
 */
#include "installer/install_log_window.h"

#include "resources/tavrine/install_log_resources.h"

namespace {
constexpr int kEntryColumnWidth = 1200;
}

CInstallLogWindow::CInstallLogWindow(CWnd* parent) : CLogWindow(IDD_INSTALL_LOG, kEntryColumnWidth, parent) {}

void CInstallLogWindow::AddEntry(const std::string& text) {
    int last = -1;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        if (end > start) last = AddRow(text.substr(start, end - start));
        start = end + 1;
    }
    if (last >= 0) ShowRow(last);
}
