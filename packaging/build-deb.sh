#!/usr/bin/env bash
# Builds the Debian package lorvo_<version>-1_<arch>.deb in OUT (default
# build-deb): a release build with Debian's hardening flags, installed into a
# staged tree under /usr, the binaries stripped, the manual pages and the
# changelog gzipped as Debian wants them, Depends worked out by
# dpkg-shlibdeps, md5sums, and dpkg-deb to pack it. The version is VERSION's.
#
#     packaging/build-deb.sh [OUT [ARCH]]
#
# ARCH (arm64, armhf) cross-builds for that architecture with Debian's cross
# toolchain and packaging/toolchain-ARCH.cmake; without it, or with this
# machine's own, the build is native. LORVO_TESTS=ON builds the tests in the
# same tree (OUT/build), so that they run on what the package holds.
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-build-deb}")
upstream=$(head -n 1 VERSION)
version="$upstream-1"
dpkg --validate-version "$version"
arch=${2:-$(dpkg --print-architecture)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cross=()
strip=strip
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
  toolchain="packaging/toolchain-$arch.cmake"
  [ -f "$toolchain" ] || { echo "build-deb: no cross build for $arch (no $toolchain)" >&2; exit 2; }
  # dpkg-buildflags and dpkg-shlibdeps work for the architecture these name
  # (CC only keeps dpkg-architecture from warning that it is not a cross compiler).
  gnu_type=$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null)
  eval "$(CC="$gnu_type-gcc" dpkg-architecture -a"$arch" -s)"
  cross=(-DCMAKE_TOOLCHAIN_FILE="$PWD/$toolchain")
  strip="$gnu_type-strip"
fi

cmake -S . -B "$out/build" --no-warn-unused-cli "${cross[@]}" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr -DLORVO_TESTS="${LORVO_TESTS:-OFF}" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$out/build" -j "${JOBS:-4}"

stage="$out/debian/lorvo"
rm -rf "$stage"
DESTDIR="$stage" cmake --install "$out/build" --prefix /usr >/dev/null
"$strip" --strip-unneeded --remove-section=.comment --remove-section=.note "$stage"/usr/bin/*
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
