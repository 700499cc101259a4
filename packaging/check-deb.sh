#!/usr/bin/env bash
# Makes the Debian package in a build folder and checks it: lintian reports no error and no
# warning, and the package holds the programs, the render worker in its private folder, the desktop
# entry, the icon, the AppStream data and the manual pages, and recommends the fonts and Qt's
# Turkish texts.
#   packaging/check-deb.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# A package folder of its own, so a parallel run or scripts/install-package is not disturbed.
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/brisolt_*.deb)
echo "package: $(basename "$deb")"

contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/brisolt ./usr/bin/brisolt-cli ./usr/lib/brisolt/brisolt-render-worker \
  ./usr/lib/brisolt/brisolt-check-worker \
  ./usr/share/applications/tr.com.velkora.Brisolt.desktop \
  ./usr/share/metainfo/tr.com.velkora.Brisolt.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/tr.com.velkora.Brisolt.svg \
  ./usr/share/icons/hicolor/48x48/apps/tr.com.velkora.Brisolt.png \
  ./usr/share/man/man1/brisolt.1.gz ./usr/share/man/man1/brisolt-cli.1.gz \
  ./usr/share/doc/brisolt/copyright ./usr/share/doc/brisolt/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || { echo "missing from the package: $path"; exit 1; }
done

# The library dependencies come from dpkg-shlibdeps: Qt's, libxml2's, the QR encoder's and the
# workbook writer's packages are named.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6webenginecore6 libqt6widgets6 libxml2 libxslt1.1 libqrencode4 libxlsxwriter4; do
  grep -q "$lib" <<<"$depends" || { echo "Depends lacks $lib"; exit 1; }
done

# The workers are no commands of the user's: they stay off the PATH.
if grep -q -E " ./usr/bin/brisolt-(render|check)-worker\$" <<<"$contents"; then
  echo "a worker is on the PATH"; exit 1
fi

recommends=$(dpkg-deb --field "$deb" Recommends)
echo "Recommends: $recommends"
for pkg in fonts-dejavu-extra fonts-liberation2 qt6-translations-l10n; do
  grep -q "$pkg" <<<"$recommends" || { echo "Recommends lacks $pkg"; exit 1; }
done

# Errors and warnings fail the check; informational tags are shown.
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
