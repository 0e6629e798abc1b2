-- What scripts reach by name: date-time values, the Serialization objects, stream copies, the queue's
-- constants, a table's worker and updater, the ordered language table, and failed asynchronous reads.
local check = dofile("check.lua")
local U = Common.Utils
local T = Common.Template

-- A date-time value with parts; fractions of the unit are kept.
local TH = U.TimeHelper
local t0 = TH.GetTimeWithTimeSpan(0, TH.TimeType.Second)
local t1 = TH.GetTimeWithTimeSpan(1.5, TH.TimeType.Second)
check.eq(t1.Ticks - t0.Ticks, 15000000, "1.5 s is 1.5 s")
check.eq(t1.Millisecond, 500, "millisecond part")
check.eq(TH.GetTimeWithTimeSpan(0.25, TH.TimeType.Minute).Ticks - t0.Ticks, 150000000, "a quarter minute")
check.eq(TH.GetTimeWithTimeSpan(1500.9, TH.TimeType.Millisecond).Ticks - t0.Ticks, 15000000, "milliseconds are whole")
local day = TH.GetTimeWithTimeSpan(366, TH.TimeType.Day)
check.eq(day.Ticks - t0.Ticks, 366 * 864000000000, "days")
check.eq(type(day.Year), "number", "year")
check.eq(day.Month >= 1 and day.Month <= 12, true, "month")
check.eq(tostring(t1):find("%.5000000$") ~= nil, true, "text with ticks: " .. tostring(t1))
check.eq(t1:ToString(), tostring(t1), "ToString")

-- Serialization objects by their constructors.
local list = T.Serialization({ 1, 2, 3 })
check.eq(list:ToList()[3], 3, "ToList")
check.eq(list:ToJson(), '{"target":[1,2,3]}', "list JSON")
local dict = T.Serialization({ a = 1, b = "x" })
check.eq(dict:ToDictionary().b, "x", "ToDictionary")
check.eq(dict:ToJson(), '{"keys":["a","b"],"values":[1,"x"]}', "dictionary JSON")
check.raises(function() return dict:ToList() end, "holds a dictionary", "ToList of a dictionary")

-- Stream copy.
check.eq(U.GZipHelper.CopyTo(string.rep("ab", 5000)), string.rep("ab", 5000), "CopyTo")
check.eq(U.GZipHelper.CopyTo(""), "", "CopyTo of nothing")

-- Constants of the download queue.
check.eq(U.DownloadItem.CacheCount, 1, "CacheCount")
check.eq(U.DownloadItem.MaxRetryCount, 4, "MaxRetryCount")
check.eq(U.DownloadItem.ExpectedSpeed, 102400, "ExpectedSpeed")
check.eq(U.Downloader.DownloadCount, 5, "DownloadCount")

-- The language table keeps its order.
local langs = Game.GameDefine.LANGUAGE_AERA_FULL_NAME
check.eq(langs.Count, 2, "two languages")
check.eq(langs:Keys()[1] .. "," .. langs:Keys()[2], "cn,tc", "codes in order")
check.eq(langs:Values()[1], "ChineseSimplified", "names in order")
check.eq(langs.tc, "ChineseTraditional", "lookup by code")

-- A table's updater and worker.
local LuaDataTable = U.LuaDataTable
local parent, child = LuaDataTable(), LuaDataTable()
check.eq(child.Updater, nil, "no updater yet")
check.eq(child.Thread, nil, "no worker yet")
parent:SetItem("c", child)
check.eq(type(child.Updater), "function", "the parent's updater")
child.Updater(2)
check.eq(parent.TotalWrite, 2.0, "the updater reports upward")
local seen = 0
child.Updater = function(n) seen = seen + n end
child:SetField("k", "v")
check.eq(seen, 1, "an updater set by a script")

local dir = Engine.Application.dataFolder
local write = parent:WriteToFileAsync(dir .. "/surface.txt")
check.eq(type(parent.Thread), "number", "the worker of the last operation")

-- An asynchronous read that fails still ends: IsDone, with Failed telling why.
local bad = LuaDataTable.ParseFromStringAsync('a = 1, "" = 2,')
local deadline = Engine.Time.realtimeSinceStartup + 10
local socket = require("socket")
function Update()
  if bad.IsDone and write.IsDone then
    check.eq(bad.Failed, true, "the read failed")
    check.eq(bad.Error:find("negative", 1, true) ~= nil, true, "and says why")
    check.eq(write.Failed, false, "the write succeeded")
    check.done()
  elseif Engine.Time.realtimeSinceStartup > deadline then
    check.eq(bad.IsDone, true, "a failed read ends")
    check.done()
  else
    socket.sleep(0.001)  -- frames run back to back; give the workers the time they need
  end
end
