// The one way to start a child process. Make its command line with base/command_line.h.
#pragma once

#include <optional>
#include <string>

#include "base/handles.h"

namespace vemo {

struct ProcessOptions {
    std::wstring application;     // the program's file, when the command line is not to decide it
    std::wstring working_folder;  // empty: ours
    DWORD flags = CREATE_NO_WINDOW;
    std::optional<WORD> show;               // an SW_ value for the first window
    std::wstring desktop;                   // empty: ours
    HANDLE user_token = nullptr;            // run as this user, in that user's environment
    std::optional<void*> user_environment;  // a UTF-16 block in place of that environment; null: ours
    std::optional<std::string> input;       // the child's whole standard input: the way to hand over a secret
    bool capture_output = false;            // for Process::read_output
    HANDLE output_file = nullptr;           // takes standard output and error in place of NUL; it stays ours
};

// A started child. It runs on when this object goes.
class Process {
public:
    // Nothing when it did not start; the last error says why. It inherits no handle but its standard ones.
    static std::optional<Process> start(std::wstring command_line, const ProcessOptions& options = {});

    DWORD id() const { return id_; }
    HANDLE handle() const { return process_.get(); }

    // The exit code; nothing when the time runs out or `stop_event` is set first.
    std::optional<DWORD> wait(DWORD timeout_ms = INFINITE, HANDLE stop_event = nullptr) const;

    // Standard output and error, up to their end. Call it before wait().
    std::string read_output() const;

    bool terminate(UINT exit_code = 1) const { return TerminateProcess(process_.get(), exit_code); }

private:
    UniqueHandle process_;
    UniqueHandle output_;
    DWORD id_ = 0;
};

// Starts the child and waits for its exit code; nothing when it did not start.
std::optional<DWORD> run_process(std::wstring command_line, const ProcessOptions& options = {});

}  // namespace vemo
