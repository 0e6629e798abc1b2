-- The start-up pieces, game definitions and the table text as scripts use them.
local check = require("check")
local LuaDataTable = Common.Utils.LuaDataTable
local VI = Game.GameDefine.VersionInfo

-- The test package's version file.
check.eq(VI.LocalAppVer, "1.2.3", "LocalAppVer")
check.eq(VI.LocalAppVerInt(), 1020300, "LocalAppVerInt")
check.eq(VI.VerInt("0.9.12"), 91200, "VerInt")
check.eq(VI.Platform, "Android", "Platform")
check.eq(VI.ForceUpdate, 1, "ForceUpdate")
check.eq(VI.EnableUpdate, true, "EnableUpdate")
check.eq(VI.IsCheat, false, "IsCheat")
check.eq(VI.ResVer, "10", "ResVer")
check.eq(VI.Date, nil, "Date absent")
check.eq(VI.CustomDownloader, true, "CustomDownloader")
check.eq(VI.Data:GetField("asv"), "4", "Data")
check.eq(Game.GameDefine.CDN[1], Game.GameDefine.arrPubCDN[1], "CDN without the debug switch")
check.eq(Game.GameDefine.LANGUAGE_AERA_FULL_NAME.cn, "ChineseSimplified", "language table")
check.eq(Game.GameDefine.ASSET_CODE_RELEASE, "Assets/Res/Text/Default/Lang.txt", "constant")
Game.GameDefine.ASSETS_CDN_URL = "http://127.0.0.1:8000/LanternHillStudio/Android"
check.eq(Game.GameDefine.ASSETS_CDN_URL, "http://127.0.0.1:8000/LanternHillStudio/Android", "ASSETS_CDN_URL written")

local server = Game.ResourceServer()
server.address = "http://a"
server.path = "res"
check.eq(server:GetUrl(), "http://a/res", "ResourceServer without port")
server.port = "81"
check.eq(server:GetUrl(), "http://a:81/res", "ResourceServer with port")
local device = Game.DeviceResource()
device.resourceVersion = "9"
device.server = server
check.eq(device:GetUrl(), "http://a:81/res/9", "DeviceResource")

-- Table text: reading, access, writing, errors.
local t = LuaDataTable.ParseFromStringEx("version = { app_ver = '1.2.3', res_ver = 10, debug = false, }")
check.eq(t:GetField("app_ver"), "1.2.3", "quoted value")
check.eq(t:GetField("res_ver"), "10", "values stay text")
check.eq(t:GetField("debug"), "false", "boolean stays text")
check.eq(LuaDataTable.ParseFromStringEx("v = { a = 1, b = 2 }"):GetField("b"), nil, "a last field without comma is lost")
local nested = LuaDataTable.ParseFromString("x = {a = 1,}")
check.eq(nested:GetItem("x"):GetField("a"), "1", "nested table")
check.eq(nested["x"]:GetField("a"), "1", "indexer")
check.raises(function() LuaDataTable.ParseFromStringEx("v = { a = 1,") end, nil, "missing closing brace")
check.raises(function() LuaDataTable.ParseFromString('""=1,') end, nil, "key of only quotes")

local root = LuaDataTable()
local child = LuaDataTable()
root:SetItem("2", child)
child:SetField("5", "8")
check.eq(root.TotalWrite, 1.0, "a linked child's new field reaches the parent")
root:SetField("1", "3")
local path = Engine.Application.dataFolder .. "/cfg.txt"
root:WriteToFileEx(path, "Cfg")
local f = io.open(path, "rb")
local text = f:read("a")
f:close()
check.eq(text, "\239\187\191Cfg = {\n    [1] = 3,\n    [2] = {\n        [5] = 8,\n    },\n}\n", "named layout")
local back = LuaDataTable.ParseFromFileEx(path)
check.eq(back:GetItem("2"):GetField("5"), "8", "read back")

local pending = LuaDataTable.ParseFromStringAsync("a = 1, b = { c = 2, },")
local deadline = Engine.Time.realtimeSinceStartup + 10
function Update()
  if pending.IsDone then
    check.eq(pending.Obj:GetField("a"), "1", "async read")
    check.eq(pending.Progress, 1.0, "async progress")
    check.done()
  elseif Engine.Time.realtimeSinceStartup > deadline then
    check.eq(pending.IsDone, true, "async read finished in time")
    check.done()
  end
end
