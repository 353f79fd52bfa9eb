-- The LÖVE bunnymark: N sprites of one image bouncing under gravity, the same motion and seeded
-- sequence as the other bunnymarks of bench/peers.
--   love bench/peers/love_bunnymark IMAGE.png COUNT FRAMES draw|batch
-- "draw" calls love.graphics.draw once a bunny, "batch" fills a SpriteBatch each frame.
local image, count, frames, mode
local bunnies = {}
local batch
local frame = 0
local seed = 1
local W, H = 768, 1024

-- The bunnymarks' shared random sequence (a 32-bit LCG), 0..1.
local function nextRandom()
  seed = (seed * 1664525 + 1013904223) % 4294967296
  return math.floor(seed / 256) / 16777216
end

function love.load(args)
  local path = args[1]
  count = tonumber(args[2]) or 1000
  frames = tonumber(args[3]) or 300
  mode = args[4] or "draw"
  local file = assert(io.open(path, "rb"))
  local bytes = file:read("*a")
  file:close()
  image = love.graphics.newImage(love.filesystem.newFileData(bytes, "bunny.png"))
  -- Drawn one to one at whole pixels, nearest sampling is the picture linear filtering (LOVE's
  -- default) gives, for less work.
  image:setFilter("nearest", "nearest")
  local w, h = image:getDimensions()
  for i = 1, count do
    local b = {x = nextRandom() * (W - w), y = nextRandom() * (H - h)}
    b.vx = nextRandom() * 10 - 5
    b.vy = nextRandom() * 10 - 5
    bunnies[i] = b
  end
  if mode == "batch" then batch = love.graphics.newSpriteBatch(image, count, "stream") end
end

function love.update()
  local w, h = image:getDimensions()
  for i = 1, count do
    local b = bunnies[i]
    b.x = b.x + b.vx
    b.y = b.y + b.vy
    b.vy = b.vy + 0.5
    if b.x < 0 or b.x > W - w then b.vx = -b.vx end
    if b.y > H - h then
      b.vy = b.vy * -0.85
      b.y = H - h
    elseif b.y < 0 then
      b.vy = 0
      b.y = 0
    end
  end
end

function love.draw()
  if batch then
    batch:clear()
    for i = 1, count do
      local b = bunnies[i]
      batch:add(math.floor(b.x), math.floor(b.y))
    end
    love.graphics.draw(batch)
  else
    for i = 1, count do
      local b = bunnies[i]
      love.graphics.draw(image, math.floor(b.x), math.floor(b.y))
    end
  end
  frame = frame + 1
  if frame >= frames then love.event.quit() end
end
