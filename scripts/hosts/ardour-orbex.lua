-- Run by Ardour's headless Lua session (ardourN-lua) with LXVST_PATH naming the folder that holds
-- Orbex.so: a session on the dummy audio backend, Orbex instantiated by Ardour's own plug-in
-- manager, and one line with what Ardour reports of it, for check-hosts.sh to read.
local folder = os.getenv("ORBEX_ARDOUR_SESSION")
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
if not create_session(folder, "orbex-check", 48000) then
  print("ARDOUR-ORBEX error=no-session")
  return
end
local processor = ARDOUR.LuaAPI.new_plugin(Session, "Orbex", ARDOUR.PluginType.LXVST, "")
if processor:isnil() then
  print("ARDOUR-ORBEX error=not-loaded")
  return
end
local plugin = processor:to_insert():plugin(0)
local info = plugin:get_info()
local first = plugin:parameter_label(0)
print(string.format("ARDOUR-ORBEX name=%s instrument=%s params=%d first=%s", plugin:name(),
                    tostring(info:is_instrument()), plugin:parameter_count(), first))
