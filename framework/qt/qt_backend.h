#pragma once
// The Qt 6 Widgets backend: every dialog template is rendered generically, one standard widget
// per control, and the widgets follow the window state both ways (program changes reach the
// widgets at once; the user's input reaches the program through fw::input). Message loops run
// as nested QEventLoops. This header does not include Qt, so programs can install the backend
// without depending on Qt themselves.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/backend.h"

namespace fwqt {

class QtBackend : public fw::Backend {
public:
    // Creates the QApplication; argc and argv must outlive the backend.
    QtBackend(int& argc, char** argv);
    ~QtBackend() override;
    QtBackend(const QtBackend&) = delete;
    QtBackend& operator=(const QtBackend&) = delete;

    // Runs `painted` once, right after the first top-level window has been painted.
    void OnFirstPaint(std::function<void()> painted);

    void WindowCreated(fw::Window& dialog) override;
    void WindowDestroying(fw::Window& w) override;
    void WindowChanged(fw::Window& w, fw::Change what) override;
    void EditAppended(fw::Window& edit, const std::string& dropped, const std::string& added) override;
    void Repaint(fw::Window& w) override;
    void Centre(fw::Window& top, const fw::Window* relativeTo) override;
    void Activated(fw::Window* top) override;
    void FocusChanged(fw::Window* w) override;
    void TimerSet(fw::Window& w, int id, int periodMs) override;
    void TimerKilled(fw::Window& w, int id) override;

    int MessageBox(const fw::MessageBoxRequest& request) override;
    std::optional<std::string> FileDialog(const fw::FileDialogRequest& request) override;

    void RunLoop(fw::Loop& loop) override;
    void WakeLoop(fw::Loop& loop) override;
    bool PumpMessage() override;
    bool MessageWaiting() override;
    void Post(std::function<void()> task) override;

    void Fault(const std::string& what) override;

    std::optional<std::string> ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    bool ClipboardHasText() override;
    void FontChanged(fw::Window& control, const fw::FontSpec& font) override;
    std::optional<fw::FontSpec> FontDialog(const fw::FontDialogRequest& request) override;
    fw::PrintResult Print(const fw::PrintRequest& request) override;
    void FrameCreated(fw::Window& frame) override;
    void FrameBarsChanged(fw::Window& frame, const fw::FrameBars& bars) override;

    // Prints go to this PDF file without the printer dialog (tests); empty: ask for a printer.
    void PrintToFile(std::string pdfPath);

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
    std::string printToFile_;
};

}  // namespace fwqt
