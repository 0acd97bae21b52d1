// Clients of local named pipes. Both give the number that the server answers, or -1.
#pragma once

extern "C" {

enum service_pipe_request {
    SERVICE_PIPE_START_WORKER = 1,
    SERVICE_PIPE_STOP_WORKER,
    SERVICE_PIPE_STOP_WORKER_AND_WAIT,  // `value` is the time in milliseconds
    SERVICE_PIPE_REMOVE_WLAN_PROFILES,
    SERVICE_PIPE_SHOW_DEVICE_INFORMATION,
};

// One request to a control pipe, which is named with its "\\.\pipe\".
int service_pipe_send(const wchar_t* pipe, int request, int value);

// Has the message service show an argument line of notice_box, cut to 2047 characters. With `blocked` the answer is
// the user's: 0 for no.
int showMessage(const wchar_t* line, int blocked);
}
