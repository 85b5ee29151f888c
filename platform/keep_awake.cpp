// The freedesktop way of keeping a machine awake, through libdbus loaded at run time (it is on
// every desktop system; without it nothing is asked): the screen saver's Inhibit on the session
// bus, and the login manager's sleep and idle lock on the system bus, each only where its bus
// is there. No bus is ever started for the purpose.
#include "platform/keep_awake.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "platform/dynlib.h"

namespace plat {
namespace {

// The parts of libdbus's C interface used here.
struct DBusErrorRec {
    // The layout has to match libdbus's DBusError, because the library writes through a pointer to
    // it; the dummy bits and the padding only hold their places.
    const char* name;
    const char* message;
    unsigned int dummy1 : 1;
    unsigned int dummy2 : 1;
    unsigned int dummy3 : 1;
    unsigned int dummy4 : 1;
    unsigned int dummy5 : 1;
    void* padding1;
};
using Connection = void;
using Message = void;
// These values belong to libdbus's binary interface. The type codes are the letters of D-Bus
// signatures, and kTypeInvalid ends a variable argument list.
constexpr int kBusSession = 0;
constexpr int kBusSystem = 1;
constexpr int kTypeInvalid = 0;
constexpr int kTypeString = 's';
constexpr int kTypeUint32 = 'u';
constexpr int kTypeUnixFd = 'h';
// Calls block the calling thread, so this is also the longest that one unanswered request holds it
// up.
constexpr int kCallTimeoutMs = 1000;

// The library and the entry points taken from it. The pointers may be called only after Load has
// returned true, and only while lib stays open.
struct DBusApi {
    DynLib lib;
    void (*errorInit)(DBusErrorRec*) = nullptr;
    void (*errorFree)(DBusErrorRec*) = nullptr;
    Connection* (*busGetPrivate)(int, DBusErrorRec*) = nullptr;
    void (*setExitOnDisconnect)(Connection*, unsigned) = nullptr;
    void (*connectionClose)(Connection*) = nullptr;
    void (*connectionUnref)(Connection*) = nullptr;
    Message* (*newMethodCall)(const char*, const char*, const char*, const char*) = nullptr;
    unsigned (*appendArgs)(Message*, int, ...) = nullptr;
    Message* (*sendWithReplyAndBlock)(Connection*, Message*, int, DBusErrorRec*) = nullptr;
    unsigned (*getArgs)(Message*, DBusErrorRec*, int, ...) = nullptr;
    void (*messageUnref)(Message*) = nullptr;

    bool Load() {
        if (lib.IsOpen()) return true;
        const std::array<const char*, 2> names = {"libdbus-1.so.3", "libdbus-1.so"};
        if (!lib.OpenFirst(names)) return false;
        bool ok = true;
        // Casts each address to the type of the pointer it fills; one missing symbol turns ok
        // false for good.
        auto get = [&](auto& fn, const char* symbol) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(lib.Symbol(symbol));
            ok = ok && fn != nullptr;
        };
        get(errorInit, "dbus_error_init");
        get(errorFree, "dbus_error_free");
        get(busGetPrivate, "dbus_bus_get_private");
        get(setExitOnDisconnect, "dbus_connection_set_exit_on_disconnect");
        get(connectionClose, "dbus_connection_close");
        get(connectionUnref, "dbus_connection_unref");
        get(newMethodCall, "dbus_message_new_method_call");
        get(appendArgs, "dbus_message_append_args");
        get(sendWithReplyAndBlock, "dbus_connection_send_with_reply_and_block");
        get(getArgs, "dbus_message_get_args");
        get(messageUnref, "dbus_message_unref");
        // An open lib means a complete table to the test at the top of Load, so a library that
        // lacks a symbol must not stay open.
        if (!ok) lib.Close();
        return ok;
    }
};

// Tells only that a socket has this name, not that a bus answers on it; a dead one shows up later
// as a failed connection.
bool SocketExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// A session bus the program already has (never one started on demand).
bool HaveSessionBus() {
    // An address in the environment is enough by itself. Without one, the usual place is tried,
    // such as /run/user/1000/bus.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != '\0' && SocketExists(std::string(runtime) + "/bus");
}

bool HaveSystemBus() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') return true;
    return SocketExists("/run/dbus/system_bus_socket") || SocketExists("/var/run/dbus/system_bus_socket");
}

// Holds up to two independent locks: the screen saver's, alive through session_ and named by
// cookie_, and the login manager's, alive through sleepFd_. Inhibit counts as successful with
// either of them, and Release gives back whichever is held.
class DBusInhibitor final : public IAwakeInhibitor {
public:
    ~DBusInhibitor() override { Release(); }

    bool Inhibit(const std::string& application, const std::string& reason) override {
        // A repeated call asks for nothing new and only tells whether a lock is held. As active_
        // is set before the attempt, a failed attempt is not repeated until Release has cleared
        // it.
        if (active_) return session_ != nullptr || sleepFd_ >= 0;
        active_ = true;
        if (!api_.Load()) return false;
        if (HaveSessionBus()) InhibitScreenSaver(application, reason);
        if (HaveSystemBus()) InhibitSleep(application, reason);
        return session_ != nullptr || sleepFd_ >= 0;
    }

