// The device's host name: the one asked for at the next boot, a new one, or the one that it was first given.
#pragma once

namespace bootprep {

enum class SaveAsInitial { no, yes };

// Takes the name of the host-name file, which is then deleted, or makes one up; a made-up name is kept as the
// initial one when asked.
void set_host_name(SaveAsInitial save);

// Gives the device the name that it was first given, when there is one.
void restore_initial_host_name();

}  // namespace bootprep
