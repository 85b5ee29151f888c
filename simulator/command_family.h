#pragma once
// A command family of the simulator: its state (a part of Config) and its handlers, in
// commands_<family>.h/.cpp. The family's header declares
//     struct PortState { ... };                        // the fields its answers give
//     class PortCommands final : public CommandFamily {
//     public:
//         using State = PortState;
//         using CommandFamily::CommandFamily;
//         void Install() override;                     // SetHandler for each of its codes
//     };
// and simulator/families.h lists it once: Config is built from every family's State, and the
// projector installs every family's handlers when it is made.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "simulator/projector_fs.h"

namespace sim {

class Projector;
struct Config;
struct Frame;
struct Request;

// A handler answers one request. Returning false sends nothing (silence). A handler may push
// several replies (pipelined answers go out in order). Handlers run on the service thread without
// the simulator's lock held: they may call the Projector's methods, but must not block.
using Handler = std::function<bool(const Request& request, std::vector<Frame>* replies)>;

// The projector owns its families for its whole life, so their handlers may capture them.
class CommandFamily {
public:
    explicit CommandFamily(Projector& projector) : projector_(projector) {}
    virtual ~CommandFamily() = default;
    CommandFamily(const CommandFamily&) = delete;
    CommandFamily& operator=(const CommandFamily&) = delete;

    virtual void Install() = 0;
    // At every Start, before the ports open; false fails the start.
    virtual bool Start() { return true; }

protected:
    void SetHandler(uint8_t cmd2, Handler handler);
    // A bridged message's handler (type 6 requests, by Cmd2).
    void SetBridgeHandler(uint8_t cmd2, Handler handler);
    // Runs f on the state under the simulator's lock (handlers hold no lock of their own).
    template <class F>
    auto WithState(F&& f) {
        std::lock_guard<std::mutex> lock(StateMutex());
        return f(StateConfig());
    }
    // From a handler only: action runs on the service thread once the replies to this request
    // have been written out in full.
    void AfterReply(std::function<void()> action);
    // Service thread: sets the pseudo-terminal's speed and records it.
    bool SwitchSerialRate(int baud);
    // From a handler only: the replies to this request go out after ms (a long operation).
    void DelayReplies(int ms);
    // Service thread: the reboot after a reset (see MaintenanceState::resetDelayMs).
    void Reboot(int delayMs, bool acceptAndDrop);
    // The file system, as Projector::Fs gives it.
    FsAccess Fs();

private:
    std::mutex& StateMutex();
    Config& StateConfig();

    Projector& projector_;
};

// The families of a projector, in the order they are installed. State holds every family's
// state, as the bases of Config.
template <class... Family>
struct FamilyList {
    struct State : Family::State... {};

    static std::vector<std::unique_ptr<CommandFamily>> Make(Projector& projector) {
        std::vector<std::unique_ptr<CommandFamily>> families;
        (families.push_back(std::make_unique<Family>(projector)), ...);
        return families;
    }
};

}  // namespace sim
