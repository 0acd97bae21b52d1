// Access lists for the objects that we create.
#pragma once

#include <windows.h>
// sddl.h needs the types of windows.h.
#include <sddl.h>

#include <string>

#include "base/handles.h"

namespace vemo {

// Full access for SYSTEM and Administrators; nothing inherited, nothing for anyone else.
constexpr wchar_t kAdministratorsOnly[] = L"D:P(A;;GA;;;SY)(A;;GA;;;BA)";

// The product's folders: owned by Administrators, full access for SYSTEM and Administrators, read and run for
// Users, nothing inherited from the volume. What is made inside inherits it.
constexpr wchar_t kProductFolder[] = L"O:BAD:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

// The shared log: the product folder's entries, and appending for Users, whose programs log too. No owner is named,
// so that whoever may make the file can give it this list.
constexpr wchar_t kLogFileAccess[] = L"D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;0x1200ad;;;BU)";

// SECURITY_ATTRIBUTES from an SDDL text. Test it before use: without a descriptor an object is wide open.
class SecurityAttributes {
public:
    explicit SecurityAttributes(const wchar_t* sddl) {
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor_.put(), nullptr);
        attributes_ = {sizeof attributes_, descriptor_.get(), FALSE};
    }

    explicit operator bool() const { return static_cast<bool>(descriptor_); }
    SECURITY_ATTRIBUTES* get() { return &attributes_; }

private:
    Unique<PSECURITY_DESCRIPTOR, LocalFree> descriptor_;
    SECURITY_ATTRIBUTES attributes_;
};

// Makes a folder, and each missing one above it, with the access list of kProductFolder; one that is there already
// gets that list and owner. False, with the last error, when that fails or when something else than a plain folder is
// in its place already.
[[nodiscard]] bool create_product_folder(const std::wstring& path);

// Whether a privileged program may write into `path`: each folder on its full path is a plain one (no junction,
// mount point or link), and the last is owned by Administrators, by SYSTEM or by the account that we run as, and
// lets no one else change it or what is made in it.
[[nodiscard]] bool is_trusted_folder(const std::wstring& path);

// The same for a file that was opened from `path` with FILE_FLAG_OPEN_REPARSE_POINT: a plain file (no link), in
// plain folders, that none but those accounts may change. The handle needs READ_CONTROL.
[[nodiscard]] bool is_trusted_file(HANDLE file, const std::wstring& path);

// Whether the volume that holds `path` keeps access lists at all. On one that does not (FAT), nothing can be
// trusted or refused by its list.
[[nodiscard]] bool keeps_access_lists(const std::wstring& path);

}  // namespace vemo
