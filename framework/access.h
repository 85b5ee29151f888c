#pragma once
// Internal to the framework: what the core may reach of a CWnd that programs may not.
#include <memory>

#include "framework/wnd.h"

struct FwAccess {
    static const fw::MessageMap* Map(const CWnd& w) { return w.GetMessageMap(); }
    static bool ChildNotify(CWnd& w, const fw::Event& ev) { return w.OnChildNotify(ev); }
    static void Close(CWnd& w) { w.OnClose(); }
    static void SysCommand(CWnd& w, unsigned id, long param) { w.OnSysCommand(id, param); }
    static bool Accepts(const CWnd& w, fw::Kind kind) { return w.AcceptsKind(kind); }
    static void SetWindow(CWnd& w, fw::Window* ws) { w.m_ws = ws; }
};

namespace fw {
// A top-level window stops being the active one (hidden): the next one takes over.
void ActivateNext(Window* leaving);
}
