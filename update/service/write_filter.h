// What the update service asks of the file-based write filter.
#pragma once

namespace vemo::update {

// Whether C: is protected in the next session: 1 or 0; -1 when the filter's library cannot be used. 0 on a device
// with the agent product and without the filter's drivers.
int fbwf_volume_test();

// The filter's state for the next session as the request file keeps it: 1 on, 0 off or not there, -1 no library.
int fbwf_next_state();

}  // namespace vemo::update
