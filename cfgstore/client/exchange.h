// One request and its reply. Private to the client.
#pragma once

#include <initializer_list>
#include <string_view>

#include "cfgstore/client/getsetup.h"

namespace vemo::cfg {

using Request = std::initializer_list<std::string_view>;

// Sends the pieces as one line and reads the reply's text into the session's reply buffer. Returns a client result.
// After every result but a broken connection the session is in step.
int exchange(getsetup_t* session, Request request, int result_when_unsent = GETSETUP_ERR_SYSTEM);

// The same for a request that is answered with a list, whose content goes to the destination.
int exchange_list(getsetup_t* session, Request request, char* destination, int size);

// Whether the text can travel as one word of a request without ending or extending it.
bool is_request_word(const char* text);

}  // namespace vemo::cfg
