#!/usr/bin/env bash
# Builds the Debian package lorvo_<version>-1_<arch>.deb in OUT (default
# build-deb): a release build with Debian's hardening flags, installed into a
# staged tree under /usr, the binaries stripped, the manual pages and the
# changelog gzipped as Debian wants them, Depends worked out by
# dpkg-shlibdeps, md5sums, and dpkg-deb to pack it. The version is VERSION's.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
upstream=$(head -n 1 VERSION)
version="$upstream-1"
dpkg --validate-version "$version"
arch=$(dpkg --print-architecture)
export DEB_BUILD_MAINT_OPTIONS=hardening=+all

cmake -S . -B "$out/build" -DCMAKE_BUILD_TYPE=None -DLORVO_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$out/build" -j "${JOBS:-4}"

stage="$out/debian/lorvo"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$out/build" --prefix /usr >/dev/null
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$stage"/usr/bin/*
gzip -9n "$stage"/usr/share/man/man1/*.1 "$stage"/usr/share/man/man7/*.7
doc="$stage/usr/share/doc/lorvo"
install -m 644 packaging/copyright "$doc/copyright"
# The changelog's date is the last commit's, so that two builds agree.
when=$(git log -1 --format=%cD 2>/dev/null || date -R)
sed -e "s/@VERSION@/$version/" -e "s/@UPSTREAM@/$upstream/" -e "s/@DATE@/$when/" packaging/changelog.in |
  gzip -9n > "$doc/changelog.Debian.gz"
chmod 644 "$doc/changelog.Debian.gz"

# dpkg-shlibdeps works in a source tree: debian/control beside debian/lorvo.
printf 'Source: lorvo\n\nPackage: lorvo\nArchitecture: any\n' > "$out/debian/control"
depends=$(cd "$out" && dpkg-shlibdeps -O -edebian/lorvo/usr/bin/lorvo -edebian/lorvo/usr/bin/lorvo-sysop |
  sed -n 's/^shlibs:Depends=//p')

mkdir -p "$stage/DEBIAN"
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@DEPENDS@/$depends/" \
  -e "s/@SIZE@/$(du -sk "$stage/usr" | cut -f1)/" packaging/control.in > "$stage/DEBIAN/control"
(cd "$stage" && find usr -type f | LC_ALL=C sort | xargs md5sum) > "$stage/DEBIAN/md5sums"
chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
find "$stage" -type d -exec chmod 755 {} +

deb="$out/lorvo_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
