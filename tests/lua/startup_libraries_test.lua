-- What `hearth exec` (like `hearth run`) loads at start: not the development server's HTTP library (it
-- lives in `hearth-serve`), and fontconfig only once a font match needs it.
local check = require("check")

local maps = assert(io.open("/proc/self/maps")):read("a")
local function mapped(name) return maps:find(name, 1, true) ~= nil end

check.eq(mapped("libcpp-httplib"), false, "cpp-httplib mapped at start")
-- cairo's own library links fontconfig; without it nothing may load fontconfig before a match.
if not mapped("libcairo") then
  check.eq(mapped("libfontconfig"), false, "fontconfig mapped at start")
end
check.eq(mapped("liblua5.3"), true, "the maps are this process's own")
check.done()
