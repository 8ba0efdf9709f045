-- The player's options, kept in the configuration folder as a key/value file
-- ("options.txt"): read at start-up, written when the Options screen is left.
-- The file is the player's to edit or break, so a value that does not make
-- sense gives way to its default, with a log line saying so. A move without
-- a key of its own is "" here and "none" in the file.
local Options = {}

Options.moves = {"left", "right", "up", "down"}  -- actions with a key of the player's choice
Options.defaults = {volume = 100, left = "a", right = "d", up = "w", down = "s",
                    name = "Wanderer", mist = "shader"}
Options.mists = {"shader", "plain"}
Options.name_length = 16

function Options.path() return GetConfigDirectory() .. "options.txt" end

-- Keys a move can be given: what UI_Key names, less Escape and Delete, which
-- cancel and clear a key prompt, and less the keys whose names the file
-- cannot hold. "" stands for no key.
function Options.isKey(name)
  if type(name) ~= "string" then return false end
  if name == "" then return true end
  return IsKeyName(name) and name ~= "escape" and name ~= "delete" and not name:find("[=#]")
end

-- The name as the file can hold it: printable ASCII without '=' and '#', no
-- blanks at either end, at most name_length characters.
function Options.cleanName(name)
  name = tostring(name or ""):gsub("[^ -~]", ""):gsub("[=#]", "")
  return (name:sub(1, Options.name_length):match("^%s*(.-)%s*$"))
end

local function isVolume(text)
  local volume = tonumber(text)
  return volume and volume >= 0 and volume <= 100 and volume % 1 == 0
end

local function isMist(text)
  for _, mist in ipairs(Options.mists) do
    if text == mist then return true end
  end
  return false
end

local function isMove(key)
  for _, move in ipairs(Options.moves) do
    if key == move then return true end
  end
  return false
end

local function valid(key, text)
  if key == "volume" then return isVolume(text) end
  if key == "name" then return Options.cleanName(text) == text end
  if key == "mist" then return isMist(text) end
  return text == "none" or Options.isKey(text)
end

-- The option held by the text of the file, which `valid` has accepted.
local function fromText(key, text)
  if key == "volume" then return tonumber(text) end
  if isMove(key) and text == "none" then return "" end
  return text
end

local function toText(key, value)
  if isMove(key) and value == "" then return "none" end
  return tostring(value)
end

function Options.copy(options)
  local copy = {}
  for key, value in pairs(options) do copy[key] = value end
  return copy
end

-- The options in the file, each one that is missing or wrong at its default.
function Options.load()
  local options = Options.copy(Options.defaults)
  local blocks, problem = ReadKeyValueFile(Options.path())
  if not blocks then
    print("options: " .. problem .. "; using the defaults")
    return options
  end
  local values
  for _, block in ipairs(blocks) do
    if block.category == "options" then values = values or block.values end
  end
  if not values then
    print("options: no options block in " .. Options.path() .. "; using the defaults")
    return options
  end
  for key, text in pairs(values) do
    if options[key] == nil then
      print("options: unknown option '" .. key .. "' left alone")
    elseif not valid(key, text) then
      print("options: " .. key .. " '" .. text .. "' is not valid; using " .. options[key])
    else
      options[key] = fromText(key, text)
    end
  end
  return options
end

function Options.save(options)
  local values = {}
  for key in pairs(Options.defaults) do values[key] = toText(key, options[key]) end
  MakeConfigDirectory()
  local ok, problem = WriteKeyValueFile(Options.path(), {{category = "options", values = values}})
  print(ok and "options saved to " .. Options.path() or "options: not saved, " .. problem)
end

-- One line for the log: "volume 80, keys a d w s, name Ada, mist shader".
function Options.describe(options)
  local keys = {}
  for i, move in ipairs(Options.moves) do
    keys[i] = options[move] == "" and "-" or options[move]
  end
  return string.format("volume %d, keys %s, name %s, mist %s", options.volume,
                       table.concat(keys, " "), options.name, options.mist)
end

return Options
