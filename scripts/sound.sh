# Sourced by the scripts: makes sure a PulseAudio server answers. When none does (a CI machine, a container), it
# starts a private one with a null sink and a null source, so playback and capture have real devices to use.
if ! pactl info >/dev/null 2>&1; then
  export XDG_RUNTIME_DIR="${KOLVANE_PULSE_DIR:-/tmp/kolvane-pulse-$(id -u)}"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  if ! pactl info >/dev/null 2>&1; then
    pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
      --load="module-native-protocol-unix" \
      --load="module-null-sink sink_name=kolvane_null_sink" \
      --load="module-null-source source_name=kolvane_null_source" \
      --log-target=stderr >/dev/null 2>&1 || true
    for _ in $(seq 1 50); do
      pactl info >/dev/null 2>&1 && break
      sleep 0.1
    done
  fi
  if pactl info >/dev/null 2>&1; then
    pactl set-default-sink kolvane_null_sink >/dev/null 2>&1 || true
    pactl set-default-source kolvane_null_source >/dev/null 2>&1 || true
  else
    echo "warning: no PulseAudio server could be started; sound tests will fail" >&2
  fi
fi
