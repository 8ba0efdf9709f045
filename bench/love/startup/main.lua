-- LÖVE side of the start-up comparison: the same small game (pictures, title
-- text, sounds), reporting its first update and ending.
local title, pictures

function love.load()
  pictures = {}
  for _, file in ipairs({"valley.jpg", "ground.png", "player.png", "orb.png", "thorn.png"}) do
    pictures[file] = love.graphics.newImage(file)
  end
  title = love.graphics.newText(love.graphics.newFont("Chunkfive.otf", 48), "Mist Vale")
  local ambient = love.audio.newSource("ambient.ogg", "stream")
  ambient:setLooping(true)
  ambient:setVolume(0.5)
  ambient:play()
  local chime = love.audio.newSource("chime.wav", "static")
  chime:setVolume(0.6)
  chime:play()
end

function love.update()
  print("first frame")
  io.stdout:flush()
  love.event.quit()
end
