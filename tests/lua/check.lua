-- A small checker for scripts run by `hearth exec`: counts checks and ends the run with the result.
local check = { passed = 0, failed = 0 }

local function fail(msg)
  check.failed = check.failed + 1
  io.stderr:write("FAIL: " .. msg .. "\n" .. debug.traceback("", 3) .. "\n")
end

function check.eq(got, want, what)
  if got == want then
    check.passed = check.passed + 1
  else
    fail(string.format("%s: got %s, want %s", what or "value", tostring(got), tostring(want)))
  end
end

function check.near(got, want, eps, what)
  if type(got) == "number" and math.abs(got - want) <= (eps or 1e-5) then
    check.passed = check.passed + 1
  else
    fail(string.format("%s: got %s, want %s", what or "value", tostring(got), tostring(want)))
  end
end

function check.raises(fn, pattern, what)
  local ok, err = pcall(fn)
  if not ok and (not pattern or tostring(err):find(pattern, 1, true)) then
    check.passed = check.passed + 1
  else
    fail(string.format("%s: expected an error containing %q, got %s", what or "call", pattern or "", ok and "no error" or tostring(err)))
  end
end

-- Ends the run: exit code 0 when every check passed.
function check.done()
  print(string.format("%d passed, %d failed", check.passed, check.failed))
  Engine.Application.Quit(check.failed == 0 and 0 or 1)
end

return check
