#include "devservices/devctl/presence_tag.h"
#include "devservices/edidread/edid.h"
#include "fuzz/targets.h"

namespace vemo::fuzz {

// A monitor's EDID block, and a system information file that gets a presence tag.
void devices(std::string_view input) {
    using namespace devservices;
    if (check_edid(input) == EdidCheck::passed) {
        const MonitorInfo monitor = decode_edid(input.substr(0, kEdidBlockSize));
        require(monitor.model_name.size() <= 13 && monitor.serial_number.size() <= 13);
        require(monitor.vendor_id.size() == 3);
        require(report_elements(0, monitor, "").starts_with("<modelname0>"));
    }
    if (const auto tagged = with_presence_tag(input, "Card", true)) {
        require(tagged->ends_with("<Card>TRUE</Card>\r\n</System>\r\n"));
        require(tagged->starts_with(input.substr(0, input.rfind("</System>"))));
    }
}

}  // namespace vemo::fuzz
