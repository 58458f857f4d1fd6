#!/usr/bin/env bash
# Runs the real host's VST 3 scanner on the bundle, with private cache and config folders, and
# checks that it finds the plug-in with its vendor, category and buses.
set -euo pipefail
bundle=$(realpath "$1")
work=$2
scanner=/usr/lib/ardour7/ardour-vst3-scanner
[ -x "$scanner" ] || { echo "ardour-scan: $scanner missing (tools/setup-debian.sh installs ardour)" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work/cache" "$work/config"
out=$(XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" LD_LIBRARY_PATH=/usr/lib/ardour7 \
    "$scanner" -f -v "$bundle" 2>&1) || { echo "$out"; echo "ardour-scan: the scanner failed" >&2; exit 1; }
status=0
for want in 'name="Klarvine 2 DEMO"' 'vendor="Brasswick"' 'category="Fx|Dynamics"' \
            'n_inputs="2"' 'n_outputs="2"' 'n_aux_inputs="2"' \
            'n_midi_inputs="1"' 'Found Plugin: Klarvine 2 DEMO'; do
    if ! grep -qF -- "$want" <<<"$out"; then
        echo "ardour-scan: missing $want" >&2
        status=1
    fi
done
[ $status -eq 0 ] || echo "$out"
exit $status
