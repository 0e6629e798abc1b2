-- The HTTP facade, download items and the popup queue as scripts use them (no network needed).
local check = require("check")
local HTTP = Common.Utils.HTTPManager

local headers = HTTP.HEADERS
check.eq(headers["User-Agent"], "lynxdune client", "fixed header")
check.eq(headers.clientv, "1.2.3", "clientv is the packaged app version")
check.eq(headers["time-zone"]:sub(1, 3), "GMT", "time-zone header")

local encoded = HTTP.EncodeParams({ { "clientv", "1.2.3" }, { "country_id", "CN" } })
check.eq(encoded:find("+", 1, true), nil, "no plus sign in the encoded text")
check.eq(Common.Utils.AES.Decrypt((encoded:gsub("%%2B", "+"))), '{"clientv":"1.2.3","country_id":"CN",}', "pair order kept")

local get = HTTP.SendGet("http://127.0.0.1:9/x", {}, { { "a", "1" }, { "b", "{}" } })
check.eq(get.url, "http://127.0.0.1:9/x?a=1", "query string")
check.eq(get.isDone, false, "not sent yet")

local path = Engine.Application.dataFolder .. "/note.txt"
local f = io.open(path, "wb")
f:write("streamed")
f:close()
check.eq(HTTP.LoadStreamingTextAsset(path), "streamed", "local streaming text")

Game.GameDefine.ASSETS_CDN_URL = "http://cdn/Android"
local item = Common.Utils.DownloadItem("http://cdn/Android/ui_main.bundle", "/CatalogCache", "abc", 0, 2048)
check.eq(item.m_Key, "ui_main.bundle", "item key")
check.eq(item.RetryCount, 4, "retries")
check.eq(item:GetCachePath("abc"), Engine.Application.dataFolder .. "/CatalogCache/ui_main/abc.bundle", "cache path")
check.eq(Common.Utils.Downloader.CachedDir, "/CatalogCache", "cached dir")
check.eq(Common.Utils.Downloader.IsUrlCached("http://cdn/Android/ui_main.bundle", "abc", 0), false, "not cached")

local ran = {}
Game.HintView.Show("first", function() ran[#ran + 1] = 1 end)
Game.HintView.Show("second", function() ran[#ran + 1] = 2 end)
check.eq(Game.HintView.IsOpen, true, "popup open")
Game.HintView.Confirm()
check.eq(#ran, 2, "one confirm runs every queued action")
check.eq(ran[1] * 10 + ran[2], 12, "in order")
local cancelled = false
Game.HintView.Show("third", function() ran[#ran + 1] = 3 end, function() cancelled = true end)
Game.HintView.Cancel()
check.eq(cancelled, true, "cancel action")
Game.HintView.Confirm()
check.eq(#ran, 2, "cancel dropped the queue")
check.done()
