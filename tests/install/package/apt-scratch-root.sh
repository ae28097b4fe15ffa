#!/bin/sh
# apt-scratch-root.sh SCRATCH PACKAGE.deb
# Installs a Debian package with apt into a throw-away copy of this machine's root (an overlay
# of / whose changes live in a tmpfs on SCRATCH), checks it, purges it and checks that nothing
# of it is left. Run it in a private mount namespace (unshare --mount): every mount it makes
# goes away with the namespace, and the machine's own root is never written.
# Exit status: 0 passed, 1 failed, 77 this machine does not allow it (the reason is printed).
set -eu
scratch=$1
deb=$2

skip() {
    echo "skip: $*"
    exit 77
}
fail() {
    echo "FAILED: $*"
    exit 1
}

name=$(dpkg-deb -f "$deb" Package)
mount -t tmpfs -o size=1g,mode=0755 tarnwick-scratch "$scratch" || skip "cannot mount a tmpfs on $scratch"
mkdir "$scratch/upper" "$scratch/work" "$scratch/root"
mount -t overlay tarnwick-scratch -o "lowerdir=/,upperdir=$scratch/upper,workdir=$scratch/work" \
    "$scratch/root" || skip "cannot mount an overlay of / (overlayfs)"
root=$scratch/root
mount -t proc proc "$root/proc" || skip "cannot mount /proc in the scratch root"
mount --rbind /dev "$root/dev" || skip "cannot bind /dev into the scratch root"
cp "$deb" "$root/tmp/package.deb"
# The manual page index is rebuilt at every install and removal when this file exists; that
# takes longer than the rest, and a throw-away root does not need it.
rm -f "$root/var/lib/man-db/auto-update"

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"
}
# apt sees only what is installed here, not the archive's package lists: reading those takes
# most of the time, and the dependencies must already be installed (the build needs them).
mkdir -p "$root/tmp/no-lists/partial"
apt_get() {
    in_root apt-get -y -q -o Dir::State::Lists=/tmp/no-lists -o Dir::Etc::SourceList=/dev/null \
        -o Dir::Etc::SourceParts=/tmp/no-lists "$@"
}

echo "== apt-get install $deb"
apt_get install --no-install-recommends /tmp/package.deb ||
    fail "apt-get install failed"
status=$(in_root dpkg-query -W -f='${Status}' "$name")
[ "$status" = "install ok installed" ] || fail "status after install: $status"
in_root dpkg-query -L "$name" >"$scratch/files"
echo "== installed $(wc -l <"$scratch/files") paths; the programs run:"
in_root tarnwick-detect --version || fail "tarnwick-detect --version failed"
in_root tarnwick --version || fail "tarnwick --version failed"
enabled=$(find "$root/etc/systemd" -name 'tarnwick*' 2>/dev/null)
[ -z "$enabled" ] || fail "the package enabled units: $enabled"

echo "== apt-get purge $name"
apt_get purge "$name" || fail "apt-get purge failed"
if status=$(in_root dpkg-query -W -f='${Status}' "$name" 2>/dev/null); then
    [ "$status" = "unknown ok not-installed" ] || fail "status after purge: $status"
fi
left=""
while read -r path; do
    # Folders such as /usr/bin stay; every file and every folder of the package's own goes.
    if [ -f "$root$path" ] || [ -L "$root$path" ]; then left="$left $path"; fi
    case $path in
    */tarnwick | */tarnwick/*) [ -e "$root$path" ] && left="$left $path" ;;
    esac
done <"$scratch/files"
[ -z "$left" ] || fail "left after purge:$left"
echo "== installed and purged cleanly"
