-- The LÖVE journey peer: walks the screens desktop_session --journey walks (title -> packs -> a
-- level -> completion -> next level -> hint pop-up opened and closed -> back to the packs ->
-- another pack -> back to the packs -> title) on the same frames, with the same fades, loading
-- at each screen change the same files from the assets folder and drawing a comparable scene.
--   love bench/peers/love_journey ASSETS_DIR
-- Prints "love_frames N", "love_work_worst_ms", "love_work_p99_ms" and "love_worst_step": each
-- frame's own work (events, update, draw, file loads; not the present nor the wait for the next
-- frame), the launch's first frame left out, as desktop_session prints ours.
local W, H = 768, 1024
local assets
local images = {} -- file name -> Image, while a screen that uses it lives
local fontData
local fonts = {} -- size -> Font, kept for the run as our font cache and glyph pages are
local answers = {} -- category -> its list's answers in level order
local speaker
local current, incoming, fade
local frame, work = 0, {}
local step, nextStep, worst, worstStep = "title", 1, 0, "title"

local function readFile(name)
  local file = assert(io.open(assets .. "/" .. name, "rb"))
  local bytes = file:read("*a")
  file:close()
  return love.filesystem.newFileData(bytes, name)
end

-- A screen's images come through one cache, as ours do: an image two screens share is loaded
-- once, and what only the replaced screen used is released when its fade ends.
local function use(screen, name)
  screen.uses[name] = true
  if not images[name] then images[name] = love.graphics.newImage(readFile(name)) end
  return images[name]
end

local function font(size)
  fontData = fontData or readFile("arial.ttf")
  fonts[size] = fonts[size] or love.graphics.newFont(fontData, size)
  return fonts[size]
end

