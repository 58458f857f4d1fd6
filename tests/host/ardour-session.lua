-- A headless session of the real host on its dummy backend's sine input, in runs of the host.
-- "build": a stereo track with the plug-in, measured with the gate held closed and held open,
-- then set through the host's own controls (Release Thresh, Lookahead Time), its read-only
-- Thresholds Locked read back, and a MIDI controller sent to a second instance on a MIDI
-- track; the session is saved. "reload": the saved session is opened again and must sound,
-- report latency and hold values as it was left. "editor": a session with the plug-in on one
-- track, saved for the host's window to open (ardour-editor.sh); "editor-check": what that
-- session stores after the plug-in's editor was used in the host's window. Each run prints
-- what it measured and a verdict line.
local dir = os.getenv ("KLARVINE_SESSION_DIR")
local phase = os.getenv ("KLARVINE_PHASE") or "build"

local function startEngine ()
  ARDOUR.config ():set_hide_dummy_backend (false)
  -- One process thread, and time for it to take up the new session before a plug-in runs:
  -- the host has been seen to crash inside its own tempo lookup otherwise.
  ARDOUR.config ():set_processor_usage (1)
  local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
  backend:set_device_name ("Sine Wave")
  backend:set_sample_rate (48000)
  backend:set_buffer_size (256)
  assert (AudioEngine:start (false) == 0, "the dummy backend did not start")
end

-- Normalized values as the plug-in's ranges define them.
local kRange40 = 80 / 120                             -- Range -40 dB
local kRelease30 = 0.5                                -- Release Thresh -30 dB
local kLookahead10 = math.log (11) / math.log (1001)  -- Lookahead Time 10 ms
local kLatency = 480                                  -- 10 ms at 48 kHz
local kController = 7                                 -- mapped to Output Gain
local kControllerValue = 32

local failures = 0
local function check (ok, what)
  print ((ok and "ok   " or "FAIL ") .. what)
  if not ok then failures = failures + 1 end
end

local function near (a, b, tolerance) return a and math.abs (a - b) <= tolerance end

-- The parameter's index among the host's controls of an inserted plug-in.
local function index (proc, title)
  local plugin = proc:to_insert ():plugin (0)
  for i = 0, plugin:parameter_count () - 1 do
    if plugin:parameter_label (i) == title then return i end
  end
  error ("no parameter " .. title)
end

local function get (proc, title)
  return ARDOUR.LuaAPI.get_processor_param (proc, index (proc, title))
end

local function set (proc, title, value)
  assert (ARDOUR.LuaAPI.set_processor_param (proc, index (proc, title), value), title)
end

-- Polls until the value settles at what is wanted, for at most two seconds.
local function await (read, want, tolerance)
  local value
  for _ = 1, 40 do
    value = read ()
    if near (value, want, tolerance) then break end
    ARDOUR.LuaAPI.usleep (50000)
  end
  return value
end

-- The latency the host reads. Outside the editor the host offers the plug-in no run loop, so
-- the plug-in's request to re-read it reaches the host at the host's next call on its UI thread
-- that hands the controller something: here the host passes a control's new value on to the
-- controller when the control is next read. A read alone changes nothing in the plug-in.
local function awaitLatency (gate)
  return await (function ()
    get (gate, "Lookahead Time")
    return gate:signal_latency ()
  end, kLatency, 0)
end

-- The largest peak of a track over a fifth of a second, once a change has settled.
local function peak (track)
  ARDOUR.LuaAPI.usleep (400000)
  track:peak_meter ():reset_max ()
  ARDOUR.LuaAPI.usleep (200000)
  return track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterMaxPeak)
end

local function inputLevel (track, gate)
  gate:deactivate ()
  local level = peak (track)
  gate:activate ()
  return level
end

