// Buffers that the library exports. They have a header of their own because their names are so common.
#pragma once

extern "C" {

extern wchar_t hostname[512];  // filled by xpGetHostname
extern unsigned MaxEAX;        // these two by xpGetCPUType
extern char VendorSign[13];
extern wchar_t label[1024];       // by getLabel
extern wchar_t serviceName[256];  // the program's to use
}
