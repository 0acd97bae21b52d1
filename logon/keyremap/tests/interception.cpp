// The keyboard driver's library: strokes come from standard input and go to standard output, as "code state" in hex.
#include <cstdio>

#include "logon/keyremap/remapper.h"

using vemo::logon::KeyStroke;

#define EXPORT extern "C" __declspec(dllexport)

static bool filtering;

EXPORT void* interception_create_context() { return &filtering; }
EXPORT void interception_destroy_context(void*) {}
EXPORT int interception_is_keyboard(int device) { return device == 1; }
EXPORT int interception_wait(void*) { return 1; }

EXPORT void interception_set_filter(void*, int (*applies_to)(int), unsigned short states) {
    filtering = applies_to(1) && states == 0xFFFF;
}

EXPORT int interception_receive(void*, int, KeyStroke* stroke, unsigned) {
    return filtering && std::scanf("%hx %hx", &stroke->code, &stroke->state) == 2;
}

EXPORT int interception_send(void*, int, const KeyStroke* stroke, unsigned) {
    std::printf("%x %x\n", stroke->code, stroke->state);
    return std::fflush(stdout) == 0;
}
