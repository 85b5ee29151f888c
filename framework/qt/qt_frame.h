#pragma once
// Internal to the Qt backend: frame windows (menu bar, toolbar, status bar, accelerators), fonts,
// the font dialog, printing and the clipboard. Includes Qt.
#include <QDialog>
#include <QFont>
#include <optional>
#include <string>

#include "framework/backend.h"
#include "framework/qt/qt_internal.h"

namespace fwqt {

// qt_backend.cpp: runs a box or dialog over its owner, which alone is disabled meanwhile.
int RunBox(QtBackend::Impl& d, QDialog& box, const fw::Window* owner);

// qt_frame.cpp
void BuildFrameBars(QtBackend::Impl& d, Node& frame);
void ApplyFrameBars(Node& frame, const fw::FrameBars& bars);
// The face asked for when it is installed, else the system's fixed-pitch font, at the size asked.
QFont ToQFont(const fw::FontSpec& font);
std::optional<fw::FontSpec> RunFontDialog(QtBackend::Impl& d, const fw::FontDialogRequest& request);
// pdfPath not empty: to that PDF file, without asking.
fw::PrintResult PrintText(QtBackend::Impl& d, const fw::PrintRequest& request, const std::string& pdfPath);

}  // namespace fwqt