-- A new session with a stereo track "Gate" that listens to the input through the plug-in.
local function newSession ()
  local session = create_session (dir, "klarvine", 48000)
  assert (session, "no session")
  ARDOUR.LuaAPI.usleep (500000)
  local track = session:new_audio_track (2, 2, nil, 1, "Gate", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true):front ()
  track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput,
                                         PBD.GroupControlDisposition.NoGroup)
  local gate = ARDOUR.LuaAPI.new_plugin (session, "Klarvine 2 DEMO", ARDOUR.PluginType.VST3, "")
  assert (not gate:isnil (), "the host did not find the plug-in")
  assert (track:add_processor_by_index (gate, 0, nil, true) == 0, "the plug-in was not inserted")
  return session, track, gate
end

local function save (session)
  check (session:save_state ("", false, false, false, false, false) == 0, "saved")
end

local function build ()
  local session, track, gate = newSession ()

  local input = inputLevel (track, gate)
  check (input > -40, string.format ("input %.2f dBFS", input))

  -- Range -40 dB; Attack Thresh at 0 dB keeps the gate shut, at -60 dB open.
  set (gate, "Range", kRange40)
  set (gate, "Attack Thresh", 1.0)
  local closed = peak (track)
  check (near (closed, input - 40, 0.5), string.format ("closed by Attack Thresh %.2f dBFS", closed))
  set (gate, "Attack Thresh", 0.0)
  local open = peak (track)
  check (near (open, input, 0.1), string.format ("open %.2f dBFS", open))

  -- Release Thresh raised above Attack Thresh pulls it up to 0 dB: the gate shuts again.
  set (gate, "Release Thresh", 1.0)
  closed = peak (track)
  check (near (closed, input - 40, 0.5), string.format ("closed by Release Thresh %.2f dBFS", closed))
  -- Lowered to -30 dB it lets go of Attack Thresh, which stays at 0 dB; the host's read-only
  -- control follows the plug-in's report.
  set (gate, "Release Thresh", kRelease30)
  local locked = await (function () return get (gate, "Thresholds Locked") end, 0, 0)
  check (locked == 0, "Thresholds Locked " .. locked)

  set (gate, "Lookahead Time", kLookahead10)
  local latency = awaitLatency (gate)
  check (latency == kLatency, string.format ("latency %d samples", latency))

  -- A MIDI track feeds the plug-in's event input; the host maps the controller to its
  -- parameter through the plug-in's controller assignment.
  local midi = session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
                                       ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), false,
                                       ARDOUR.PluginInfo (), nil, nil, 1, "Midi",
                                       ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal,
                                       true, false):front ()
  local mapped = ARDOUR.LuaAPI.new_plugin (session, "Klarvine 2 DEMO", ARDOUR.PluginType.VST3, "")
  assert (midi:add_processor_by_index (mapped, 0, nil, true) == 0, "the plug-in was not inserted")
  local parser = ARDOUR.RawMidiParser ()
  for _, byte in ipairs ({0xB0, kController, kControllerValue}) do
    if parser:process_byte (byte) then
      mapped:to_insert ():write_immediate_event (Evoral.EventType.MIDI_EVENT,
                                                 parser:buffer_size (), parser:midi_buffer ())
    end
  end
  local gain = await (function () return get (mapped, "Output Gain") end, kControllerValue / 127,
                      1e-6)
  check (near (gain, kControllerValue / 127, 1e-6),
         string.format ("controller %d moved Output Gain to %.4f", kController, gain))

  -- The processor's state as the host stores it, taken after the blocks have run.
  ARDOUR.LuaAPI.usleep (200000)
  save (session)
end

local function editorSession ()
  local session = newSession ()
  ARDOUR.LuaAPI.usleep (200000)
  save (session)
end

