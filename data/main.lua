-- A minimal game: counts its frames and says so now and then.
local frames, elapsed = 0, 0

function fendle.start()
  print("Mist Vale starting on " .. tostring(fendle.platform))
end

function fendle.update(ms)
  frames = frames + 1
  elapsed = elapsed + ms
  if frames % 60 == 0 then
    print(string.format("frame %d, %.1f s", frames, elapsed / 1000))
  end
end
