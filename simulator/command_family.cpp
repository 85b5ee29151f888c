/*
 * Passes the helpers of CommandFamily on to the Projector it belongs to. The bodies stand here
 * because they need the full Projector type, which the header only declares.
 */
#include "simulator/command_family.h"

#include <utility>

#include "simulator/projector_sim.h"

namespace sim {

void CommandFamily::SetHandler(uint8_t cmd2, Handler handler) { projector_.SetHandler(cmd2, std::move(handler)); }
void CommandFamily::SetBridgeHandler(uint8_t cmd2, Handler handler) {
    projector_.SetBridgeHandler(cmd2, std::move(handler));
}

void CommandFamily::AfterReply(std::function<void()> action) { projector_.AfterReply(std::move(action)); }

bool CommandFamily::SwitchSerialRate(int baud) { return projector_.SwitchSerialRate(baud); }

void CommandFamily::DelayReplies(int ms) { projector_.DelayReplies(ms); }

void CommandFamily::Reboot(int delayMs, bool acceptAndDrop) { projector_.Reboot(delayMs, acceptAndDrop); }

FsAccess CommandFamily::Fs() { return projector_.Fs(); }

// Returns the mutex without locking it; WithState takes the lock before it asks for StateConfig.
std::mutex& CommandFamily::StateMutex() { return projector_.StateMutex(); }

Config& CommandFamily::StateConfig() { return projector_.StateConfig(); }

}  // namespace sim