-- The component state inside a processor's stored chunk: after the 48-byte header, 102
-- little-endian floats, entry i at byte 48 + 4i.
local function decodeBase64 (text)
  local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
  local bits, count, out = 0, 0, {}
  for c in text:gmatch ("[%w%+/]") do
    bits = (bits << 6) | (alphabet:find (c, 1, true) - 1)
    count = count + 6
    if count >= 8 then
      count = count - 8
      out[#out + 1] = string.char ((bits >> count) & 0xFF)
    end
  end
  return table.concat (out)
end

local function storedEntries (file, route)
  local text = assert (io.open (file)):read ("a")
  local at = assert (text:find ('<Route [^>]*name="' .. route .. '"'), "no route " .. route)
  local chunk = assert (text:match ("<chunk>([^<]*)</chunk>", at), "no chunk for " .. route)
  local bytes = decodeBase64 (chunk)
  return function (entry) return (string.unpack ("<f", bytes, 48 + 4 * entry + 1)) end
end

local function reload ()
  local file = dir .. "/klarvine.ardour"
  local stored = storedEntries (file, "Gate")
  check (stored (14) == kRelease30, "stored Release Thresh " .. stored (14))
  check (stored (13) == 1.0, "stored Attack Thresh " .. stored (13))
  check (near (stored (34), kLookahead10, 1e-6), "stored Lookahead Time " .. stored (34))
  local midiStored = storedEntries (file, "Midi")
  check (near (midiStored (11), kControllerValue / 127, 1e-6),
         "stored Output Gain of the MIDI track " .. midiStored (11))

  local session = load_session (dir, "klarvine")
  assert (session, "the session did not load")
  ARDOUR.LuaAPI.usleep (500000)
  local track = session:route_by_name ("Gate")
  local gate = track:nth_plugin (0)
  assert (not gate:isnil (), "the plug-in is missing")

  check (get (gate, "Release Thresh") == kRelease30, "Release Thresh " .. get (gate, "Release Thresh"))
  local locked = await (function () return get (gate, "Thresholds Locked") end, 0, 0)
  check (locked == 0, "Thresholds Locked " .. locked)
  check (near (get (gate, "Lookahead Time"), kLookahead10, 1e-6),
         "Lookahead Time " .. get (gate, "Lookahead Time"))
  local latency = awaitLatency (gate)
  check (latency == kLatency, string.format ("latency %d samples", latency))
  local input = inputLevel (track, gate)
  local closed = peak (track)
  check (near (closed, input - 40, 0.5),
         string.format ("input %.2f dBFS, closed %.2f dBFS", input, closed))
end

-- What the clicks in the plug-in's editor in the host's window left in the processor's stored
-- state: Next Pattern twice and Previous Pattern once, Sync Attack on, the first entry of the
-- hidden Attack Notes Menu, then Paste, which copies set A onto set B and selects B.
local function editorCheck ()
  local stored = storedEntries (dir .. "/klarvine.ardour", "Gate")
  check (stored (0) == 1.0, "set B selected by Paste: " .. stored (0))
  for set, offset in pairs ({A = 0, B = 50}) do
    check (near (stored (offset + 19), 575 / 999, 1e-6),
           string.format ("set %s Skip Pattern %.1f", set, stored (offset + 19) * 999))
    check (stored (offset + 20) == 1.0, "set " .. set .. " Sync Attack " .. stored (offset + 20))
    check (stored (offset + 36) == 0.0 and stored (offset + 44) == 0.0,
           string.format ("set %s Attack Notes Menu %.3f, Attack Notes %.3f", set,
                          stored (offset + 36), stored (offset + 44)))
  end
end

local phases = {
  build = {run = build, engine = true},
  reload = {run = reload, engine = true},
  editor = {run = editorSession, engine = true},
  ["editor-check"] = {run = editorCheck, engine = false},
}
local chosen = assert (phases[phase], "no phase " .. phase)
if chosen.engine then startEngine () end
local ok, err = pcall (chosen.run)
if not ok then
  print ("FAIL " .. tostring (err))
  failures = failures + 1
end
-- The verdict is this line: the host may still crash on its way out.
print (failures == 0 and "RESULT pass" or "RESULT fail")
io.stdout:flush ()

-- The host's own session teardown is known to crash now and then: leave without it. Its
-- process threads still read the tempo map that exit destroys, so stop the engine first.
if chosen.engine then
  AudioEngine:stop (false)
  ARDOUR.LuaAPI.usleep (200000)
end
os.exit (failures == 0 and 0 or 1)
