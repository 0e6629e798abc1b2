-- File, compression, cipher, hash, serialisation and time helpers as scripts use them.
local check = require("check")
local U = Common.Utils
local dir = Engine.Application.dataFolder

-- Files
local file = dir .. "/sub/a.txt"
check.eq(U.FileHelper.SafeWriteAllText(file, "line1\nline2"), true, "write text")
check.eq(U.FileHelper.SafeReadAllText(file), "line1\nline2", "read text")
check.eq(#U.FileHelper.SafeReadAllLines(file), 2, "read lines")
check.eq(U.FileHelper.SafeReadAllText(dir .. "/missing.txt"), nil, "missing file reads as nothing")
check.eq(U.FileHelper.SafeCopyFile(file, dir .. "/copy/b.txt"), true, "copy")
check.eq(U.FileHelper.GetFilesCount(dir) >= 2, true, "count")
check.eq(U.FileHelper.SafeDeleteFiles(dir, "*.txt"), true, "delete by pattern")
check.eq(U.FileHelper.FileExists(dir .. "/copy/b.txt"), false, "pattern reaches subfolders")
check.eq(U.FileHelper.GetFileNameFromUrl("http://x/y/name.bundle"), "/name", "file name from url")
check.eq(U.FileHelper.GetFileNameFromUrl("http://x/y/noext"), nil, "no dot")

-- Compression and scramble
local text = string.rep("hearth packs text. ", 100)
check.eq(U.GZipHelper.DecompressString(U.GZipHelper.CompressString(text)), text, "gzip round trip")
local packed = LZMASDK.CompressMemoryLZMA(text)
check.eq(packed:byte(1), 93, "properties byte")
check.eq(LZMASDK.DecompressMemoryZMA(packed), text, "lzma memory round trip with scramble")
check.raises(function() LZMASDK.DecompressMemoryZMA("short") end, nil, "truncated container")
check.raises(function() U.GZipHelper.DecompressString("not gzip at all") end, nil, "garbage gzip")
check.eq(LZMASDK.BitOperation("abc", 0), "abc", "offset 0 changes nothing")

-- Cipher and hashes
local c = U.AES.Encrypt("secret text")
check.eq(U.AES.Decrypt(c), "secret text", "aes round trip")
check.eq(U.AES.Decrypt((c:gsub("%+", " "))), "secret text", "spaces for plus signs")
check.raises(function() U.AES.Decrypt(c, "0123456789abcdef0123456789abcdef") end, nil, "wrong key")
check.raises(function() U.AES.Decrypt("@@@") end, nil, "bad base64")
check.eq(U.MD5.OfText("abc"), "900150983cd24fb0d6963f7d28e17f72", "md5")
check.eq(U.Base64.Encode("hi"), "aGk=", "base64")

-- Serialisation
local T = Common.Template
local folder, name = T.BinarySerialize.FormatPath("a\\b\\c.dat")
check.eq(folder, "a/b", "FormatPath folder")
check.eq(name, "/c.dat", "FormatPath name")
T.BinarySerialize.Serialize("saves/slot1.bin", { coins = 12, items = { "hat", "cup" }, name = "Lin" })
local back = T.BinarySerialize.Deserialize("saves/slot1.bin")
check.eq(back.coins, 12, "binary round trip number")
check.eq(back.items[2], "cup", "binary round trip list")
check.eq(T.Serialization.ListToJson({ 1, 2, 3 }), '{"target":[1,2,3]}', "list form")
check.eq(T.Serialization.ListFromJson('{"target":["a"]}')[1], "a", "list form read")
check.eq(T.Serialization.DictToJson({ a = 1, b = 2 }), '{"keys":["a","b"],"values":[1,2]}', "dictionary form")
check.eq(T.Serialization.DictFromJson('{"keys":["k","x"],"values":[5]}').k, 5, "first n pairs")

-- Time
local TH = U.TimeHelper
check.eq(#TH.GetCurrentDateWithYMD(), 8, "yyyyMMdd")
check.eq(#TH.GetCurrentDateWithYMDHMS(), 14, "yyyyMMddHHmmss")
check.eq(TH.GetSysTimeZone():sub(1, 3), "GMT", "zone text")
check.eq(TH.GetCurrentTimeStamp(9), 0.0, "undefined unit")
check.eq(TH.GetCurrentTimeStampSecond() > 1.7e9, true, "seconds since the epoch")
check.eq(TH.FuncCostTime(function() end) >= 0, true, "stopwatch")
check.done()
