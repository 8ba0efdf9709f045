-- The reload hand-over: the game's state as a text token and back. A token
-- is a Lua table constructor holding only plain values (booleans, numbers,
-- strings and tables of them), read back in an empty environment.
local handover = {}

local function encodeValue(value, out, seen)
  local kind = type(value)
  if kind == "number" then
    if value ~= value then
      out[#out + 1] = "0/0"
    elseif value == math.huge or value == -math.huge then
      out[#out + 1] = value > 0 and "1/0" or "-1/0"
    else
      out[#out + 1] = string.format("%.17g", value)
    end
  elseif kind == "string" then
    out[#out + 1] = string.format("%q", value)
  elseif kind == "boolean" or kind == "nil" then
    out[#out + 1] = tostring(value)
  elseif kind == "table" then
    if seen[value] then error("handover: a table that contains itself cannot be saved", 0) end
    seen[value] = true
    out[#out + 1] = "{"
    for k, v in pairs(value) do
      local key_kind = type(k)
      if key_kind ~= "string" and key_kind ~= "number" and key_kind ~= "boolean" then
        error("handover: cannot save a key of type " .. key_kind, 0)
      end
      out[#out + 1] = "["
      encodeValue(k, out, seen)
      out[#out + 1] = "]="
      encodeValue(v, out, seen)
      out[#out + 1] = ","
    end
    out[#out + 1] = "}"
    seen[value] = nil
  else
    error("handover: cannot save a value of type " .. kind, 0)
  end
end

-- A token for the value; raises an error for functions, userdata and cycles.
function handover.encode(value)
  local out = {}
  encodeValue(value, out, {})
  return table.concat(out)
end

-- The value of a token, or nil with a reason when the token does not read
-- (for instance one written by another version of the game).
function handover.decode(token)
  if type(token) ~= "string" or token == "" then return nil, "empty token" end
  local chunk, problem = loadstring("return " .. token, "=token")
  if not chunk then return nil, problem end
  setfenv(chunk, {})
  local ok, value = pcall(chunk)
  if not ok then return nil, value end
  return value
end

return handover
