/*
 * Runs a text script line by line on a worker thread, while its requests to the host are carried
 * out on the user-interface thread. LoadLines hands over the lines, Start launches WorkerMain, and
 * RunScriptStep takes one line at a time until running is false. For each request the worker waits
 * in CallUi until Serve has called the host; texts travel through a queue emptied by QueueCommand.
 * WaitForWorker comes before lines are replaced or a thread is started, and it serves waiting
 * requests itself, so that the two threads do not block each other.
 */
#include "terminal/script_runner.h"

#include <climits>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>

#include "framework/window.h"
#include "platform/clock.h"
#include "platform/file_io.h"
#include "platform/strings.h"

namespace quillon {

namespace {

using plat::IsSpace;
using plat::Trim;

// Only s is raised to upper case, so word must be given in capitals. This is a prefix test:
// "opening" matches OPEN as well.
bool StartsNoCase(const std::string& s, const char* word) {
    size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i >= s.size()) return false;
        if (plat::Upper(s[i]) != word[i]) return false;
    }
    return true;
}

// The number of a LOOP or WAIT line: after its first 5 characters and any white space, an
// optional sign and digits; no digit gives 0.
int ReadLineNumber(const std::string& line) {
    size_t i = 5;
    while (i < line.size() && IsSpace(line[i])) ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
    long long v = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        v = v * 10 + (line[i] - '0');
        // Holding v at one above INT_MAX keeps further digits from overflowing it, and still lets
        // a negated value reach INT_MIN exactly.
        if (v > INT_MAX) v = static_cast<long long>(INT_MAX) + 1;  // saturate
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

std::string Format(const char* format, int a, int b = 0) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, a, b);
    return buf;
}

}  // namespace

