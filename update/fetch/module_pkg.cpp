// The package object PKG and the url module.
#include <windows.h>

#include "base/encoding.h"
#include "base/files.h"
#include "base/text.h"
#include "update/fetch/download.h"
#include "update/fetch/fs_operations.h"
#include "update/fetch/luna.h"
#include "update/fetch/transfer.h"

namespace vemo::update {
namespace {

constexpr const char* kPackageType = "luna_pkgobj_t";
constexpr const char* kUrlType = "luna_url_t";

struct PackageObject {
    std::string name;
    unsigned version;
    update_url_t source;
};

struct UrlObject {
    update_url_t url;
};

PackageObject& package_of(lua_State* state) {
    return *static_cast<PackageObject*>(luaL_checkudata(state, 1, kPackageType));
}

update_url_t& url_of(lua_State* state, int index = 1) {
    return static_cast<UrlObject*>(luaL_checkudata(state, index, kUrlType))->url;
}

void push_url(lua_State* state, const update_url_t& url) { luna_new<UrlObject>(state, kUrlType, url); }

// The message of a failed fetch from what the transfer left in the record.
std::string fetch_failure(const update_url_t& url, const char* fallback) {
    if (url.error != 0) return "Cannot get file: " + transfer_error_text(url.error);
    if (url.response_code != 0) return format("Cannot get file: response code %ld", url.response_code);
    return fallback;
}

int pkg_name(lua_State* state) {
    lua_pushstring(state, package_of(state).name.c_str());
    return 1;
}

int pkg_version(lua_State* state) {
    lua_pushnumber(state, package_of(state).version);
    return 1;
}

int pkg_url(lua_State* state) {
    push_url(state, package_of(state).source);
    return 1;
}

struct FileRequest {
    std::string source;
    std::string destination;
    std::string digest;
};

FileRequest file_request(lua_State* state) {
    FileRequest request{luaL_checkstring(state, 2), luaL_checkstring(state, 3), luna_opt_text(state, 4)};
    luaL_optnumber(state, 5, 0);  // the size, which tells nothing that the digest does not
    return request;
}

int pkg_get(lua_State* state) {
    PackageObject& package = package_of(state);
    const FileRequest request = file_request(state);
    luna_set_last_error(0);
    if (md5_file_matches(request.destination, request.digest)) return luna_success(state);
    if (package_download(package.source, request.source, request.destination, request.digest) == kDownloaded)
        return luna_success(state);
    luna_set_last_error(0);
    return luna_error(state, fetch_failure(package.source, "Cannot get file from the package"));
}

int pkg_install(lua_State* state) {
    PackageObject& package = package_of(state);
    const FileRequest request = file_request(state);
    luna_set_last_error(0);
    if (md5_file_matches(request.destination, request.digest)) return luna_success(state);

    size_t cut = request.destination.rfind('/');
    if (cut == std::string::npos) cut = request.destination.rfind('\\');
    const std::string folder = cut == std::string::npos ? std::string() : request.destination.substr(0, cut);
    if (!folder.empty() && !is_folder(from_ansi(folder)) && !create_folders(from_ansi(folder))) {
        return luna_system_error(
            state, "Cannot install file from the package: Unable to create the destination directory (" + folder + ")");
    }
    wchar_t temporary[MAX_PATH];
    if (!GetTempFileNameW(from_ansi(folder.empty() ? "." : folder).c_str(), L"tmp", 0, temporary)) {
        return luna_system_error(state, "Cannot install file from the package: Unable to get temporary filename (" +
                                            folder + ") from the package");
    }
    const std::string temporary_path = to_ansi(temporary);
    const int result = package_download(package.source, request.source, temporary_path, request.digest);
    if (result != kDownloaded) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary);
        SetLastError(error);
        return luna_system_error(state, format("Cannot install file from the package: Unable to get file (%s) from "
                                               "the package (Code: %d)",
                                               request.source.c_str(), result));
    }
    bool pending = false;
    if (fs_move_path(temporary_path, request.destination, pending) != 0) {
        return luna_system_error(state,
                                 "Cannot install file from the package: Unable to move file to the destination (" +
                                     request.destination + ")");
    }
    return luna_success(state);
}

constexpr luaL_Reg kPackageMethods[] = {
    {"name", pkg_name}, {"version", pkg_version}, {"url", pkg_url},
    {"get", pkg_get},   {"install", pkg_install}, {nullptr, nullptr},
};

int url_new(lua_State* state, Scheme scheme) {
    update_url_t url;
    url.scheme = scheme;
    url.port = default_port(scheme);
    push_url(state, url);
    return 1;
}

