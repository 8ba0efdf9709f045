-- Mist Vale: gather the glowflies of a misty valley and keep clear of the
-- thorns. Written on the framework in fendle/framework/.
--
-- Words after the program path (flags keep their "--" form):
--   autoplay     the title screen plays a demo game behind the title
--   frames=N     end after N frames
--   shot=PATH    with frames=N, save a screenshot to PATH (relative to the folder
--                the program was started in) at the last frame
--   seed=N       seed the random numbers (the same valley every time)
--   plainmist    draw the mist without shaders until one is picked on the Options screen
--   options      start on the Options screen (for its screenshot)
local screens, draw, text, input, clock = fendle.screens, fendle.draw, fendle.text, fendle.input,
                                          fendle.clock
local World = dofile("data/world.lua")
local Mist = dofile("data/mist.lua")
local Options = dofile("data/options.lua")

-- A pad plays too: the stick or the d-pad moves, A starts, Start pauses, and
-- B or Back goes back (except on the title, where only Escape asks to quit:
-- the quit dialog answers to the keyboard and the mouse).
input.bind("start", {"enter", "mouse_left", "pad_a"})
input.bind("pause", {"p", "pad_start"})
input.bind("back", {"escape", "pad_b", "pad_back"})
input.bind("quit", {"escape"})
input.bind("screenshot", {"printscreen", "f2"})
input.bind("timings", {"`"})
input.bind("options", {"o"})

local game = {best = 0, ambient = nil, mist = nil, perfbar = false,
              options = Options.copy(Options.defaults)}

-- The best score lives in the configuration folder -------------------------

local function bestScorePath() return GetConfigDirectory() .. "best_score.txt" end

local function loadBest()
  local file = io.open(bestScorePath(), "r")
  if not file then return 0 end
  local best = tonumber(file:read("*l") or "") or 0
  file:close()
  return best
end

local function saveBest(score)
  MakeConfigDirectory()
  local file, problem = io.open(bestScorePath(), "w")
  if not file then
    print("cannot save the best score: " .. tostring(problem))
    return
  end
  file:write(score, "\n")
  file:close()
end

-- The best score with the player's name: "Ada's best so far: 120".
local function bestLine()
  local name = game.options.name
  return (name ~= "" and name .. "'s best" or "Best") .. " so far: " .. game.best
end

-- Options -------------------------------------------------------------------

-- Puts the options to work: the move keys (the arrows and a pad's d-pad always
-- move), the volume and the mist. The word "plainmist" holds until the player picks a
-- mist on the Options screen (`from_screen`).
local function useOptions(options, from_screen)
  if from_screen then game.plainmist = false end
  for _, move in ipairs(Options.moves) do
    local keys = {"arrow_" .. move, "pad_dpad_" .. move}
    if options[move] ~= "" then keys[3] = options[move] end
    input.bind(move, keys)
  end
  SetMasterVolume(options.volume / 100)
  local plain = game.plainmist or options.mist == "plain"
  if not game.mist or game.mist.plain ~= plain then game.mist = Mist.new(plain) end
  game.options = options
  print("options: " .. Options.describe(options))
end

