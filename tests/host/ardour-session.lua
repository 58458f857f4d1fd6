-- A headless session of the real host on its dummy backend's sine input: a stereo track with
-- the plug-in, measured with the gate held closed and held open. Prints what it measured;
-- exits 0 when both match, 1 otherwise.
local dir = os.getenv ("KLARVINE_SESSION_DIR")

ARDOUR.config ():set_hide_dummy_backend (false)
-- One process thread, and time for it to take up the new session before a plug-in runs: the
-- host has been seen to crash inside its own tempo lookup otherwise.
ARDOUR.config ():set_processor_usage (1)
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Sine Wave")
backend:set_sample_rate (48000)
backend:set_buffer_size (256)
assert (AudioEngine:start (false) == 0, "the dummy backend did not start")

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

local plugin = gate:to_insert ():plugin (0)
local function index (title)
  for i = 0, plugin:parameter_count () - 1 do
    if plugin:parameter_label (i) == title then return i end
  end
  error ("no parameter " .. title)
end

-- The largest peak over a fifth of a second, once a change has settled.
local function peak ()
  ARDOUR.LuaAPI.usleep (400000)
  track:peak_meter ():reset_max ()
  ARDOUR.LuaAPI.usleep (200000)
  return track:peak_meter ():meter_level (0, ARDOUR.MeterType.MeterMaxPeak)
end

gate:deactivate ()
local input = peak ()
gate:activate ()

-- Range -40 dB; Attack Thresh at 0 dB keeps the gate shut, at -60 dB open.
ARDOUR.LuaAPI.set_processor_param (gate, index ("Range"), 80 / 120)
ARDOUR.LuaAPI.set_processor_param (gate, index ("Attack Thresh"), 1.0)
local closed = peak ()
ARDOUR.LuaAPI.set_processor_param (gate, index ("Attack Thresh"), 0.0)
local open = peak ()

local ok = input > -40 and math.abs (closed - (input - 40)) < 0.5 and math.abs (open - input) < 0.1
print (string.format ("input %.2f dBFS, closed %.2f dBFS, open %.2f dBFS", input, closed, open))
-- The verdict is this line: the host may still crash on its way out.
print (ok and "RESULT pass" or "RESULT fail")
io.stdout:flush ()

-- The host's own session teardown is known to crash now and then: leave without it. Its
-- process threads still read the tempo map that exit destroys, so stop the engine first.
io.stdout:flush ()
AudioEngine:stop (false)
ARDOUR.LuaAPI.usleep (200000)
os.exit (ok and 0 or 1)