// Empty lines are dropped, so "\r\n" counts as one break and the positions in the result are not
// line numbers of the file.
std::vector<std::string> SplitScript(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string current;
    for (char c : bytes) {
        if (c == '\r' || c == '\n') {
            if (!current.empty()) lines.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(std::move(current));
    return lines;
}

// The state the worker shares with the user-interface thread. Posted tasks and the worker hold
// it by shared pointer, so it outlives a runner destroyed while either still refers to it.
struct ScriptRunner::Core : std::enable_shared_from_this<Core> {
    enum class Request { Message, Connect, Disconnect };
    // A request goes from Idle to Posted in CallUi, to Serving and Done in Serve, and back to Idle
    // once the worker has seen it.
    enum class RequestState { Idle, Posted, Serving, Done };

    Core(IScriptHost& h, ITerminalClock& c) : host(&h), clock(c) {}

    IScriptHost* host;
    ITerminalClock& clock;
    // Cleared to ask the worker to stop; it may still be inside a step then, which is why
    // workerAlive is kept separately.
    std::atomic<bool> running{false};

    mutable std::mutex m;
    std::condition_variable cv;
    bool workerAlive = false;
    Request request = Request::Message;
    RequestState requestState = RequestState::Idle;
    // Tells one request from the next, so that a late Serve cannot mark a newer request as done.
    uint64_t requestId = 0;
    bool abandon = false;  // the user-interface thread waits for the worker to end

    // Guards the queue alone, apart from m, so texts can be queued or taken without touching the
    // request state.
    std::mutex queueLock;
    std::deque<std::string> queue;

    // The worker's own while it lives; the user-interface thread changes them only while no
    // worker exists.
    std::vector<std::string> lines;
    int position = -1;  // next line; -1: the first
    int loopTotal = 1;
    int loopCount = 0;

    std::function<void()> endListener;  // user-interface thread

    // Worker: has the user-interface thread carry out the request and waits until it has (or
    // has given it up). False when given up.
    bool CallUi(Request r) {
        std::unique_lock<std::mutex> lock(m);
        if (abandon) return false;
        const uint64_t id = ++requestId;
        request = r;
        requestState = RequestState::Posted;
        // Wakes a user-interface thread that is already in WaitForWorker; it serves the request
        // there, as the posted task could not run while it waits.
        cv.notify_all();
        std::weak_ptr<Core> weak = weak_from_this();
        // The task holds a weak pointer, so a task still waiting does not keep the Core alive.
        fw::PostTask([weak] {
            if (std::shared_ptr<Core> core = weak.lock()) core->Serve();
        });
        cv.wait(lock, [&] { return (requestId == id && requestState == RequestState::Done) || abandon; });
        const bool done = requestId == id && requestState == RequestState::Done;
        if (done) requestState = RequestState::Idle;
        return done;
    }

    // User-interface thread: carries out the posted request, if one waits.
    void Serve() {
        std::shared_ptr<Core> keep = shared_from_this();
        std::unique_lock<std::mutex> lock(m);
        // The posted task may find its request already served by WaitForWorker, and then has
        // nothing to do.
        if (requestState != RequestState::Posted) return;
        const uint64_t id = requestId;
        const Request r = request;
        requestState = RequestState::Serving;
        IScriptHost* h = host;
        // The host is called without the lock, because its handler may come back into the runner,
        // even into WaitForWorker.
        lock.unlock();
        if (h != nullptr) {
            switch (r) {
            case Request::Message: h->OnScriptMessage(); break;
            case Request::Connect: h->OnScriptConnect(); break;
            case Request::Disconnect: h->OnScriptDisconnect(); break;
            }
        }
        lock.lock();
        if (requestId == id && requestState == RequestState::Serving) {
            requestState = RequestState::Done;
            cv.notify_all();
        }
    }

    void Queue(std::string text) {
        std::lock_guard<std::mutex> lock(queueLock);
        queue.push_back(std::move(text));
    }

    void Show(const std::string& text) {
        Queue(text);
        CallUi(Request::Message);
    }

    // The loop counters start anew but position does not: a script stopped part-way goes on at its
    // next line when started again.
    void WorkerMain() {
        loopTotal = 1;
        loopCount = 0;
        while (running) RunScriptStep();
        {
            std::lock_guard<std::mutex> lock(m);
            workerAlive = false;
            cv.notify_all();
        }
        std::weak_ptr<Core> weak = weak_from_this();
        fw::PostTask([weak] {
            if (std::shared_ptr<Core> core = weak.lock())
                if (core->endListener) core->endListener();
        });
    }

    void RunScriptStep() {
        if (lines.empty()) {
            running = false;
            return;
        }
        if (position < 0) position = 0;
        // These two host calls are made on the worker thread, unlike the OnScript ones. The
        // time-out is looked at only between lines, so a long WAIT is not cut short by it.
        if (host->ScriptConnected()) {
            // Signed, so that a receive noted just after the clock was read is no time-out.
            const uint32_t last = host->ScriptLastReceive();
            if (plat::TickDiff(clock.TickMs(), last) > kReceiveTimeoutMs) {
                running = false;
                return;
            }
        }
        std::string line = lines[static_cast<size_t>(position)];
        // Moves on before the line is carried out; -1 marks that this was the last one. With 3
        // lines, position goes 0, 1, 2, then -1.
        if (++position >= static_cast<int>(lines.size())) position = -1;

        line = Trim(line);
        // An apostrophe starts a remark, even inside a parenthesised command.
        const size_t apostrophe = line.find('\'');
        if (apostrophe != std::string::npos) line = Trim(line.substr(0, apostrophe));

        if (!line.empty()) {
            if (line.front() == '(' && line.back() == ')') {
                // Queued first, so that the text is there when OnScriptMessage runs.
                Queue(line);
                CallUi(Request::Message);
            } else if (StartsNoCase(line, "CLOSE")) {
                CallUi(Request::Disconnect);
            } else if (StartsNoCase(line, "LOOP")) {
                loopTotal = ReadLineNumber(line);
            } else if (StartsNoCase(line, "OPEN")) {
                CallUi(Request::Connect);
            } else if (StartsNoCase(line, "WAIT")) {
                // Sleeps in 10 ms steps so that a stop takes effect quickly: WAIT 250 makes 25
                // steps, while WAIT 9 or a negative number makes none.
                const int steps = ReadLineNumber(line) / 10;
                for (int i = 0; i < steps && running; ++i) clock.SleepMs(10);
            }
        }

        // End of a pass. With LOOP 3 the count reaches 1 and 2 and the script starts over, then 3
        // ends it. Without a LOOP line the total is 1, and LOOP 0 also ends after one pass; only
        // -1 repeats without end.
        if (position < 0) {
            position = 0;
            ++loopCount;
            if (loopTotal == -1) {
                Show(Format("LOOP CNT = (%d of Loop Forever)", loopCount));
            } else if (loopCount < loopTotal) {
                Show(Format("LOOP CNT = (%d of %d)", loopCount, loopTotal));
            } else {
                Show(Format("LOOP CNT = (%d of %d)\n Script Terminated", loopCount, loopTotal));
                position = -1;
                running = false;
            }
        }
    }
};

ScriptRunner::ScriptRunner(IScriptHost& host, ITerminalClock& clock) : core_(std::make_shared<Core>(host, clock)) {}

// Waits for the worker first, since it uses host without the lock; only then are the host and
// listener dropped.
ScriptRunner::~ScriptRunner() {
    StopAndWait();
    std::lock_guard<std::mutex> lock(core_->m);
    core_->host = nullptr;
    core_->endListener = nullptr;
}

const std::vector<std::string>& ScriptRunner::Lines() const { return core_->lines; }

bool ScriptRunner::Running() const { return core_->running; }

bool ScriptRunner::WorkerAlive() const {
    std::lock_guard<std::mutex> lock(core_->m);
    return core_->workerAlive;
}

void ScriptRunner::SetEndListener(std::function<void()> listener) { core_->endListener = std::move(listener); }

// 0 adds text to the queue, 1 moves the oldest entry into text. When the queue is empty, text
// stays as it was.
void ScriptRunner::QueueCommand(int op, std::string& text) {
    std::lock_guard<std::mutex> lock(core_->queueLock);
    if (op == 0) {
        core_->queue.push_back(text);
    } else if (op == 1 && !core_->queue.empty()) {
        text = std::move(core_->queue.front());
        core_->queue.pop_front();
    }
}

// The lines stay in place and Lines still returns them; only Start is refused until the next load.
void ScriptRunner::Unload() { loaded_ = false; }

// Refused while a script runs. A file that cannot be read leaves the former script as it was.
bool ScriptRunner::LoadFile(const std::string& path) {
    if (Running()) return false;
    WaitForWorker();
    std::string bytes;
    if (plat::ReadRegularFile(path, kMaxScriptBytes, &bytes, nullptr, nullptr) != plat::ReadResult::Ok) return false;
    LoadLines(SplitScript(bytes));
    return true;
}

void ScriptRunner::LoadLines(std::vector<std::string> lines) {
    if (Running()) return;
    // Running can be false while the worker is still finishing its last step, and the lines are
    // the worker's until it has ended.
    WaitForWorker();
    core_->lines = std::move(lines);
    core_->position = -1;
    loaded_ = !core_->lines.empty();
}

bool ScriptRunner::Start() {
    if (Running() || !loaded_) return false;
    // Also joins the former thread; assigning to a std::thread that is still joinable would end
    // the program.
    WaitForWorker();
    if (core_->lines.empty()) return false;
    {
        std::lock_guard<std::mutex> lock(core_->queueLock);
        core_->queue.clear();
    }
    {
        std::lock_guard<std::mutex> lock(core_->m);
        // Set here and not in the worker, so that a WaitForWorker right after Start does not take
        // the new thread for ended.
        core_->workerAlive = true;
    }
    core_->running = true;
    std::shared_ptr<Core> core = core_;
    worker_ = std::thread([core] { core->WorkerMain(); });
    return true;
}

void ScriptRunner::RequestStop() { core_->running = false; }

void ScriptRunner::StopAndWait() {
    RequestStop();
    WaitForWorker();
}

// For the user-interface thread only, since it may call the host through Serve. It returns at once
// if no worker is alive, apart from the join.
void ScriptRunner::WaitForWorker() {
    Core& c = *core_;
    std::unique_lock<std::mutex> lock(c.m);
    while (c.workerAlive) {
        if (c.requestState == Core::RequestState::Posted) {
            lock.unlock();
            c.Serve();
            lock.lock();
            continue;
        }
        if (c.requestState == Core::RequestState::Serving) {
            // Being served further up this very stack: the worker must not wait for it.
            c.abandon = true;
            c.cv.notify_all();
        }
        c.cv.wait(lock);
    }
    // Cleared only after the worker has gone, so that the next one can make requests again.
    c.abandon = false;
    c.requestState = Core::RequestState::Idle;
    lock.unlock();
    if (worker_.joinable()) worker_.join();
}

}  // namespace quillon
