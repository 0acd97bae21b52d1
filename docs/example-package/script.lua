-- Installs a greeting file and records the installed version in the registry.
local target = sys.expstring("%ProgramFiles%") .. "\\VEMO Example"
PKG:install("files/hello.txt", target .. "\\hello.txt", "27d42f68c428451bc20bfe6f1487e880")

local key = "HKLM\\SOFTWARE\\VEMO\\Example"
reg.create(key)
reg.set(key, reg.dword("Version", PKG:version()))
reg.set(key, reg.sz("Greeting", target .. "\\hello.txt"))
sys.log("example package " .. PKG:name() .. " installed")
