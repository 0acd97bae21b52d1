// mixerctl: sets the master volume of the default playback device, and mutes or un-mutes it, in the order given.
#include <conio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "devservices/mixerctl/core_audio.h"
#include "devservices/mixerctl/volume_tool.h"

int wmain(int argc, wchar_t* argv[]) {
    std::vector<std::string> arguments;
    for (int index = 0; index < argc; ++index) arguments.push_back(vemo::to_ansi(argv[index]));
    const auto endpoint = devservices::make_core_audio_endpoint();
    devservices::VolumeTool tool(
        *endpoint, {
                       .write = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); },
                       .wait_for_key = [] { _getch(); },
                   });
    const int bits = tool.run(std::move(arguments));
    std::fflush(stdout);
    return bits;
}
