#!/usr/bin/env bash
# Installs what Glimmora needs to build, run and test on a Debian machine.
# Idempotent: packages already present are not fetched again.
set -euo pipefail

# lld links the sanitizer build's programs; ncompress gives uncompress (.Z
# fonts and worlds); xfonts-utils gives bdftopcf and mkfontdir; x11-utils
# gives xwininfo and xprop; strace shows the hostile-world test every program
# the browser starts; dante-server gives danted, the SOCKS v4 server of the
# SOCKS tests (the "sockd" in socks.conf rules is a keyword of that file
# naming whichever SOCKS server the rule goes through, not a program: nothing
# runs a "sockd" binary).  clang-format (14, as clang) is what
# scripts/check-format.sh checks the sources with.  openbox is the window
# manager the desktop tests run the browser under (a click that the
# manager grabs the pointer around, Alt with a drag kept for moving
# windows).
PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libxext-dev libxt-dev libmotif-dev libxfont-dev libjpeg-dev xdotool
  khronos-api xvfb x11-utils xfonts-base locales gzip ncompress
  zlib1g-dev xfonts-utils t1utils fonts-urw-base35 tinyproxy strace dante-server openbox
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# A decimal-comma locale for the tests that check number conversion.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  if [ -f /etc/locale.gen ]; then
    $SUDO sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
    $SUDO locale-gen >/dev/null
  else
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
  fi
fi

# Printable Type 1 fonts under their PostScript names where the font library
# looks by default, made from the URW fonts (which Debian ships in binary
# form).  The Utopia faces are served by Times-like fonts: Debian has no
# Utopia.  Each missing font is made, so a machine set up before a font
# joined the list gets it too.
OUTLINE=/usr/local/lib/X11/fonts/Type1/outline
URW=/usr/share/fonts/type1/urw-base35
if [ -d "$URW" ]; then
  SUDO=""
  if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
  while read -r ps urw; do
    [ -f "$OUTLINE/$ps.pfa" ] && continue
    [ -f "$URW/$urw.t1" ] || continue
    $SUDO mkdir -p "$OUTLINE"
    t1ascii "$URW/$urw.t1" | $SUDO tee "$OUTLINE/$ps.pfa.new" >/dev/null
    $SUDO mv "$OUTLINE/$ps.pfa.new" "$OUTLINE/$ps.pfa"
  done <<'MAP'
Times-Roman NimbusRoman-Regular
Times-Bold NimbusRoman-Bold
Times-Italic NimbusRoman-Italic
Times-BoldItalic NimbusRoman-BoldItalic
Helvetica NimbusSans-Regular
Helvetica-Bold NimbusSans-Bold
Helvetica-Oblique NimbusSans-Italic
Helvetica-BoldOblique NimbusSans-BoldItalic
Courier NimbusMonoPS-Regular
Courier-Bold NimbusMonoPS-Bold
Courier-Oblique NimbusMonoPS-Italic
Courier-BoldOblique NimbusMonoPS-BoldItalic
Utopia-Regular NimbusRoman-Regular
Utopia-Bold NimbusRoman-Bold
Utopia-Italic NimbusRoman-Italic
Utopia-BoldItalic NimbusRoman-BoldItalic
MAP
fi
