#pragma once
// Message maps: each dialog class binds (event, control id) to a handler method.
//
//   class CMyDlg : public CDialog { ... DECLARE_MESSAGE_MAP() };
//   BEGIN_MESSAGE_MAP(CMyDlg, CDialog)
//       ON_BN_CLICKED(IDC_RUN, &CMyDlg::OnRun)
//       ON_EN_KILLFOCUS(IDC_PATH, &CMyDlg::OnPathKillFocus)
//   END_MESSAGE_MAP()
//
// Handlers take no argument or a const fw::Event&. A class's entries come before those of
// its base, so a derived class can take over an event the base handles.
//
// A control class handles its own notifications with reflected entries; they run before the
// dialog's map, which then no longer gets the event:
//   BEGIN_MESSAGE_MAP(CMyEdit, CEdit)
//       ON_WM_KEYDOWN()                                  // void OnKeyDown(unsigned, unsigned, unsigned)
//       ON_CONTROL_REFLECT(EN_UPDATE, &CMyEdit::OnUpdate)
//   END_MESSAGE_MAP()
#include <functional>
#include <initializer_list>
#include <vector>

#include "framework/types.h"

class CWnd;

namespace fw {

struct Event {
    EventCode code = EV_CLICKED;
    int id = 0;               // the control's id; the command of EV_SYSCOMMAND
    CWnd* control = nullptr;  // the control's object
    int item = -1;            // list row or item, where there is one
    int pos = 0;              // slider position for EV_SCROLL; the parameter of EV_SYSCOMMAND
};

// The message-map id of reflected entries: the control's own notifications.
constexpr int kReflectedId = -0x10000;

struct MapEntry {
    EventCode code;
    int id;
    std::function<void(CWnd& self, const Event& ev)> handler;
};

struct MessageMap {
    MessageMap(const MessageMap* base, std::initializer_list<MapEntry> entries)
        : base(base), entries(entries) {}
    const MessageMap* base;
    std::vector<MapEntry> entries;
    const MapEntry* Find(EventCode code, int id) const;  // this map, then its bases
};

template <class T>
MapEntry MakeEntry(EventCode code, int id, void (T::*fn)()) {
    return MapEntry{code, id, [fn](CWnd& self, const Event&) { (static_cast<T&>(self).*fn)(); }};
}

template <class T>
MapEntry MakeEntry(EventCode code, int id, void (T::*fn)(const Event&)) {
    return MapEntry{code, id, [fn](CWnd& self, const Event& ev) { (static_cast<T&>(self).*fn)(ev); }};
}

// ON_WM_SYSCOMMAND: the class's `void OnSysCommand(unsigned id, long param)`.
template <class T>
MapEntry MakeSysCommandEntry(void (T::*fn)(unsigned, long)) {
    return MapEntry{EV_SYSCOMMAND, 0, [fn](CWnd& self, const Event& ev) {
                        (static_cast<T&>(self).*fn)(static_cast<unsigned>(ev.id), static_cast<long>(ev.pos));
                    }};
}

// ON_WM_TIMER: the class's `void OnTimer(int id)`.
template <class T>
MapEntry MakeTimerEntry(void (T::*fn)(int)) {
    return MapEntry{EV_TIMER, 0, [fn](CWnd& self, const Event& ev) { (static_cast<T&>(self).*fn)(ev.id); }};
}

// ON_WM_KEYDOWN: the class's `void OnKeyDown(unsigned key, unsigned repeat, unsigned flags)`.
// It calls its base's OnKeyDown to let the control handle the key; without that call the key
// is dropped.
template <class T>
MapEntry MakeKeyDownEntry(void (T::*fn)(unsigned, unsigned, unsigned)) {
    return MapEntry{EV_KEY_DOWN, 0, [fn](CWnd& self, const Event& ev) {
                        (static_cast<T&>(self).*fn)(static_cast<unsigned>(ev.id), 1u, 0u);
                    }};
}

}  // namespace fw

// Notification codes of edits, for ON_CONTROL_REFLECT.
constexpr fw::EventCode EN_SETFOCUS = fw::EV_SET_FOCUS;
constexpr fw::EventCode EN_KILLFOCUS = fw::EV_KILL_FOCUS;
constexpr fw::EventCode EN_CHANGE = fw::EV_EDIT_CHANGE;
constexpr fw::EventCode EN_UPDATE = fw::EV_EDIT_UPDATE;

#define DECLARE_MESSAGE_MAP() \
protected:                    \
    const ::fw::MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                    \
    const ::fw::MessageMap* theClass::GetMessageMap() const {     \
        using ThisClass [[maybe_unused]] = theClass;              \
        static const ::fw::MessageMap map_(baseClass::GetMessageMap(), {

#define END_MESSAGE_MAP() \
        });               \
        return &map_;     \
    }

#define ON_EVENT(code, id, fn) ::fw::MakeEntry<ThisClass>(code, id, fn),
#define ON_BN_CLICKED(id, fn) ON_EVENT(::fw::EV_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_EVENT(::fw::EV_EDIT_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_EVENT(::fw::EV_EDIT_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_EVENT(::fw::EV_SET_FOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_EVENT(::fw::EV_KILL_FOCUS, id, fn)
#define ON_KILLFOCUS(id, fn) ON_EVENT(::fw::EV_KILL_FOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_EVENT(::fw::EV_SEL_CHANGE, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_EVENT(::fw::EV_SEL_CHANGE, id, fn)
#define ON_LVN_ITEMCHANGED(id, fn) ON_EVENT(::fw::EV_SEL_CHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_EVENT(::fw::EV_DOUBLE_CLICKED, id, fn)
#define ON_NM_DBLCLK(id, fn) ON_EVENT(::fw::EV_DOUBLE_CLICKED, id, fn)
#define ON_SCROLL(id, fn) ON_EVENT(::fw::EV_SCROLL, id, fn)
#define ON_WM_SYSCOMMAND() ::fw::MakeSysCommandEntry<ThisClass>(&ThisClass::OnSysCommand),
#define ON_WM_TIMER() ::fw::MakeTimerEntry<ThisClass>(&ThisClass::OnTimer),
#define ON_DTN_DATETIMECHANGE(id, fn) ON_EVENT(::fw::EV_DATETIME_CHANGE, id, fn)
#define ON_CONTROL_REFLECT(code, fn) ON_EVENT(code, ::fw::kReflectedId, fn)
#define ON_WM_KEYDOWN() ::fw::MakeKeyDownEntry<ThisClass>(&ThisClass::OnKeyDown),
