#pragma once
// The installer's log window: the shared log window with a wider entry column, where a text of
// several lines becomes one row per line.
#include <string>

#include "linkui/log_window.h"

class CInstallLogWindow : public CLogWindow {
public:
    explicit CInstallLogWindow(CWnd* parent = nullptr);  // created hidden

    // One row per non-empty line of text (lines end at CR or LF), each with its own time; a
    // text without such a line adds none. Then the last row is shown.
    void AddEntry(const std::string& text) override;
};
