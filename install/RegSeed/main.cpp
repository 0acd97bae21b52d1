// RegSeed: writes the installation's registry values for the machine and every profile, and takes them back.
#include <cstdio>
#include <functional>

#include "base/encoding.h"
#include "hostutil/convenience.h"
#include "install/RegSeed/installer.h"
#include "install/RegSeed/providers.h"
#include "install/RegSeed/rollback.h"

namespace vemo::regseed {
namespace {

enum class LineMode { install, restore, unroll };

constexpr const wchar_t* kLogHeadings[] = {L"Installation", L"Uninstallation Restoring backed-up keys/values,",
                                           L"Uninstallation Unrollling installed keys/values,"};

using Applier = std::function<void(const RegLine&, ErrorText&)>;

class Run {
public:
    explicit Run(const std::wstring& folder) : folder_(folder), files_(folder), findings_(files_.findings) {}

    void install(const std::wstring& kind) {
        findings_.begin_installation(kind);
        Installer installer(files_, findings_);
        processRegistryFiles(LineMode::install, std::bind_front(&Installer::installLine, &installer));
    }

    void uninstall() {
        Rollback rollback(files_, findings_);
        ErrorText errors;
        rollback.import_exports(errors);
        if (!errors.entries.empty())
            appendLog(files_, files_.exports + L": Uninstallation Importing exported keys: " + errors.entries);
        processRegistryFiles(LineMode::restore, std::bind_front(&Rollback::restoreLine, &rollback));
        processRegistryFiles(LineMode::unroll, std::bind_front(&Rollback::unrollLine, &rollback));
        findings_.end_rollback();
    }

private:
    void processRegistryFiles(LineMode mode, const Applier& apply) const {
        const bool backups = mode == LineMode::restore;
        process_file(L"Global", backups ? files_.global_backup : files_.global_input, mode, apply);
        process_file(L"User", backups ? files_.user_backup : files_.user_input, mode, apply);
    }

    void process_file(const std::wstring& role, const std::wstring& file, LineMode mode, const Applier& apply) const {
        if (const auto lines = read_lines(file)) {
            for (const std::wstring& text : *lines) processLine(text, mode, file, apply);
            return;
        }
        const std::wstring complaint = L"Cannot open " + role + L" Registry File: " + file + L"\n";
        std::fputs(to_ansi(complaint).c_str(), stdout);
        // An installation that replaced nothing has left no backup.
        if (mode != LineMode::restore) appendLog(files_, complaint);
    }

    void processLine(const std::wstring& text, LineMode mode, const std::wstring& file, const Applier& apply) const {
        constexpr size_t kLongestQuote = 200;
        ErrorText errors;
        std::optional<RegLine> line = mode == LineMode::restore ? parse_backup_line(text) : parse_line(text);
        if (!line) {
            errors.check(ERROR_INVALID_DATA, L"reading line", text.substr(0, kLongestQuote));
        } else if (line->mark != Mark::ignored && (!line->wes7 || isOsWes7())) {
            if (mode != LineMode::restore) line->data = replace_placeholders(line->data, folder_, findings_.kind());
            apply(*line, errors);
        }
        if (errors.entries.empty()) return;
        appendLog(files_, file + L": " + kLogHeadings[static_cast<int>(mode)] + L" Line " + label_of(text) + L": " +
                              errors.entries);
    }

    const std::wstring folder_;
    const InstallerFiles files_;
    Findings findings_;
};

void printUsage() {
    std::puts(
        "RegSeed.exe -i VEMO|DIRUV InstallationDir => Installs Registrykeys from files in 'InstallationDir' "
        "(VEMO=Installation on a VEMO-TC; DIRUV=Installation on a Third Party PC)\n"
        "RegSeed.exe -u InstallationDir => Uninstalls Registrykeys from files in 'InstallationDir'\n"
        "RegSeed.exe -uc => Uninstalls Vemo Credential Provider (call from SessGate)");
}

}  // namespace
}  // namespace vemo::regseed

int wmain(int argc, wchar_t** argv) {
    using namespace vemo::regseed;
    const std::vector<std::wstring> arguments(argv + 1, argv + argc);
    if (arguments.empty()) printUsage();
    if (arguments.size() == 1 && arguments[0] == L"-uc") return restoreCredentialProviders();
    if (arguments.size() == 2 && arguments[0] == L"-u") Run(arguments[1]).uninstall();
    if (arguments.size() == 3 && arguments[0] == L"-i") Run(arguments[2]).install(arguments[1]);
    return 0;
}
