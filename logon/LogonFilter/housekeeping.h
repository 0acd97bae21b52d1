// What the filter does to the device, because it is the first of our code to run at each logon screen.
#pragma once

namespace vemo::logon {

// Restarts the device when an update has left the marker that asks for it.
void finish_update();

void removeWebConnectFiles();

// Empties the shared log once it is over 2 MiB, unless the device is being debugged.
void trimLogFile();

// Before the first logon screen of a boot, saves the re-pointed providers past the write filter and restarts.
void restart_on_first_run();

// Makes the logon folder, and with it the flag that ends this boot's first run.
void createLogonFolder();

}  // namespace vemo::logon
