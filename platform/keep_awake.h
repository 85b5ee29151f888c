#pragma once
// Keeping the machine and its display from going to sleep while a long job runs, the way a
// desktop program asks for it: the screen saver's inhibit call on the session bus and a sleep
// lock of the login manager on the system bus, each where there is one; nothing otherwise.
#include <string>

namespace plat {

class IAwakeInhibitor {
public:
    virtual ~IAwakeInhibitor() = default;
    // Asks that neither the screen saver nor sleep start; true when some part of the system
    // took the request. Another Inhibit before Release is not made.
    virtual bool Inhibit(const std::string& application, const std::string& reason) = 0;
    virtual void Release() = 0;
};

// The system's inhibitor (D-Bus, loaded when first used).
IAwakeInhibitor& SystemAwakeInhibitor();
// The inhibitor in use; a test may put its own (nullptr restores the system's).
void SetAwakeInhibitor(IAwakeInhibitor* inhibitor);
IAwakeInhibitor& AwakeInhibitor();

}  // namespace plat
