-- The native modules as scripts use them: LuaSocket on loopback, LPeg, rapidjson, and sproto.core with
-- a schema bundle laid out as the Lua-side parser lays it out; encoded bytes worked out by hand.
local check = require("check")

-- LuaSocket: a real connection on loopback, each wait bounded by a time-out.
local socket = require("socket")
local server = assert(socket.bind("127.0.9.2", 0))
server:settimeout(5)
local ip, port = server:getsockname()
local client = assert(socket.connect(ip, port))
client:settimeout(5)
local conn = assert(server:accept())
conn:settimeout(5)
assert(client:send("ping\n"))
check.eq(conn:receive("*l"), "ping", "a line crosses the loopback connection")
conn:send("pong\n")
check.eq(client:receive("*l"), "pong", "and back")
client:close() conn:close() server:close()
check.eq(require("socket.url").parse("http://h:8/p?q").port, "8", "socket.url parses")
check.eq((require("mime").unb64("aGVsbG8=")), "hello", "mime decodes base64")
local ltn12 = require("ltn12")
local sink, out = ltn12.sink.table()
ltn12.pump.all(ltn12.source.string("abc"), sink)
check.eq(table.concat(out), "abc", "ltn12 pumps")

-- LPeg
local lpeg = require("lpeg")
local number = lpeg.C(lpeg.R("09") ^ 1) / tonumber
local list = lpeg.Ct(number * ("," * number) ^ 0)
check.eq(#lpeg.match(list, "1,22,333"), 3, "lpeg captures a list")

-- rapidjson
local json = require("rapidjson")
local doc = json.decode('{"id": 12, "tags": ["a", "b"], "score": 2.5, "none": null, "nested": {}}')
check.eq(math.type(doc.id), "integer", "integers stay integers")
check.eq(doc.none, json.null, "null")
check.eq(json.encode(doc, {sort_keys = true}), '{"id":12,"nested":{},"none":null,"score":2.5,"tags":["a","b"]}', "round trip")
local v, err = json.decode('{"a": tru}')
check.eq(v, nil, "bad json")
check.eq(err ~= nil and err:find("at offset", 1, true) ~= nil, true, "error has its position")
check.raises(function() json.encode({[2] = 1}) end, "keys must be strings", "sparse table")

-- sproto.core. A message builder used only to lay out the schema bundle: fields as {tag, int = n} or
-- {tag, data = bytes}, in ascending tags.
local function msg(fields)
  local header, data, last = {}, {}, -1
  for _, f in ipairs(fields) do
    local gap = f[1] - last - 1
    if gap > 0 then header[#header + 1] = string.pack("<I2", 2 * gap - 1) end
    if f.int then
      header[#header + 1] = string.pack("<I2", (f.int + 1) * 2)
    else
      header[#header + 1] = "\0\0"
      data[#data + 1] = string.pack("<s4", f.data)
    end
    last = f[1]
  end
  return string.pack("<I2", #header) .. table.concat(header) .. table.concat(data)
end
local function array(items)
  local t = {}
  for i, s in ipairs(items) do t[i] = string.pack("<s4", s) end
  return table.concat(t)
end
local function field(name, tag, o)
  local f = {{0, data = name}}
  if o.builtin then f[#f + 1] = {1, int = o.builtin} end
  if o.type or o.extra then f[#f + 1] = {2, int = o.type or o.extra} end
  f[#f + 1] = {3, int = tag}
  if o.array then f[#f + 1] = {4, int = 1} end
  if o.key then f[#f + 1] = {5, int = o.key} end
  if o.map then f[#f + 1] = {6, int = 1} end
  return msg(f)
end
local INTEGER, BOOLEAN, STRING, DOUBLE = 0, 1, 2, 3
local BAG, ITEM, PAIR = 0, 1, 2 -- types sorted by name
local bundle = msg {
  {0, data = array {
    msg {{0, data = "Bag"}, {1, data = array {
      field("items", 0, {type = ITEM, array = true, key = 0}),
      field("flags", 1, {builtin = BOOLEAN, array = true}),
      field("nums", 2, {builtin = INTEGER, array = true}),
      field("price", 3, {builtin = INTEGER, extra = 100}),
      field("ratio", 4, {builtin = DOUBLE}),
      field("ratios", 5, {builtin = DOUBLE, array = true}),
      field("blob", 6, {builtin = STRING, extra = 1}),
      field("names", 7, {builtin = STRING, array = true}),
      field("pairs", 8, {type = PAIR, array = true, key = 0, map = true}),
      field("child", 9, {type = BAG}),
    }}},
    msg {{0, data = "Item"}, {1, data = array {field("id", 0, {builtin = INTEGER}), field("name", 1, {builtin = STRING})}}},
    msg {{0, data = "Pair"}, {1, data = array {field("k", 0, {builtin = STRING}), field("v", 1, {builtin = INTEGER})}}},
  }},
  {1, data = array {
    msg {{0, data = "get"}, {1, int = 1}, {2, int = BAG}, {3, int = ITEM}},
    msg {{0, data = "ping"}, {1, int = 2}, {4, int = 1}},
    msg {{0, data = "bye"}, {1, int = 3}},
  }},
}

local core = require("sproto.core")
local sp = assert(core.newproto(bundle))
local Bag = assert(core.querytype(sp, "Bag"))

local function hex(s) return (s:gsub("%s", ""):gsub("..", function(h) return string.char(tonumber(h, 16)) end)) end
local function tohex(s) return (s:gsub(".", function(c) return string.format("%02x ", c:byte()) end)) end

-- value, the bytes worked out by hand, and a check of the decoded table
local cases = {
  {"boolean array", {flags = {true, false, true}}, "02 00 01 00 00 00  03 00 00 00 01 00 01",
    function(t) return t.flags[1] == true and t.flags[2] == false and #t.flags == 3 end},
  {"32-bit integer array", {nums = {1, -2}}, "02 00 03 00 00 00  09 00 00 00 04 01 00 00 00 fe ff ff ff",
    function(t) return t.nums[2] == -2 end},
  {"64-bit integer array", {nums = {1, 1 << 33}},
    "02 00 03 00 00 00  11 00 00 00 08 01 00 00 00 00 00 00 00 00 00 00 00 02 00 00 00",
    function(t) return t.nums[1] == 1 and t.nums[2] == 1 << 33 and math.type(t.nums[2]) == "integer" end},
  {"empty array", {nums = {}}, "02 00 03 00 00 00  00 00 00 00", function(t) return #t.nums == 0 end},
  {"decimal inline", {price = 1.23}, "02 00 05 00 f8 00", function(t) return t.price == 1.23 end},
  {"decimal negative", {price = -0.5}, "02 00 05 00 00 00  04 00 00 00 ce ff ff ff", function(t) return t.price == -0.5 end},
  {"double", {ratio = 0.5}, "02 00 07 00 00 00  08 00 00 00 00 00 00 00 00 00 e0 3f",
    function(t) return t.ratio == 0.5 and math.type(t.ratio) == "float" end},
  {"double array", {ratios = {0.5, -2}},
    "02 00 09 00 00 00  11 00 00 00 08 00 00 00 00 00 00 e0 3f 00 00 00 00 00 00 00 c0",
    function(t) return t.ratios[2] == -2.0 end},
  {"binary with zero bytes", {blob = "\0\1"}, "02 00 0b 00 00 00  02 00 00 00 00 01", function(t) return t.blob == "\0\1" end},
  {"string array", {names = {"p", "qq"}}, "02 00 0d 00 00 00  0b 00 00 00 01 00 00 00 70 02 00 00 00 71 71",
    function(t) return t.names[2] == "qq" end},
  {"map by main index", {items = {[7] = {id = 7, name = "a"}}},
    "01 00 00 00  0f 00 00 00  0b 00 00 00  02 00 10 00 00 00  01 00 00 00 61",
    function(t) return t.items[7].name == "a" and t.items[7].id == 7 end},
  {"two-field map", {pairs = {x = 5}}, "02 00 0f 00 00 00  0f 00 00 00  0b 00 00 00  02 00 00 00 0c 00  01 00 00 00 78",
    function(t) return t.pairs.x == 5 end},
  {"nested struct", {child = {price = 0}}, "02 00 11 00 00 00  06 00 00 00  02 00 05 00 02 00",
    function(t) return t.child.price == 0 end},
}
for _, c in ipairs(cases) do
  local name, value, want, probe = c[1], c[2], hex(c[3]), c[4]
  local got = core.encode(Bag, value)
  check.eq(tohex(got), tohex(want), name .. ": encoded bytes")
  local t, used = core.decode(Bag, want)
  check.eq(used, #want, name .. ": bytes used")
  check.eq(probe(t), true, name .. ": decoded")
  local again = core.decode(Bag, core.unpack(core.pack(want)))
  check.eq(probe(again), true, name .. ": through pack and unpack")
end

local loop = {}
loop.child = loop
check.raises(function() core.encode(Bag, loop) end, "too deep", "a table cycle")
check.raises(function() core.encode(Bag, {items = {{name = "no id"}}}) end, "Bag.items: an element has no id",
  "map element without its key")
check.raises(function() core.encode(Bag, {items = {5}}) end, "Bag.items must be a table of structs, not number",
  "map element that is no table")
check.raises(function() core.decode(Bag, hex("01 00 00 00  06 00 00 00  02 00 00 00  00 00")) end,
  "without its key", "map element decoded without its key")

local tag, req, resp = core.protocol(sp, "ping")
check.eq(tag, 2, "ping tag")
check.eq(req, nil, "ping has no request")
check.eq(resp, true, "ping confirms with an empty response")
check.eq(select(3, core.protocol(sp, "bye")), nil, "bye has no response")
check.eq(core.protocol(sp, 3), "bye", "protocol by tag")
check.eq(tostring(select(2, core.protocol(sp, "get"))), "sproto type Bag", "get request type")
local d = core.default(Bag)
check.eq(math.type(d.price), "float", "decimal default is a float")
check.eq(d.child.__type, "Bag", "struct default names its type")
check.eq(#d.items, 0, "array default is empty")

check.done()
