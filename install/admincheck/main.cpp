// admincheck: ends with 1 when its user is an administrator, elevated or not, and with 0 otherwise.
#include "install/common/console.h"
#include "install/common/user_admin.h"

int wmain() {
    print_utf16_to_stdout();
    BOOL administrator = FALSE;
    IsUserAdmin(&administrator);
    return administrator ? 1 : 0;
}