-- Design coordinates (origin bottom left, as the game's) to LÖVE's; anchor (ax, ay) from the
-- image's bottom left, its centre by default.
local function put(img, x, y, scale, angle, ax, ay)
  scale = scale or 1
  love.graphics.draw(img, x, H - y, math.rad(angle or 0), scale, scale,
                     img:getWidth() * (ax or 0.5), img:getHeight() * (1 - (ay or 0.5)))
end

local function text(str, size, x, y, r, g, b)
  local f = font(size)
  love.graphics.setColor(r or 1, g or 1, b or 1)
  love.graphics.print(str, f, x, H - y, 0, 1, 1, f:getWidth(str) / 2, f:getHeight() / 2)
  love.graphics.setColor(1, 1, 1)
end

local function clamp01(t) return math.max(0, math.min(1, t)) end
local function lerp(a, b, t) return a + (b - a) * t end

local function backInOut(t)
  local s = 1.70158 * 1.525
  t = t * 2
  if t < 1 then return t * t * ((s + 1) * t - s) / 2 end
  t = t - 2
  return (t * t * ((s + 1) * t + s) + 2) / 2
end

local function bounceOut(t)
  if t < 1 / 2.75 then return 7.5625 * t * t end
  if t < 2 / 2.75 then t = t - 1.5 / 2.75; return 7.5625 * t * t + 0.75 end
  if t < 2.5 / 2.75 then t = t - 2.25 / 2.75; return 7.5625 * t * t + 0.9375 end
  t = t - 2.625 / 2.75
  return 7.5625 * t * t + 0.984375
end

local function newScreen() return {uses = {}, t = 0} end

local function title()
  local s = newScreen()
  local bg, top, swing = use(s, "mainscreen_bg.png"), use(s, "mainscreen_title.png"),
                         use(s, "mainscreen_title2.png")
  local play = use(s, "Play_BTN.png")
  function s.draw()
    put(bg, 384, 512)
    put(top, 384, lerp(1824, 800, backInOut(clamp01(s.t)))) -- drops in over 1 s
    local a = 5 * s.t -- then swings 5 -> -10 -> 5 degrees, a second each way
    if s.t > 1 then
      local p = (s.t - 1) % 2
      a = p < 1 and lerp(5, -10, p) or lerp(-10, 5, p - 1)
    end
    put(swing, 384, 550, 1, a)
    put(play, 384, lerp(-674, 350, backInOut(clamp01((s.t - 1) / 0.5)))) -- rises at 1 s
  end
  return s
end

-- The heading row both the pack list and the play screen have.
local function heading(s, label)
  local top, back, coin = use(s, "Top_Frame.png"), use(s, "BACK_BTN.png"), use(s, "Coin_frame.png")
  font(50); font(40) -- made with the screen, as its labels are
  return function()
    put(top, 384, 1024, 1, 0, 0.5, 1)
    put(back, 60, 900)
    put(coin, 660, 900)
    text(label, 50, 384, 900)
    text("100", 40, 690, 900)
  end
end

-- A particle system as a particle file describes it (the keys our effects read), its emitter at
-- the design point (x, y).
local function particles(def, img, x, y)
  local function num(key, default)
    return tonumber(def:match("<key>" .. key .. "</key>%s*<%a+>([-%d.]+)<")) or default
  end
  local most, life = num("maxParticles", 1), num("particleLifespan", 1)
  local lifeVar, size = num("particleLifespanVariance", 0), img:getWidth()
  local ps = love.graphics.newParticleSystem(img, most)
  ps:setEmissionRate(most / life)
  ps:setEmitterLifetime(num("duration", -1))
  ps:setParticleLifetime(math.max(0.01, life - lifeVar), life + lifeVar)
  ps:setPosition(x, H - y)
  ps:setEmissionArea("uniform", num("sourcePositionVariancex", 0),
                     num("sourcePositionVariancey", 0))
  ps:setDirection(-math.rad(num("angle", 0)))
  ps:setSpread(2 * math.rad(num("angleVariance", 0)))
  local speed, speedVar = num("speed", 0), num("speedVariance", 0)
  ps:setSpeed(speed - speedVar, speed + speedVar)
  ps:setLinearAcceleration(num("gravityx", 0), -num("gravityy", 0))
  ps:setSizes(num("startParticleSize", size) / size, num("finishParticleSize", size) / size)
  ps:setSizeVariation(math.min(1, num("startParticleSizeVariance", 0) / size))
  ps:setColors(1, 1, 1, num("startColorAlpha", 1), 1, 1, 1, num("finishColorAlpha", 1))
  ps:start()
  return ps
end

local function packs()
  local s = newScreen()
  local bg = use(s, "playscreen_bg.png")
  local head = heading(s, "PACKS")
  local banners, plays = {}, {use(s, "LVL_Play.png"), use(s, "LVL_Play2.png")}
  for i = 1, 5 do banners[i] = use(s, "Level_" .. i .. ".png") end
  local bubbles = particles(readFile("Bubble_BG_Part.plist"):getString(), use(s, "bubble.png"),
                            0, 0)
  function s.update(dt) bubbles:update(dt) end
  function s.draw()
    put(bg, 384, 512)
    love.graphics.draw(bubbles)
    love.graphics.setScissor(0, H - 820, W, 820) -- the list scrolls under the heading
    for i = 1, 5 do
      local y = 660 - 300 * (i - 1)
      put(banners[i], 384, y)
      put(plays[i == 2 and 2 or 1], 560, y - 90)
      text("0/40", 50, 200, y - 90)
    end
    love.graphics.setScissor()
    head()
  end
  return s
end

local CATEGORIES = {"Animal", "Fruit", "Vegetable", "Vehicle", "Bird"}

-- The completion's burst: its picture comes inside its particle file, decoded when it starts.
local function burst()
  local def = readFile("Complete_Part.plist"):getString()
  local packed = def:match("<key>textureImageData</key>%s*<string>([^<]+)")
  local png = love.data.decompress("string", "gzip", love.data.decode("string", "base64", packed))
  local star = love.graphics.newImage(love.filesystem.newFileData(png, "Complete_Part_star.png"))
  return particles(def, star, 384, 512)
end

local function play(category, level)
  local s = newScreen()
  local name = CATEGORIES[category]
  local answer = answers[category][level]
  local bg, bottom, logo = use(s, "playscreen_bg.png"), use(s, "Bottom_frame.png"),
                           use(s, "LOGO_BG.png")
  local picture = use(s, string.format("%s_%d.png", name, level))
  local head = heading(s, level .. "/" .. #answers[category])
  local hint, remove = use(s, "Name_Hint_BTN.png"), use(s, "Remove_Char_BTN.png")
  local box, tile = use(s, "Blank_Box.png"), use(s, "Name_Box.png")
  local popup = {use(s, "Popup_Frame_1.png"), use(s, "Popup_Yes.png"), use(s, "Popup_No.png")}
  local opened = {{384, 512}, {264, 400}, {504, 400}}
  use(s, "Popup_Frame_2.png"); use(s, "Popup_Ok.png") -- the info pop-up's, not opened here
  local panel, home, nextBtn = use(s, "LC_BG.png"), use(s, "Home_BTN.png"), use(s, "Next_BTN.png")
  local coin = use(s, "Coin_frame.png")
  font(30); font(60)
  -- Fourteen tiles, seven to a row: the answer's letters first, then fillers.
  local letters, placed = {}, {}
  local pool = answer .. ("QWERTYUIOPASDFGHJKLZ"):sub(1, 14 - #answer)
  for i = 1, 14 do
    local row = i <= 7 and 0 or 1
    letters[i] = {ch = pool:sub(i, i), x = 85 + 100 * ((i - 1) % 7), y = 220 - 100 * row}
  end
  local first = 384 - (#answer - 1) * 50
  local effect, completeAt, popupAt, popupOpening
  function s.place(i) -- the next letter goes to its slot, over 0.2 s
    local l = letters[i]
    placed[#placed + 1] = l
    l.from, l.to, l.at = {l.x, l.y}, {first + 100 * (#placed - 1), 450}, s.t
    if #placed == #answer then
      effect = burst()
      completeAt = s.t + 1
    end
  end
  function s.popup(open) popupAt, popupOpening = s.t, open end
  function s.update(dt)
    for _, l in ipairs(placed) do
      local p = clamp01((s.t - l.at) / 0.2)
      l.x, l.y = lerp(l.from[1], l.to[1], p), lerp(l.from[2], l.to[2], p)
    end
    if effect then effect:update(dt) end
  end
  function s.draw()
    put(bg, 384, 512)
    put(bottom, 384, 0, 1, 0, 0.5, 0)
    put(logo, 384, 680)
    put(picture, 384, 680)
    head()
    put(hint, 768, 600, 1, 0, 1, 0.5)
    text("30", 30, 700, 560)
    put(remove, 768, 750, 1, 0, 1, 0.5)
    text("20", 30, 700, 710)
    for i = 1, #answer do put(box, first + 100 * (i - 1), 450) end
    local done = completeAt and s.t >= completeAt
    if done then put(panel, 384, 512) end
    for _, l in ipairs(letters) do
      if l.from or not done then -- the panel covers the pool
        put(tile, l.x, l.y)
        text(l.ch, 60, l.x, l.y, 0, 0, 0)
      end
    end
    if effect then love.graphics.draw(effect) end
    if done then
      put(coin, 384, 250)
      text("PERFECT !", 60, 384, 900)
      text("+10", 40, 410, 250)
      put(home, 184, 100)
      put(nextBtn, 584, 100)
    end
    if popupAt then -- grows from the middle to its place over 1 s, and back when it closes
      local q = clamp01(s.t - popupAt)
      local p = popupOpening and bounceOut(q) or bounceOut(1 - q) -- bounce in, backwards
      for n = 1, 3 do
        put(popup[n], lerp(384, opened[n][1], p), lerp(512, opened[n][2], p), p)
      end
    end
  end
  return s
end

local function go(screen, seconds)
  incoming, fade = screen, {t = 0, d = seconds}
end

-- What desktop_session --journey does, on the frame it lands (a tap it queues after frame N
-- reaches the game in frame N + 1; a button acts when the finger lifts, a frame later), and the
-- name it gives the step that begins there.
local journey = {
  {101, "packs", function() go(packs(), 0.5) end},
  {192, "level", function() go(play(1, 1), 1.0) end},
  {267, "spelling", function() current.place(1) end},
  {270, "spelling", function() current.place(2) end},
  {273, "spelling", function() current.place(3) end},
  {276, "completion"},
  {356, "next_level", function() go(play(1, 2), 0.5) end},
  {446, "hint_popup", function() current.popup(true) end},
  {536, "hint_closed", function() current.popup(false) end},
  {626, "back_to_packs", function() go(packs(), 0.5) end},
  {717, "other_pack", function() go(play(2, 1), 1.0) end},
  {836, "back_to_packs_again", function() go(packs(), 0.5) end},
  {927, "title_again", function() go(title(), 1.0) end},
}
local LAST_FRAME = 1075

function love.load(args)
  assets = args[1] or "assets"
  -- The category lists are read at launch, as ours are.
  for i, name in ipairs(CATEGORIES) do
    answers[i] = {}
    for word in readFile(name .. ".plist"):getString():gmatch("<string>([^<]*)</string>") do
      answers[i][#answers[i] + 1] = word
    end
  end
  speaker = love.graphics.newImage(readFile("Speaker_On_48.png")) -- the window app's icon
  current = title()
end

function love.update(dt)
  frame = frame + 1
  local due = journey[nextStep]
  if due and due[1] == frame then
    step, nextStep = due[2], nextStep + 1
    if due[3] then due[3]() end
  end
  for _, s in ipairs({current, incoming}) do
    s.t = s.t + dt
    if s.update then s.update(dt) end
  end
  if fade then
    fade.t = fade.t + dt
    if fade.t >= fade.d - 1e-6 then
      current, incoming, fade = incoming, nil, nil
      for name, img in pairs(images) do
        if not current.uses[name] then
          img:release()
          images[name] = nil
        end
      end
    end
  end
end

function love.draw()
  local p = fade and fade.t / fade.d or 0
  local shown = p >= 0.5 and incoming or current
  shown.draw()
  put(speaker, W - 40, 40)
  if fade then
    love.graphics.setColor(0, 0, 0, p < 0.5 and p * 2 or (1 - p) * 2)
    love.graphics.rectangle("fill", 0, 0, W, H)
    love.graphics.setColor(1, 1, 1)
  end
end

local function report()
  local sorted = {}
  for i, v in ipairs(work) do sorted[i] = v end
  table.sort(sorted)
  local n = #sorted
  io.write(string.format("love_frames %d\nlove_work_worst_ms %.2f\nlove_work_p99_ms %.2f\n" ..
                         "love_worst_step %s\n", n, worst,
                         sorted[math.min(n, math.floor(n * 99 / 100) + 1)], worstStep))
  io.flush()
end

-- Paced as the window app paces itself without vsync (Xvfb has none): after the present, sleep
-- what is left of the 1/60 s since the frame began, in whole milliseconds (SDL_Delay's), and
-- only when more than a millisecond is left.
function love.run()
  love.load(love.arg.parseGameArguments(arg))
  love.timer.step()
  return function()
    local start = love.timer.getTime()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    love.update(math.min(love.timer.step(), 0.25))
    love.graphics.origin()
    love.graphics.clear(0, 0, 0)
    love.draw()
    if frame > 1 then
      local ms = (love.timer.getTime() - start) * 1000
      work[#work + 1] = ms
      if ms > worst then worst, worstStep = ms, step end
    end
    love.graphics.present()
    if frame >= LAST_FRAME then
      report()
      return 0
    end
    local left = 1 / 60 - (love.timer.getTime() - start)
    if left > 0.001 then love.timer.sleep(math.floor(left * 1000) / 1000) end
  end
end