-- "WASD", or the keys one by one when they are not all letters and digits.
local function moveKeysText()
  local keys, letters = {}, true
  for _, move in ipairs({"up", "left", "down", "right"}) do
    local key = game.options[move]
    if key ~= "" then keys[#keys + 1] = key:upper():gsub("_", " ") end
    letters = letters and #key == 1
  end
  return table.concat(keys, letters and "" or "  ")
end

-- Sound ---------------------------------------------------------------------

local function startAmbient()
  if not game.ambient then game.ambient = ControlSound_Core("ambient", 0.5, true) end
end

local function stopAmbient()
  if game.ambient then
    game.ambient:Stop()
    game.ambient = nil
  end
end

-- Shared drawing --------------------------------------------------------------

local function drawValley(world, with_actors)
  draw.onCanvas(function()
    world:drawScenery()
    if with_actors then world:drawActors() end
    game.mist:draw(clock.seconds(), world.camera)
  end)
end

local function dim(alpha)
  draw.onCanvas(function() draw.rect(0, 0, GetScreenX(), GetScreenY(), 0.02, 0.03, 0.08, alpha) end)
end

local tags = text.tags
local hud = {score = text.label("", 0.04, {1, 0.95, 0.8}), best = text.label("", 0.03, {0.8, 0.88, 1})}

local function drawHud(world)
  hud.score:set("Score " .. world.score):draw(24, 18)
  hud.best:set("Best " .. math.max(game.best, world.score)):draw(GetScreenX() - 24, 24, 1)
  draw.onCanvas(function()
    for i = 1, world.lives do draw.sprite("player", 24 + i * 30, 82, 26) end
  end)
end

-- Screens -------------------------------------------------------------------

local title = screens.new("title")
local play = screens.new("play")
local pause = screens.new("pause")
local over = screens.new("over")
local quit = screens.new("quit")
local options  -- the Options screen, made below

title.block = text.block("")

function title:enter()
  self.world = World.new()
  self.demo = fendle.words.autoplay
  ShowMouseCursor(true)
  startAmbient()
  local lines = {
    tags{size = 4.5, color = "ffe9a8", bold = true} .. "Mist Vale",
    tags{size = 1.4, color = "d6e2ee", bold = false} .. "Gather the glowflies, shun the thorns.",
    "",
    tags{size = 1.1, color = "a9bfd2"} .. "Arrows or " .. moveKeysText() ..
        " move   P pauses   F2 takes a screenshot",
    "O opens the options   Escape quits",
    "",
    tags{size = 1.6, color = "ffffff"} .. "Press Enter to begin",
  }
  if GetPadCount() > 0 then
    lines[#lines + 1] = "A pad: the stick or the d-pad moves   A begins   Start pauses"
  end
  local greeting = game.best > 0 and bestLine() or
                   game.options.name ~= "" and "Welcome, " .. game.options.name
  if greeting then lines[#lines + 1] = tags{size = 1.2, color = "ffe9a8"} .. greeting end
  self.block:set(table.concat(lines, "\n"))
end

-- The valley behind the title: a demo game, or a slow pan without a player.
function title:animate(dt)
  local world = self.world
  if self.demo then
    world:step(dt, world:autopilot())
    if world.lives <= 0 then self.world = World.new() end
  else
    world.camera = world.camera + dt * 40
    world.time = world.time + dt
  end
end

function title:update(dt)
  self:animate(dt)
  if input.pressed("start") then
    screens.switch(play)
  elseif input.pressed("options") then
    screens.switch(options)
  elseif input.pressed("quit") then
    screens.push(quit)
  end
end

function title:draw()
  drawValley(self.world, self.demo)
  dim(0.25)
  self.block:draw(GetScreenX() / 2, 110, 0.5)
end

-- Escape on the title asks first. Y, Enter or a click on Yes quit; N or
-- Escape go back to the title.
quit.overlay = true

function quit:enter()
  self.dialog = Dialog_Open("Mist Vale", "Quit Mist Vale?", "yes,no")
end

function quit:update(dt)
  title:animate(dt)
  local answer = self.dialog:GetAnswer()
  if answer then print("quit: " .. answer) end
  if answer == "yes" then
    TriggerExit()
  elseif answer then
    screens.pop()
  end
end

function quit:leave()
  if self.dialog:IsOpen() then self.dialog:Close() end
  self.dialog = nil
end

function play:enter(world)
  self.world = world or World.new()
  if not world then PlaySound_Core("start", 0.8) end
  ShowMouseCursor(false)
  startAmbient()
  self.last_score = self.world.score
end

function play:update(dt)
  if not WindowInFocus() or input.pressed("pause") or input.pressed("back") then
    screens.push(pause)
    return
  end
  local world = self.world
  local dx, dy = input.axis("left", "right", "up", "down")
  local sx, sy = input.stick()
  if dx == 0 then dx = sx end
  if dy == 0 then dy = sy end
  local event = world:step(dt, dx, dy)
  if event == "orb" then
    PlaySound_Core("chime", 0.6)
  elseif event == "thorn" then
    PlaySound_Core("hit", 0.9)
  end
  if world.score ~= self.last_score then
    self.last_score = world.score
    print("score " .. world.score)
  end
  if world.lives <= 0 then screens.switch(over, world.score) end
end

function play:draw()
  drawValley(self.world, true)
  drawHud(self.world)
end

pause.overlay = true
pause.label = text.block(tags{size = 3, color = "ffe9a8"} .. "Paused\n" ..
                         tags{size = 1.2, color = "d6e2ee"} ..
                         "P or Enter goes on   Escape leaves the game")

function pause:enter()
  stopAmbient()
  ShowMouseCursor(true)
end

function pause:update()
  if input.pressed("pause") or input.pressed("start") then
    screens.pop()
    startAmbient()
    ShowMouseCursor(false)
  elseif input.pressed("back") then
    screens.switch(title)
  end
end

function pause:draw()
  dim(0.55)
  self.label:draw(GetScreenX() / 2, 280, 0.5)
end

over.block = text.block("")

function over:enter(score)
  self.score = score
  self.world = World.new()
  PlaySound_Core("over", 0.8)
  ShowMouseCursor(true)
  local record = score > game.best
  if record then
    game.best = score
    saveBest(score)
  end
  local name = game.options.name
  local best = record and tags{color = "ffe9a8"} .. "A new best" ..
                          (name ~= "" and ", " .. name or "") .. "!\n"
               or game.best > 0 and tags{size = 1.2, color = "ffe9a8"} .. bestLine() .. "\n"
               or ""
  self.block:set(tags{size = 3, color = "ffb0a0"} .. "The mist closes in\n" ..
                 tags{size = 1.6, color = "ffffff"} .. "Score " .. score .. "\n" .. best ..
                 tags{size = 1.1, color = "a9bfd2"} .. "\nEnter plays again   Escape goes to the title")
end

function over:update(dt)
  self.world.camera = self.world.camera + dt * 20
  if input.pressed("start") then
    screens.switch(play)
  elseif input.pressed("back") then
    screens.switch(title)
  end
end

function over:draw()
  drawValley(self.world, false)
  dim(0.5)
  self.block:draw(GetScreenX() / 2, 220, 0.5)
end

-- The Options screen: a window with the volume on a slider, and one with a
-- menu of the move keys, the player's name and the mist, and a Back button.
-- Up and Down go from one to the next. The volume is heard at once; leaving
-- (Back or Escape) saves the options and puts the others to work. The widgets
-- are made anew, from the options in use, each time the screen opens.

options = screens.new("options")
input.bind("menu_up", {"arrow_up"})
input.bind("menu_down", {"arrow_down"})

local option_labels = {left = "Move left", right = "Move right", up = "Move up",
                       down = "Move down", name = "Name", mist = "Mist"}
options.hint = text.block(tags{size = 1, color = "d6e2ee"} ..
                          "Up and Down choose   Enter changes   Delete clears a key\n" ..
                          "Escape saves and goes back")
options.label = text.label("", 0.032, {0.84, 0.89, 0.93})

function options:enter()
  self.world = World.new()
  ShowMouseCursor(true)
  startAmbient()
  local current = game.options
  self.volume = Slider_Make(0.2, 0, 100, current.volume)
  self.menu = Menu_Make()
  self.items = {}
  for _, move in ipairs(Options.moves) do
    local key = current[move] ~= "" and current[move] or nil
    self.items[move] = self.menu:AddKey(option_labels[move], key)
  end
  self.items.name = self.menu:AddText("Name", current.name, Options.name_length)
  self.items.mist = self.menu:AddChoice("Mist", Options.mists, current.mist == "plain" and 2 or 1)
  self.back = Button_Make("Back")
  self.windows = {Window_Make("Volume", self.volume),
                  Window_Make("Options", Column_Make(self.menu, self.back))}
  self.windows[1]:Place(0.5, 0.2, 0.5, 0)
  self.windows[2]:Place(0.5, 0.34, 0.5, 0)
  self.menu:Focus()
  self.seen = Options.copy(current)
end

function options:leave()
  for _, window in ipairs(self.windows) do window:Hide() end
  self.windows, self.volume, self.menu, self.back = nil, nil, nil, nil
end

-- The option that a menu item sets.
function options:keyOfItem(item)
  for key, number in pairs(self.items) do
    if number == item then return key end
  end
end

-- The value of a menu item, as the options hold it.
function options:value(key)
  local value, text = self.menu:GetValue(self.items[key])
  if key == "mist" then return text end
  if key == "name" then return Options.cleanName(value) end
  return Options.isKey(value) and value or ""
end

function options:chosen()
  local chosen = {volume = self.volume:GetValue()}
  for key in pairs(self.items) do chosen[key] = self:value(key) end
  return chosen
end

-- Follows the screen in the log, a line per change, so that tests can wait
-- for it: "options: on Move right", "options: editing Name", "options: Name
-- is Ada" (also when editing leaves it as it was), "options: volume 70".
function options:report()
  local seen, menu = self.seen, self.menu
  local at = self.volume:IsInFocus() and "Volume" or self.back:IsInFocus() and "Back" or
             option_labels[self:keyOfItem(menu:GetSelection())]
  local editing, done = menu:IsEditing(), seen.editing and not menu:IsEditing()
  if at ~= seen.at then print("options: on " .. at) end
  if editing and not seen.editing then print("options: editing " .. at) end
  local chosen = self:chosen()
  if chosen.volume ~= seen.volume then print("options: volume " .. chosen.volume) end
  for key, label in pairs(option_labels) do
    if chosen[key] ~= seen[key] or (done and label == seen.at) then
      print("options: " .. label .. " is " .. (chosen[key] == "" and "none" or chosen[key]))
    end
  end
  for key, value in pairs(chosen) do seen[key] = value end
  seen.at, seen.editing = at, editing
end

-- Up and Down that the focused widget leaves alone go on to the next one.
function options:moveFocus()
  local menu, last = self.menu, #Options.moves + 2
  if input.pressed("menu_up") then
    if self.back:IsInFocus() then
      menu:Focus()
      menu:SetSelection(last)
    elseif menu:IsInFocus() then
      self.volume:Focus()
    end
  elseif input.pressed("menu_down") then
    if self.volume:IsInFocus() then
      menu:Focus()
      menu:SetSelection(1)
    elseif menu:IsInFocus() then
      self.back:Focus()
    end
  end
end

function options:update(dt)
  self.world.camera = self.world.camera + dt * 30
  self.world.time = self.world.time + dt
  local volume = self.volume:GetValue()
  if volume ~= self.seen.volume then SetMasterVolume(volume / 100) end
  self:report()
  if self.back:WasPressed() or input.pressed("back") then
    local chosen = self:chosen()
    Options.save(chosen)
    useOptions(chosen, true)
    screens.switch(title)
  elseif not self.menu:IsEditing() then
    self:moveFocus()
  end
end

function options:draw()
  drawValley(self.world, false)
  dim(0.45)
  local _, _, scale = draw.canvas()
  local slider, window = self.volume, self.windows[2]
  self.label:set(tostring(slider:GetValue()))
  self.label:draw((slider:GetX() + slider:GetWidth()) / scale + 16,
                  (slider:GetY() + slider:GetHeight() / 2) / scale, 0, 0.5)
  self.hint:draw(GetScreenX() / 2, (window:GetY() + window:GetHeight()) / scale + 24, 0.5)
end

-- Keys that work on every screen ----------------------------------------------

local function takeScreenshot(to_desktop)
  local folder = to_desktop and GetDesktopDirectory() or GetConfigDirectory()
  if not to_desktop then MakeConfigDirectory() end
  local path = folder .. GetMidName() .. "-" .. os.date("%Y%m%d-%H%M%S") .. ".png"
  fendle.screenshot(path, function(ok)
    if ok then
      PlaySound_Core("shutter", 0.7)
      print("screenshot saved to " .. path)
    else
      print("could not save a screenshot to " .. path)
    end
  end)
end

local segment  -- the game's own part of the performance bar, while it shows

function fendle.late_update()
  if segment then segment:Destroy() end
  segment = nil
end

function fendle.update()
  if input.pressed("timings") then
    game.perfbar = not game.perfbar
    Perfbar_Set(game.perfbar)
  end
  if game.perfbar then segment = Perfbar_Init(0.2, 0.7, 0.9) end
  if input.pressed("screenshot") then takeScreenshot(IsKeyDownFrame("shift")) end
  local frames = tonumber(fendle.words.frames)
  if frames and clock.frame == frames then
    local path = fendle.words.shot
    if path and path:sub(1, 1) ~= "/" then path = GetStartDirectory() .. path end
    if path then
      fendle.screenshot(path, function(ok)
        print((ok and "screenshot saved to " or "could not save a screenshot to ") .. path)
        TriggerExit()
      end)
    else
      TriggerExit()
    end
  end
end

-- Start, and the hand-over across a reload (F12) -------------------------------

function fendle.start()
  if fendle.words.seed then math.randomseed(tonumber(fendle.words.seed) or 1) end
  MakeConfigDirectory()
  game.best = loadBest()
  game.plainmist = fendle.words.plainmist and true or false
  useOptions(Options.load())
  print("Mist Vale on " .. tostring(fendle.platform) .. ", best score " .. game.best)
  screens.switch(fendle.words.options and options or title)
end

function fendle.save()
  local top = screens.top()
  local state = {screen = top and top.__name, best = game.best, frame = clock.frame}
  if top == play or top == pause then
    state.world = play.world:save()
    local p = play.world.player
    print(string.format("handing over player at %.1f %.1f, score %d", p.x, p.y, play.world.score))
  elseif top == over then
    state.score = over.score
  end
  stopAmbient()
  return state
end

function fendle.restore(state)
  game.best = math.max(game.best, tonumber(state.best) or 0)
  clock.frame = tonumber(state.frame) or clock.frame
  if state.world then
    screens.switch(play, World.restore(state.world))
    if state.screen == "pause" then screens.push(pause) end
    local p = play.world.player
    print(string.format("restored player at %.1f %.1f, score %d", p.x, p.y, play.world.score))
  elseif state.screen == "over" and state.score then
    screens.switch(over, state.score)
  elseif state.screen == "options" then
    screens.switch(options)
  end
end
