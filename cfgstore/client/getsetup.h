// The C interface of the setup store. C++ programs use cfgstore/client/session.h instead.
//
// Every call sends one request and reads its whole reply. A session belongs to one thread at a time. While a
// read-write session is open no other read-write session is served, so keep it short and open no second one
// meanwhile; read-only sessions are served beside it and see only what has been committed.
#pragma once

#include <stddef.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { GETSETUP_MODE_READWRITE = 0, GETSETUP_MODE_READONLY = 1 };

enum {
    GETSETUP_OK = 0,
    GETSETUP_ERR_SYSTEM = 1,
    GETSETUP_ERR_CONNECT = 2,  // also: the session is not open
    GETSETUP_ERR_SERVER = 3,
    GETSETUP_ERR_CLASSPATH = 4,  // also: a path or uuid that is empty, too long, or holds a blank, line end, < or >
    GETSETUP_ERR_VALUE = 5,      // also: a value of more than 8190 bytes in its escaped form
    GETSETUP_ERR_NOVALUE = 6,
    GETSETUP_ERR_TRANSACTION = 7,
    GETSETUP_ERR_CLASS = 8,
    GETSETUP_ERR_NORUNTIME = 9,
    GETSETUP_ERR_READONLY = 10,
};

enum { GETSETUP_REPLY_SIZE = 8192 };

typedef struct getsetup_t {
    struct uio_t* stream;
    int mode;
    char* transaction_id;
    char reply[GETSETUP_REPLY_SIZE];
    int conversion_state;
} getsetup_t;

// Waits about 10 s for the daemon. Closing a session drops its open transaction.
int getsetup_open(getsetup_t* session, int mode);
int getsetup_close(getsetup_t* session);
// A socket connected to the port on 127.0.0.1, or -1.
int getsetup_connect(int port);

// Sizes are in bytes, also for wide text. A value that is too long gives 1 and leaves the destination alone; the
// narrow calls give -1 and the cut value when only the terminator does not fit. "vget" reads attributes and layers.
int getsetup_getvalueA(getsetup_t* session, const char* path, char* destination, int size);
int getsetup_getvalueW(getsetup_t* session, const wchar_t* path, wchar_t* destination, int size);
int getsetup_vgetvalueA(getsetup_t* session, const char* path, char* destination, int size);
int getsetup_vgetvalueW(getsetup_t* session, const wchar_t* path, wchar_t* destination, int size);

// The path names a template class and ends in "%".
int getsetup_numinstancesA(getsetup_t* session, const char* path, int* count);
int getsetup_numinstancesW(getsetup_t* session, const wchar_t* path, int* count);
int getsetup_getinstancenr(getsetup_t* session, const char* path, const char* uuid, int* number);

// The destination takes the list, or the daemon's refusal. A NULL path means the top level.
int getsetup_superclasses(getsetup_t* session, const char* path, char* destination, int size);
int getsetup_nodelist(getsetup_t* session, const char* path, char* destination, int size);
int getsetup_valuelist(getsetup_t* session, const char* path, char* destination, int size);

// The session keeps the transaction's id until a commit or abort succeeds. Without one every change gives 7.
int getsetup_transaction_start(getsetup_t* session);
int getsetup_transaction_commit(getsetup_t* session);
int getsetup_transaction_abort(getsetup_t* session);

int getsetup_setvalueA(getsetup_t* session, const char* path, const char* value);
int getsetup_setgroupvalueA(getsetup_t* session, const char* path, const char* value);
int getsetup_setuservalueA(getsetup_t* session, const char* path, const char* value);
int getsetup_setusergroupvalueA(getsetup_t* session, const char* path, const char* value);
int getsetup_setvalueW(getsetup_t* session, const wchar_t* path, const wchar_t* value);
int getsetup_setgroupvalueW(getsetup_t* session, const char* path, const wchar_t* value);
int getsetup_setuservalueW(getsetup_t* session, const char* path, const wchar_t* value);
int getsetup_setusergroupvalueW(getsetup_t* session, const char* path, const wchar_t* value);

int getsetup_resetvalueA(getsetup_t* session, const char* path);
int getsetup_resetgroupvalueA(getsetup_t* session, const char* path);
int getsetup_resetuservalueA(getsetup_t* session, const char* path);
int getsetup_resetusergroupvalueA(getsetup_t* session, const char* path);
int getsetup_resetvalueW(getsetup_t* session, const wchar_t* path);
int getsetup_resetgroupvalueW(getsetup_t* session, const wchar_t* path);
int getsetup_resetuservalueW(getsetup_t* session, const wchar_t* path);
int getsetup_resetusergroupvalueW(getsetup_t* session, const wchar_t* path);

int getsetup_newinstance(getsetup_t* session, const char* path, int* number);
int getsetup_newgroupinstance(getsetup_t* session, const char* path, int* number);
int getsetup_newuserinstance(getsetup_t* session, const char* path, int* number);
int getsetup_newusergroupinstance(getsetup_t* session, const char* path, int* number);
int getsetup_delinstance(getsetup_t* session, const char* path);

// Drop the whole group, user or user-group layer.
int getsetup_groupsettings_cleanup(getsetup_t* session);
int getsetup_sessioncleanup(getsetup_t* session);
int getsetup_usergroupcleanup(getsetup_t* session);

// Reads a reply's type word: 0 for "ACK", 1 for "NAK" or a reply that breaks off, 2 for any other word.
int getsetup_get_response_type(getsetup_t* session);
// The text of a result. That of GETSETUP_ERR_SERVER is valid until the session's next call.
const char* error_to_string(const getsetup_t* session, int result);

// Puts the character-type locale on UTF-8 and returns its name, or NULL when the system refuses.
const char* getsetup_set_utf8_ctype(void);
// Conversions under the character-type locale. The caller frees the text with free(); NULL on failure.
wchar_t* getsetup_convert_to_wcs(getsetup_t* session, const char* text);
char* getsetup_convert_to_mbs(getsetup_t* session, const wchar_t* text);
wchar_t* convert_to_wcs(const char* text);
char* convert_to_mbs(const wchar_t* text);
// 0, or -1 when the text cannot be converted or does not fit.
int getsetup_convert_to_mbs_buffer(getsetup_t* session, const wchar_t* text, char* destination, int size);

#ifdef __cplusplus
}
#endif
