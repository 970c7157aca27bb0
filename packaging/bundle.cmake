# The application's identity and its bundle settings, kept here once: the C++
# configuration (config/build_settings.hpp), the desktop files and the macOS
# templates are all generated from these values.
set(NORVAK_BUNDLE_IDENTIFIER "bv.norvak.werknemersapp")
set(NORVAK_BUNDLE_NAME "Norvak")
set(NORVAK_BUNDLE_ICONS
  "icons/32x32.png"
  "icons/128x128.png"
  "icons/128x128@2x.png"
  "icons/icon.icns"
  "icons/icon.ico")
set(NORVAK_BUNDLE_ICON_FILE "icon.icns")
set(NORVAK_MACOS_MINIMUM_VERSION "10.13")

# Disk image: window size, then the positions of the application and of the
# link to the Applications folder.
set(NORVAK_DMG_WINDOW_WIDTH 660)
set(NORVAK_DMG_WINDOW_HEIGHT 400)
set(NORVAK_DMG_APP_X 180)
set(NORVAK_DMG_APP_Y 170)
set(NORVAK_DMG_APPLICATIONS_X 480)
set(NORVAK_DMG_APPLICATIONS_Y 170)
