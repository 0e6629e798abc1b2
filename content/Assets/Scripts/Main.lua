-- The sample game's entry script.
local Main = {}
function Main.Start()
  print("sample game: Main.Start")
end
return Main
