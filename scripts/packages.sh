# Sourced by scripts/run and scripts/test: installs the Debian packages that
# are missing, with sudo when not root.

norvak_build_packages="cmake ninja-build g++ pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev libicu-dev nlohmann-json3-dev bubblewrap xdg-dbus-proxy"
norvak_test_packages="libgtest-dev libgmock-dev libbenchmark-dev xvfb openbox xdotool wmctrl x11-utils xclip dbus dbus-x11 python3 nodejs clang-19 clang-tidy-19 libclang-rt-19-dev desktop-file-utils appstream dpkg-dev file clang-format git gstreamer1.0-plugins-base gstreamer1.0-plugins-good weston at-spi2-core python3-pyatspi pulseaudio openssl iproute2 ca-certificates"

norvak_install() {
  missing=""
  for package in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
      *" installed") ;;
      *) missing="$missing $package" ;;
    esac
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}