    void Release() override {
        active_ = false;
        // session_ is set only after a successful Load, so the function pointers are valid here.
        // With no lock held, Release does nothing but clear its state, and the destructor can call
        // it again.
        if (session_ != nullptr) {
            Message* m = api_.newMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                            "org.freedesktop.ScreenSaver", "UnInhibit");
            if (m != nullptr) {
                // The cookie tells the screen saver which inhibition ends; it is meaningful only
                // while session_ is set.
                api_.appendArgs(m, kTypeUint32, &cookie_, kTypeInvalid);
                Call(session_, m);
            }
            CloseConnection(session_);
        }
        if (sleepFd_ >= 0) ::close(sleepFd_);
        sleepFd_ = -1;
    }

private:
    Connection* Open(int bus) {
        DBusErrorRec error;
        api_.errorInit(&error);
        // A private connection is shared with no other user of libdbus in the process, so closing
        // it here disturbs nobody.
        Connection* c = api_.busGetPrivate(bus, &error);
        api_.errorFree(&error);
        // By default libdbus ends the whole process when a bus connection obtained this way is
        // lost; a bus that goes away must not take the program with it.
        if (c != nullptr) api_.setExitOnDisconnect(c, 0);
        return c;
    }
    void CloseConnection(Connection*& c) {
        // libdbus wants a private connection closed before its last reference goes. The parameter
        // is a reference, so that session_ itself becomes null.
        api_.connectionClose(c);
        api_.connectionUnref(c);
        c = nullptr;
    }
    // The reply, or nullptr; the request is released.
    Message* Call(Connection* c, Message* request) {
        DBusErrorRec error;
        api_.errorInit(&error);
        Message* reply = api_.sendWithReplyAndBlock(c, request, kCallTimeoutMs, &error);
        // The error's text is not used, but it may own memory, so it is freed whatever the
        // outcome.
        api_.errorFree(&error);
        api_.messageUnref(request);
        return reply;
    }

    // The screen saver keeps its inhibition while the connection that asked stays open.
    void InhibitScreenSaver(const std::string& application, const std::string& reason) {
        Connection* c = Open(kBusSession);
        if (c == nullptr) return;
        Message* m = api_.newMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                        "org.freedesktop.ScreenSaver", "Inhibit");
        const char* app = application.c_str();
        const char* why = reason.c_str();
        Message* reply = nullptr;
        // String arguments are passed as the address of a char pointer, hence the local app and
        // why. If they cannot be appended, Call never sees the message and it is released here
        // instead.
        if (m != nullptr && api_.appendArgs(m, kTypeString, &app, kTypeString, &why, kTypeInvalid)) reply = Call(c, m);
        else if (m != nullptr) api_.messageUnref(m);
        bool ok = false;
        if (reply != nullptr) {
            DBusErrorRec error;
            api_.errorInit(&error);
            // getArgs checks the type as well: a reply that does not carry an unsigned 32-bit
            // number counts as a refusal.
            ok = api_.getArgs(reply, &error, kTypeUint32, &cookie_, kTypeInvalid) != 0;
            api_.errorFree(&error);
            api_.messageUnref(reply);
        }
        // On success session_ takes over the connection and keeps it open until Release; otherwise
        // it is closed at once.
        if (ok) session_ = c;
        else CloseConnection(c);
    }

    // The login manager's lock lasts as long as its descriptor is open.
    void InhibitSleep(const std::string& application, const std::string& reason) {
        Connection* c = Open(kBusSystem);
        if (c == nullptr) return;
        Message* m = api_.newMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                        "org.freedesktop.login1.Manager", "Inhibit");
        // One request covers both suspending and the idle action; the mode "block" forbids them
        // until the lock is released, where "delay" would only put them off for a while.
        const char* what = "sleep:idle";
        const char* who = application.c_str();
        const char* why = reason.c_str();
        const char* mode = "block";
        Message* reply = nullptr;
        if (m != nullptr && api_.appendArgs(m, kTypeString, &what, kTypeString, &who, kTypeString, &why, kTypeString,
                                            &mode, kTypeInvalid))
            reply = Call(c, m);
        else if (m != nullptr)
            api_.messageUnref(m);
        if (reply != nullptr) {
            DBusErrorRec error;
            api_.errorInit(&error);
            int fd = -1;
            // libdbus hands out a duplicate of the descriptor that the caller owns, so it outlives
            // the reply and has to be closed in Release.
            if (api_.getArgs(reply, &error, kTypeUnixFd, &fd, kTypeInvalid) != 0) sleepFd_ = fd;
            api_.errorFree(&error);
            api_.messageUnref(reply);
        }
        // Unlike the screen saver's, this connection is not needed any longer, whether or not a
        // lock was given.
        CloseConnection(c);
    }

    DBusApi api_;
    bool active_ = false;
    Connection* session_ = nullptr;
    uint32_t cookie_ = 0;
    int sleepFd_ = -1;
};

// Not owned: whoever sets it keeps it alive while it is in use. Null stands for the system's
// inhibitor.
IAwakeInhibitor* g_inhibitor = nullptr;

}  // namespace

IAwakeInhibitor& SystemAwakeInhibitor() {
    // Kept for the process's life: libdbus stays loaded (its own data with it), and what it
    // holds at exit is let go with the process's connections.
    static DBusInhibitor* const inhibitor = new DBusInhibitor;
    return *inhibitor;
}

void SetAwakeInhibitor(IAwakeInhibitor* inhibitor) { g_inhibitor = inhibitor; }
// The system's inhibitor is created only when it is first needed, so a program that sets its own
// beforehand does not touch libdbus through this call.
IAwakeInhibitor& AwakeInhibitor() { return g_inhibitor ? *g_inhibitor : SystemAwakeInhibitor(); }

}  // namespace plat
