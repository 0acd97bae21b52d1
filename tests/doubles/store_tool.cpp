// The store's command-line tool, in the place of the one that the device brings: "store_tool ACTION [ARGUMENTS]"
// hands its whole command line to the client library's action of that name and exits with its result.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "base/encoding.h"
#include "cfgstore/client/actions.h"

using namespace vemo;

namespace {

struct Action {
    std::wstring_view word;
    int (*run)(int argc, char** argv);
};

// clang-format off
constexpr Action kActions[] = {
    {L"get", get_action},                       {L"nget", nget_action},
    {L"vget", vget_action},                     {L"getlangvalue", getlangvalue_action},
    {L"numinstances", numinstances_action},     {L"getinstancenr", getinstancenr_action},
    {L"superclasses", superclasses_action},     {L"nodelist", nodelist_action},
    {L"setparam", setparam_action},             {L"setuserparam", setuserparam_action},
    {L"setusergroupparam", setusergroupparam_action},
    {L"setusergroupvalue", setusergroupvalue_action},
    {L"setparamfromfile", setparamfromfile_action},
    {L"newinstance", newinstance_action},       {L"newuserinstance", newuserinstance_action},
    {L"newusergroupinstance", newusergroupinstance_action},
    {L"delinstance", delinstance_action},       {L"resetvalue", resetvalue_action},
    {L"resetgroupvalue", resetgroupvalue_action},
    {L"resetuservalue", resetuservalue_action},
    {L"resetusergroupvalue", resetusergroupvalue_action},
    {L"usercleanup", usercleanup_action},       {L"usergroupcleanup", usergroupcleanup_action},
    {L"list", list_action},                     {L"list_children", list_children_action},
    {L"vlist", vlist_action},                   {L"activevlist", activevlist_action},
};
// clang-format on

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 100;
    const auto action = std::ranges::find(kActions, std::wstring_view(argv[1]), &Action::word);
    if (action == std::end(kActions)) return 100;
    std::vector<std::string> texts;
    for (int index = 0; index < argc; ++index) texts.push_back(to_ansi(argv[index]));
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);
    return action->run(argc, arguments.data());
}
