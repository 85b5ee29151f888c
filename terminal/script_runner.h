#pragma once
// Runs a script file of terminal commands on a worker thread. The worker never touches the
// window, the connection or the view: it hands texts over through a small locked queue and has
// the user-interface thread act for it (send, connect, disconnect), waiting each time until that
// is done, so that the order of sent commands is the order of the script.
//
// Script lines (white space at both ends ignored; from the first apostrophe on a comment):
//   "(" ... ")"  send the command      CLOSE...  disconnect      OPEN...  connect
//   LOOP n       n passes (-1: no end) WAIT n    wait n ms in 10 ms steps
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "terminal/terminal_clock.h"

namespace quillon {

// What the worker needs of the frame.
class IScriptHost {
public:
    virtual ~IScriptHost() = default;
    // On the user-interface thread, each while the worker waits for it.
    virtual void OnScriptMessage() = 0;     // takes one text with QueueCommand(1, ...)
    virtual void OnScriptConnect() = 0;     // the Connect command
    virtual void OnScriptDisconnect() = 0;  // the Disconnect command
    // From the worker, at any time.
    virtual bool ScriptConnected() const = 0;
    virtual uint32_t ScriptLastReceive() const = 0;
};

// The non-empty lines of a script file: every byte but CR and LF belongs to a line.
std::vector<std::string> SplitScript(const std::string& bytes);

class ScriptRunner {
public:
    static constexpr int32_t kReceiveTimeoutMs = 60000;
    // Far above any script written by hand or generated; the lines are held in memory.
    static constexpr size_t kMaxScriptBytes = 4u << 20;

    ScriptRunner(IScriptHost& host, ITerminalClock& clock);
    ~ScriptRunner();  // stops the worker and waits for it
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // --- user-interface thread
    void Unload();  // "no script loaded"; the lines stay until the next load
    // Reads the file by its full path. Refused while a script runs; a worker that is still
    // finishing its step is waited for first, so lines never change under it. False: the file
    // did not open, is no regular file or is larger than kMaxScriptBytes (nothing loaded,
    // silently).
    bool LoadFile(const std::string& path);
    void LoadLines(std::vector<std::string> lines);
    bool Loaded() const { return loaded_; }
    const std::vector<std::string>& Lines() const;

    // Starts a worker: from the next line (the first after a load), with loop total 1 and
    // count 0. A worker still ending is waited for first; only one ever runs. False when
    // nothing is loaded or a script runs.
    bool Start();
    void RequestStop();  // the worker ends after its current step
    // Closing: stops and waits for the worker. The user-interface thread serves the worker's
    // requests while it waits, and a request it is serving further up its own stack is given
    // up, so this never deadlocks.
    void StopAndWait();
    // Called (posted to the user-interface thread) whenever a worker has ended.
    void SetEndListener(std::function<void()> listener);

    // --- any thread
    bool Running() const;
    bool WorkerAlive() const;
    // op 0: append text to the queue; op 1: take the first text out into text (text is left
    // unchanged when the queue is empty). Under the queue's lock.
    void QueueCommand(int op, std::string& text);

private:
    struct Core;
    void WaitForWorker();

    std::shared_ptr<Core> core_;
    std::thread worker_;
    bool loaded_ = false;
};

}  // namespace quillon
