# Sourced by the Windows scripts: the environment of every Wine run of the builds and checks.
#   wine_environment PREFIX   exports it for the prefix folder PREFIX
#   wine_prefix_ready PREFIX  makes PREFIX once (wineboot), safe to call from parallel runs
wine_environment() {
  export WINEPREFIX=$1
  # Wine's own diagnostics would bury the programs' output.
  export WINEDEBUG=-all
  # No Mono or Gecko (wineboot would offer to download them in a dialog), and no debugger on a
  # crash (it would wait for a user too): the program just ends with an error status.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
  # A 64-bit prefix runs the 32-bit programs too (the syswow64 half).
  export WINEARCH=win64
  # The plug-in's message boxes and file dialogs never wait for a user here: their text goes to
  # standard error, a question answers No and a file dialog is cancelled.
  export ORBEX_NO_DIALOGS=1
}

wine_prefix_ready() {
  local prefix=$1
  [ -f "$prefix/.orbex-ready" ] && return 0
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    [ -f "$prefix/.orbex-ready" ] && exit 0
    rm -rf "$prefix"
    local started=$SECONDS
    # Headless: without a display Wine makes no windows, so nothing here can wait for a click.
    env -u DISPLAY -u WAYLAND_DISPLAY wineboot --init >/dev/null 2>&1 || exit 1
    wineserver --wait
    touch "$prefix/.orbex-ready"
    echo "wine prefix $prefix made in $((SECONDS - started)) s" >&2
  ) 9>"$prefix.lock"
}
