// Files and folders. Unless said otherwise the result is 1 on success and 0 on failure.
#pragma once

#include <windows.h>

extern "C" {

enum { XP_FILE_CREATE, XP_FILE_READ, XP_FILE_APPEND };

// A handle that the caller closes, or INVALID_HANDLE_VALUE. Creating waits 2.5 s for a file that another holds.
HANDLE xpCreateFile(const wchar_t* path, int mode);
// The same, positioned behind the byte-order mark, which a new file is given.
HANDLE xpCreateUTF16File(const wchar_t* path, int mode);

enum { XP_LINE_SIZE = 512 };

// A line without its line feed, but with a carriage return before that. What exceeds 511 characters is dropped.
// At the end of the file the line is a blank and the result 0.
int xpReadLine(HANDLE file, char line[XP_LINE_SIZE]);
int xpReadUTF16Line(HANDLE file, wchar_t line[XP_LINE_SIZE]);
// These add no line end.
int xpWriteLine(HANDLE file, const char* text);
int xpWriteUTF16Line(HANDLE file, const wchar_t* text);

// Reads up to `size` bytes.
int xpReadFile(const wchar_t* path, void* buffer, DWORD size);

// A folder counts too.
int xpFileExists(const wchar_t* path);
int xpGetFileSize(const wchar_t* path, ULONGLONG* size);

enum { XP_DATE_SIZE = 21 };

// The creation time as "2026:12:13-18:52:50".
int xpGetFileDate(const wchar_t* path, wchar_t date[XP_DATE_SIZE], int utc);
// The entries that match a wildcard path, "." and ".." among them.
int xpCountFiles(const wchar_t* pattern);

// Read-only files are deleted too.
int xpDeleteFile(const wchar_t* path);
// 1 when anything matched the wildcard path, deleted or not.
int xpDeleteFilesRegEx(const wchar_t* pattern);
// With all that it holds. A junction is removed, never entered; an empty path is refused.
int xpRemoveDirectory(const wchar_t* path);

// 1 also when the folder was there. Parents are not created.
int createDirectoryExpandEnvVar(const wchar_t* path);
int removeDirectoryExpandEnvVar(const wchar_t* path);

// These overwrite the destination.
int xpFileCopy(const wchar_t* source, const wchar_t* destination);
// Takes native paths ("\??\C:\...") of at most 259 characters.
int xpFileCopyEx(const wchar_t* source, const wchar_t* destination);
// Runs xcopy until it succeeds, at least once, and pauses after every failure.
int xpSecureCopy(const wchar_t* source, const wchar_t* destination, int tries, DWORD pause_ms);

// `drive` is the letter alone. Only systems without a path table need it; elsewhere it does nothing.
int FlushToDisk(const wchar_t* drive);
int FlushRegistry();

// Static build only. The date is in UTC and cut to `size`.
int xpFileExistsA(const char* path);
int xpDeleteFilesRegExA(const char* pattern);
int xpGetFileDateA(const char* path, char* date, int size);
int FlushToDiskA(const char* drive);
}
