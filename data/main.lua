-- Mist Vale: gather the glowflies of a misty valley and keep clear of the
-- thorns. Written on the framework in fendle/framework/.
--
-- Words after the program path (flags keep their "--" form):
--   autoplay     the title screen plays a demo game behind the title
--   frames=N     end after N frames
--   shot=PATH    with frames=N, save a screenshot to PATH at the last frame
--   seed=N       seed the random numbers (the same valley every time)
--   plainmist    draw the mist without shaders
local screens, draw, text, input, clock = fendle.screens, fendle.draw, fendle.text, fendle.input,
                                          fendle.clock
local World = dofile("data/world.lua")
local Mist = dofile("data/mist.lua")

input.bind("left", {"arrow_left", "a"})
input.bind("right", {"arrow_right", "d"})
input.bind("up", {"arrow_up", "w"})
input.bind("down", {"arrow_down", "s"})
input.bind("start", {"enter", "mouse_left"})
input.bind("pause", {"p"})
input.bind("back", {"escape"})
input.bind("screenshot", {"printscreen", "f2"})
input.bind("timings", {"`"})

local game = {best = 0, ambient = nil, mist = nil, perfbar = false}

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
    tags{size = 1.1, color = "a9bfd2"} .. "Arrows or WASD move   P pauses   F2 takes a screenshot",
    "",
    tags{size = 1.6, color = "ffffff"} .. "Press Enter to begin",
  }
  if game.best > 0 then
    lines[#lines + 1] = tags{size = 1.2, color = "ffe9a8"} .. "Best so far: " .. game.best
  end
  self.block:set(table.concat(lines, "\n"))
end

function title:update(dt)
  local world = self.world
  if self.demo then
    world:step(dt, world:autopilot())
    if world.lives <= 0 then self.world = World.new() end
  else
    world.camera = world.camera + dt * 40  -- a slow pan without a player
    world.time = world.time + dt
  end
  if input.pressed("start") then
    screens.switch(play)
  elseif input.pressed("back") then
    TriggerExit()
  end
end

function title:draw()
  drawValley(self.world, self.demo)
  dim(0.25)
  self.block:draw(GetScreenX() / 2, 110, 0.5)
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
  self.block:set(tags{size = 3, color = "ffb0a0"} .. "The mist closes in\n" ..
                 tags{size = 1.6, color = "ffffff"} .. "Score " .. score .. "\n" ..
                 (record and tags{color = "ffe9a8"} .. "A new best!\n" or "") ..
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
  game.mist = Mist.new(fendle.words.plainmist)
  print("Mist Vale on " .. tostring(fendle.platform) .. ", best score " .. game.best)
  screens.switch(title)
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
  end
end
