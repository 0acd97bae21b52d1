// In the place of Wine's credui.dll, which unpacks nothing. A packed credential here is the text "user:password".
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) BOOL WINAPI
    CredUnPackAuthenticationBufferW(DWORD, void* buffer, DWORD size, wchar_t* user, DWORD* user_room, wchar_t*, DWORD*,
                                    wchar_t* password, DWORD* password_room) {
    const std::wstring_view packed(static_cast<wchar_t*>(buffer), size / sizeof(wchar_t));
    const size_t colon = packed.find(L':');
    if (colon >= *user_room || packed.size() - colon > *password_room) return FALSE;
    user[packed.copy(user, colon)] = 0;
    password[packed.copy(password, packed.npos, colon + 1)] = 0;
    return TRUE;
}
