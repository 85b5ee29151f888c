#pragma once
// A log sink that drops every row, for benchmarks that time the link and not the log.
#include <string>

#include "link/link_host.h"

class NullSink : public ILogSink {
public:
    void AddEntry(const std::string&) override {}
    void ShowLog() override {}
    void ClearLog() override {}
};
