// The graphics driver of the device model, which a firmware snapshot must leave out.
#pragma once

namespace bootprep {

// Wait for the model's graphics device, then install its driver with the device driver utility.
void install_graphics_driver();
// Remove (or disable) the model's graphics device.
void remove_graphics_driver();

}  // namespace bootprep
