#include "base/process.h"

#include <userenv.h>

#include <vector>

#include "base/files.h"

namespace vemo {
namespace {

const wchar_t* or_null(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

UniqueHandle null_device() {
    return UniqueHandle(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr));
}

// The pipe is large enough to take all the input at once, so a child that never reads cannot block us.
UniqueHandle filled_pipe(std::string_view input) {
    UniqueHandle reader, writer;
    if (!CreatePipe(reader.put(), writer.put(), nullptr, static_cast<DWORD>(input.size() + 1))) return {};
    return write_all(writer.get(), input) ? std::move(reader) : UniqueHandle();
}

// The child's ends of its standard streams, and the list that keeps every other handle of ours from it.
class Redirection {
public:
    bool prepare(const ProcessOptions& options, UniqueHandle& our_output, STARTUPINFOEXW& startup) {
        input_ = options.input ? filled_pipe(*options.input) : null_device();
        if (options.capture_output) {
            CreatePipe(our_output.put(), output_.put(), nullptr, 0);
        } else if (options.output_file) {
            // A copy, so that the caller's handle goes to no later child.
            const HANDLE us = GetCurrentProcess();
            DuplicateHandle(us, options.output_file, us, output_.put(), 0, FALSE, DUPLICATE_SAME_ACCESS);
        } else {
            output_ = null_device();
        }
        inherited_[0] = startup.StartupInfo.hStdInput = input_.get();
        inherited_[1] = startup.StartupInfo.hStdOutput = startup.StartupInfo.hStdError = output_.get();
        startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
        for (const HANDLE handle : inherited_)
            if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return false;
        return limit_inheritance(startup);
    }

private:
    bool limit_inheritance(STARTUPINFOEXW& startup) {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* const list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return false;
        attributes_.reset(startup.lpAttributeList = list);
        return UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited_, sizeof inherited_,
                                         nullptr, nullptr);
    }

    UniqueHandle input_, output_;
    HANDLE inherited_[2] = {};
    std::vector<BYTE> storage_;
    Unique<LPPROC_THREAD_ATTRIBUTE_LIST, DeleteProcThreadAttributeList> attributes_;
};

bool create(std::wstring& command_line, const ProcessOptions& options, STARTUPINFOEXW& startup,
            PROCESS_INFORMATION& started) {
    const bool redirected = startup.lpAttributeList != nullptr;
    startup.StartupInfo.cb = redirected ? sizeof startup : sizeof startup.StartupInfo;
    const DWORD flags = options.flags | CREATE_UNICODE_ENVIRONMENT | (redirected ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const wchar_t* const application = or_null(options.application);
    const wchar_t* const folder = or_null(options.working_folder);
    if (!options.user_token)
        return CreateProcessW(application, command_line.data(), nullptr, nullptr, redirected, flags, nullptr, folder,
                              &startup.StartupInfo, &started);

    Unique<void*, DestroyEnvironmentBlock> environment;
    return (options.user_environment || CreateEnvironmentBlock(environment.put(), options.user_token, FALSE)) &&
           CreateProcessAsUserW(options.user_token, application, command_line.data(), nullptr, nullptr, redirected,
                                flags, options.user_environment.value_or(environment.get()), folder,
                                &startup.StartupInfo, &started);
}

// ERROR_INTERNAL_ERROR says nothing about the program: Wine's process creation gives it now and then while the
// system is short of resources for a moment, so such a start is tried again.
constexpr int kStartAttempts = 3;
constexpr DWORD kStartRetryPauseMs = 200;

bool create_despite_passing_faults(std::wstring& command_line, const ProcessOptions& options, STARTUPINFOEXW& startup,
                                   PROCESS_INFORMATION& started) {
    for (int attempt = 1;; ++attempt) {
        if (create(command_line, options, startup, started)) return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == kStartAttempts) return false;
        Sleep(kStartRetryPauseMs);
    }
}

}  // namespace

std::optional<Process> Process::start(std::wstring command_line, const ProcessOptions& options) {
    std::wstring desktop = options.desktop;
    STARTUPINFOEXW startup{};
    if (!desktop.empty()) startup.StartupInfo.lpDesktop = desktop.data();
    if (options.show) {
        startup.StartupInfo.dwFlags |= STARTF_USESHOWWINDOW;
        startup.StartupInfo.wShowWindow = *options.show;
    }

    Process child;
    Redirection redirection;
    if ((options.input || options.capture_output || options.output_file) &&
        !redirection.prepare(options, child.output_, startup))
        return std::nullopt;

    PROCESS_INFORMATION started{};
    if (!create_despite_passing_faults(command_line, options, startup, started)) return std::nullopt;
    const UniqueHandle thread(started.hThread);
    child.process_.reset(started.hProcess);
    child.id_ = started.dwProcessId;
    return child;
}

std::optional<DWORD> Process::wait(DWORD timeout_ms, HANDLE stop_event) const {
    const HANDLE objects[] = {process_.get(), stop_event};
    DWORD exit_code = 0;
    if (WaitForMultipleObjects(stop_event ? 2 : 1, objects, FALSE, timeout_ms) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(process_.get(), &exit_code))
        return std::nullopt;
    return exit_code;
}

std::string Process::read_output() const { return read_all(output_.get()).value_or(""); }

std::optional<DWORD> run_process(std::wstring command_line, const ProcessOptions& options) {
    const auto child = Process::start(std::move(command_line), options);
    return child ? child->wait() : std::nullopt;
}

}  // namespace vemo
