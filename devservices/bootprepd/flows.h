// The one-shot flows that marker files ask for at boot. Each but the settings reset ends in a restart.
#pragma once

namespace bootprep {

void reset_firmware();
void take_snapshot();
void finish_snapshot();
void start_new_firmware();
void prepare_first_boot();

// Back to the delivery's settings; the flow that calls it restarts the device.
void reset_settings();

}  // namespace bootprep