int url_http(lua_State* state) { return url_new(state, Scheme::http); }
int url_https(lua_State* state) { return url_new(state, Scheme::https); }
int url_ftp(lua_State* state) { return url_new(state, Scheme::ftp); }

size_t write_to_file(char* data, size_t size, size_t count, void* context) {
    const size_t bytes = size * count;
    const bool done = static_cast<FileReplacement*>(context)->write(std::string_view(data, bytes));
    luna_set_last_error(GetLastError());
    return done ? bytes : 0;
}

int url_get(lua_State* state) {
    update_url_t& url = url_of(state);
    const std::string local = luaL_checkstring(state, 2);
    luna_set_last_error(0);
    const std::wstring path = from_ansi(local);
    // A sibling first: a failed download leaves the file that was there.
    FileReplacement replacement(path);
    if (!replacement) return luna_system_error(state, "Cannot get file: Unable to create the local copy");
    const bool transferred = update_transfer(url, "", write_to_file, &replacement) == 0;
    luna_set_last_error(url.error);
    const bool good = url.scheme == Scheme::file || (url.response_code >= 200 && url.response_code <= 299);
    if (transferred && good) {
        // The new content takes the place of the old one, and keeps its attributes.
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        const bool replaced = replacement.commit();
        const DWORD error = GetLastError();
        if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesW(path.c_str(), attributes);
        if (replaced) return luna_success(state);
        SetLastError(error);
        return luna_system_error(state, "Cannot get file: Unable to create the local copy");
    }
    return luna_error(state, fetch_failure(url, "Cannot get file"));
}

int url_status(lua_State* state) {
    lua_pushnumber(state, url_of(state).response_code);
    return 1;
}

void push_text_or_nil(lua_State* state, const std::string& text) {
    if (text.empty())
        lua_pushnil(state);
    else
        lua_pushlstring(state, text.data(), text.size());
}

template <std::string update_url_t::*Field> int set_text(lua_State* state) {
    url_of(state).*Field = luna_opt_text(state, 2);
    return 0;
}

template <std::string update_url_t::*Field> int get_text(lua_State* state) {
    push_text_or_nil(state, url_of(state).*Field);
    return 1;
}

int set_hostname(lua_State* state) {
    url_of(state).host = luaL_checkstring(state, 2);
    return 0;
}

int set_port(lua_State* state) {
    update_url_t& url = url_of(state);
    url.port = static_cast<long>(luaL_optnumber(state, 2, default_port(url.scheme)));
    return 0;
}

int set_proxy_port(lua_State* state) {
    url_of(state).proxy_port = static_cast<long>(luaL_optnumber(state, 2, 80));
    return 0;
}

int get_port(lua_State* state) {
    lua_pushnumber(state, url_of(state).port);
    return 1;
}

int get_proxy_port(lua_State* state) {
    lua_pushnumber(state, url_of(state).proxy_port);
    return 1;
}

constexpr luaL_Reg kUrlMethods[] = {
    {"sethostname", set_hostname},
    {"setport", set_port},
    {"setusername", set_text<&update_url_t::user>},
    {"setpassword", set_text<&update_url_t::password>},
    {"setpath", set_text<&update_url_t::path>},
    {"setproxy", set_text<&update_url_t::proxy>},
    {"setproxyport", set_proxy_port},
    {"setproxybypass", set_text<&update_url_t::proxy_bypass>},
    {"hostname", get_text<&update_url_t::host>},
    {"port", get_port},
    {"username", get_text<&update_url_t::user>},
    {"password", get_text<&update_url_t::password>},
    {"path", get_text<&update_url_t::path>},
    {"proxy", get_text<&update_url_t::proxy>},
    {"proxyport", get_proxy_port},
    {"proxybypass", get_text<&update_url_t::proxy_bypass>},
    {nullptr, nullptr},
};

constexpr luaL_Reg kUrlModule[] = {
    {"http", url_http}, {"https", url_https},   {"ftp", url_ftp},
    {"get", url_get},   {"status", url_status}, {nullptr, nullptr},
};

}  // namespace

void luna_open_url(lua_State* state) {
    luna_new_type(state, kUrlType, kUrlMethods, luna_collect<UrlObject>);
    luaL_register(state, "url", kUrlModule);
    lua_pop(state, 1);
}

void luna_open_pkgobj(lua_State* state) {
    luna_new_type(state, kPackageType, kPackageMethods, luna_collect<PackageObject>);
}

void luna_pkg_new(lua_State* state, std::string_view name, unsigned version, const update_url_t& source) {
    update_url_t copy = source;
    copy.response_code = 0;
    copy.error = 0;
    luna_new<PackageObject>(state, kPackageType, std::string(name), version, std::move(copy));
    lua_setglobal(state, "PKG");
}

}  // namespace vemo::update
